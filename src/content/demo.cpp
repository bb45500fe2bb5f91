// Demo screens (filled in with the renderer).
#include "content/registry.h"

namespace content {
void registerDemoScreens(platform::Runtime&) {}
}  // namespace content
