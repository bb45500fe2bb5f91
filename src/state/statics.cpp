#include "state/statics.h"

#include "state/level_state.h"

namespace state {

void resetStatics() {
    // The level and selection state, the hooks of StateLinks and (through resetMonitorState) the
    // completion monitor's.
    resetLevelState();
}

}  // namespace state
