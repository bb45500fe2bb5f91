#include "water/statics.h"

namespace water {

void resetStatics() {
    // The water module keeps no statics today.
}

}  // namespace water
