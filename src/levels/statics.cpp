/*
 * Drops the overlay hook, development settings and loader pointer, without destroying the loader
 * it pointed to.
 */
#include "levels/statics.h"

#include "levels/loader.h"

namespace levels {

void resetStatics() {
    LoadingOverlay::hide = nullptr;
    LoaderSettings::developmentRun = false;
    LoaderSettings::projectResourceDirectory.clear();
    SaveLoadManager::instance = nullptr;
}

}  // namespace levels
