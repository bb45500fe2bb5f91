// The piece catalogue: every piece template of the board with its set-up behaviour, body nodes,
// tags, layers, materials and water controller (docs/pieces.md, geometry in docs/geometry.md).
#include "content/pieces.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "board/piece_setup.h"
#include "content/look.h"
#include "content/registry.h"
#include "levels/family_piece.h"
#include "state/level_state.h"
#include "platform/collision.h"
#include "platform/render.h"

namespace content {

using platform::Color;
using platform::Material;
using platform::MeshRenderer;
using platform::Node;
using platform::Vec3;

namespace {

// Body of a block in the set-up frame: 2 x 0.792 x 2, drawn and collided from the node standing
// on the surface below (0.42 under the root) upwards.
constexpr float kBodyBase = -0.42f;
// Measured from the body node, the box runs from 0.42 - 0.396 = 0.024 to 0.816. From the root that
// is -0.396 to 0.396, so the collision box is centred on the root.
constexpr Vec3 kBodyCenter{0, 0.42f, 0};
constexpr Vec3 kBodySize{2, 0.792f, 2};
// The visible block stops at the channel floor, 3 above the root (0.3 in the set-up frame), so the
// water surfaces just above it show; the collision box still fills the whole block.
constexpr float kTop = 0.3f;
// Same height as the lower face of the collision box (0.42 - 0.792 / 2). It is written out by
// hand, so it has to follow any change to kBodyCenter or kBodySize.
constexpr float kMeshBottom = 0.024f;
// kTop is measured from the root and meshes from the body node, so the node's drop is taken off:
// 0.3 + 0.42 = 0.72.
constexpr float kMeshTop = kTop - kBodyBase;
// Meshes and materials that the pieces have in common. Renderers receive these very pointers, so
// changing a mesh or material in place changes each piece that wears it; a piece that needs
// another look has to be given another material.
struct Shared {
    std::shared_ptr<platform::Mesh> body, slab, pillar, brick;
    std::map<std::string, std::shared_ptr<platform::Mesh>> channels;
    std::map<std::string, board::MaterialFields> dress;
    std::map<std::string, std::shared_ptr<Material>> base;  // the template's own look per dress
    std::shared_ptr<platform::Mesh> spout, basinRim, basinC, target, bush, flowers, climber, smallClimber, tufts;
    std::shared_ptr<Material> rimFijo, discBase, plantGreen, flower, berry, plain;
    std::array<std::shared_ptr<Material>, 4> discs, pools;
};

// Bakes the offset into a fresh copy, so the source mesh stays as it was and the result can hang
// on a node without a further child node just for the shift.
std::shared_ptr<platform::Mesh> offsetMesh(const std::shared_ptr<platform::Mesh>& m, Vec3 offset) {
    auto out = std::make_shared<platform::Mesh>();
    out->name = m->name;
    out->append(*m, platform::Mat4::trs(offset, {}, {1, 1, 1}));
    return out;
}

// Collects looks 1 to 6 of a dress, the ones handed to the set-up behaviours. Look 0 is kept apart
// in Shared::base, as what the body wears when it is built.
board::MaterialFields dressMaterials(const std::string& dress) {
    board::MaterialFields m;
    m.materialFijo = look::dress(dress, 1);
    m.materialTextura2 = look::dress(dress, 2);
    m.materialTextura3 = look::dress(dress, 3);
    m.materialTextura4 = look::dress(dress, 4);
    m.materialTextura5 = look::dress(dress, 5);
    m.materialTextura6 = look::dress(dress, 6);
    return m;
}

std::shared_ptr<Material> colourMaterial(Color c, const std::string& name) {
    auto m = std::make_shared<Material>(c, name);
    m->specular = 0.25f;
    return m;
}

// Built on the first call and kept until the program ends; later calls return the same object,
// even for another runtime. The builder works on its local x and must not call shared() itself,
// because re-entering the initialisation of a static is undefined.
const Shared& shared() {
    static const Shared s = [] {
        Shared x;
        // The height is 0.72 - 0.024 = 0.696 and the offset 0.372 is the middle of the two, which
        // puts the faces exactly on kMeshBottom and kMeshTop.
        x.body = offsetMesh(platform::meshes::box({2, kMeshTop - kMeshBottom, 2}),
                            {0, (kMeshTop + kMeshBottom) / 2, 0});
        // The centre lies half the thickness under kMeshTop, so the slab's upper face is level
        // with that of a full body.
        x.slab = offsetMesh(platform::meshes::box({2, 0.08f, 2}), {0, kMeshTop - 0.04f, 0});
        x.pillar = platform::meshes::cylinder(0.15f, 0.7f, 12);
        x.brick = offsetMesh(platform::meshes::box({2, 0.792f, 0.5f}), kBodyCenter);
        // These five names are the valid dress keys. The builders look them up with at(), which
        // throws std::out_of_range for any other spelling.
        for (const char* name : {"Hierba", "Piedra", "Tierra", "Ladrillo", "Bloque"}) {
            x.dress[name] = dressMaterials(name);
            x.base[name] = look::dress(name, 0);
        }
        x.rimFijo = colourMaterial(Color{0.36f, 0.36f, 0.38f, 1}, "CubetaBordeFijo");
        x.discBase = colourMaterial(Color{0.92f, 0.92f, 0.9f, 1}, "DiscoBase");
        for (int i = 0; i < 4; ++i) {
            // Colours count from 1 and the arrays from 0, so colour 1 sits in slot 0. The pool is
            // the same colour at 45 percent: a channel of 0.8 becomes 0.36, while alpha stays 1.
            const Color c = look::markColour(i + 1);
            x.discs[i] = colourMaterial(c, "Disco" + std::to_string(i + 1));
            x.pools[i] = colourMaterial({c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1}, "Poza" + std::to_string(i + 1));
        }
        x.plantGreen = colourMaterial(Color{0.16f, 0.5f, 0.18f, 1}, "Planta");
        x.plantGreen->specular = 0.1f;
        x.flower = colourMaterial(Color{1.0f, 0.82f, 0.25f, 1}, "Flor");
        x.berry = colourMaterial(Color{0.95f, 0.45f, 0.6f, 1}, "Baya");
        x.plain = look::troughStone();
        x.spout = look::shapes::spout();
        x.basinRim = look::shapes::basinRim(kMeshTop);
        x.target = look::shapes::target();
        {
            // A basin of one colour all through: the block with its rim and pool in one mesh.
            auto m = std::make_shared<platform::Mesh>(*x.body);
            m->submeshes = {{0, static_cast<std::uint32_t>(m->indices.size())}};
            // Has to be read before the append, as it marks where the body's indices end and the
            // rim's begin.
            const auto first = static_cast<std::uint32_t>(m->indices.size());
            m->append(*x.basinRim, platform::Mat4::identity());
            m->submeshes.push_back({first, static_cast<std::uint32_t>(m->indices.size()) - first});
            x.basinC = m;
        }
        x.bush = look::shapes::bush();
        x.flowers = look::shapes::flowers();
        x.climber = look::shapes::climber();
        x.smallClimber = look::shapes::smallClimber();
        x.tufts = look::shapes::grassTufts();
        return x;
    }();
    return s;
}

// Keeps one mesh per set of open sides. The lookup inserts an empty pointer for a new set, and
// filling it through the reference stores the mesh in the cache. RectaCentro, RectaSexta and Recta
// open the same sides and so share one mesh.
std::shared_ptr<platform::Mesh> channelMesh(unsigned sides) {
    static std::map<unsigned, std::shared_ptr<platform::Mesh>> cache;
    auto& m = cache[sides];
    if (!m) m = platform::meshes::channel(sides);
    return m;
}

// Fixes which flag means which side: 1 is -X, 2 is +Z, 3 is +X and 4 is -Z. Curva1, with flags 1
// and 2, gives kMinusX | kPlusZ. With no flag set the result is 0, which trough() takes as nothing
// to draw.
unsigned sideBits(bool s1, bool s2, bool s3, bool s4) {
    using namespace platform::meshes;
    return (s1 ? kMinusX : 0u) | (s2 ? kPlusZ : 0u) | (s3 ? kPlusX : 0u) | (s4 ? kMinusZ : 0u);
}

// Position and scale are relative to the parent. Under a piece root, which is scaled by 10, a
// local offset of 0.1 is therefore one world unit.
Node& child(Node& parent, const std::string& name, Vec3 local, Vec3 scale = {1, 1, 1}) {
    Node& n = parent.runtime().createNode(name, &parent);
    n.setLocalPosition(local);
    n.setLocalScale(scale);
    return n;
}

// The body: a "Map" surface on the pick layer (as the template has it) with its box and look.
Node& body(Node& root, const std::string& name, const std::shared_ptr<Material>& look, bool collider = true,
           bool renderer = true) {
    Node& b = child(root, name, {0, kBodyBase, 0});
    b.setTag("Map");
    b.setLayer(board::layerOf("bloque"));
    // The two switches let a piece split its body over two nodes, one seen and one hit by rays, as
    // the fountains do. Without a renderer the look is not used, so those callers pass nullptr.
    if (collider) {
        auto& v = b.add<platform::BoxVolume>();
        v.center = kBodyCenter;
        v.size = kBodySize;
    }
    if (renderer) b.add<MeshRenderer>(shared().body, look);
    return b;
}

// The channel trough on top of a block, drawn in world units.
void trough(Node& root, unsigned sides) {
    if (!sides) return;
    // The scale of 0.1 cancels the root's 10, while the position is still in the root's frame: 0.3
    // there is 3 world units up. This holds only after pieceRoot() has set the scale.
    Node& c = child(root, "canal", {0, kTop, 0}, {0.1f, 0.1f, 0.1f});
    c.add<MeshRenderer>(channelMesh(sides), shared().plain);
}

// The tenfold scale turns the set-up frame into world units, so a body 2 wide covers 20. The piece
// builders call this first, and the sizes and offsets in this catalogue count on it.
void pieceRoot(Node& root) {
    root.setTag("Pieza");
    root.setLocalScale({10, 10, 10});
}

// Once the set-up has chosen the piece's materials, draws a piece that cannot be moved in the
// anchored look of the same materials: in play, every piece whose body is off the pick layer;
// in the designer, every fixed one. Drawing only: the materials keep their names.
class AnchoredLook : public platform::Behaviour {
public:
    Node* pick = nullptr;                      // the body dragging would pick up
    std::vector<Node*> dressed;                // nodes whose renderer wears the dress
    const levels::FamilyPiece* piece = nullptr;  // the flags, where the piece has them

