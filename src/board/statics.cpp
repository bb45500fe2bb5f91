/*
 * Returns statics shared by the board's behaviours to their idle values in one call; cleared hooks
 * must be filled again before they act.
 */
#include "board/statics.h"

#include "board/block_movement.h"
#include "board/design_movers.h"
#include "board/play_links.h"
#include "board/swipe.h"

namespace board {

void resetStatics() {
    PlayLinks::reset();
    RotateRequests::game = {};
    RotateRequests::design = {};
    BlockMovment::MoviendoBloque = false;
    SwipeHandler2::girado = false;
    SwipeHandler3::girado = false;
    SwipeManager::Instance = nullptr;
    MoveBloqueDesign2::resetBounds();
}

}  // namespace board
