// The statics of the levels module and the one function that puts them back to their start values.
// Every static of this module (behaviour `me` pointers, flags shared between behaviours, hooks)
// is listed in statics.cpp; a new static gets its line there. content::resetGame() calls this
// at every game start, and the test listener before every test.
#pragma once

namespace levels {

void resetStatics();

}  // namespace levels
