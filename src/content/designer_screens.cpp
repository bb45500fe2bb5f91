/*
 * Builds the level designer's screens: three floors, a camera rig, a block mover and a palette of
 * buttons around one UIManagerScriptDesign controller. Buttons do no work themselves; their
 * listeners call a named operation on the controller. Three behaviours then follow the state in
 * their late frames: DesignerLayout places the cards and publishes the free area, DesignerView
 * frames the board inside it, and PaletteLook repaints buttons and captions. Panels, tabs and the
 * controller's paneles share one index order, that of panelDefs, and the panels must be built
 * before the tabs that point at them.
 */
#include "content/designer_screens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/cameras.h"
#include "board/design_movers.h"
#include "board/piece_setup.h"
#include "content/designer_icons.h"
#include "content/pieces.h"
#include "content/registry.h"
#include "content/relay_templates.h"
#include "content/ui_style.h"
#include "designer/designer.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/render.h"
#include "state/level_state.h"
#include "state/worlds.h"

namespace content {

using designer::UIManagerScriptDesign;
using platform::Color;
using platform::Node;
using platform::Vec2;
using platform::Vec3;
namespace st = content::style;

namespace {

// Half a cell's thickness of 0.5 below zero, so a box centred on its node has its upper face at y
// = 0, the height designerStackTop reports for an empty cell.
constexpr float kFloorY = -0.25f;
// After the first late frame just the ratio of this and kCameraHeight counts, since DesignerView
// normalises the pair into a direction: atan(130 / 150) is a tilt of about 41 degrees. Changing
// one of them alters the tilt, not how large the board appears by design.
constexpr float kCameraDistance = 150.0f;
constexpr float kCameraHeight = 130.0f;

// ---- the palette's contents ----

struct PanelDef {
    std::string_view op;           // the panel operation (the panel node is "Panel" + op)
    const char* tab;               // the tab's label
    const char* title;             // the panel's heading
    std::vector<std::string> pieces;
    bool takesColour = false;      // the pieces take the colour row's colour (IncluirPiezaColor2)
};

// Gives 16 names, from Hierba1a to Hierba4d for the word Hierba. The letter runs fastest, and
// since buildPieces lays out four buttons to a row, each row holds one colour.
std::vector<std::string> fountains(const std::string& word) {
    std::vector<std::string> out;
    for (int c = 1; c <= 4; ++c)
        for (char p : {'a', 'b', 'c', 'd'}) out.push_back(word + std::to_string(c) + p);
    return out;
}
std::vector<std::string> channels(const std::string& prefix) {
    std::vector<std::string> out;
    for (const char* s : {"Recta", "RectaCentro", "RectaSexta", "Curva1", "Curva3", "Te", "TeCentro", "Cruz",
                          "CruzCentro"})
        out.push_back(prefix + s);
    return out;
}
// Appends 1 to 4. For basins the digit is the water colour; for LadrilloLateral it is part of the
// wall's name and not a colour.
std::vector<std::string> numbered(const std::string& word) {
    std::vector<std::string> out;
    for (int c = 1; c <= 4; ++c) out.push_back(word + std::to_string(c));
    return out;
}
std::vector<std::string> basinsOfColour(int c) {
    const std::string n = std::to_string(c);
    return {"CubaFuente" + n, "CubFuenteGB" + n, "CubFuenteB" + n};
}

// An entry's position is its index in the panels vector, in PaletteLook's tabs and in the
// controller's paneles, so moving an entry moves it in all three. The 23 entries fill 12 rows of
// tabs, ending 10 + 11 * 42.5 + 39 = 516.5 down a card 528 high; a thirteenth row would run over
// its edge. The list is static, so references into it stay valid.
const std::vector<PanelDef>& panelDefs() {
    static const std::vector<PanelDef> defs = {
        {"Laterales", "Walls", "Side walls (refuse blocks)", numbered("LadrilloLateral")},
        {"LateralesFuente", "Brick src", "Brick sources: colour 1-4, pour a-d", fountains("LadrilloFuente")},
        {"Normales", "Grass ch.", "Grass channel blocks", channels("Bloque")},
        {"FuentesH", "Grass src", "Grass sources: colour 1-4, pour a-d", fountains("Hierba")},
        {"FuentesP", "Block src", "Block sources: colour 1-4, pour a-d", fountains("Bloque")},
        {"FuentesT", "Earth src", "Earth sources: colour 1-4, pour a-d", fountains("Tierra")},
        {"Hierbas", "Grass blk", "Grass block (holds a stack)", {"BloqueFijo"}},
        {"Piedras", "Stone ch.", "Stone channel blocks", channels("Piedra")},
        {"Tierras", "Earth blk", "Earth block (holds a stack)", {"BloqueTierraFijo"}},
        {"PFuentes", "Stone src", "Stone sources", {"PiedraFuente5", "PiedraFuente5Recta", "PiedraFuente7"}},
        {"PEleva", "Supports", "Supports", {"BloqueHFijo", "BloquePilars"}},
        {"PEleva1", "Relays", "Relays", {"RelevoRecta", "RelevoBloque", "RelevoGrifo"}},
        {"CubetasA", "Jet basin", "Basins with a high jet", numbered("CubaFuente")},
        {"CubetasB", "Low basin", "Basins with a low jet", numbered("CubFuenteGB")},
        {"CubetasB1", "Plain bsn", "Plain basins (not goals)", numbered("CubFuenteB")},
        {"CubetasB2", "Goals", "Goal pieces: pick a colour below",
         {"CuFuente", "CuFuenteG", "CuFuenteH", "CubFuenteF"}, true},
        {"CubetasB3", "Goal str.", "Straight goal: pick a colour", {"CuFuenteG"}, true},
        {"CubetasC", "Goal crnr", "Corner goal: pick a colour", {"CuFuenteH"}, true},
        {"CubetasD", "Filter", "Colour filter: pick a colour", {"CubFuenteF"}, true},
        {"CubetasE", "Blue bsn", "Blue basins", basinsOfColour(1)},
        {"CubetasF", "Green bsn", "Green basins", basinsOfColour(2)},
        {"CubetasG", "Purple bsn", "Purple basins", basinsOfColour(3)},
        {"CubetasH", "Red bsn", "Red basins", basinsOfColour(4)},
    };
    return defs;
}

// The colours of the nine colour buttons' dots.
constexpr std::array<Color, 9> kColourDots = {{{0.75f, 0.77f, 0.8f, 1},
                                               {0.20f, 0.45f, 0.95f, 1},
                                               {0.20f, 0.78f, 0.32f, 1},
                                               {0.62f, 0.32f, 0.90f, 1},
                                               {0.92f, 0.22f, 0.22f, 1},
                                               {0.98f, 0.85f, 0.2f, 1},
                                               {0.98f, 0.55f, 0.15f, 1},
                                               {0.98f, 0.55f, 0.75f, 1},
                                               {0.10f, 0.18f, 0.45f, 1}}};
// Looked up with an index into designer::kColours, so both lists must keep the same order, and
// kColours must not outgrow these nine names.
constexpr std::array<const char*, 9> kColourNames = {"none", "blue", "green", "purple", "red",
                                                     "yellow", "orange", "pink", "navy"};

// ---- layout ----

// Card sizes (reference units), the same in both shapes; only their places change.
constexpr Vec2 kTabsSize{236, 528};
constexpr Vec2 kPiecesSize{360, 384};
constexpr Vec2 kOptionsSize{360, 154};
constexpr float kTopBar = 100;
constexpr float kStatus = 30;
constexpr float kMessage = 24;
constexpr float kMargin = 10;
constexpr float kGap = 6;  // between the piece panel and the options

// relayout uses all three pointers without testing them once the canvas is set, so buildDesigner
// has to fill them before the first run.
struct Cards {
    platform::RectTransform *tabs = nullptr, *pieces = nullptr, *options = nullptr;
};

// Places the palette for the screen's shape, and tells the board's framing where the free area is
// (in reference units: x0, y0, x1, y1 from the bottom-left).
class DesignerLayout : public platform::Behaviour {
public:
    static inline DesignerLayout* me = nullptr;
    Cards cards;
    platform::Canvas* canvas = nullptr;
    Node* heading = nullptr;  // the screen's name on the tool bar; no room for it in portrait
    // Starts as a plain 1280 by 720 area and is replaced by the first successful relayout.
    // DesignerView multiplies it by the canvas scale to get pixels.
    std::array<float, 4> freeArea{0, 0, 1280, 720};
    // Neither 0 nor 1 at the start, so the first relayout sees a change of shape and places the
    // cards.
    int portrait = -1;

