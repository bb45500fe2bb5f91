// The game screen's undo and redo: the move history (flow::UndoManager), the undo and redo
// controls and the move count on the top bar, the notice that says why an undo was refused, and
// the moves against the fewest on the level-complete panel. Also where the fewest moves of a
// level come from, and the history's share of the headless report.
#pragma once

#include <string>

#include "platform/runtime.h"

namespace flow {
class PlayHelper;
}

namespace content {

// Adds the history and its widgets to the game screen being built; `canvas` is the game canvas
// that holds the top bar and the level-complete panel.
void addUndo(platform::Runtime& rt, flow::PlayHelper& helper, platform::Node& canvas);

// The fewest block moves level N needs: the planned moves from its start to its stored solution
// (0 when either cannot be read).
int fewestMovesOf(int level);

// ,"moves":N,"fewest":F,"undo_notice":"..." for the game report ("" without a history).
std::string undoReportFields(platform::Runtime& rt);

}  // namespace content
