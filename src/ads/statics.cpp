/*
 * Unsets the manager instance and reward callback a previous game left.
 */
#include "ads/statics.h"

#include "ads/manager.h"

namespace ads {

void resetStatics() {
    AdsLovingManager::instance = nullptr;
    AdsLovingManager::onVideoSuccessReward = nullptr;
}

}  // namespace ads