    void onCreated() override { me = this; }
    void onRemoved() override {
        // A newer screen's layout may already have taken the pointer when this one goes, so it is
        // cleared only if it still refers to this object.
        if (me == this) me = nullptr;
    }
    void onFirstRun() override { relayout(); }
    void onLateFrame() override { relayout(); }

private:
    // Works in reference units by dividing the screen size by the canvas scale. The cards have
    // fixed sizes and hang from a corner, so they are placed again only when the screen changes
    // between portrait and landscape; the free area depends on the exact size and is refreshed on
    // each call. A square screen counts as landscape.
    void relayout() {
        Vec2 size = runtime().input().screenSize();
        if (!canvas || size.x <= 0 || size.y <= 0) return;
        const float k = canvas->scaleFactor(size);
        const float w = size.x / k, h = size.y / k;
        const int nowPortrait = h > w ? 1 : 0;
        // The height taken by the bar and the two text rows: 100 + 30 + 24 + 10 + 6 = 170. The
        // message row ends at 164, which leaves 6 units before the cards.
        const float top = kTopBar + kStatus + kMessage + kMargin + 6;
        if (nowPortrait != portrait) {
            portrait = nowPortrait;
            if (heading) heading->setActive(!portrait);
            // In portrait the palette hangs from the bottom-left with the options under the
            // pieces, which start at 10 + 6 + 154 = 170. In landscape the same cards hang from the
            // top-left below the bar.
            if (portrait) {
                cards.tabs->place({0, 0}, {kMargin, kMargin}, kTabsSize);
                cards.pieces->place({0, 0}, {kMargin * 2 + kTabsSize.x, kMargin + kGap + kOptionsSize.y}, kPiecesSize);
                cards.options->place({0, 0}, {kMargin * 2 + kTabsSize.x, kMargin}, kOptionsSize);
            } else {
                cards.tabs->place({0, 1}, {kMargin, -top}, kTabsSize);
                cards.pieces->place({0, 1}, {kMargin * 2 + kTabsSize.x, -top}, kPiecesSize);
                cards.options->place({0, 1}, {kMargin * 2 + kTabsSize.x, -(top + kPiecesSize.y + kGap)},
                                     kOptionsSize);
            }
        }
        // The taller of the two columns plus margins: the tabs need 528, the stacked cards 154 + 6
        // + 384 = 544, so the palette ends at 564. Landscape instead gives up the left 236 + 360 +
        // 30 = 626 units.
        const float paletteTop = std::max(kTabsSize.y, kOptionsSize.y + kGap + kPiecesSize.y) + kMargin * 2;
        if (portrait) freeArea = {0, paletteTop, w, h - top};
        else freeArea = {kTabsSize.x + kPiecesSize.x + kMargin * 3, 0, w, h - top};
    }
};

// Keeps the designer's board in the free part of the screen: the camera pivot at the board's
// centre for the current board size, the camera far enough to see the whole board (with a few
// stack levels) and moved sideways so the board's centre sits in the middle of the free area.
class DesignerView : public platform::Behaviour {
public:
    Node* camera = nullptr;
    void onLateFrame() override {
        auto* ctrl = UIManagerScriptDesign::me;
        const int cells = ctrl ? ctrl->board : 5;
        // Cells are 20 apart, so the middle of n cells lies 10 * (n - 1) past the lowest: for 5
        // cells they run from low to low + 80 and the centre is low + 40. It is recomputed each
        // late frame, so the view follows a change of board size.
        const float centre = board::lowestCell(cells) + 10.0f * static_cast<float>(cells - 1);
        node().setPosition({centre, 0, centre});
        auto* cam = camera ? camera->get<platform::Camera>() : nullptr;
        Vec2 size = runtime().input().screenSize();
        if (!cam || size.x <= 0 || size.y <= 0) return;
        std::array<float, 4> area{0, 0, size.x, size.y};
        float k = 1;
        if (auto* layout = DesignerLayout::me; layout && layout->canvas) {
            k = layout->canvas->scaleFactor(size);
            for (int i = 0; i < 4; ++i) area[i] = layout->freeArea[i] * k;
        }
        // The floor of 50 pixels keeps the area's angles above zero on a very small window; a zero
        // or negative extent would break the division by the sine below.
        const float areaW = std::max(area[2] - area[0], 50.0f), areaH = std::max(area[3] - area[1], 50.0f);
        const float tanV = std::tan(cam->fieldOfView * platform::kDeg2Rad * 0.5f);
        const float tanH = tanV * size.x / size.y;
        // Half-angles the free area covers.
        const float fitV = std::atan(tanV * areaH / size.y), fitH = std::atan(tanH * areaW / size.x);
        // The sphere to be kept in view, with some height for stacks: 5 cells give 73 units
        // against a half side of 50, and 7 cells give 99.
        const float radius = 10.0f * static_cast<float>(cells) * 1.3f + 8.0f;
        // The tilted board covers less than its bounding sphere, more so on a tall screen.
        const float tightness = size.y > size.x ? 0.78f : 0.95f;
        // A sphere of radius r just fits a cone of half-angle t at distance r / sin(t). The
        // smaller of the two angles decides, so the board fits both ways; the tightness then moves
        // the camera somewhat closer.
        const float distance = radius / std::sin(std::min(fitV, fitH)) * tightness;
        const Vec3 along = Vec3{0, kCameraHeight, -kCameraDistance}.normalized();
        // Move the view so the pivot shows at the free area's centre.
        const float nx = ((area[0] + area[2]) * 0.5f - size.x * 0.5f) / (size.x * 0.5f);
        // nx and ny run from -1 to 1 over the screen. With a 1280 by 720 screen at scale 1 in
        // landscape, the free area spans x 626 to 1280 and y 0 to 550, so nx is about 0.49 and ny
        // about -0.24: the board belongs right of and below the middle.
        const float ny = ((area[1] + area[3]) * 0.5f - size.y * 0.5f) / (size.y * 0.5f);
        const Vec3 right{1, 0, 0};
        const Vec3 up = platform::cross(along * -1.0f, right);
        // Moves the camera against the wanted shift: going left by nx * distance * tanH makes the
        // pivot appear that much further right. The position is local to the pivot, so quarter
        // turns of the pivot carry the framing with them, and the camera's rotation is left alone.
        camera->setLocalPosition(along * distance - right * (nx * distance * tanH) - up * (ny * distance * tanV));
    }
};

// Shows the toggles' labels white on a blue (on) button and dark on a white one; paints the open
// panel's tab; keeps the colour caption and the goal pieces' pictures on the chosen colour.
class PaletteLook : public platform::Behaviour {
public:
    struct Toggle {
        platform::Graphic* face;
        platform::Text* label;
    };
    struct Tab {
        platform::Image* face;
        Node* panel;
    };
    struct GoalButton {
        platform::Image* icon;
        std::string piece;
    };
    std::vector<Toggle> toggles;
    std::vector<Tab> tabs;
    std::vector<GoalButton> goals;
    platform::Text* colourCaption = nullptr;
    platform::Text* levelCaption = nullptr;

