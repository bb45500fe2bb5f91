// Water controller templates (filled in with the water).
#include "content/registry.h"

namespace content {
void registerWaterTemplates(platform::Runtime&) {}
}  // namespace content
