// The game screen's flow: controller, panels, hint, tutorial, environment and the dialog host.
// Layout: widgets are authored for a 720 x 1280 reference that scales with both sides, so the
// same panels fit portrait phones and landscape windows; every control is at least 96 units high.
#include "content/ads_content.h"
#include "content/game_flow.h"

#include <cstdio>

#include "content/game_undo.h"
#include "flow/hints.h"
#include "flow/play_helper.h"
#include "flow/titles.h"
#include "flow/tutorial.h"
#include "levels/loader.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_build.h"
#include "content/ui_style.h"

namespace content {

namespace {

using platform::Color;
using platform::Node;
using platform::Vec2;
using platform::Vec3;

using style::Icon;
using style::Tone;
namespace palette = style::palette;

constexpr Vec2 kCentre{0.5f, 0.5f};

// Adds the RectTransform here, so callers get a node that already has its place and must not add a
// second one.
Node& placed(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<platform::RectTransform>().place(anchor, position, size);
    return n;
}

// A full-screen dimmed layer that takes every press, hidden until shown.
Node& modal(Node& parent, std::string name) {
    // Returns the dimmer's node, so a panel's contents become its children and are shown or hidden
    // together with the dimming layer.
    auto& dim = style::dimmer(parent, std::move(name));
    dim.node().setActive(false);
    return dim.node();
}

// A centred card.
Node& card(Node& parent, Vec2 size, std::string name = "Tarjeta") {
    return style::card(parent, std::move(name), kCentre, {0, 0}, size).node();
}

// The text box is 1.5 times as high as the font size, so a size of 54 gives a box of 520 x 81.
platform::Text& heading(Node& parent, std::string name, std::string value, Vec2 position, float size = style::kHeadingSize) {
    return style::text(parent, std::move(name), std::move(value), kCentre, position, {520, size * 1.5f}, size);
}

// The operation is given as a string, so a misspelt name still compiles. The button is returned so
// that calls can be nested or its node kept.
platform::Button& control(platform::Button& b, platform::Behaviour& target, std::string operation) {
    b.onClick.addListener(platform::callOperation(target, std::move(operation)));
    return b;
}

platform::Button& wide(Node& parent, std::string name, Icon icon, std::string label, Tone tone, Vec2 position,
                       platform::Behaviour& target, std::string operation, Vec2 size = {420, 112}) {
    return control(style::iconTextButton(parent, std::move(name), kCentre, position, icon, std::move(label), tone, size),
                   target, std::move(operation));
}

// The references the report and the rotation-area wiring need; on the always-shown game canvas.
class GamePanels : public platform::Behaviour {
public:
    // Plain pointers to nodes and behaviours owned elsewhere. Being a behaviour, the class can be
    // found with findFirst, which is how wireRotationAreas and flowReportFields reach the flow
    // without a handle being passed to them. addGameFlow sets helper, and buildCompletePanel sets
    // the other two.
    flow::PlayHelper* helper = nullptr;
    flow::LevelCompleted* completed = nullptr;
    Node* panel2 = nullptr;
};

// --- the game canvas ---

void buildTopBar(Node& canvas, flow::PlayHelper& ph, flow::HintManager& hints) {
    Node& top = canvas.runtime().createNode("top", &canvas);
    auto& rt = top.add<platform::RectTransform>();
    // The anchors span the parent's full width, so the zero in sizeDelta means no extra width,
    // while 150 is the real height. The pivot at the top makes the bar hang down from the upper
    // edge.
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 150};
    keepBelowAdBanner(top);

    auto& pause = control(style::iconButton(top, "Pause", {0, 0.5f}, {90, 0}, Icon::Pause, Tone::Primary), ph, "Pause");
    // Goes to the hint manager, unlike the pause button, which calls the controller.
    auto& hint = control(style::iconButton(top, "Hint", {1, 0.5f}, {-90, 0}, Icon::Hint, Tone::Accent), hints, "Get");
    // The watch-a-video marker: a small play badge on the hint button's corner.
    Node& badge = canvas.runtime().createNode("watch_video", &hint.node());
    badge.add<platform::RectTransform>().place({1, 0}, {16, -12}, {54, 54});
    auto& disc = badge.add<platform::Image>();
    // A corner radius of half the side turns the square into a disc: 27 for 54 here, 56 for 112 in
    // the countdown badge.
    disc.sprite = style::roundedSprite({54, 54}, 27, palette::kClay);
    // The badge overlaps the hint button, so it must let presses through to it.
    disc.raycastTarget = false;
    style::icon(badge, "Icon", Icon::Play, kCentre, {2, 0}, 30);