    void onLateFrame() override {
        // The button's face colour is the on/off state read here. Blue above 0.5 with red below
        // 0.5 means on; white fails the test through its red of 1. A new "on" colour must keep to
        // these limits, or its label stays dark.
        for (auto& t : toggles)
            if (t.face && t.label)
                t.label->color = t.face->color.b > 0.5f && t.face->color.r < 0.5f ? st::palette::kWhite
                                                                                  : st::palette::kInk;
        for (auto& t : tabs)
            if (t.face && t.panel) t.face->color = t.panel->activeSelf() ? Color{1, 0.8f, 0.35f, 1} : st::palette::kWhite;
        auto* ctrl = UIManagerScriptDesign::me;
        if (!ctrl) return;
        // This is the water number for the chosen word, separate from the button index found
        // below. pieceIcon caches its sprites, so assigning them in each late frame costs a lookup
        // once a colour has been drawn.
        const int colour = designer::colourNumberOf(ctrl->nombrePieza1);
        for (auto& g : goals)
            if (g.icon) g.icon->sprite = pieceIcon(g.piece, colour);
        if (colourCaption) {
            // Stays 0, shown as "none", when the controller's word matches no entry of kColours.
            std::size_t c = 0;
            for (std::size_t i = 0; i < designer::kColours.size(); ++i)
                if (designer::kColours[i].word == ctrl->nombrePieza1) c = i;
            colourCaption->text = std::string("Colour: ") + kColourNames[c] +
                                  (colour ? " (goal pieces get water " + std::to_string(colour) + ")"
                                          : " (goal pieces stay uncoloured)");
        }
        if (levelCaption)
            levelCaption->text = "Level " + std::to_string(state::PlayMonitor::nivelActual) + "  ·  board " +
                                 std::to_string(ctrl->board) + "x" + std::to_string(ctrl->board) +
                                 "  ·  new pieces start on the yellow cell";
    }
};

// ---- building ----

std::shared_ptr<platform::Material> material(Color c, const std::string& name) {
    return std::make_shared<platform::Material>(c, name);
}

// Builds a checkered floor whose root node carries the whole board, so the controller can be
// handed one node per size. The materials and the tile mesh are static and shared by the three
// floors and by later screens.
Node& buildFloor(platform::Runtime& rt, int cells) {
    const std::string name = "suelo" + std::to_string(cells) + "x" + std::to_string(cells);
    Node& suelo = rt.createNode(name);
    const float low = board::lowestCell(cells);
    const float span = 20.0f * static_cast<float>(cells);
    const float centre = low + 10.0f * static_cast<float>(cells - 1);
    static const auto light = material({0.46f, 0.66f, 0.34f, 1}, "SueloClaro");
    static const auto dark = material({0.39f, 0.58f, 0.29f, 1}, "SueloOscuro");
    static const auto rim = material({0.35f, 0.30f, 0.24f, 1}, "SueloBorde");
    static const auto tile = platform::meshes::box({19.4f, 0.5f, 19.4f});
    Node& base = rt.createNode("borde", &suelo);
    base.setPosition({centre, kFloorY - 0.3f, centre});
    // Two units wider than the cells, so one unit shows as a border on each side. Its upper face
    // lies 0.3 below the cells', and it also shows through the 0.6 gaps between the 19.4 wide
    // tiles.
    base.add<platform::MeshRenderer>(platform::meshes::box({span + 2, 0.5f, span + 2}), rim);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const float x = low + 20.0f * static_cast<float>(i), z = low + 20.0f * static_cast<float>(j);
            Node& cell = rt.createNode("Celda_" + std::to_string(static_cast<int>(x)) + "_" +
                                           std::to_string(static_cast<int>(z)),
                                       &suelo);
            cell.setPosition({x, kFloorY, z});
            // designerCell accepts a drop only where its ray hits a node with this tag, and it
            // compares that node's position with the cell's centre, so tag, collision box and
            // position must stay together on one node.
            cell.setTag("Map");
            // The collision box spans the full 20 of the cell although the visible tile is 19.4,
            // so a ray through the gap between two tiles still hits a cell.
            cell.add<platform::BoxVolume>().size = {20, 0.5f, 20};
            cell.add<platform::MeshRenderer>(tile, (i + j) % 2 ? light : dark);
        }
    return suelo;
}

// Frames the cell where new pieces start, as given by ModeManager::parte at this moment. The
// marker is not updated here later, so parte has to be set before the screen is built, as
// startDesigner does.
Node& buildInsertionMarker(platform::Runtime& rt) {
    Node& m = rt.createNode("celdaInsercion");
    Vec3 at = designer::insertionCell(state::ModeManager::parte);
    m.setPosition({at.x, 0.05f, at.z});
    static const auto yellow = material({1.0f, 0.82f, 0.25f, 1}, "Insercion");
    static const auto bar = platform::meshes::box({19, 0.25f, 1.2f});
    for (int i = 0; i < 4; ++i) {
        Node& b = rt.createNode("borde", &m);
        const float off = 9.0f;
        // Bars 0 and 1 lie along x at the far and near edges; bars 2 and 3 sit at the sides and
        // get the quarter turn below.
        b.setLocalPosition(i == 0 ? Vec3{0, 0, off} : i == 1 ? Vec3{0, 0, -off} : i == 2 ? Vec3{off, 0, 0} : Vec3{-off, 0, 0});
        if (i >= 2) b.setLocalRotation(platform::Quat::euler(0, 90, 0));
        b.add<platform::MeshRenderer>(bar, yellow);
    }
    return m;
}

// Puts the camera under a pivot, so turning the pivot swings the view around the board. The
// positions given here are starting values: DesignerView rewrites both the pivot's and the
// camera's position in its late frame.
void buildView(platform::Runtime& rt) {
    Node& pivot = rt.createNode("EsferaCamera");
    pivot.setPosition({20, 0, 20});
    // A quarter turn eases in within about a second.
    pivot.add<board::RotateCamera4>().speed = 5.0f;
    Node& cam = rt.createNode("Main Camera", &pivot);
    cam.setTag("MainCamera");
    cam.setLocalPosition(Vec3{0, kCameraHeight, -kCameraDistance});
    // Looks from the camera's offset straight back at the pivot. DesignerView slides the camera
    // along this same direction and sideways without turning it, so its framing holds only while
    // this rotation matches the two camera constants.
    cam.setLocalRotation(platform::lookRotation(Vec3{0, -kCameraHeight, kCameraDistance}.normalized()));
    auto& c = cam.add<platform::Camera>();
    c.fieldOfView = 40.0f;
    c.background = {0.42f, 0.6f, 0.78f, 1};
    pivot.add<DesignerView>().camera = &cam;

    Node& sun = rt.createNode("Sol");
    sun.setRotation(platform::lookRotation(Vec3{0.4f, -1.0f, 0.6f}.normalized()));
    sun.add<platform::Light>();
    platform::renderSettings().sky = platform::Material::makeSky();
    Node& fondo = rt.createNode("Fondo");
    fondo.setPosition({0, -2.0f, 0});
    fondo.add<platform::MeshRenderer>(platform::meshes::box({3000, 1, 3000}),
                                      material({0.28f, 0.36f, 0.42f, 1}, "Fondo"));
}

// Creates the mover that designerCell looks up to learn which piece is carried and how far the aim
// is from the finger. The guide plate starts hidden and is handed over through planoGuia.
void buildMover(platform::Runtime& rt) {
    Node& n = rt.createNode("MoveBloqueDesign2");
    auto& mover = n.add<board::MoveBloqueDesign2>();
    Node& guide = rt.createNode("planoGuia", &n);
    guide.add<platform::MeshRenderer>(platform::meshes::box({18, 0.3f, 18}),
                                      material({1.0f, 0.95f, 0.6f, 1}, "PlanoGuia"));
    guide.setActive(false);
    mover.planoGuia = &guide;
}

// A caption under a tool button saying what it does.
void toolCaption(Node& bar, const std::string& text, float x) {
    st::text(bar, "Leyenda", text, {0, 0}, {x - 2, 6}, {66, 18}, 14, st::palette::kInkSoft).wrap = false;
}

// The op string serves twice, as the button's name and as the operation called on the controller,
// so renaming one renames the other, including for scripts that address widgets by name.
platform::Button& toolButton(Node& bar, const std::string& op, const std::string& label, float x,
                             UIManagerScriptDesign& ctrl, st::Tone tone = st::Tone::Primary) {
    auto& b = st::button(bar, op, {0, 1}, {x, -8}, label, tone, {62, 60});
    if (auto* t = st::buttonLabel(b)) {
        t->fontSize = 19;
        t->wrap = false;
    }
    b.onClick.addListener(platform::callOperation(ctrl, op));
    return b;
}

platform::Button& iconTool(Node& bar, const std::string& op, st::Icon icon, float x, UIManagerScriptDesign& ctrl,
                           st::Tone tone = st::Tone::Primary) {
    auto& b = st::iconButton(bar, op, {0, 1}, {x + 31, -8}, icon, tone, 60);
    // Replaces the placement made by iconButton: a top-left anchor with a 60 unit square one unit
    // in, centred in the 62 wide slot that the text buttons use.
    if (auto* rtf = b.node().get<platform::RectTransform>()) rtf->place({0, 1}, {x + 1, -8}, {60, 60});
    b.onClick.addListener(platform::callOperation(ctrl, op));
    return b;
}

// Builds the bar, the status row and the message row. It hands the rows to their writers,
// levelCaption to PaletteLook and mensaje to the controller, and returns the heading's node so
// that the layout can hide it in portrait.
Node& buildToolBar(Node& canvas, UIManagerScriptDesign& ctrl, PaletteLook& look, const std::string& heading) {
    auto& bar = st::card(canvas, "BarraHerramientas", {0.5f, 1}, {0, -kMargin}, {700, kTopBar});
    // The bar stretches across the top in either shape.
    auto* rtf = bar.node().get<platform::RectTransform>();
    rtf->anchorMin = {0, 1};
    rtf->anchorMax = {1, 1};
    rtf->pivot = {0.5f, 1};
    // With the anchors at both ends of the canvas, the width is relative: -20 leaves a margin of
    // 10 on each side whatever the screen's width.
    rtf->sizeDelta = {-2 * kMargin, kTopBar};
    rtf->anchoredPosition = {0, -kMargin};
    bar.sprite = st::roundedSprite({1260, kTopBar}, 26, st::palette::kCard, 6);
    Node& b = bar.node();
    // Ten tools at a step of 67 put the last one at 12 + 9 * 67 = 615, ending at 677, so the row
    // still fits a bar 700 units wide.
    float x = 12;
    const float step = 67;
    struct Tool {
        const char* op;
        const char* label;  // empty: an icon button
        st::Icon icon;
        st::Tone tone;
        const char* caption;
    };
    const Tool tools[] = {
        {"board5x5", "5x5", st::Icon::Menu, st::Tone::Neutral, "board"},
        {"board6x6", "6x6", st::Icon::Menu, st::Tone::Neutral, "board"},
        {"board7x7", "7x7", st::Icon::Menu, st::Tone::Neutral, "board"},
        {"RotacionIzquierda", "", st::Icon::Left, st::Tone::Primary, "turn"},
        {"RotacionDerecha", "", st::Icon::Right, st::Tone::Primary, "turn"},
        {"BorrarPieza", "Del", st::Icon::Close, st::Tone::Danger, "clear cell"},
        {"salvarEscena", "Save", st::Icon::Check, st::Tone::Confirm, "level"},
        {"salvarSolucion", "Save", st::Icon::Check, st::Tone::Accent, "solution"},
        {"botonNextDown", "", st::Icon::Next, st::Tone::Primary, "next level"},
        {"botonMenuDown", "", st::Icon::Menu, st::Tone::Neutral, "menu"},
    };
    for (const Tool& t : tools) {
        if (*t.label) toolButton(b, t.op, t.label, x, ctrl, t.tone);
        else iconTool(b, t.op, t.icon, x, ctrl, t.tone);
        toolCaption(b, t.caption, x);
        x += step;
    }
    // Where the screen's name goes on a wide bar.
    auto& name = st::text(b, "Titulo", heading, {1, 0.5f}, {-16, 0}, {420, 60}, 30, st::palette::kInk, false,
                          platform::TextAnchor::MiddleRight);
    name.node().get<platform::RectTransform>()->pivot = {1, 0.5f};

    auto& status = st::text(canvas, "Estado", "", {0, 1}, {kMargin + 6, -(kTopBar + kMargin + 2)},
                            {1240, kStatus}, 22, st::palette::kWhite, false, platform::TextAnchor::MiddleLeft);
    status.wrap = false;
    auto* srt = status.node().get<platform::RectTransform>();
    srt->anchorMin = {0, 1};
    srt->anchorMax = {1, 1};
    srt->pivot = {0, 1};
    srt->sizeDelta = {-2 * kMargin, kStatus};
    look.levelCaption = &status;

    auto& msg = st::text(canvas, "Mensaje", "Nothing saved yet", {0, 1}, {kMargin + 6, -(kTopBar + kMargin + kStatus)},
                         {1240, kMessage}, 19, designer::kReportSaved, false, platform::TextAnchor::MiddleLeft);
    msg.wrap = false;
    auto* mrt = msg.node().get<platform::RectTransform>();
    mrt->anchorMin = {0, 1};
    mrt->anchorMax = {1, 1};
    mrt->pivot = {0, 1};
    mrt->sizeDelta = {-2 * kMargin, kMessage};
    ctrl.mensaje = &msg;
    return name.node();
}

// Needs panels already filled by buildPieces, because each tab stores its panel's pointer as it is
// now; a null one would never be highlighted by PaletteLook. The card's position is provisional
// until DesignerLayout places it.
platform::RectTransform& buildTabs(Node& canvas, UIManagerScriptDesign& ctrl, PaletteLook& look,
                                   const std::vector<Node*>& panels) {
    auto& card = st::card(canvas, "PanelPestanas", {0, 1}, {kMargin, -200}, kTabsSize);
    const auto& defs = panelDefs();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        // The colon keeps the tab's name apart from the panel's own: "Panel:Normales" is the
        // button and "PanelNormales" the node it opens. The operation called below is the bare
        // word.
        auto& b = st::button(card.node(), "Panel:" + std::string(defs[i].op), {0, 1},
                             {10 + col * 110, -10 - row * 42.5f}, defs[i].tab, st::Tone::Neutral, {106, 39});
        if (auto* t = st::buttonLabel(b)) {
            t->fontSize = 17;
            t->wrap = false;
        }
        b.onClick.addListener(platform::callOperation(ctrl, std::string(defs[i].op)));
        look.tabs.push_back({b.node().get<platform::Image>(), panels[i]});
    }
    return *card.node().get<platform::RectTransform>();
}

