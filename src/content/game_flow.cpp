// The game screen's flow: controller, panels, hint, tutorial, environment and the dialog host.
// Layout: widgets are authored for a 720 x 1280 reference that scales with both sides, so the
// same panels fit portrait phones and landscape windows; every control is at least 96 units high.
#include "content/game_flow.h"

#include <cstdio>

#include "flow/hints.h"
#include "flow/play_helper.h"
#include "flow/titles.h"
#include "flow/tutorial.h"
#include "levels/loader.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_build.h"

namespace content {

namespace {

using platform::Color;
using platform::Node;
using platform::Vec2;
using platform::Vec3;

// The look of the game's panels.
namespace look {
constexpr Color kBackdrop{0.02f, 0.05f, 0.1f, 0.62f};
constexpr Color kCardEdge{0.13f, 0.27f, 0.42f, 1};
constexpr Color kCard{0.96f, 0.94f, 0.88f, 1};
constexpr Color kInk{0.12f, 0.2f, 0.32f, 1};
constexpr Color kGold{0.95f, 0.68f, 0.16f, 1};
constexpr Color kGo{0.25f, 0.66f, 0.36f, 1};
constexpr Color kWarm{0.93f, 0.6f, 0.2f, 1};
constexpr Color kCool{0.25f, 0.5f, 0.8f, 1};
constexpr Color kQuiet{0.55f, 0.57f, 0.62f, 1};
constexpr Color kBar{0.05f, 0.1f, 0.18f, 0.55f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr float kButtonText = 40;
}  // namespace look

Node& placed(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<platform::RectTransform>().place(anchor, position, size);
    return n;
}

platform::Text& text(Node& parent, std::string name, std::string s, float fontSize, Color colour, Vec2 position,
                     Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
    Node& n = placed(parent, std::move(name), anchor, position, size);
    auto& t = n.add<platform::Text>();
    t.text = std::move(s);
    t.fontSize = fontSize;
    t.color = colour;
    return t;
}

// A full-screen dimmed layer that takes every press, hidden until shown.
Node& modal(Node& parent, std::string name) {
    auto& backdrop = platform::widgets::panel(parent, std::move(name), look::kBackdrop, true);
    backdrop.node().setActive(false);
    return backdrop.node();
}

// A centred card with an edge.
Node& card(Node& parent, Vec2 size) {
    Node& edge = placed(parent, "Tarjeta", {0.5f, 0.5f}, {0, 0}, size);
    edge.add<platform::Image>().color = look::kCardEdge;
    auto& inner = platform::widgets::panel(edge, "Fondo", look::kCard);
    inner.node().get<platform::RectTransform>()->stretch(8, 8, 8, 8);
    return inner.node();
}

platform::Button& control(Node& parent, std::string name, std::string label, Color colour, Vec2 position, Vec2 size,
                          platform::Behaviour& target, std::string operation, Vec2 anchor = {0.5f, 0.5f}) {
    auto& b = platform::widgets::button(parent, std::move(name), anchor, position, size, colour, std::move(label),
                                        look::kButtonText, look::kWhite);
    b.onClick.addListener(platform::callOperation(target, std::move(operation)));
    return b;
}

// The references the report and the rotation-area wiring need; on the always-shown game canvas.
class GamePanels : public platform::Behaviour {
public:
    flow::PlayHelper* helper = nullptr;
    flow::LevelCompleted* completed = nullptr;
    Node* panel2 = nullptr;
};

// --- the game canvas ---

void buildTopBar(Node& canvas, flow::PlayHelper& ph, flow::HintManager& hints) {
    Node& top = placed(canvas, "top", {0.5f, 1}, {0, 0}, {0, 136});
    auto* rt = top.get<platform::RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    top.add<platform::Image>().color = look::kBar;
    top.get<platform::Image>()->raycastTarget = false;

    auto& pause = control(top, "Pause", "II", look::kCool, {24, -16}, {104, 104}, ph, "Pause", {0, 1});
    auto& hint = control(top, "Hint", "?", look::kGold, {-24, -16}, {104, 104}, hints, "Get", {1, 1});
    pause.node().get<platform::Image>()->raycastTarget = true;
    // The watch-a-video marker: a small play badge on the hint button's corner.
    Node& badge = placed(hint.node(), "watch_video", {1, 0}, {14, -14}, {56, 40});
    badge.add<platform::Image>().color = {0.85f, 0.2f, 0.25f, 1};
    badge.get<platform::Image>()->raycastTarget = false;
    platform::widgets::label(badge, "AD", 26);

    auto& header = top.add<flow::PlayHeader>();
    header.shadow = &text(top, "shadow", "", 50, {0, 0, 0, 0.5f}, {3, -3}, {420, 100});
    header.face = &text(top, "face", "", 50, look::kWhite, {0, 0}, {420, 100});

    ph.top = &top;
    ph.pauseButtun = &pause.node();
    ph.hintButton = &hint.node();
    hints.watch_video = &badge;
}

void buildPausePanel(Node& canvas, flow::PlayHelper& ph) {
    Node& panel = modal(canvas, "pausePanel");
    Node& c = card(panel, {520, 600});
    text(c, "Titulo", "PAUSED", 64, look::kInk, {0, 200}, {460, 100});
    control(c, "Resume", "RESUME", look::kGo, {0, 60}, {400, 110}, ph, "Resume");
    control(c, "Restart", "RESTART", look::kWarm, {0, -80}, {400, 110}, ph, "Restart");
    control(c, "Home", "HOME", look::kCool, {0, -220}, {400, 110}, ph, "Home");
    ph.pausePanel = &panel;
}

void buildHintClose(Node& canvas, flow::PlayHelper& ph) {
    Node& bar = placed(canvas, "hintClose", {0.5f, 0}, {0, 28}, {640, 220});
    bar.setActive(false);
    auto& band = bar.add<platform::Image>();
    band.color = look::kBar;
    band.raycastTarget = false;
    text(bar, "Aviso", "THE SOLUTION", 38, look::kGold, {0, 66}, {600, 60});
    control(bar, "CloseHint", "CLOSE HINT", look::kGo, {-70, -34}, {380, 110}, ph, "CloseHint");
    // The countdown: a round-ish badge beside the control, shown and hidden with it.
    Node& disc = placed(bar, "Cuenta", {0.5f, 0.5f}, {190, -34}, {110, 110});
    disc.add<platform::Image>().color = look::kCardEdge;
    disc.get<platform::Image>()->raycastTarget = false;
    Node& count = placed(disc, "Countdown", {0.5f, 0.5f}, {0, 0}, {110, 110});
    auto& digits = count.add<platform::Text>();
    digits.fontSize = 56;
    digits.color = look::kWhite;
    count.add<flow::Timer>().ph = &ph;
    ph.hintCloseButtun = &bar;
}

void buildCompletePanel(Node& canvas, flow::PlayHelper& ph, GamePanels& refs) {
    Node& panel = modal(canvas, "completePanel");
    Node& edge = placed(panel, "Tarjeta", {0.5f, 0.5f}, {0, 0}, {580, 660});
    edge.add<platform::Image>().color = look::kCardEdge;

    // The panel of any level but the last of a pack.
    auto& p1 = platform::widgets::panel(edge, "panel1", look::kCard);
    p1.node().get<platform::RectTransform>()->stretch(8, 8, 8, 8);
    Node& c1 = p1.node();
    text(c1, "Bien", "LEVEL COMPLETE!", 56, look::kInk, {0, 236}, {540, 80});
    auto& number = text(c1, "labelLevel1", "", 46, look::kGold, {0, 160}, {540, 64});
    auto& titles = panel.add<flow::Leveltexto>();
    titles.textoSombra = &text(c1, "textoSombra", "", 30, {0, 0, 0, 0.25f}, {2, 98}, {540, 50});
    titles.textoFront = &text(c1, "textoFront", "", 30, look::kInk, {0, 100}, {540, 50});
    control(c1, "Next", "NEXT LEVEL", look::kGo, {0, -20}, {460, 130}, ph, "Next");
    control(c1, "CompleteRestart", "REPLAY", look::kWarm, {-118, -190}, {224, 104}, ph, "Restart");
    control(c1, "CompleteHome", "HOME", look::kCool, {118, -190}, {224, 104}, ph, "Home");

    // The last level of a pack.
    auto& p2 = platform::widgets::panel(edge, "panel2", look::kCard);
    p2.node().get<platform::RectTransform>()->stretch(8, 8, 8, 8);
    p2.node().setActive(false);
    Node& c2 = p2.node();
    auto& world = c2.add<flow::labelParte>();
    world.label1 = &text(c2, "label1", "", 64, look::kGold, {0, 220}, {540, 90});
    text(c2, "Hecho", "COMPLETED!", 56, look::kInk, {0, 130}, {540, 80});
    text(c2, "Todo", "Every level of this world\nruns with water.", 32, look::kInk, {0, 30}, {520, 100});
    control(c2, "LastHome", "HOME", look::kGo, {0, -110}, {460, 120}, ph, "Home");
    control(c2, "LastRestart", "REPLAY", look::kWarm, {0, -240}, {300, 100}, ph, "Restart");

    panel.add<flow::LevelComplete>();
    auto& completed = panel.add<flow::LevelCompleted>();
    completed.panel1 = &p1.node();
    completed.panel2 = &p2.node();
    completed.labelLevel1 = &number;
    ph.completePanel = &panel;
    refs.completed = &completed;
    refs.panel2 = &p2.node();
}

void buildRatePanel(Node& canvas, flow::PlayHelper& ph) {
    Node& panel = modal(canvas, "ratePanel");
    Node& c = card(panel, {560, 620});
    text(c, "Titulo", "ENJOYING ACEQUIA?", 48, look::kInk, {0, 220}, {520, 80});
    text(c, "Texto", "A few stars in the store\nhelp the water flow.", 32, look::kInk, {0, 120}, {520, 110});
    control(c, "Rate", "RATE NOW", look::kGo, {0, -10}, {420, 116}, ph, "RateUs");
    control(c, "Later", "LATER", look::kCool, {0, -140}, {420, 100}, ph, "CancelRateUs");
    control(c, "Never", "NO, THANKS", look::kQuiet, {0, -254}, {420, 90}, ph, "DenyRateUs");
    ph.ratePanel = &panel;
}

// --- the tutorial ---

const char* const kSteps[3] = {
    "Drag a block where the pointer shows",
    "Good! The water follows the channel",
    "Almost there: lead the water to the basin",
};

void buildTutorial(platform::Runtime& rt, Node& canvas, Node* rotationHelp) {
    Node& steps = placed(canvas, "TutorialSteps", {0.5f, 0}, {0, 24}, {680, 96});
    for (int i = 0; i < 3; ++i) {
        Node& step = placed(steps, "Paso" + std::to_string(i + 1), {0.5f, 0.5f}, {0, 0}, {680, 96});
        auto& band = step.add<platform::Image>();
        band.color = {0.95f, 0.68f, 0.16f, 0.92f};
        band.raycastTarget = false;
        platform::widgets::label(step, kSteps[i], 34, look::kInk);
        step.setActive(i == 0);
    }

    Node& node = rt.createNode("Tutorial");
    // The pointer figure: a pin that floats over the block it shows.
    Node& pin = rt.createNode("Puntero", &node);
    auto glow = std::make_shared<platform::Material>(Color{1.0f, 0.85f, 0.2f, 1}, "Puntero");
    glow->lit = false;
    Node& head = rt.createNode("cabeza", &pin);
    head.setLocalPosition({0, 20, 0});
    head.add<platform::MeshRenderer>(platform::meshes::sphere(3.2f, 10, 16), glow);
    Node& stem = rt.createNode("palo", &pin);
    stem.setLocalPosition({0, 13, 0});
    stem.add<platform::MeshRenderer>(platform::meshes::cylinder(0.9f, 9, 12), glow);
    Node& tip = rt.createNode("punta", &pin);
    tip.setLocalPosition({0, 8, 0});
    tip.add<platform::MeshRenderer>(platform::meshes::sphere(1.4f, 8, 12), glow);
    pin.setActive(false);

    auto& tut = node.add<flow::Tutorial>();
    tut.hint = &steps;
    tut.g = rotationHelp;
    for (std::size_t g = 0; g < tutorialGroups().size(); ++g) {
        Node& group = rt.createNode("Grupo" + std::to_string(g + 1));
        for (const TutorialAnchor& a : tutorialGroups()[g]) rt.createNode(a.name, &group).setPosition({a.x, 3.95f, a.z});
        tut.anchers.push_back(&group);
    }
}

}  // namespace

const std::vector<std::vector<TutorialAnchor>>& tutorialGroups() {
    // Level 1: the fountain stands at (-20, 40) and the basin at (40, 40). Group 1 is the way the
    // pointer teaches (the water runs down into the right curve, along both straights and up the
    // left curve); groups 2 and 3 join fountain and basin with the straights in their own row, the
    // curves beside them.
    static const std::vector<std::vector<TutorialAnchor>> groups{
        {{"r1", -20, 20}, {"s1", 0, 20}, {"s2", 20, 20}, {"l1", 40, 20}},
        {{"s1", 0, 40}, {"s2", 20, 40}, {"r1", -20, 20}, {"l1", 40, 20}},
        {{"s1", 0, 40}, {"s2", 20, 40}, {"r1", 0, 20}, {"l1", 20, 20}},
    };
    return groups;
}

flow::PlayHelper& addGameFlow(platform::Runtime& rt, levels::SaveLoadManager& loader, Node* rotationHelp) {
    wireFlowLinks(rt);
    buildDialogHost(rt);
    auto& canvas = platform::widgets::canvas(rt, "CanvasJuego");
    canvas.sortOrder = 10;
    auto& refs = canvas.node().add<GamePanels>();

    auto& ph = rt.createNode("PlayHelper").add<flow::PlayHelper>();
    ph.slm = &loader;
    auto& hints = rt.createNode("HintManager").add<flow::HintManager>();
    hints._playHelper = &ph;
    refs.helper = &ph;

    buildTopBar(canvas.node(), ph, hints);
    buildHintClose(canvas.node(), ph);
    buildTutorial(rt, canvas.node(), rotationHelp);
    buildPausePanel(canvas.node(), ph);
    buildCompletePanel(canvas.node(), ph, refs);
    buildRatePanel(canvas.node(), ph);

    rt.createNode("EnvLoader").add<flow::EnvLoader>().environments = {"Entorno1", "Entorno2", "Entorno3"};
    return ph;
}

void wireRotationAreas(platform::Runtime& rt, const std::vector<Node*>& areas) {
    auto* refs = rt.findFirst<GamePanels>();
    if (!refs || !refs->completed) return;
    flow::LevelCompleted& c = *refs->completed;
    c.area1 = areas.size() > 0 ? areas[0] : nullptr;
    c.area2 = areas.size() > 1 ? areas[1] : nullptr;
    c.moreAreas.assign(areas.size() > 2 ? areas.begin() + 2 : areas.end(), areas.end());
}

std::optional<Vec2> resolveWidgetPoint(platform::Runtime& rt, std::string_view name) {
    if (name.substr(0, 7) != "button:") return std::nullopt;
    const std::string_view wanted = name.substr(7);
    for (const auto& n : rt.nodes()) {
        if (!n->isLive() || n->name() != wanted) continue;
        if (auto* r = n->get<platform::RectTransform>()) return r->screenRect(rt.input().screenSize()).center();
    }
    return std::nullopt;
}

std::string flowReportFields(platform::Runtime& rt) {
    auto* refs = rt.findFirst<GamePanels>();
    const flow::PlayHelper* ph = refs ? refs->helper : nullptr;
    std::string panel = "none";
    if (ph) {
        if (flow::shown(ph->ratePanel)) panel = "rate";
        else if (flow::shown(ph->completePanel)) panel = flow::shown(refs->panel2) ? "last_level" : "complete";
        else if (flow::shown(ph->pausePanel)) panel = "pause";
        else if (flow::shown(ph->hintCloseButtun)) panel = "hint";
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, ",\"state\":%d,\"panel\":\"%s\",\"paused\":%s,\"dialog\":%d", ph ? ph->state : 0,
                  panel.c_str(), flow::PlayHelper::gamePaused ? "true" : "false", flow::Confirmation::state);
    return buf;
}

}  // namespace content