    auto& header = top.add<flow::PlayHeader>();
    header.face = &style::text(top, "face", "", kCentre, {0, 0}, {420, 90}, 52, palette::kWhite, true);
    // Takes the copy of the text that style::text may have placed under the face as its shadow.
    // Without such a child the pointer stays null.
    header.shadow = header.face->node().find("Shadow") ? header.face->node().find("Shadow")->get<platform::Text>() : nullptr;

    ph.top = &top;
    ph.pauseButtun = &pause.node();
    ph.hintButton = &hint.node();
    hints.watch_video = &badge;
}

void buildPausePanel(Node& canvas, flow::PlayHelper& ph) {
    Node& panel = modal(canvas, "pausePanel");
    Node& c = card(panel, {540, 620});
    heading(c, "Titulo", "PAUSED", {0, 214}, 64);
    // The three buttons are 134 apart and 112 high, which leaves a gap of 22. Changing the default
    // size of wide means spacing them again.
    wide(c, "Resume", Icon::Play, "RESUME", Tone::Confirm, {0, 70}, ph, "Resume");
    wide(c, "Restart", Icon::Restart, "RESTART", Tone::Accent, {0, -64}, ph, "Restart");
    wide(c, "Home", Icon::Home, "HOME", Tone::Primary, {0, -198}, ph, "Home");
    ph.pausePanel = &panel;
}

void buildHintClose(Node& canvas, flow::PlayHelper& ph) {
    // A plain card and not a modal layer, so the board stays undimmed while the solution is on
    // show. It starts hidden.
    Node& bar = style::card(canvas, "hintClose", {0.5f, 0}, {0, 28}, {640, 230}).node();
    bar.setActive(false);
    heading(bar, "Aviso", "THE SOLUTION", {0, 62}, 40);
    wide(bar, "CloseHint", Icon::Close, "CLOSE HINT", Tone::Confirm, {-70, -40}, ph, "CloseHint", {380, 112});
    // The countdown: a round badge beside the control, shown and hidden with it.
    Node& disc = canvas.runtime().createNode("Cuenta", &bar);
    disc.add<platform::RectTransform>().place(kCentre, {196, -40}, {112, 112});
    auto& round = disc.add<platform::Image>();
    round.sprite = style::roundedSprite({112, 112}, 56, palette::kWater);
    round.raycastTarget = false;
    Node& count = canvas.runtime().createNode("Countdown", &disc);
    count.add<platform::RectTransform>().stretch();
    auto& digits = count.add<platform::Text>();
    digits.fontSize = 56;
    digits.color = palette::kWhite;
    // The timer sits on the same node as the digits, whose text is left blank here, and needs the
    // controller's pointer. Being under the bar, it is hidden along with it.
    count.add<flow::Timer>().ph = &ph;
    ph.hintCloseButtun = &bar;
}

void buildCompletePanel(Node& canvas, flow::PlayHelper& ph, GamePanels& refs) {
    // One dimmed layer holds two cards of equal size in the same place, so only one of them should
    // be active at a time. The first starts active and the second hidden.
    Node& panel = modal(canvas, "completePanel");
    const Vec2 size{580, 680};

    // The panel of any level but the last of a pack.
    Node& c1 = card(panel, size, "panel1");
    style::icon(c1, "Estrella", Icon::Star, kCentre, {0, 262}, 96, palette::kSun);
    heading(c1, "Bien", "LEVEL COMPLETE!", {0, 172}, 54);
    auto& number = style::text(c1, "labelLevel1", "", kCentre, {0, 104}, {520, 60}, 44, palette::kWater);
    auto& titles = panel.add<flow::Leveltexto>();
    titles.textoFront = &style::text(c1, "textoFront", "", kCentre, {0, 50}, {520, 50}, 30, palette::kInkSoft);
    wide(c1, "Next", Icon::Next, "NEXT LEVEL", Tone::Confirm, {0, -72}, ph, "Next", {440, 124});
    // Named apart from the pause panel's Restart and Home, though the operations are the same,
    // because input scripts find a control by its node name alone.
    control(style::iconButton(c1, "CompleteRestart", kCentre, {-90, -230}, Icon::Restart, Tone::Accent), ph, "Restart");
    control(style::iconButton(c1, "CompleteHome", kCentre, {90, -230}, Icon::Home, Tone::Primary), ph, "Home");

    // The last level of a pack.
    Node& c2 = card(panel, size, "panel2");
    c2.setActive(false);
    style::icon(c2, "Estrella", Icon::Star, kCentre, {0, 250}, 120, palette::kSun);
    auto& world = c2.add<flow::labelParte>();
    world.label1 = &heading(c2, "label1", "", {0, 140}, 64);
    heading(c2, "Hecho", "COMPLETED!", {0, 64}, 54);
    style::text(c2, "Todo", "Every level of this world\nruns with water.", kCentre, {0, -24}, {520, 100}, 32,
                palette::kInkSoft);
    wide(c2, "LastHome", Icon::Home, "HOME", Tone::Confirm, {0, -140}, ph, "Home", {440, 118});
    wide(c2, "LastRestart", Icon::Restart, "REPLAY", Tone::Accent, {0, -262}, ph, "Restart", {300, 100});

    // LevelComplete and LevelCompleted are two different behaviours on this one node. Only the
    // second is given the cards and the level label; its rotation areas are filled in later by
    // wireRotationAreas.
    panel.add<flow::LevelComplete>();
    auto& completed = panel.add<flow::LevelCompleted>();
    completed.panel1 = &c1;
    completed.panel2 = &c2;
    completed.labelLevel1 = &number;
    ph.completePanel = &panel;
    refs.completed = &completed;
    // flowReportFields reads this card's visibility to tell the last level of a pack from any
    // other.
    refs.panel2 = &c2;
}

void buildRatePanel(Node& canvas, flow::PlayHelper& ph) {
    Node& panel = modal(canvas, "ratePanel");
    Node& c = card(panel, {560, 640});
    style::icon(c, "Estrella", Icon::Star, kCentre, {0, 236}, 90, palette::kSun);
    heading(c, "Titulo", "ENJOYING ACEQUIA?", {0, 152}, 46);
    style::text(c, "Texto", "A few stars in the store\nhelp the water flow.", kCentre, {0, 70}, {520, 100}, 32,
                palette::kInkSoft);
    wide(c, "Rate", Icon::Rate, "RATE NOW", Tone::Accent, {0, -50}, ph, "RateUs");
    control(style::button(c, "Later", kCentre, {0, -172}, "LATER", Tone::Primary, {420, 100}), ph, "CancelRateUs");
    // Drawn in the Locked tone to look quieter, but it is a working button. It calls a different
    // operation from LATER, so the two answers can be told apart.
    control(style::button(c, "Never", kCentre, {0, -280}, "NO, THANKS", Tone::Locked, {420, 90}), ph, "DenyRateUs");
    ph.ratePanel = &panel;
}

// --- the tutorial ---

const char* const kSteps[3] = {
    "Drag a block where the pointer shows",
    "Good! The water follows the channel",
    "Almost there: lead the water to the basin",
};

// Creates the three instruction banners, the pointer and the anchor groups, then hands them to the
// Tutorial behaviour. The banners lie on the game canvas, while the pointer and the anchors are
// nodes in the world.
void buildTutorial(platform::Runtime& rt, Node& canvas, Node* rotationHelp) {
    Node& steps = placed(canvas, "TutorialSteps", {0.5f, 0}, {0, 24}, {680, 96});
    for (int i = 0; i < 3; ++i) {
        Node& step = placed(steps, "Paso" + std::to_string(i + 1), {0.5f, 0.5f}, {0, 0}, {680, 96});
        auto& band = step.add<platform::Image>();
        band.sprite = style::roundedSprite({680, 96}, 30, palette::kSun);
        // The banner lies over the game screen, so it must not catch drags meant for the blocks.
        band.raycastTarget = false;
        platform::widgets::label(step, kSteps[i], 34, palette::kInk);
        // All three banners share one position, so only the first starts visible. The loop's count
        // has to match the length of kSteps.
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
    // The lowest part sits 8 units above the pin's own origin, so a pin placed at a block's
    // position floats over it.
    tip.setLocalPosition({0, 8, 0});
    tip.add<platform::MeshRenderer>(platform::meshes::sphere(1.4f, 8, 12), glow);
    pin.setActive(false);

    auto& tut = node.add<flow::Tutorial>();
    tut.hint = &steps;
    tut.g = rotationHelp;
    // Each group becomes a node whose children are its anchors, in table order. The groups are
    // added in table order as well, so an index into anchers equals the index into tutorialGroups.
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
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference. Each group uses the same four names, at places 20 units apart on the board's
    // grid; the order of the names differs between groups.
    return groups;
}

// The controller and the hint manager are created before the widgets, because the builders bind
// buttons to them and store panel pointers in them. The loader is kept by pointer and so has to
// outlive the controller. Call wireRotationAreas only after this, since it needs the references
// collected here.
flow::PlayHelper& addGameFlow(platform::Runtime& rt, levels::SaveLoadManager& loader, Node* rotationHelp) {
    wireFlowLinks(rt);
    buildDialogHost(rt);
    auto& canvas = style::canvas(rt, "CanvasJuego", 10);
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
    addAdOfferPanels(rt, canvas.node());
    addUndo(rt, ph, canvas.node());

    // These names must match the templates that registerEnvironmentTemplates defines.
    rt.createNode("EnvLoader").add<flow::EnvLoader>().environments = {"Entorno1", "Entorno2", "Entorno3"};
    return ph;
}

void wireRotationAreas(platform::Runtime& rt, const std::vector<Node*>& areas) {
    auto* refs = rt.findFirst<GamePanels>();
    // Does nothing on a screen without the game flow, so it can be called before knowing whether
    // there is one.
    if (!refs || !refs->completed) return;
    flow::LevelCompleted& c = *refs->completed;
    c.area1 = areas.size() > 0 ? areas[0] : nullptr;
    c.area2 = areas.size() > 1 ? areas[1] : nullptr;
    // The first two areas have fields of their own and the rest go into the list: five areas leave
    // three here. With two or fewer, both iterators are the end, which gives an empty range and
    // avoids stepping past the end of a short vector. The assignment also drops areas from an
    // earlier call.
    c.moreAreas.assign(areas.size() > 2 ? areas.begin() + 2 : areas.end(), areas.end());
}

std::optional<Vec2> resolveWidgetPoint(platform::Runtime& rt, std::string_view name) {
    // The prefix is seven characters long, so "button:Pause" looks for "Pause". A shorter name
    // just fails the comparison, and the cut below is reached only when at least seven characters
    // exist.
    if (name.substr(0, 7) != "button:") return std::nullopt;
    const std::string_view wanted = name.substr(7);
    for (const auto& n : rt.nodes()) {
        // Names need not be unique. The search passes over matches without a RectTransform and
        // stops at the first one that has it.
        if (!n->isLive() || n->name() != wanted) continue;
        // Worked out from the current screen size, so the point follows the widget when the window
        // changes shape.
        if (auto* r = n->get<platform::RectTransform>()) return r->screenRect(rt.input().screenSize()).center();
    }
    return std::nullopt;
}

std::string flowReportFields(platform::Runtime& rt) {
    auto* refs = rt.findFirst<GamePanels>();
    // A non-null controller implies that refs is non-null too, which the use of refs->panel2 below
    // depends on.
    const flow::PlayHelper* ph = refs ? refs->helper : nullptr;
    std::string panel = "none";
    if (ph) {
        // The order of these tests is the priority when several panels are up: a rate panel shown
        // over the complete panel is reported as "rate".
        if (flow::shown(ph->ratePanel)) panel = "rate";
        else if (flow::shown(ph->completePanel)) panel = flow::shown(refs->panel2) ? "last_level" : "complete";
        else if (flow::shown(ph->pausePanel)) panel = "pause";
        else if (flow::shown(ph->hintCloseButtun)) panel = "hint";
    }
    const auto* tutorial = rt.findFirst<flow::Tutorial>();
    // Ample room: with three full-length integers and "last_level" the text comes to about 100
    // characters, and snprintf would cut a longer one instead of overrunning. Recheck the size
    // when adding fields.
    char buf[200];
    // Without a game flow the state is 0 and the panel "none". The paused and dialog values come
    // from static members, so they are reported either way.
    std::snprintf(buf, sizeof buf, ",\"state\":%d,\"panel\":\"%s\",\"paused\":%s,\"dialog\":%d,\"tutorial\":%d",
                  ph ? ph->state : 0, panel.c_str(), flow::PlayHelper::gamePaused ? "true" : "false",
                  flow::Confirmation::state, tutorial ? tutorial->settled_index : -1);
    return buf + undoReportFields(rt);
}

}  // namespace content
