// "RenderDemo": a screen to look at the renderer and the widgets before the game's screens exist:
// lit boxes (a red one in the middle of the view), a bevelled box, a cylinder, a sphere, channel
// troughs, a scrolling water quad, a tinted sky, and an image, a text label, a button and a slider.
#include <cmath>
#include <string>

#include "content/registry.h"
#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace content {

namespace {

using platform::Color;
using platform::Node;
using platform::Vec2;
using platform::Vec3;

// Multiplying the step on the right turns the node about its own y axis. The step scales with the
// frame time, so a full turn takes 360 / 40 = 9 seconds at any frame rate.
class DemoSpin : public platform::Behaviour {
public:
    float degreesPerSecond = 40;
    void onFrame() override {
        node().setLocalRotation(
            node().localRotation() *
            platform::Quat::axisAngle({0, 1, 0}, degreesPerSecond * runtime().deltaTime()));
    }
};

// Moves its renderer's texture along x at a steady speed, wrapping at 1 (the sign is kept).
class DemoScroll : public platform::Behaviour {
public:
    float speed = 0.4f;
    void onFrame() override {
        // At 3 seconds the product is 1.2 and the offset 0.2. Dropping whole units does not show
        // on a repeating texture and keeps the offset small however long the screen runs.
        if (auto* r = node().get<platform::MeshRenderer>())
            r->material().mainTextureOffset = {static_cast<float>(std::fmod(runtime().time() * speed, 1.0)),
                                               0};
    }
};

// Paints wavy vertical stripes. One wave is 32 pixels wide, so the 64-pixel picture holds exactly
// two and its left and right edges meet; another width or period could show a seam while the
// texture scrolls. The inner sine shifts each row by up to 6 pixels.
std::shared_ptr<platform::Picture> waterPicture() {
    auto p = std::make_shared<platform::Picture>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // `w` stays within 0 to 1, which keeps the channels below in range: blue, the highest,
            // runs from 0.85 to 1.
            float w = 0.5f + 0.5f * std::sin((x + 6 * std::sin(y * 0.2f)) * 2 * platform::kPi / 32);
            p->setPixel(x, y, {0.15f + 0.5f * w, 0.45f + 0.4f * w, 0.85f + 0.15f * w, 0.8f});
        }
    return p;
}

std::shared_ptr<platform::Picture> iconPicture() {
    auto p = std::make_shared<platform::Picture>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // 15.5 is the middle of pixels 0 to 31. Pixel (15, 15) is about 0.7 away and gets the
            // inner colour, (28, 15) is about 12.5 away and falls in the rim, and the corner at
            // about 21.9 is not written at all.
            float dx = x - 15.5f, dy = y - 15.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            // A drop: a disc with a lighter rim.
            if (d < 14) p->setPixel(x, y, d > 11 ? Color{0.7f, 0.9f, 1, 1} : Color{0.2f, 0.55f, 0.95f, 1});
        }
    // The 32-pixel picture is shown at 96 units, three times its size; point filtering keeps the
    // pixel edges hard instead of blurring them.
    p->filter = platform::Picture::Filter::Point;
    return p;
}

// `pos` is local to `parent`, or a world position when there is none. Every call makes its own
// material, so recolouring one node leaves the others alone.
Node& meshNode(platform::Runtime& rt, const char* name, std::shared_ptr<platform::Mesh> mesh, Color c,
               Vec3 pos, Node* parent = nullptr) {
    Node& n = rt.createNode(name, parent);
    n.setLocalPosition(pos);
    n.add<platform::MeshRenderer>(std::move(mesh), std::make_shared<platform::Material>(c));
    return n;
}

// Returns the rectangle rather than the node, because callers set the layout first; they reach the
// node through node() to add the visible parts.
platform::RectTransform& widget(platform::Runtime& rt, const char* name, Node& parent) {
    return rt.createNode(name, &parent).add<platform::RectTransform>();
}

// The text's rectangle stretches over its parent, so the label follows the parent's size and needs
// no layout of its own.
platform::Text& label(platform::Runtime& rt, Node& parent, const std::string& text, float size) {
    Node& n = rt.createNode("Text", &parent);
    n.add<platform::RectTransform>().stretch();
    auto& t = n.add<platform::Text>();
    t.text = text;
    t.fontSize = size;
    return t;
}

