// The water part of the game screen's report: per piece, where it stands, the colour of the water
// it holds, and for goal pieces whether their goal marker is up. The authoring tools compare this
// with their own water model, goal by goal.
#include <cmath>
#include <cstdio>
#include <string>

#include "content/content.h"
#include "levels/loader.h"
#include "state/goal_piece.h"
#include "state/play_monitor.h"
#include "water/common.h"
#include "water/junction.h"

namespace content {

namespace {

int waterColour(const platform::Node& piece) {
    auto* junction = piece.getInChildren<water::AguasControl>();
    if (!junction || junction->hayOrigen <= 0 || junction->hayOrigen == 9) return 0;
    return water::colourNumber(junction->hayColor);
}

}  // namespace

std::string waterReport(platform::Runtime& rt) {
    if (rt.currentScreen() != "Game") return {};
    auto* loader = levels::SaveLoadManager::instance;
    std::string out = "[";
    if (loader) {
        bool first = true;
        for (platform::Node* p : loader->pieces()) {
            const platform::Vec3 at = p->position();
            const bool goal = p->get<state::GoalPiece>() != nullptr;
            const bool met = goal && p->getInChildren<state::Register>() != nullptr;
            char buf[128];
            std::snprintf(buf, sizeof buf, "%s[%g,%g,%g,%d,%d,%d]", first ? "" : ",", std::round(at.x * 100) / 100,
                          std::round(at.y * 100) / 100, std::round(at.z * 100) / 100, waterColour(*p), goal ? 1 : 0,
                          met ? 1 : 0);
            out += buf;
            first = false;
        }
    }
    return out + "]";
}

}  // namespace content
