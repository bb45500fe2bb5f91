#include "menus/statics.h"

#include "menus/audio_handler.h"
#include "menus/start_manager.h"

namespace menus {

void resetStatics() {
    AudioHandler::resetStatics();
    StartManager::openLevelsOnEntry = false;
}

}  // namespace menus
