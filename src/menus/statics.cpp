/*
 * Clears the level-panel request and the tab opener and has AudioHandler reset its own statics.
 */
#include "menus/statics.h"

#include "menus/audio_handler.h"
#include "menus/sharing.h"
#include "menus/start_manager.h"

namespace menus {

void resetStatics() {
    AudioHandler::resetStatics();
    StartManager::openLevelsOnEntry = false;
    CustomTabs::tabOpener = nullptr;
}

}  // namespace menus
