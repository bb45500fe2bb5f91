// The persistent dialog host and the environments around the board.
#include <cmath>

#include "content/game_flow.h"
#include "content/look.h"
#include "flow/hints.h"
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
// Used as the anchor of the dialog widgets, so their positions read as offsets from the middle of
// the parent: {-130, -140} and {130, -140} make a pair mirrored about the centre line.
constexpr Vec2 kCentre{0.5f, 0.5f};

// Fixes the anchor to the centre and moves the size last; the returned reference lets the caller
// keep the text for later changes, as the host does with its message.
platform::Text& line(Node& parent, std::string name, std::string s, float size, Vec2 position, Vec2 box) {
    return style::text(parent, std::move(name), std::move(s), kCentre, position, box, size);
}

// A hidden modal layer with a centred card.
Node& dialogCard(Node& parent, std::string name, Vec2 size, Node*& cardOut) {
    // Two nodes come out of this: the returned dimmer is the one to switch on and off, while
    // `cardOut` is the parent for the contents. Hiding the dimmer hides the card with it, since
    // the card is its child.
    auto& dim = style::dimmer(parent, std::move(name));
    dim.node().setActive(false);
    cardOut = &style::card(dim.node(), "Tarjeta", kCentre, {0, 0}, size).node();
    return dim.node();
}

// The click is bound to `host` by the operation's name, held as text, so the compiler does not
// catch a misspelling. `name` only labels the widget and may differ from `op`.
void button(Node& parent, std::string name, std::string label, Tone tone, Vec2 position, Vec2 size,
            flow::Confirmation& host, std::string op) {
    auto& b = style::button(parent, std::move(name), kCentre, position, std::move(label), tone, size);
    b.onClick.addListener(platform::callOperation(host, std::move(op)));
}

}  // namespace

void buildDialogHost(platform::Runtime& rt) {
    auto& canvas = style::canvas(rt, "Confirmation", 50);
    Node& root = canvas.node();
    // Read before the component is added, so that the answer concerns an earlier host and not the
    // one created on the next line.
    const bool second = flow::Confirmation::me != nullptr;
    auto& host = root.add<flow::Confirmation>();
    if (second) return;  // the first host lives on; this copy removes itself when created

    // Each `dialogCard` call below repoints `c` to its new card. The lines that fill a card must
    // therefore stay between its own call and the next one.
    Node* c = nullptr;
    host.dialog = &dialogCard(root, "dialog", {600, 480}, c);
    style::icon(*c, "Icono", Icon::Hint, kCentre, {0, 160}, 80, palette::kSun);
    // Starts empty; the host keeps the pointer so that the wording can be set for each question.
    host.message = &line(*c, "message", "", 44, {0, 50}, {540, 130});
    button(*c, "Accept", "WATCH", Tone::Confirm, {-130, -140}, {240, 112}, host, "Accept");
    button(*c, "Close", "NO", Tone::Primary, {130, -140}, {240, 112}, host, "Close");

    host.loadingVideo = &dialogCard(root, "loadingVideo", {520, 340}, c);
    line(*c, "Texto", "LOADING VIDEO\u2026", 44, {0, 70}, {480, 90});
    button(*c, "CancelVideo", "CANCEL", Tone::Primary, {0, -80}, {300, 104}, host, "CancelVideo");

    host.videoFailedDialog = &dialogCard(root, "videoFailedDialog", {560, 380}, c);
    line(*c, "Texto", "The video could not be\nplayed. Try again later.", 36, {0, 70}, {520, 130});
    button(*c, "CloseFailed", "OK", Tone::Confirm, {0, -100}, {260, 104}, host, "CloseFailed");

    host.videoClosedDialog = &dialogCard(root, "videoClosedDialog", {560, 380}, c);
    line(*c, "Texto", "Watch the whole video\nto get the hint.", 36, {0, 70}, {520, 130});
    button(*c, "CloseClosed", "OK", Tone::Confirm, {0, -100}, {260, 104}, host, "CloseCancelded");

    // The loading overlay of a level launch: opaque, over everything.
    auto& loading = style::dimmer(root, "loading");
    // Hidden from the start like the dialogs, but built by hand because it carries a backdrop and
    // a title in place of a card.
    loading.node().setActive(false);
    style::backdrop(loading.node());
    style::title(loading.node(), "LOADING\u2026", kCentre, {0, 0}, 72);
    host.loading = &loading.node();
}

