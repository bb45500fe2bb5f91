// The piece catalogue (filled in with the board pieces).
#include "content/registry.h"

namespace content {
void registerPieceTemplates(platform::Runtime&) {}
}  // namespace content
