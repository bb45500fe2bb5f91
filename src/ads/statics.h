// The statics of the ads module and the one function that puts them back to their start values
// (the manager's `instance` and the reward callback `onVideoSuccessReward`). content::resetGame()
// calls this at every game start, and the test listener before every test.
#pragma once

namespace ads {

void resetStatics();

}  // namespace ads
