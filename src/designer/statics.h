// The statics of the designer module and the one function that puts them back to their start
// values (listed in statics.cpp). content::resetGame() calls it at every game start, and the test
// listener before every test.
#pragma once

namespace designer {

void resetStatics();

}  // namespace designer
