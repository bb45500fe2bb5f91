// The in-game flow on the game screen: the controller (flow::PlayHelper) with its panels (top bar
// with pause and hint, pause panel, hint-close control with its countdown, level-complete panel
// and its last-level variant, rate panel), the hint manager, the tutorial with its pointer,
// instruction nodes and anchor groups, the environment around the board, and the persistent dialog
// host. Also the named widget points of input scripts ("button:NAME") and the flow's share of the
// headless report.
//
// Every control is a node named after what it does ("Pause", "Hint", "Resume", "Restart", "Home",
// "CloseHint", "Next", "CompleteRestart", "CompleteHome", "LastHome", "LastRestart", "Rate",
// "Later", "Never", "Accept", "Close", "CancelVideo", "CloseFailed", "CloseClosed"), so a script
// can press it by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"

namespace levels {
class SaveLoadManager;
}
namespace flow {
class PlayHelper;
}

namespace content {

// Builds the flow of the game screen being built; `rotationHelp` is the rotation-help overlay
// (the tutorial hides it). Returns the controller.
flow::PlayHelper& addGameFlow(platform::Runtime& rt, levels::SaveLoadManager& loader, platform::Node* rotationHelp);

// Points the flow's links (flow::FlowLinks) at the ad manager, the sound handler and the game
// screen's menu behaviour of runtime `rt`.
void wireFlowLinks(platform::Runtime& rt);

// The persistent dialog host (question dialog, video indicator and notices, loading overlay).
// Every screen that holds it calls this; a second host removes itself at once.
void buildDialogHost(platform::Runtime& rt);

// Gives the level-complete panel the board's rotation areas to switch off while it is up.
void wireRotationAreas(platform::Runtime& rt, const std::vector<platform::Node*>& areas);

// "button:NAME": the centre of the live widget node NAME; nullopt for another form or no such
// widget.
std::optional<platform::Vec2> resolveWidgetPoint(platform::Runtime& rt, std::string_view name);

// The flow's fields of the game report, each starting with a comma:
// ,"state":S,"panel":"P","paused":B,"dialog":D,"tutorial":T  where P is one of "none", "pause",
// "hint", "complete", "last_level", "rate", D the dialog host's state and T the tutorial's blocks
// in place (-1 without a tutorial).
std::string flowReportFields(platform::Runtime& rt);

// The environment templates "Entorno1" … "Entorno3" (backdrops and props around the board).
void registerEnvironmentTemplates(platform::Runtime& rt);

// Positions of the tutorial's anchor groups on level 1 (x, z of the four anchors per group) and
// the anchors' names; exposed for the tests.
struct TutorialAnchor {
    const char* name;
    float x, z;
};
const std::vector<std::vector<TutorialAnchor>>& tutorialGroups();

}  // namespace content
