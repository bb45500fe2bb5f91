// "Fluids": the fluid demos, one at a time, large on a flat display node seen from above by an
// orthographic camera, with a chooser (one button per demo, and reset) below them. Each demo
// lies under a holder node of its own, which the chooser (sim::GUIManager) shows or hides.
#include <memory>
#include <string>
#include <vector>

#include "content/fluids_pictures.h"
#include "content/registry.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_build.h"
#include "sim/channel_demo.h"
#include "sim/grid_demos.h"
#include "sim/height_fields.h"

namespace content {

namespace {

using platform::Node;
using platform::Runtime;
using platform::Vec2;
using platform::Vec3;

// The flat display node: a unit quad turned to face the camera above it (its x along world x,
// its y along world z), showing `picture` unlit, with a thin box for the pointer's ray.
Node& displayNode(Runtime& rt, Node& holder, std::shared_ptr<platform::Picture> picture) {
    Node& n = rt.createNode("Display", &holder);
    n.setLocalRotation(platform::Quat::euler(90, 0, 0));
    auto mat = std::make_shared<platform::Material>(platform::Color{1, 1, 1, 1}, "FluidDisplay");
    mat->lit = false;
    mat->mainTexture = std::move(picture);
    n.add<platform::MeshRenderer>(platform::meshes::quad(1, 1), mat);
    n.add<platform::BoxVolume>().size = {1, 1, 0.01f};
    return n;
}

// A demo on a node one unit wide: x 0 … 1, z 0 … h / w.
Node& unitDisplay(Runtime& rt, Node& holder, int w, int h) {
    Node& n = displayNode(rt, holder, fluids::display(w, h));
    // The width is always one unit, so depth carries the aspect ratio: 160 x 80 gives 0.5. The
    // quad is centred on its node, hence the shift by half a unit and half the depth, which puts
    // the picture's corner at the origin.
    const float depth = static_cast<float>(h) / static_cast<float>(w);
    n.setLocalPosition({0.5f, 0, 0.5f * depth});
    n.setLocalScale({1, depth, 1});
    return n;
}

// Registers the template only once, so building the screen again keeps the first definition. It
// has to run before buildDemos, which looks the template up by name for the channel demo.
void defineDrop(Runtime& rt) {
    if (rt.findTemplate("FluidDrop")) return;
    rt.defineTemplate("FluidDrop", [](Node& root) {
        auto mat = std::make_shared<platform::Material>(platform::Color{1, 0.85f, 0.2f, 1}, "Drop");
        mat->lit = false;
        root.add<platform::MeshRenderer>(platform::meshes::sphere(1.2f, 6, 10), mat);
        auto& p = root.add<sim::Particle>();
        p.inertia = 0.8f;
        p.speed = 1.0f;
    });
}

struct Demo {
    const char* button;
    const char* hint;
};
// The row number is the demo's index everywhere: the chooser passes it to LoadObj, and buildDemos
// must create its holders in this same order. A row added or moved here needs the same change
// there.
const Demo kDemos[] = {
    {"Stable fluids", "Drag to stir in dye; the right button takes it away"},
    {"Tracers", "Drag to push the tracers"},
    {"Colour picker", "Arrow keys move the marker"},
    {"Channel", "Hold to drop floats into the flow"},
    {"Ripples", "Hold to make waves"},
    {"Terrain", "Hold to pour water on the hills"},
    {"River", "Hold to pour; the right button pushes a mound into the bed"},
};
constexpr int kDemoCount = static_cast<int>(sizeof kDemos / sizeof kDemos[0]);

// Builds all the demos at once and returns their holders in creation order. That list becomes the
// GUIManager's fluidObjs, so the order of the blocks below decides which button reaches which
// demo.
std::vector<Node*> buildDemos(Runtime& rt) {
    std::vector<Node*> holders;
    // Records each holder as it creates it, so calling it a second time for one demo would shift
    // the index of each demo after it.
    auto holder = [&](const char* name) -> Node& {
        Node& h = rt.createNode(name);
        holders.push_back(&h);
        return h;
    };
    {
        // The display, walls and flow are drawn at one shared size, so a cell has the same
        // coordinates in all three.
        Node& d = unitDisplay(rt, holder("FluidSim"), fluids::kFluidSize, fluids::kFluidSize);
        auto& s = d.add<sim::FluidSim>();
        s.visc = 0.02f;
        s.volatilize = 0.0f;
        s.border = fluids::fluidBorder(fluids::kFluidSize);
        s.flow = fluids::fluidFlow(fluids::kFluidSize);
    }
    unitDisplay(rt, holder("VelocityField"), fluids::kTracerSize, fluids::kTracerSize).add<sim::VelocityField>();
    {
        Node& h = holder("TestBilin");
        // Uses displayNode directly, so the node is left without the position and scale that
        // unitDisplay would set.
        Node& d = displayNode(rt, h, fluids::pickerColours(fluids::kPickerX, fluids::kPickerY));
        Node& marker = rt.createNode("Picker", &h);
        // Turned like the camera, so the marker's local z points down, away from the viewer. The
        // rim's offset below relies on this.
        marker.setRotation(platform::Quat::euler(90, 0, 0));
        marker.setPosition({2.5f, 1, 3.5f});
        marker.setLocalScale({0.45f, 0.45f, 0.45f});
        // Makes a new material on each call, so a colour change on the marker's material leaves
        // the rim white.
        auto unlit = [](platform::Color c) {
            auto m = std::make_shared<platform::Material>(c);
            m->lit = false;
            return m;
        };
        marker.add<platform::MeshRenderer>(platform::meshes::sphere(1, 12, 24), unlit({1, 1, 1, 1}));
        // A white rim behind the marker, so its sampled colour stands out from the picture.
        Node& rim = rt.createNode("Rim", &marker);
        rim.setLocalPosition({0, 0, 0.6f});
        // Wider than the marker by 1.3 and flattened to 0.2, so it shows as a ring around it. Its
        // offset of 0.6 is scaled by the marker's 0.45, which puts it 0.27 below the marker, at
        // height 0.73 and still above the picture.
        rim.setLocalScale({1.3f, 1.3f, 0.2f});
        rim.add<platform::MeshRenderer>(platform::meshes::sphere(1, 12, 24), unlit({1, 1, 1, 1}));
        d.add<sim::TestBilin>().picker = &marker;
    }
    {
        Node& d = displayNode(rt, holder("LatticeBoltzmann"), fluids::display(fluids::kChannelX, fluids::kChannelY));
        auto& lb = d.add<sim::LatticeBoltzmann>();
        // Drawn at the same 256 x 64 as the display, so the solids line up with the picture's
        // pixels.
        lb.obstacles = fluids::channelObstacles(fluids::kChannelX, fluids::kChannelY);
        lb.part = rt.findTemplate("FluidDrop");
        lb.showDens = false;
        lb.showVel = true;
    }
    unitDisplay(rt, holder("LiquidRipples"), fluids::kRippleSize, fluids::kRippleSize).add<sim::LiquidRipples>();
    unitDisplay(rt, holder("WaterOnTerrain"), fluids::kTerrainSize, fluids::kTerrainSize)
        .add<sim::WaterOnTerrain>()
        .relief = fluids::terrainRelief(fluids::kTerrainSize);
    unitDisplay(rt, holder("FluidFlow"), fluids::kRiverX, fluids::kRiverY).add<sim::FluidFlow>().relief =
        fluids::riverbed(fluids::kRiverX, fluids::kRiverY);
    return holders;
}

// Lays the buttons out in two columns and connects them to the GUIManager by operation name. The
// canvas holds both the buttons and the hint text they change, so the raw pointer to that text
// stays good as long as the buttons do.
void buildChooser(Runtime& rt, sim::GUIManager& gui) {
    auto& canvas = platform::widgets::canvas(rt, "FluidsCanvas");
    Node& root = canvas.node();
    Node& hintNode = rt.createNode("Hint", &root);
    hintNode.add<platform::RectTransform>().place({0.5f, 0}, {0, 410}, {700, 50});
    auto& hint = hintNode.add<platform::Text>();
    hint.fontSize = 25;
    hint.color = {0.85f, 0.9f, 1, 1};
    hint.text = kDemos[0].hint;
    platform::Text* hintText = &hint;
    const platform::Color idle{0.16f, 0.42f, 0.72f, 1}, active{0.2f, 0.68f, 0.86f, 1}, reset{0.85f, 0.45f, 0.2f, 1};
    // The chosen demo's button stands out from the others.
    auto choices = std::make_shared<std::vector<platform::Image*>>();
    // Each copy of this lambda shares one list through the shared_ptr. The listeners are added
    // while the list is still being filled, yet by the time a button is pressed they see all the
    // demo buttons.
    auto mark = [choices, idle, active](int chosen) {
        for (std::size_t k = 0; k < choices->size(); ++k)
            (*choices)[k]->color = static_cast<int>(k) == chosen ? active : idle;
    };
    // Goes one past the last demo to add Reset. With seven demos it gets i = 7, so column 1 and
    // row 3, at (172, 30); the first button sits at (-172, 315).
    for (int i = 0; i <= kDemoCount; ++i) {
        const int col = i % 2, row = i / 2;
        const Vec2 pos{(col == 0 ? -172.0f : 172.0f), 315.0f - 95.0f * row};
        const bool isReset = i == kDemoCount;
        auto& b = platform::widgets::button(root, isReset ? "Reset" : kDemos[i].button, {0.5f, 0}, pos,
                                            {330, 80}, isReset ? reset : idle,
                                            isReset ? "Reset" : kDemos[i].button, 32, {1, 1, 1, 1});
        if (isReset) {
            // Reset carries no index and leaves the hint and the highlighted button as they are.
            b.onClick.addListener(platform::callOperation(gui, "Reset"));
        } else {
            b.onClick.addListener(platform::callOperation(gui, "LoadObj", i));
            const char* text = kDemos[i].hint;
            b.onClick.addListener([hintText, text, mark, i] {
                hintText->text = text;
                mark(i);
            });
            // Only demo buttons are stored, in order, so an entry's place equals its demo index
            // and mark never recolours Reset.
            choices->push_back(b.node().get<platform::Image>());
        }
    }
    // Has to follow the loop, since mark paints only the buttons already in the list. It agrees
    // with the first hint set above and with LoadObj(0) in buildFluids.
    mark(0);
}

void buildFluids(Runtime& rt) {
    // Starts from default render settings, so those set for another screen do not carry over to
    // this one.
    platform::renderSettings().reset();
    Node& camNode = rt.createNode("Main Camera");
    camNode.setTag("MainCamera");
    auto& cam = camNode.add<platform::Camera>();
    cam.orthographic = true;
    cam.nearClip = 0.1f;
    cam.farClip = 100;
    cam.background = {0.06f, 0.07f, 0.1f, 1};
    camNode.setRotation(platform::Quat::euler(90, 0, 0));
    camNode.setPosition({0.5f, 10, 0.125f});

    defineDrop(rt);
    Node& guiNode = rt.createNode("GUIManager");
    auto& gui = guiNode.add<sim::GUIManager>();
    // The holders must be in place before LoadObj(0) below picks the first one.
    gui.fluidObjs = buildDemos(rt);
    buildChooser(rt, gui);
    gui.LoadObj(0);
}

}  // namespace

void registerFluidsScreen(Runtime& rt) { rt.registerScreen("Fluids", buildFluids); }

}  // namespace content
