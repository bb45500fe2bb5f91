#include "content/statics.h"

#include "content/colour_blind.h"
#include "content/registry.h"

#include "ads/statics.h"
#include "board/statics.h"
#include "designer/statics.h"
#include "flow/undo.h"
#include "levels/statics.h"
#include "menus/statics.h"
#include "state/statics.h"
#include "water/statics.h"

namespace content {

void resetGame() {
    // In module order; add a new module's call at its place.
    state::resetStatics();
    levels::resetStatics();
    water::resetStatics();
    board::resetStatics();
    ads::resetStatics();
    menus::resetStatics();
    designer::resetStatics();
    flow::resetUndoState();
    resetGameScreen();
    resetColourBlindLook();  // the game's own water colours back, when the colour-blind look shows
}

}  // namespace content