// Stacks the panels in one card, all stretched over the same space, so one should be active at a
// time. The caller passes panels already sized to panelDefs, since they are stored by index.
platform::RectTransform& buildPieces(Node& canvas, UIManagerScriptDesign& ctrl, PaletteLook& look,
                                     std::vector<Node*>& panels) {
    auto& card = st::card(canvas, "PanelPiezas", {0, 1}, {260, -200}, kPiecesSize);
    const auto& defs = panelDefs();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const PanelDef& d = defs[i];
        Node& panel = card.node().runtime().createNode("Panel" + std::string(d.op), &card.node());
        panel.add<platform::RectTransform>().stretch();
        st::text(panel, "Titulo", d.title, {0.5f, 1}, {0, -4}, {340, 30}, 20, st::palette::kInk).wrap = false;
        for (std::size_t k = 0; k < d.pieces.size(); ++k) {
            const std::string& piece = d.pieces[k];
            const float col = static_cast<float>(k % 4), row = static_cast<float>(k / 4);
            // Four columns of 85 and rows of 84: sixteen pieces end at 12 + 3 * 85 + 80 = 347
            // across and 42 + 3 * 84 + 80 = 374 down, just inside the 360 by 384 card. A fifth row
            // would not fit.
            auto& b = st::button(panel, "Pieza:" + piece, {0, 1}, {12 + col * 85, -42 - row * 84}, "",
                                 st::Tone::Neutral, {80, 80});
            b.onClick.addListener(
                platform::callOperation(ctrl, d.takesColour ? "IncluirPiezaColor2" : "IncluirPieza", piece));
            auto& icon = st::icon(b.node(), "Dibujo", st::Icon::Star, {0.5f, 1}, {0, -4}, 40);
            icon.node().get<platform::RectTransform>()->pivot = {0.5f, 1};
            // The star is a placeholder that this picture replaces at once. Goal pieces start
            // uncoloured, and PaletteLook later swaps in the sprite for the chosen colour.
            icon.sprite = pieceIcon(piece);
            if (d.takesColour) look.goals.push_back({&icon, piece});
            st::text(b.node(), "Texto", pieceCaption(piece), {0.5f, 0}, {0, 12}, {78, 18}, 14, st::palette::kInk)
                .wrap = false;
        }
        // The channel blocks are the panel open at the start; the others wait until they are
        // activated.
        panel.setActive(d.op == "Normales");
        panels[i] = &panel;
    }
    return *card.node().get<platform::RectTransform>();
}

