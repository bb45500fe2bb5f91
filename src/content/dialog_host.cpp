// The persistent dialog host and the environments around the board.
#include <cmath>

#include "content/game_flow.h"
#include "flow/hints.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_build.h"

namespace content {

namespace {

using platform::Color;
using platform::Node;
using platform::Vec2;
using platform::Vec3;

constexpr Color kBackdrop{0.02f, 0.05f, 0.1f, 0.66f};
constexpr Color kEdge{0.13f, 0.27f, 0.42f, 1};
constexpr Color kCard{0.96f, 0.94f, 0.88f, 1};
constexpr Color kInk{0.12f, 0.2f, 0.32f, 1};
constexpr Color kGo{0.25f, 0.66f, 0.36f, 1};
constexpr Color kQuiet{0.55f, 0.57f, 0.62f, 1};

Node& placed(Node& parent, std::string name, Vec2 position, Vec2 size) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<platform::RectTransform>().place({0.5f, 0.5f}, position, size);
    return n;
}

platform::Text& line(Node& parent, std::string name, std::string s, float size, Vec2 position, Vec2 box) {
    Node& n = placed(parent, std::move(name), position, box);
    auto& t = n.add<platform::Text>();
    t.text = std::move(s);
    t.fontSize = size;
    t.color = kInk;
    return t;
}

// A hidden modal layer with a centred card.
Node& dialogCard(Node& parent, std::string name, Vec2 size, Node*& cardOut) {
    auto& back = platform::widgets::panel(parent, std::move(name), kBackdrop, true);
    back.node().setActive(false);
    Node& edge = placed(back.node(), "Tarjeta", {0, 0}, size);
    edge.add<platform::Image>().color = kEdge;
    auto& inner = platform::widgets::panel(edge, "Fondo", kCard);
    inner.node().get<platform::RectTransform>()->stretch(8, 8, 8, 8);
    cardOut = &inner.node();
    return back.node();
}

void button(Node& parent, std::string name, std::string label, Color colour, Vec2 position, Vec2 size,
            flow::Confirmation& host, std::string op) {
    auto& b = platform::widgets::button(parent, std::move(name), {0.5f, 0.5f}, position, size, colour,
                                        std::move(label), 40, {1, 1, 1, 1});
    b.onClick.addListener(platform::callOperation(host, std::move(op)));
}

}  // namespace

void buildDialogHost(platform::Runtime& rt) {
    auto& canvas = platform::widgets::canvas(rt, "Confirmation");
    canvas.sortOrder = 50;
    Node& root = canvas.node();
    const bool second = flow::Confirmation::me != nullptr;
    auto& host = root.add<flow::Confirmation>();
    if (second) return;  // the first host lives on; this copy removes itself when created

    Node* c = nullptr;
    host.dialog = &dialogCard(root, "dialog", {580, 440}, c);
    host.message = &line(*c, "message", "", 44, {0, 100}, {520, 160});
    button(*c, "Accept", "WATCH", kGo, {-124, -110}, {230, 116}, host, "Accept");
    button(*c, "Close", "NO", kQuiet, {124, -110}, {230, 116}, host, "Close");

    host.loadingVideo = &dialogCard(root, "loadingVideo", {520, 340}, c);
    line(*c, "Texto", "LOADING VIDEO\u2026", 44, {0, 70}, {480, 90});
    button(*c, "CancelVideo", "CANCEL", kQuiet, {0, -80}, {300, 104}, host, "CancelVideo");

    host.videoFailedDialog = &dialogCard(root, "videoFailedDialog", {560, 380}, c);
    line(*c, "Texto", "The video could not be\nplayed. Try again later.", 36, {0, 70}, {520, 130});
    button(*c, "CloseFailed", "OK", kGo, {0, -100}, {260, 104}, host, "CloseFailed");

    host.videoClosedDialog = &dialogCard(root, "videoClosedDialog", {560, 380}, c);
    line(*c, "Texto", "Watch the whole video\nto get the hint.", 36, {0, 70}, {520, 130});
    button(*c, "CloseClosed", "OK", kGo, {0, -100}, {260, 104}, host, "CloseCancelded");

    // The loading overlay of a level launch: opaque, over everything.
    auto& loading = platform::widgets::panel(root, "loading", {0.1f, 0.2f, 0.3f, 1}, true);
    platform::widgets::label(loading.node(), "LOADING\u2026", 56);
    loading.node().setActive(false);
    host.loading = &loading.node();
}

