// Relay templates. The relay behaviour sits on a child "relevo" at scale 0.1 under the piece root,
// so its frame is in world units: the probes reach the neighbouring cells (20 away), the ground
// probe 5 below the root meets the floor or the block underneath, and the falling-water clone's
// local placement (3.13, -0.57 - (class - 1), 0) lies just past the +x edge of the channel.
#include "content/relay_templates.h"

#include <array>
#include <memory>

#include "board/piece_setup.h"
#include "board/relays.h"
#include "platform/collision.h"
#include "platform/render.h"
#include "water/common.h"

namespace content {

using platform::Color;
using platform::Material;
using platform::MeshRenderer;
using platform::Node;
using platform::Vec3;

namespace {

struct Looks {
    std::shared_ptr<Material> stone, brass, water, plain;
    std::shared_ptr<platform::Mesh> body, waterHalf, sphere, fall, tap;
};

// Built on the first call and kept for the whole process, so all relay pieces draw with the same
// materials and meshes; changing one here changes it for each of them.
const Looks& looks() {
    static const Looks l = [] {
        Looks x;
        x.stone = std::make_shared<Material>(Color{0.52f, 0.55f, 0.6f, 1}, "Relevo");
        x.brass = std::make_shared<Material>(Color{0.8f, 0.62f, 0.25f, 1}, "RelevoGrifo");
        x.water = std::make_shared<Material>(Color{0.2f, 0.5f, 0.95f, 0.85f}, "AguaRelevo");
        x.plain = std::make_shared<Material>(Color{0.8f, 0.8f, 0.8f, 1}, "Base");
        x.body = platform::meshes::box({20, 7.92f, 20});
        x.waterHalf = platform::meshes::box({10, 0.4f, 6});
        x.sphere = platform::meshes::sphere(1.2f, 6, 8);
        x.fall = platform::meshes::box({2, 10, 6});
        x.tap = platform::meshes::cylinder(2.0f, 5.0f, 12);
        return x;
    }();
    return l;
}

// One list for the process, not one per runtime. Keeping it inside a function means it exists
// before its first use, whatever the order of static initialisation.
std::vector<std::string>& order() {
    static std::vector<std::string> o;
    return o;
}

// Index i belongs to side i + 1, in the same order as sideDirection: -x, +z, +x, -z. The two must
// stay in step, or the channel would open on one side and the water appear on another.
constexpr std::array<unsigned, 4> kSideBits = {platform::meshes::kMinusX, platform::meshes::kPlusZ,
                                               platform::meshes::kPlusX, platform::meshes::kMinusZ};

// Outward direction of side N (world units, x/z).
Vec3 sideDirection(int side) {
    switch (side) {
        case 1: return {-1, 0, 0};
        case 2: return {0, 0, 1};
        case 3: return {1, 0, 0};
        default: return {0, 0, -1};
    }
}

// The piece root, its movable body (world-unit child at scale 0.1) and the relay frame.
Node& relayFrame(Node& root, const std::shared_ptr<Material>& look, unsigned openSides) {
    // The root's scale of 10 and each child's 0.1 cancel out, so sizes given inside objeto, canal
    // or relevo are world units. A child's own position is still scaled by the root: the canal's
    // 0.3 puts it 3 units up. With no open sides the body gets no channel.
    platform::Runtime& rt = root.runtime();
    root.setTag("Pieza");
    root.setLocalScale({10, 10, 10});
    Node& objeto = rt.createNode("objeto", &root);
    objeto.setLocalScale({0.1f, 0.1f, 0.1f});
    objeto.setTag("Map");
    objeto.setLayer(board::layerOf("bloque"));
    auto& box = objeto.add<platform::BoxVolume>();
    box.size = {20, 7.92f, 20};
    objeto.add<MeshRenderer>(looks().body, look);
    if (openSides) {
        Node& canal = rt.createNode("canal", &root);
        canal.setLocalPosition({0, 0.3f, 0});
        canal.setLocalScale({0.1f, 0.1f, 0.1f});
        // This mesh depends on the open sides, so it is made for each piece instead of coming from
        // looks().
        canal.add<MeshRenderer>(platform::meshes::channel(openSides), looks().plain);
    }
    Node& relevo = rt.createNode("relevo", &root);
    relevo.setLocalScale({0.1f, 0.1f, 0.1f});
    // Components added to the frame later, such as the trigger box of RelevoBloque, sit on this
    // layer too, while the solid body stays on "bloque".
    relevo.setLayer(platform::layers::kIgnoreRaycast);
    return relevo;
}

// Water visuals and outlet spheres of the enabled sides, hidden until the relay shows them.
void sides(board::RelayBase& r, Node& frame, std::array<bool, 4> enabled) {
    // The relay keeps its sides in separately numbered fields; these tables let one loop fill
    // them. The relay must already have been added to the frame, since the loop writes into it.
    // For a disabled side only the flag is written, and its water and sphere pointers are left as
    // they were.
    platform::Runtime& rt = frame.runtime();
    bool* lados[4] = {&r.lado1, &r.lado2, &r.lado3, &r.lado4};
    Node** aguas[4] = {&r.agua1, &r.agua2, &r.agua3, &r.agua4};
    Node** esferas[4] = {&r.esfera1, &r.esfera2, &r.esfera3, &r.esfera4};
    for (int s = 1; s <= 4; ++s) {
        const auto i = static_cast<std::size_t>(s - 1);
        *lados[i] = enabled[i];
        if (!enabled[i]) continue;
        const Vec3 out = sideDirection(s);
        Node& agua = rt.createNode("agua" + std::to_string(s), &frame);
        // The strip is 10 long and centred 5 out, so it runs from the middle of the piece (0) to
        // its edge (10). Its length lies along x, which is why sides 2 and 4 are turned by 90
        // degrees.
        agua.setLocalPosition(out * 5.0f + Vec3{0, 3.3f, 0});
        if (s == 2 || s == 4) agua.setLocalRotation(platform::Quat::euler(0, 90, 0));
        agua.add<MeshRenderer>(looks().waterHalf, looks().water);
        agua.setActive(false);
        *aguas[i] = &agua;
        Node& esfera = rt.createNode("esfera" + std::to_string(s), &frame);
        // Where the catalogue's outlets stand: 12 out at the root's height, inside the neighbour's
        // inlet volume (8 from its centre).
        esfera.setLocalPosition(out * 12.0f);
        esfera.setTag(water::colourTag(1));
        esfera.setLayer(water::objetoLayer());
        auto& v = esfera.add<platform::SphereVolume>();
        // At 12 out with radius 1.2 the sphere covers 10.8 to 13.2, clear of this piece's own
        // body, which ends at 10.
        v.radius = 1.2f;
        v.isTrigger = true;
        esfera.add<MeshRenderer>(looks().sphere, looks().water);
        esfera.setActive(false);
        *esferas[i] = &esfera;
    }
}

std::uint32_t bit(int layer) {
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so a layer number
    // outside 0 … 31 adds nothing to the mask.
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

// Settings common to the three relays; a recipe sets what is particular to its own kind
// afterwards. Both masks take the same layers, so a probe can meet another block as well as the
// floor.
void configure(board::RelayBase& r) {
    const std::uint32_t solid = bit(platform::layers::kDefault) | bit(board::layerOf("bloque")) |
                                bit(board::layerOf("Suelo1"));
    r.mascara = solid;
    r.mascaraSuelo = solid;
    r.distancia = 20.0f;
    r.sphereRadius = 1.0f;
    r.espera = 0.4f;
}

void define(platform::Runtime& rt, const std::string& name, platform::Recipe build) {
    // Defining and listing go together, so the order of the define calls is the order
    // relayTemplateOrder reports.
    rt.defineTemplate(name, std::move(build));
    order().push_back(name);
}

}  // namespace

const std::vector<std::string>& relayTemplateOrder() {
    return order();
}

// The names come from the process-wide list but are looked up in the given runtime, so one that
// was never registered there drops out and the rest keep their order.
std::vector<platform::TemplateRef> relayTemplates(const platform::Runtime& rt) {
    std::vector<platform::TemplateRef> out;
    for (const std::string& n : order())
        if (auto t = rt.findTemplate(n)) out.push_back(t);
    return out;
}

void registerRelayTemplates(platform::Runtime& rt) {
    // The recipes look up layers by name through layerOf, so the layers are defined before any
    // recipe is registered.
    board::defineLayers();
    // Without this, registering a second time would list each name twice.
    order().clear();
    // Defined directly rather than through define, which keeps it out of the list of placeable
    // pieces. It comes before RelevoRecta, whose recipe finds it by name.
    rt.defineTemplate("CascadaRelevo", [](Node& root) {
        Node& fall = root.runtime().createNode("caida", &root);
        // The box is 10 high, so lowering it by 5 makes it hang from 0 down to -10: the clone's
        // root marks the top of the fall.
        fall.setLocalPosition({0, -5, 0});
        fall.add<MeshRenderer>(looks().fall, looks().water);
    });
    define(rt, "RelevoRecta", [](Node& root) {
        // The open bits, sides 1 and 3, must match the flags passed to sides() below, so that
        // water shows only where the channel is open.
        Node& frame = relayFrame(root, looks().stone, kSideBits[0] | kSideBits[2]);
        auto& r = frame.add<board::ControlRecta>();
        configure(r);
        r.distancia2 = 20.0f;
        r.fuentePrefab = root.runtime().findTemplate("CascadaRelevo");
        sides(r, frame, {true, false, true, false});
    });
    define(rt, "RelevoBloque", [](Node& root) {
        Node& frame = relayFrame(root, looks().stone, kSideBits[0] | kSideBits[1] | kSideBits[2] | kSideBits[3]);
        auto& trigger = frame.add<platform::BoxVolume>();
        // Slightly larger than the 20 by 7.92 by 20 body: it stands out 1 unit on each side and
        // 0.54 above and below. A neighbour's outlet sphere, 8 from this centre, falls inside it.
        trigger.size = {22, 9, 22};
        trigger.isTrigger = true;
        auto& r = frame.add<board::ControlBloque>();
        configure(r);
        sides(r, frame, {true, true, true, true});
    });
    define(rt, "RelevoGrifo", [](Node& root) {
        Node& frame = relayFrame(root, looks().brass, kSideBits[0] | kSideBits[2]);
        Node& tap = root.runtime().createNode("grifo", &frame);
        tap.setLocalPosition({0, 6, 0});
        tap.add<MeshRenderer>(looks().tap, looks().brass);
        auto& r = frame.add<board::ControlGrifo>();
        configure(r);
        // A bare node at the frame's origin, with no renderer or volume added here; the relay
        // receives it as a pointer.
        Node& marker = root.runtime().createNode("esferita", &frame);
        r.esferita = &marker;
        sides(r, frame, {true, false, true, false});
    });
}

}  // namespace content
