// The relay pieces' templates (board/relays.h): "RelevoRecta" (a straight stone channel that
// pours over its +x side), "RelevoBloque" (a four-way block that wakes when water reaches it)
// and "RelevoGrifo" (a tap), with the falling-water clone "CascadaRelevo". Each is a piece like the
// catalogue's (tag "Pieza", root at scale 10, a movable body on "bloque"), so the designer can
// place it and the loader can build it.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"

namespace content {

// The relay template names, in the order a loader's template list should test them.
const std::vector<std::string>& relayTemplateOrder();
// Their templates in this runtime (missing names skipped).
std::vector<platform::TemplateRef> relayTemplates(const platform::Runtime& rt);
// Registers the relay templates (after the piece catalogue).
void registerRelayTemplates(platform::Runtime& rt);

}  // namespace content