platform::RectTransform& buildOptions(Node& canvas, UIManagerScriptDesign& ctrl, PaletteLook& look) {
    auto& card = st::card(canvas, "PanelOpciones", {0, 1}, {260, -640}, kOptionsSize);
    const char* labels[7] = {"Fixed", "T2", "T3", "T4", "T5", "T6", "T7"};
    for (int i = 0; i < 7; ++i) {
        // Index 0 is the Fixed toggle; index 1 gives doTextura2 and index 6 gives doTextura7. The
        // texture buttons are therefore stored one place lower, with T2 at position 0 of
        // botonPTextura.
        const std::string op = i == 0 ? "PiezaFija" : "doTextura" + std::to_string(i + 1);
        const float w = i == 0 ? 72 : 42;
        const float x = i == 0 ? 10 : 88 + static_cast<float>(i - 1) * 45;
        auto& b = st::button(card.node(), op, {0, 1}, {x, -10}, labels[i], st::Tone::Neutral, {w, 44});
        auto* label = st::buttonLabel(b);
        if (label) {
            label->fontSize = 18;
            label->wrap = false;
        }
        b.onClick.addListener(platform::callOperation(ctrl, op));
        auto* face = b.node().get<platform::Image>();
        if (i == 0) ctrl.botonPFija = face;
        else ctrl.botonPTextura[static_cast<std::size_t>(i - 1)] = face;
        look.toggles.push_back({face, label});
    }
    for (int i = 0; i < 9; ++i) {
        auto& b = st::button(card.node(), "PiezaColor:" + std::to_string(i), {0, 1},
                             {10 + static_cast<float>(i) * 38.5f, -62}, "", st::Tone::Neutral, {36, 36});
        // Sends the index as the operation's argument, so button i must match entry i of the dots
        // and names above.
        b.onClick.addListener(platform::callOperation(ctrl, "PiezaColor", i));
        ctrl.botonesColor[static_cast<std::size_t>(i)] = b.node().get<platform::Image>();
        Node& dot = b.node().runtime().createNode("Punto", &b.node());
        dot.add<platform::RectTransform>().place({0.5f, 0.5f}, {0, 2}, {22, 22});
        auto& img = dot.add<platform::Image>();
        img.sprite = st::roundedSprite({22, 22}, 11, kColourDots[static_cast<std::size_t>(i)]);
        // The dot lies over the button's middle; without this it would take the presses meant for
        // the button.
        img.raycastTarget = false;
        if (i == 0) {
            Node& slash = b.node().runtime().createNode("Sin", &dot);
            slash.add<platform::RectTransform>().stretch(2, 9, 2, 9);
            auto& s = slash.add<platform::Image>();
            s.color = {0.85f, 0.2f, 0.15f, 1};
            s.raycastTarget = false;
        }
    }
    // One texture for the whole board.
    st::text(card.node(), "Tablero", "Board:", {0, 1}, {10, -100}, {62, 30}, 16, st::palette::kInkSoft, false,
             platform::TextAnchor::MiddleLeft);
    for (int n = 2; n <= 7; ++n) {
        const std::string op = "t" + std::to_string(n) + "All";
        auto& b = st::button(card.node(), op, {0, 1}, {74 + static_cast<float>(n - 2) * 47, -97},
                             "T" + std::to_string(n), st::Tone::Primary, {44, 30});
        if (auto* label = st::buttonLabel(b)) {
            label->fontSize = 15;
            label->wrap = false;
        }
        b.onClick.addListener(platform::callOperation(ctrl, op));
    }
    // Left empty here, as PaletteLook writes the text from the controller's chosen colour.
    look.colourCaption = &st::text(card.node(), "Color", "", {0, 0}, {12, 10}, {340, 17}, 14, st::palette::kInkSoft,
                                   false, platform::TextAnchor::MiddleLeft);
    return *card.node().get<platform::RectTransform>();
}