// --- environments ---

namespace {

std::shared_ptr<platform::Material> mat(Color c, const char* name) {
    return std::make_shared<platform::Material>(c, name);
}

// Props stand on the backdrop, on a ring around the board's centre (20, 20) past its largest size.
Vec3 ring(float angleDeg, float radius, float y = -1.0f) {
    // Degrees become radians for the trigonometry. The circle is centred on x = z = 10, with angle
    // 0 towards +x and 90 towards +z: ring(90, 100) gives about (10, -1, 110).
    const float a = angleDeg * platform::kDeg2Rad;
    return {10 + radius * std::cos(a), y, 10 + radius * std::sin(a)};
}

// The mesh and material are shared pointers, so a caller can pass the same ones to many props.
// `at` is local to `root`, and moving the root moves the whole environment.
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
    // Twelve trees, 30 degrees apart from 8 to 338, with radii cycling through 125, 143 and 161 so
    // that they do not form an even circle. Tree 4 stands at 128 degrees, radius 143. Trunk and
    // crown must share angle and radius to stay stacked.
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
        // Sizes cycle through 5, 7.5, 10 and 12.5, hence a new mesh for each boulder. The height
        // follows the size: s = 10 is placed at y = 2. Every third boulder, starting with the
        // first, is mossy.
        const float s = 5.0f + 2.5f * static_cast<float>(i % 4);
        prop(root, "roca", platform::meshes::bevelledBox({s * 1.5f, s, s * 1.2f}, s * 0.35f), i % 3 ? stone : moss,
             ring(25.0f * static_cast<float>(i) + 5.0f, 118.0f + 12.0f * static_cast<float>(i % 2), s * 0.3f - 1));
    }
    // Cloned because the name, scale and flow are changed below; without the copy those edits
    // would land on the material that `flowingWater` returned.
    auto water = look::flowingWater(1, 0.8f)->clone();
    water->name = "Estanque";
    water->mainTextureScale = {5, 3};
    water->flow = {0.03f, 0.01f};
    // Lies at y = -0.9, slightly above the ring's default height of -1.
    prop(root, "estanque", platform::meshes::plane(90, 60), water, ring(225, 150, -0.9f));
}

// Old aqueduct: pillars and reeds.
void pillars(Node& root) {
    auto brick = mat({0.7f, 0.46f, 0.34f, 1}, "Pilar");
    auto reed = mat({0.55f, 0.62f, 0.3f, 1}, "Junco");
    for (int i = 0; i < 10; ++i) {
        // Pillars stand every 36 degrees at radius 135. Each has two reeds 12 and 16 degrees
        // further round and closer to the board: pillar 1 at 36 degrees gets reeds at 48 and 52.
        const float angle = 36.0f * static_cast<float>(i);
        prop(root, "pilar", platform::meshes::box({9, 30, 9}), brick, ring(angle, 135, 14));
        prop(root, "junco", platform::meshes::cylinder(0.8f, 12, 6), reed, ring(angle + 12, 118, 5));
        prop(root, "junco", platform::meshes::cylinder(0.8f, 9, 6), reed, ring(angle + 16, 121, 3.5f));
    }
}

}  // namespace

// Hands over the builder functions themselves. Each works only from the root it receives and
// creates its own materials, so it keeps no state between runs.
void registerEnvironmentTemplates(platform::Runtime& rt) {
    rt.defineTemplate("Entorno1", grove);
    rt.defineTemplate("Entorno2", rocks);
    rt.defineTemplate("Entorno3", pillars);
}

}  // namespace content
