/*
 * Forgets the live designer controller, without destroying it, and selects the desktop platform.
 */
#include "designer/statics.h"

#include "designer/designer.h"
#include "designer/saving.h"

namespace designer {

void resetStatics() {
    UIManagerScriptDesign::me = nullptr;
    SaveSettings::platform = levels::Platform::Desktop;
}

}  // namespace designer