struct ScreenDef {
    const char* name;
    const char* heading;
    int boardSize;
};

// Assembles one screen. The floors come before the controller, which takes pointers to them, and
// the canvas before the cards. Several steps depend on the ones before, so keep the order when
// adding parts.
void buildDesigner(platform::Runtime& rt, const ScreenDef& def) {
    board::defineLayers();
    if (state::SelectLevel::var_design == 0) state::SelectLevel::var_design = 1;
    // All three floors are built whatever the screen's own size, since the tool bar can change the
    // board; tableroInicial tells the controller which size to start with.
    Node& s5 = buildFloor(rt, 5);
    Node& s6 = buildFloor(rt, 6);
    Node& s7 = buildFloor(rt, 7);
    buildInsertionMarker(rt);
    buildView(rt);
    buildMover(rt);

    auto& ctrl = rt.createNode("UIManagerScriptDesign").add<UIManagerScriptDesign>();
    ctrl.templates = pieceTemplates(rt);
    for (auto t : relayTemplates(rt)) ctrl.templates.push_back(t);
    ctrl.suelo5x5 = &s5;
    ctrl.suelo6x6 = &s6;
    ctrl.suelo7x7 = &s7;
    ctrl.tableroInicial = def.boardSize;

    auto& canvas = st::canvas(rt, "CanvasDiseno");
    auto& layout = canvas.node().add<DesignerLayout>();
    layout.canvas = &canvas;
    auto& look = canvas.node().add<PaletteLook>();
    // Sized in advance with null entries, so buildPieces can fill it by index. buildPieces must
    // then run before buildTabs, which copies the pointers.
    std::vector<Node*> panels(panelDefs().size(), nullptr);
    layout.heading = &buildToolBar(canvas.node(), ctrl, look, def.heading);
    layout.cards.pieces = &buildPieces(canvas.node(), ctrl, look, panels);
    layout.cards.tabs = &buildTabs(canvas.node(), ctrl, look, panels);
    layout.cards.options = &buildOptions(canvas.node(), ctrl, look);
    for (std::size_t i = 0; i < panels.size(); ++i) ctrl.paneles[i] = panels[i];
}

