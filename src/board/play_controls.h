// The game screen's play controls in one call: the block-dragging behaviour with its markers, the
// rotation areas on layer "entrada" around the board, and the swipe rotation of the camera pivot.
#pragma once

#include <vector>

#include "board/block_movement.h"
#include "board/cameras.h"
#include "board/swipe.h"
#include "platform/runtime.h"

namespace board {

struct PlayControls {
    BlockMovment* drag = nullptr;
    SwipeHandler2* rotation = nullptr;
    HelpRotate* help = nullptr;
    std::vector<Node*> areas;  // the rotation areas, left, right, near, far
};

// Values the game screen gives its rotation behaviour (see docs/decisions/board-play.md).
constexpr float kSwipeMultiplicador = 50.0f;
constexpr float kSwipeSmoothSpeed = 6.0f;
// How far the rotation areas reach out from the board's edge.
constexpr float kAreaReach = 600.0f;

// Builds the controls under `parent` for a board of `boardSize` cells a side (5, 6 or 7), turning
// `pivot` (the camera pivot EsferaCamera; the rotation does nothing without one), and the rotation
// hint's HelpRotate (hiding the screen's PlayMonitor.helpRotate overlay, if any). The landing
// marker is a flat green square, the refusal marker a red one shown only while the carried block's
// target is refused; the pointer and probe markers are plain nodes.
PlayControls addPlayControls(platform::Runtime& rt, Node* parent, Node* pivot, int boardSize);

// Shows the first child of its node only while a block is carried and its target is refused.
class RefusalMarkerLook : public platform::Behaviour {
public:
    BlockMovment* drag = nullptr;
    void onLateFrame() override;
};

}  // namespace board