void buildScene(platform::Runtime& rt) {
    Node& cam = rt.createNode("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.add<platform::Camera>();
    c.fieldOfView = 50;
    cam.setPosition({0, 9, -15});
    // The view direction is target minus position: from (0, 9, -15) towards (0, 1, 0), that is (0,
    // -8, 15).
    cam.setRotation(platform::lookRotation(Vec3{0, 1, 0} - Vec3{0, 9, -15}));

    Node& sun = rt.createNode("Sun");
    sun.setRotation(platform::Quat::euler(50, -30, 0));
    sun.add<platform::Light>().intensity = 0.9f;

    auto& rs = platform::renderSettings();
    // These settings are shared by the whole program, so they are reset before this screen sets
    // its own; resetting later would wipe the ambient light and sky set below.
    rs.reset();
    rs.ambient = {0.35f, 0.35f, 0.4f, 1};
    rs.sky = platform::Material::makeSky();
    rs.sky->setColor("_Tint", {0.5f, 0.52f, 0.6f, 1});

    // The slab is 1 thick and centred at -0.5, which puts its top at height 0. The shapes that
    // follow stand on it by having y equal to half their height, such as 1.5 for the 3-high yellow
    // box.
    meshNode(rt, "Ground", platform::meshes::bevelledBox({30, 1, 20}, 0.4f, 2), {0.42f, 0.62f, 0.3f, 1},
             {0, -0.5f, 4});
    meshNode(rt, "RedBox", platform::meshes::box({2, 2, 2}), {0.9f, 0.1f, 0.1f, 1}, {0, 1, 0});
    Node& bev = meshNode(rt, "BevelledBox", platform::meshes::bevelledBox({2.4f, 2.4f, 2.4f}, 0.45f, 3),
                         {0.75f, 0.72f, 0.66f, 1}, {-4.5f, 1.2f, 1});
    bev.add<DemoSpin>();
    meshNode(rt, "YellowBox", platform::meshes::box({1.6f, 3, 1.6f}), {0.95f, 0.8f, 0.2f, 1},
             {4.5f, 1.5f, 1});
    meshNode(rt, "Cylinder", platform::meshes::cylinder(0.9f, 2.2f, 28), {0.25f, 0.45f, 0.9f, 1},
             {-8, 1.1f, 4});
    meshNode(rt, "Sphere", platform::meshes::sphere(1.1f, 16, 32), {0.9f, 0.9f, 0.95f, 1}, {8, 1.1f, 4});

    // Channel troughs on brick blocks, a fifth of the board's size.
    platform::meshes::ChannelSize cs;
    const char* names[4] = {"Straight", "Curve", "T", "Cross"};
    std::shared_ptr<platform::Mesh> channels[4] = {
        platform::meshes::channelStraight(cs), platform::meshes::channelCurve(cs),
        platform::meshes::channelT(cs), platform::meshes::channelCross(cs)};
    // Names and meshes are matched by index, so both arrays must keep the same order.
    for (int i = 0; i < 4; ++i) {
        // After the 0.2 scale a block is 4 wide and 1.6 high. Centres 5 apart, from -7.5 to 7.5,
        // leave gaps of 1, and y = 0.8 rests the base on the ground.
        Node& block = meshNode(rt, names[i], platform::meshes::bevelledBox({20, 8, 20}, 1, 2),
                               {0.7f, 0.45f, 0.35f, 1}, {-7.5f + 5.0f * i, 0.8f, 9});
        block.setLocalScale({0.2f, 0.2f, 0.2f});
        // The channel inherits the block's scale, so 4.1 here is 0.82 in the world: just above the
        // block's top face, which lies 4 local units over its centre.
        auto* ch = meshNode(rt, "Channel", channels[i], {0.82f, 0.8f, 0.74f, 1}, {0, 4.1f, 0}, &block)
                       .get<platform::MeshRenderer>();
        // Replaces the single material meshNode gave the channel with a list of two, the blue one
        // first.
        ch->setSharedMaterials({std::make_shared<platform::Material>(Color{0.3f, 0.55f, 0.85f, 1}),
                                std::make_shared<platform::Material>(Color{0.82f, 0.8f, 0.74f, 1})});
    }

    // A transparent water quad whose texture scrolls.
    Node& water = rt.createNode("Water");
    // Raised slightly above the ground's top at 0, so the two surfaces do not flicker through each
    // other.
    water.setLocalPosition({0, 0.05f, -4});
    auto& wr = water.add<platform::MeshRenderer>(platform::meshes::plane(12, 3), nullptr);
    auto mat = std::make_shared<platform::Material>(Color{1, 1, 1, 0.85f}, "Water");
    mat->mainTexture = waterPicture();
    // Three repeats over the 12-unit length make each one 4 units long.
    mat->mainTextureScale = {3, 1};
    mat->transparent = true;
    wr.setSharedMaterial(mat);
    water.add<DemoScroll>();
}

void buildWidgets(platform::Runtime& rt) {
    Node& root = rt.createNode("Canvas");
    auto& canvas = root.add<platform::Canvas>();
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;

    // Top bar: a plain-colour image with a title.
    auto& bar = widget(rt, "TopBar", root);
    // Both anchors lie on the top edge and span the full width. With the pivot at the top as well,
    // the bar hangs 90 units down, and a width delta of 0 adds nothing to the span.
    bar.anchorMin = {0, 1};
    bar.anchorMax = {1, 1};
    bar.pivot = {0.5f, 1};
    bar.sizeDelta = {0, 90};
    bar.node().add<platform::Image>().color = {0.1f, 0.15f, 0.25f, 0.8f};
    // The bar is decoration, so it is kept from catching pointer hits.
    bar.node().get<platform::Image>()->raycastTarget = false;
    auto& title = label(rt, bar.node(), "Acequia \xc2\xb7 render demo", 44);
    title.color = {1, 1, 1, 1};

    // A sprite image in the top-left corner.
    auto& icon = widget(rt, "Icon", root);
    // 110 down from the top is the bar's 90 units plus a gap of 20.
    icon.place({0, 1}, {20, -110}, {96, 96});
    auto& img = icon.node().add<platform::Image>();
    img.sprite = std::make_shared<platform::Sprite>(iconPicture());
    img.raycastTarget = false;

    // A button that counts its presses in its label.
    auto& btn = widget(rt, "Button", root);
    btn.place({0, 0}, {40, 40}, {260, 90});
    btn.node().add<platform::Image>().color = {0.95f, 0.55f, 0.15f, 1};
    auto& button = btn.node().add<platform::Button>();
    auto& btnText = label(rt, btn.node(), "PRESS ME", 36);
    btnText.color = {0.1f, 0.1f, 0.1f, 1};
    // The count must outlive this function, so the listener shares ownership of it. The label is
    // held by plain pointer, which relies on the text living as long as the button; it is a child
    // of the button's node.
    auto presses = std::make_shared<int>(0);
    platform::Text* textPtr = &btnText;
    button.onClick.addListener(
        [presses, textPtr] { textPtr->text = "PRESSED " + std::to_string(++*presses); });

    // A slider that changes the sky's tint.
    auto& sl = widget(rt, "Slider", root);
    sl.place({1, 0}, {-40, 70}, {340, 40});
    sl.node().add<platform::Image>().color = {0.2f, 0.2f, 0.25f, 0.9f};
    auto& fill = widget(rt, "Fill", sl.node());
    fill.anchorMin = {0, 0};
    fill.anchorMax = {0.5f, 1};
    fill.sizeDelta = {0, 0};
    fill.node().add<platform::Image>().color = {0.3f, 0.75f, 0.95f, 1};
    // With the fill and the handle both out of pointer tests, a press on either reaches the
    // slider's own background image.
    fill.node().get<platform::Image>()->raycastTarget = false;
    auto& handle = widget(rt, "Handle", sl.node());
    handle.sizeDelta = {30, 20};
    handle.node().add<platform::Image>().color = {1, 1, 1, 1};
    handle.node().get<platform::Image>()->raycastTarget = false;
    auto& slider = sl.node().add<platform::Slider>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    // Sets the start value without calling listeners, so the sky keeps the tint from buildScene
    // until the slider is first moved.
    slider.setValueWithoutNotify(0.55f);
    slider.onValueChanged.addListener([](float v) {
        // The sky is looked up on each change instead of being captured, so a replaced or absent
        // sky is handled. A value of 0 gives the tint (0, 0.5, 1) and 1 gives (1, 0.5, 0.5).
        if (auto& sky = platform::renderSettings().sky) sky->setColor("_Tint", {v, 0.5f, 1.0f - v * 0.5f, 1});
    });
    auto& sliderLabel = widget(rt, "SliderLabel", root);
    // The slider covers heights 70 to 110, so 115 leaves 5 units between it and its caption.
    sliderLabel.place({1, 0}, {-40, 115}, {340, 40});
    auto& sliderText = sliderLabel.node().add<platform::Text>();
    sliderText.text = "Sky tint";
    sliderText.fontSize = 30;
    sliderText.alignment = platform::TextAnchor::MiddleLeft;
}

}  // namespace

void registerDemoScreens(platform::Runtime& rt) {
    // Only the builder is stored here; nodes are made when it runs. The two halves meet just in
    // the shared render settings, where the slider recolours the sky that buildScene made.
    rt.registerScreen("RenderDemo", [](platform::Runtime& r) {
        buildScene(r);
        buildWidgets(r);
    });
}

}  // namespace content