// The last entry has the same board size as the first and differs from it in name and heading.
constexpr std::array<ScreenDef, 4> kScreens = {{{"Levely5", "Level designer 5x5", 5},
                                                {"Levely5_6x6", "Level designer 6x6", 6},
                                                {"Levely5_7x7", "Level designer 7x7", 7},
                                                {"Levely5_basic", "Level designer (basic)", 5}}};

}  // namespace

// Relay templates are registered here, ahead of any screen being built, because buildDesigner adds
// them to the controller's list. The lambda copies its definition.
void registerDesignerScreens(platform::Runtime& rt) {
    registerRelayTemplates(rt);
    for (const ScreenDef& d : kScreens) rt.registerScreen(d.name, [d](platform::Runtime& r) { buildDesigner(r, d); });
}

bool isDesignerScreen(std::string_view name) {
    return std::any_of(kScreens.begin(), kScreens.end(), [&](const ScreenDef& d) { return name == d.name; });
}

// Tests the screen name and the level before touching any state, so those two failures change
// nothing. A failed build is noticed later, when the level and pack have already been set. why may
// be null.
bool startDesigner(platform::Runtime& rt, std::string_view screen, int level, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (!isDesignerScreen(screen) || !rt.hasScreen(screen)) return fail("there is no designer screen \"" + std::string(screen) + "\"");
    if (level < 0) return fail("the level number must not be negative");
    // Level and pack are set before the load because the builders read them: the insertion marker
    // takes its cell from parte.
    state::PlayMonitor::nivelActual = level;
    // Packs count from 1: levels 1 to kLevelsPerPack give pack 1 and the next level gives pack 2.
    // Level 0 also counts as pack 1, and a pack out of range leaves parte as it was.
    const int pack = level > 0 ? (level - 1) / state::kLevelsPerPack + 1 : 1;
    if (state::validPack(pack)) state::ModeManager::parte = pack;
    if (state::SelectLevel::var_design == 0) state::SelectLevel::var_design = 1;
    if (!rt.loadScreenNow(screen)) return fail("the designer screen could not be built");
    // Lets waiting first runs happen now, such as DesignerLayout's first placing of the cards,
    // instead of leaving them for the caller's next frame.
    rt.flushFirstRuns();
    return true;
}

}  // namespace content
