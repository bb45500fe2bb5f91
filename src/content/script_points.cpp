// Named points of input scripts.
#include "content/content.h"

namespace content {

std::optional<platform::Vec2> resolveScriptPoint(platform::Runtime&, std::string_view) { return std::nullopt; }

}  // namespace content