    // Decides once, on the first run, and then swaps each material in the dressed renderers for
    // its anchored counterpart. A later change of layer or flags does not bring the swap about or
    // undo it.
    void onFirstRun() override {
        if (!anchoredNow()) return;
        for (Node* n : dressed) {
            // Empty entries are expected: defineFixed passes its four pillar slots whether or not
            // it built pillars.
            auto* r = n ? n->get<MeshRenderer>() : nullptr;
            if (!r) continue;
            // Works on a copy of the list and sets it back, so only this renderer's slots change.
            // The materials in them are shared with other pieces.
            auto mats = r->sharedMaterials();
            for (auto& m : mats) m = look::anchored(m);
            r->setSharedMaterials(std::move(mats));
        }
    }

private:
    // The fixed flag decides first and counts in play and in the designer alike. Failing that,
    // only play (var_design 0) can anchor a piece, when it has no pick node or that node has left
    // the "bloque" layer. A piece without flags is thus never anchored in the designer.
    bool anchoredNow() const {
        if (piece && piece->familyFlags().esPiezaFija) return true;
        return state::SelectLevel::var_design == 0 && (!pick || pick->layer() != board::layerOf("bloque"));
    }
};

// Adds the anchored look after the set-up behaviour, so it runs after the set-up's first run.
void anchorLook(Node& root, Node* pick, std::vector<Node*> dressed, const levels::FamilyPiece* piece) {
    // Builders call this last, after adding the set-up behaviour. The pointers lead to nodes and a
    // behaviour of the same piece and are not owned here.
    auto& a = root.add<AnchoredLook>();
    a.pick = pick;
    a.dressed = std::move(dressed);
    a.piece = piece;
}

// A template because it needs only the field names, not a common base class. It leaves
// plantasPrefab2 alone, and a builder that wants another plant in one of these slots has to assign
// it after this call.
template <class T>
void plants(T& b, const platform::Runtime& rt) {
    b.plantasPrefab1 = rt.findTemplate(kPlantaEnredadera);
    b.plantasPrefab3 = rt.findTemplate(kPlantaFlor);
    b.plantasPrefab4 = rt.findTemplate(kPlantaMata);
    b.plantasPrefab5 = rt.findTemplate(kPlantaCesped);
}

// Callers pass the whole behaviour, but the assignment goes through the MaterialFields reference
// and so overwrites just the material fields, leaving flags, nodes and templates as set.
void materials(board::MaterialFields& m, const std::string& dress) {
    m = shared().dress.at(dress);
}

// Names in the order they were defined, held once for the whole program and not per runtime.
// define() appends, registerPieceTemplates() clears, and the two public list functions read it.
std::vector<std::string>& order() {
    static std::vector<std::string> o;
    return o;
}

// Registers a builder and lists its name. The builder outlives this call, so the lambdas passed in
// capture their settings by value and get the runtime from the root they are given.
void define(platform::Runtime& rt, const std::string& name, std::function<void(Node&)> build) {
    rt.defineTemplate(name, [build = std::move(build)](Node& root) { build(root); });
    order().push_back(name);
}

// ---- channel blocks ----

struct Shape {
    const char* name;
    // Become origen1 to origen6. The first four also choose the sides of the drawn trough; the
    // last two do not show in it, so RectaCentro and RectaSexta look alike and differ only in the
    // flags the behaviour gets.
    std::array<bool, 6> open;
    // Become dirCentro1 to dirCentro4, each belonging to the side with the same index in open.
    std::array<int, 4> dir;
};

// In each row dir is nonzero exactly where one of the first four sides is open: Curva3 opens sides
// 2 and 3 and has {0, 4, 2, 0}. The array size must match the rows, since a spare entry would have
// a null name, which defineChannel cannot join to its prefix.
constexpr std::array<Shape, 9> kShapes = {{
    {"RectaCentro", {true, false, true, false, true, false}, {1, 0, 5, 0}},
    {"RectaSexta", {true, false, true, false, false, true}, {1, 0, 5, 0}},
    {"Recta", {true, false, true, false, false, false}, {1, 0, 5, 0}},
    {"Curva1", {true, true, false, false, false, false}, {2, 4, 0, 0}},
    {"Curva3", {false, true, true, false, false, false}, {0, 4, 2, 0}},
    {"TeCentro", {true, true, true, false, true, false}, {1, 3, 5, 0}},
    {"Te", {true, true, true, false, false, false}, {1, 3, 5, 0}},
    {"CruzCentro", {true, true, true, true, true, false}, {1, 3, 5, 7}},
    {"Cruz", {true, true, true, true, false, false}, {1, 3, 5, 7}},
}};

void defineChannel(platform::Runtime& rt, const std::string& prefix, const std::string& dress,
                   const Shape& s) {
    // Shape is copied into the builder; its name pointer stays good because it points to a string
    // literal.
    define(rt, prefix + s.name, [dress, s](Node& root) {
        pieceRoot(root);
        Node& objeto = body(root, "objeto", shared().base.at(dress));
        trough(root, sideBits(s.open[0], s.open[1], s.open[2], s.open[3]));
        auto& b = root.add<board::ControlPieza>();
        b.objeto = &objeto;
        // Looked up inside the builder, so the water template has to be defined by the time the
        // builder runs, not necessarily before the piece is registered.
        b.prefabAguaControl = root.runtime().findTemplate("AguaControlCanal");
        b.origen1 = s.open[0], b.origen2 = s.open[1], b.origen3 = s.open[2];
        b.origen4 = s.open[3], b.origen5 = s.open[4], b.origen6 = s.open[5];
        b.dirCentro1 = s.dir[0], b.dirCentro2 = s.dir[1], b.dirCentro3 = s.dir[2], b.dirCentro4 = s.dir[3];
        materials(b, dress);
        plants(b, root.runtime());
        anchorLook(root, &objeto, {&objeto}, &b);
    });
}

// ---- fountains ----

constexpr std::array<std::array<bool, 4>, 4> kPours = {{
    {false, false, true, false},  // a
    {true, false, true, false},   // b
    {true, true, true, false},    // c
    {true, true, true, true},     // d
}};

// The name is word, colour and pour letter, so "Hierba", 2, 1 gives "Hierba2b". Colour has to be 1
// to 4 and pour 0 to 3, because both index arrays of four without a check.
void defineFountain(platform::Runtime& rt, const std::string& word, const std::string& dress, int colour,
                    int pour) {
    // 'a' + pour is an int, so the cast is needed to append a letter.
    const std::string name = word + std::to_string(colour) + static_cast<char>('a' + pour);
    const bool brick = word == "LadrilloFuente";
    define(rt, name, [dress, colour, pour, brick](Node& root) {
        pieceRoot(root);
        Node& renderer = body(root, "objetoRenderer", shared().base.at(dress), false, true);
        // body() has tagged this node "Map" and put it on the pick layer. Both are taken back here
        // so that only objetoCollider, which has the box, stands for the block's surface.
        renderer.setTag("Untagged");
        renderer.setLayer(platform::layers::kDefault);
        Node& collider = body(root, "objetoCollider", nullptr, true, false);
        // Raised 0.01, or 0.1 in world units, so that it does not lie in the same plane as the
        // block's top.
        Node& disc = child(root, "chorro", {0, kTop + 0.01f, 0});
        disc.add<MeshRenderer>().setSharedMaterials({shared().plain, shared().discs[colour - 1]});
        disc.get<MeshRenderer>()->mesh = shared().spout;
        auto& b = root.add<board::ControlPiezaFuente>();
        b.objetoRenderer = &renderer;
        b.objetoCollider = &collider;
        b.prefabAguaControl = root.runtime().findTemplate("AguaControlFuente");
        b.cascada1 = kPours[pour][0], b.cascada2 = kPours[pour][1];
        b.cascada3 = kPours[pour][2], b.cascada4 = kPours[pour][3];
        b.color = colour;
        b.indicadorSuelo1 = brick;
        materials(b, dress);
        plants(b, root.runtime());
        // Dragging is judged by the collider node but the look is changed on the renderer node.
        // The disc is left out, so an anchored fountain keeps its colour mark as it was.
        anchorLook(root, &collider, {&renderer}, &b);
    });
}

// Built like a channel block in stone, but it takes only the four side flags and gets neither
// plants nor a colour.
void defineStoneFountain(platform::Runtime& rt, const std::string& name, std::array<bool, 4> open) {
    define(rt, name, [open](Node& root) {
        pieceRoot(root);
        Node& objeto = body(root, "objeto", shared().base.at("Piedra"));
        trough(root, sideBits(open[0], open[1], open[2], open[3]));
        auto& b = root.add<board::ControlPiezaPfuente>();
        b.objeto = &objeto;
        b.prefabAguaControl = root.runtime().findTemplate("AguaControlPiedra");
        b.ori1 = open[0], b.ori2 = open[1], b.ori3 = open[2], b.ori4 = open[3];
        materials(b, "Piedra");
        anchorLook(root, &objeto, {&objeto}, &b);
    });
}

void defineFixed(platform::Runtime& rt, const std::string& name, const std::string& dress, bool pillars) {
    define(rt, name, [dress, pillars](Node& root) {
        pieceRoot(root);
        auto& b = root.add<board::ControlFijo>();
        // Makes AnchoredLook treat the piece as anchored in play and in the designer, whatever
        // layer its body is on.
        b.esPiezaFija = true;
        if (pillars) {
            // Only the drawing is thin: body() still adds the full box, so the space between the
            // pillars collides like a solid block.
            Node& slab = body(root, "objeto", nullptr, true, false);
            slab.add<MeshRenderer>(shared().slab, shared().base.at(dress));
            // Addresses of the behaviour's own fields, so the loop can store each pillar in its
            // slot. The corners go round the block in order, 0.8 from the centre and so inside its
            // half width of 1.
            std::array<Node**, 4> slots = {&b.pilar1, &b.pilar2, &b.pilar3, &b.pilar4};
            const std::array<Vec3, 4> at = {Vec3{-0.8f, 0, -0.8f}, Vec3{0.8f, 0, -0.8f}, Vec3{0.8f, 0, 0.8f},
                                            Vec3{-0.8f, 0, 0.8f}};
            for (int i = 0; i < 4; ++i) {
                Node& p = child(root, "pilar" + std::to_string(i + 1), at[i] + Vec3{0, -0.05f, 0});
                p.add<MeshRenderer>(shared().pillar, shared().base.at(dress));
                *slots[i] = &p;
            }
            b.objeto = &slab;
        } else {
            b.objeto = &body(root, "objeto", shared().base.at(dress));
        }
        materials(b, dress);
        plants(b, root.runtime());
        anchorLook(root, b.objeto, {b.objeto, b.pilar1, b.pilar2, b.pilar3, b.pilar4}, &b);
    });
}

void defineBasinB(platform::Runtime& rt, const std::string& name, int colour, int tipoFuente,
                  std::array<bool, 5> open) {
    define(rt, name, [colour, tipoFuente, open](Node& root) {
        pieceRoot(root);
        Node& objeto = body(root, "objeto", shared().base.at("Piedra"));
        // Placed at the same height as the body node because the rim mesh is made for kMeshTop,
        // which is measured from there.
        Node& rim = child(root, "borde", {0, kBodyBase, 0});
        rim.add<MeshRenderer>(shared().basinRim, shared().discs[colour - 1]);
        rim.get<MeshRenderer>()->setSharedMaterials({shared().discs[colour - 1], shared().pools[colour - 1]});
        auto& b = root.add<board::ControlPiezaCubetaB>();
        b.objeto = &objeto;
        b.objeto1 = &rim;
        // Only the two fixed materials are set, one for the block and one for the rim, instead of
        // the full dress that materials() would copy.
        b.materialFijo = shared().dress.at("Piedra").materialFijo;
        b.materialFijo1 = shared().rimFijo;
        b.prefabAguaControl = root.runtime().findTemplate("AguaControlCubetaB");
        b.ori1 = open[0], b.ori2 = open[1], b.ori3 = open[2], b.ori4 = open[3], b.ori5 = open[4];
        b.color = colour;
        b.tipoFuente = tipoFuente;
        // The rim is not among the dressed nodes, so anchoring changes the stone and leaves the
        // colour and its pool alone.
        anchorLook(root, &objeto, {&objeto}, &b);
    });
}

void defineBasinC(platform::Runtime& rt, const std::string& name, int colour) {
    define(rt, name, [colour](Node& root) {
        pieceRoot(root);
        Node& objeto = body(root, "objeto", shared().base.at("Piedra"));
        auto* r = objeto.get<MeshRenderer>();
        // Swaps the mesh that body() put there, while the node keeps its box, tag and layer.
        r->mesh = shared().basinC;
        r->setSharedMaterials({shared().base.at("Piedra"), shared().discs[colour - 1], shared().pools[colour - 1]});
        auto& b = root.add<board::ControlPiezaCubetaC>();
        b.objeto = &objeto;
        b.prefabAguaControl = root.runtime().findTemplate("AguaControlCubetaC");
        b.ori1 = b.ori2 = b.ori3 = b.ori4 = true;
        b.color = colour;
        b.tipoFuente = 3;
        // No flags are passed, so only the pick layer in play can anchor this basin. Block, rim
        // and pool are one renderer here, so all its materials change together, unlike the basins
        // of defineBasinB.
        anchorLook(root, &objeto, {&objeto}, nullptr);
    });
}

void defineGoal(platform::Runtime& rt, const std::string& name, int tipoPieza, std::array<bool, 6> open,
                std::array<int, 4> dir) {
    define(rt, name, [tipoPieza, open, dir](Node& root) {
        pieceRoot(root);
        Node& objeto = body(root, "objeto", shared().base.at("Piedra"));
        trough(root, sideBits(open[0], open[1], open[2], open[3]));
        Node& disc = child(root, "circulo", {0, kTop + 0.01f, 0});
        // Starts in the neutral disc material; the four colour materials are handed to the
        // behaviour below.
        disc.add<MeshRenderer>(shared().target, shared().discBase);
        auto& b = root.add<board::ControlPiezaC>();
        b.objeto = &objeto;
        b.circulo = &disc;
        // Each pass builds a short-lived array of pointers to the four fields and writes through
        // the one at i. material1 gets colour 1, and so on up to material4.
        for (int i = 0; i < 4; ++i)
            *std::array{&b.material1, &b.material2, &b.material3, &b.material4}[i] = shared().discs[i];
        b.prefabAguaControl = root.runtime().findTemplate("AguaControlCanalC");
        b.origen1 = open[0], b.origen2 = open[1], b.origen3 = open[2];
        b.origen4 = open[3], b.origen5 = open[4], b.origen6 = open[5];
        b.dirCentro1 = dir[0], b.dirCentro2 = dir[1], b.dirCentro3 = dir[2], b.dirCentro4 = dir[3];
        b.tipoPieza = tipoPieza;
        plants(b, root.runtime());
        anchorLook(root, &objeto, {&objeto}, &b);
    });
}

// The number goes into the name only. The builder captures nothing, so the four side pieces are
// built alike.
void defineLateral(platform::Runtime& rt, int n) {
    define(rt, "LadrilloLateral" + std::to_string(n), [](Node& root) {
        pieceRoot(root);
        // Made with child() and not body(), so the drawn brick has no "Map" tag, pick layer or
        // box. It is 0.5 deep, while the collider node below fills the whole cell.
        Node& renderer = child(root, "objetoRenderer", {0, kBodyBase, 0});
        renderer.add<MeshRenderer>(shared().brick, shared().base.at("Ladrillo"));
        Node& collider = body(root, "objetoCollider", nullptr, true, false);
        auto& b = root.add<board::cambiaMascara>();
        b.objetoRenderer = &renderer;
        b.objetoCollider = &collider;
        materials(b, "Ladrillo");
        plants(b, root.runtime());
        // Has to come after plants(), which would otherwise put the ordinary climber back in this
        // slot.
        b.plantasPrefab1 = root.runtime().findTemplate(kPlantaEnredaderaLateral);
        anchorLook(root, &collider, {&renderer}, &b);
    });
}

void definePlant(platform::Runtime& rt, const char* name, const std::shared_ptr<platform::Mesh>& mesh,
                 std::vector<std::shared_ptr<Material>> looks) {
    // Goes straight to the runtime and not through define(), which keeps plants out of the list of
    // pieces.
    rt.defineTemplate(name, [mesh, looks](Node& root) {
        root.add<MeshRenderer>().mesh = mesh;
        root.get<MeshRenderer>()->setSharedMaterials(looks);
    });
}

}  // namespace

const std::vector<std::string>& pieceTemplateOrder() {
    return order();
}

// Skips names this runtime has no template for, since the name list is shared by all runtimes. If
// one is skipped, positions here no longer match those in pieceTemplateOrder().
std::vector<platform::TemplateRef> pieceTemplates(const platform::Runtime& rt) {
    std::vector<platform::TemplateRef> out;
    for (const std::string& n : order())
        if (auto t = rt.findTemplate(n)) out.push_back(t);
    return out;
}

// Returns the shared material itself and not a copy, so a change to it shows on the pieces too.
// Outside 1 to 4 the answer is nullptr, which also guards the array index.
std::shared_ptr<Material> colourMarkMaterial(int colour) {
    if (colour < 1 || colour > 4) return nullptr;
    return shared().discs[static_cast<std::size_t>(colour - 1)];
}

std::shared_ptr<Material> colourPoolMaterial(int colour) {
    if (colour < 1 || colour > 4) return nullptr;
    return shared().pools[static_cast<std::size_t>(colour - 1)];
}

void registerPieceTemplates(platform::Runtime& rt) {
    board::defineLayers();
    // The list outlives a runtime, so without this a second registration would list each name
    // twice.
    order().clear();

    const Shared& x = shared();
    definePlant(rt, kPlantaEnredadera, x.climber, {x.plantGreen, x.berry});
    definePlant(rt, kPlantaEnredaderaLateral, x.smallClimber, {x.plantGreen, x.berry});
    definePlant(rt, kPlantaFlor, x.flowers, {x.plantGreen, x.flower});
    definePlant(rt, kPlantaMata, x.bush, {x.plantGreen, x.berry});
    definePlant(rt, kPlantaCesped, x.tufts, {x.plantGreen, x.flower});

    // Gives 2 x 9 = 18 templates, such as "BloqueCurva1" and "PiedraTe". The "Bloque" prefix wears
    // the "Hierba" dress here; the dress called "Bloque" is used by the fountains below.
    for (const char* prefix : {"Bloque", "Piedra"}) {
        const std::string dress = std::string(prefix) == "Bloque" ? "Hierba" : "Piedra";
        for (const Shape& s : kShapes) defineChannel(rt, prefix, dress, s);
    }

    const std::array<std::pair<const char*, const char*>, 4> fountainDress = {
        {{"Hierba", "Hierba"}, {"Tierra", "Tierra"}, {"Bloque", "Bloque"}, {"LadrilloFuente", "Ladrillo"}}};
    // Pour varies fastest, then colour, then word. After the 18 channel blocks "Hierba2b" is at
    // index 18 + 4 + 1 = 23 and "Tierra1a" at 34. Moving any of these calls shifts the positions
    // in both public lists.
    for (auto [word, dress] : fountainDress)
        for (int c = 1; c <= 4; ++c)
            for (int p = 0; p < 4; ++p) defineFountain(rt, word, dress, c, p);

    // PiedraFuente5 and PiedraFuente7 get the same build and differ only by name.
    defineStoneFountain(rt, "PiedraFuente5Recta", {true, false, true, false});
    defineStoneFountain(rt, "PiedraFuente5", {true, true, true, true});
    defineStoneFountain(rt, "PiedraFuente7", {true, true, true, true});

    defineFixed(rt, "BloqueFijo", "Hierba", false);
    defineFixed(rt, "BloqueTierraFijo", "Tierra", false);
    defineFixed(rt, "BloqueHFijo", "Piedra", false);
    defineFixed(rt, "BloquePilars", "Piedra", true);

    // The two kinds of basin B differ in tipoFuente and openings: CubaFuente opens the four sides,
    // CubFuenteGB sides 1 and 3 and the fifth flag.
    for (int c = 1; c <= 4; ++c)
        defineBasinB(rt, "CubaFuente" + std::to_string(c), c, 1, {true, true, true, true, false});
    for (int c = 1; c <= 4; ++c)
        defineBasinB(rt, "CubFuenteGB" + std::to_string(c), c, 2, {true, false, true, false, true});
    for (int c = 1; c <= 4; ++c) defineBasinC(rt, "CubFuenteB" + std::to_string(c), c);

    // As in kShapes, a direction is nonzero only for an open side. CubFuenteF sets the fifth flag
    // as well, which the trough does not show, so it has the same trough as CuFuenteG.
    defineGoal(rt, "CuFuenteG", 4, {true, false, true, false, false, false}, {1, 0, 5, 0});
    defineGoal(rt, "CuFuenteH", 6, {true, true, false, false, false, false}, {1, 1, 0, 0});
    defineGoal(rt, "CuFuente", 3, {true, true, true, true, false, false}, {1, 3, 5, 7});
    defineGoal(rt, "CubFuenteF", 2, {true, false, true, false, true, false}, {1, 0, 5, 0});

    for (int n = 1; n <= 4; ++n) defineLateral(rt, n);
}

}  // namespace content