// --- environments ---

namespace {

std::shared_ptr<platform::Material> mat(Color c, const char* name) {
    return std::make_shared<platform::Material>(c, name);
}

// Props stand on the backdrop, on a ring around the board's centre (20, 20) past its largest size.
Vec3 ring(float angleDeg, float radius, float y = -1.0f) {
    const float a = angleDeg * platform::kDeg2Rad;
    return {10 + radius * std::cos(a), y, 10 + radius * std::sin(a)};
}

void prop(Node& root, const char* name, std::shared_ptr<platform::Mesh> mesh, std::shared_ptr<platform::Material> m,
          Vec3 at) {
    Node& n = root.runtime().createNode(name, &root);
    n.setLocalPosition(at);
    n.add<platform::MeshRenderer>(std::move(mesh), std::move(m));
}

// A grove: trunks and round crowns.
void grove(Node& root) {
    auto trunk = platform::meshes::cylinder(2.2f, 16, 10);
    auto crown = platform::meshes::sphere(9, 8, 12);
    auto bark = mat({0.45f, 0.32f, 0.2f, 1}, "Corteza");
    auto leaves = mat({0.28f, 0.55f, 0.26f, 1}, "Hojas");
    for (int i = 0; i < 12; ++i) {
        const float angle = 30.0f * static_cast<float>(i) + 8.0f;
        const float radius = 125.0f + 18.0f * static_cast<float>(i % 3);
        prop(root, "tronco", trunk, bark, ring(angle, radius, 7));
        prop(root, "copa", crown, leaves, ring(angle, radius, 21));
    }
}

// A rocky shore: grey boulders and a still pond.
void rocks(Node& root) {
    auto stone = mat({0.62f, 0.58f, 0.5f, 1}, "Roca");
    auto moss = mat({0.4f, 0.5f, 0.32f, 1}, "Musgo");
    for (int i = 0; i < 14; ++i) {
        const float s = 5.0f + 2.5f * static_cast<float>(i % 4);
        prop(root, "roca", platform::meshes::bevelledBox({s * 1.5f, s, s * 1.2f}, s * 0.35f), i % 3 ? stone : moss,
             ring(25.0f * static_cast<float>(i) + 5.0f, 118.0f + 12.0f * static_cast<float>(i % 2), s * 0.3f - 1));
    }
    auto water = mat({0.25f, 0.5f, 0.75f, 1}, "Estanque");
    prop(root, "estanque", platform::meshes::plane(90, 60), water, ring(225, 150, -0.9f));
}

// Old aqueduct: pillars and reeds.
void pillars(Node& root) {
    auto brick = mat({0.7f, 0.46f, 0.34f, 1}, "Pilar");
    auto reed = mat({0.55f, 0.62f, 0.3f, 1}, "Junco");
    for (int i = 0; i < 10; ++i) {
        const float angle = 36.0f * static_cast<float>(i);
        prop(root, "pilar", platform::meshes::box({9, 30, 9}), brick, ring(angle, 135, 14));
        prop(root, "junco", platform::meshes::cylinder(0.8f, 12, 6), reed, ring(angle + 12, 118, 5));
        prop(root, "junco", platform::meshes::cylinder(0.8f, 9, 6), reed, ring(angle + 16, 121, 3.5f));
    }
}

}  // namespace

void registerEnvironmentTemplates(platform::Runtime& rt) {
    rt.defineTemplate("Entorno1", grove);
    rt.defineTemplate("Entorno2", rocks);
    rt.defineTemplate("Entorno3", pillars);
}

}  // namespace content
