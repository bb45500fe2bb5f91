#include "menus/statics.h"

#include "menus/audio_handler.h"

namespace menus {

void resetStatics() {
    AudioHandler::resetStatics();
}

}  // namespace menus
