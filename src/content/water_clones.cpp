// The water clones: the templates the inlets, basins and cascades clone when water arrives,
// their materials, and the layers and masks the water templates are configured with.
#include <algorithm>
#include <array>
#include <cmath>

#include "content/look.h"
#include "content/water_content.h"
#include "platform/node.h"
#include "state/play_monitor.h"
#include "water/cascade.h"
#include "water/common.h"

namespace content {

using platform::Color;
using platform::Material;
using platform::Node;
using platform::Quat;
using platform::Vec3;

void defineWaterLayers() {
    // The board registers the same names at the same indices; whichever runs first wins.
    if (platform::layers::byName("Objeto") < 0) platform::layers::define(8, "Objeto");
    if (platform::layers::byName("bloque") < 0) platform::layers::define(9, "bloque");
    if (platform::layers::byName("Suelo1") < 0) platform::layers::define(10, "Suelo1");
}

std::uint32_t objetoMask() {
    return platform::layers::mask({"Objeto"});
}

std::uint32_t sueloMask() {
    return (1u << platform::layers::kDefault) | platform::layers::mask({"bloque", "Suelo1"});
}

namespace {

std::shared_ptr<Material> makeWater(int colour, float alpha) {
    return look::flowingWater(colour, alpha);
}

// Places its child "agua" at the controller's centre plus `offset` (world units), unturned, so
// one template looks right whichever side's placement the clone was given.
class AnchorAtController : public platform::Behaviour {
public:
    Vec3 offset;
    void onFirstRun() override {
        Node* inlet = node().parent();
        Node* controller = inlet ? inlet->parent() : nullptr;
        Node* agua = node().child("agua");
        if (!controller || !agua) return;
        agua->setPosition(controller->position() + offset);
        agua->setRotation(Quat{});
    }
};

// Moves its child "agua" back towards the controller's centre by `pull` (world units, level), so
// a closing ridge cloned beyond a block's edge sits on the edge of its own channel instead of
// floating over the next cell.
class PullTowardsController : public platform::Behaviour {
public:
    float pull = 0;
    void onFirstRun() override {
        Node* cascade = node().parent();
        Node* controller = cascade ? cascade->parent() : nullptr;
        Node* agua = node().child("agua");
        if (!controller || !agua) return;
        Vec3 to = controller->position() - agua->position();
        to.y = 0;
        if (to.length() < 1e-3f) return;
        agua->setPosition(agua->position() + to.normalized() * std::min(pull, to.length()));
    }
};

// Hangs the cascade's sheet of water from the channel's edge down to the top of the block the
// cascade lands on, whatever drop and side the clone was built for.
class CascadeSheet : public platform::Behaviour {
public:
    // The colour the template was built for (its water material's number).
    static int colour(const platform::MeshRenderer& r) {
        for (int c = 1; c <= 4; ++c)
            if (r.sharedMaterial() == waterMaterial(c)) return c;
        return 0;
    }
    void onFirstRun() override {
        Node* casc = node().parent();
        auto* cb = casc ? casc->get<water::CascadeBase>() : nullptr;
        Node* agua = node().child("agua");
        auto* r = agua ? agua->get<platform::MeshRenderer>() : nullptr;
        if (!cb || !r || cb->side() < 1 || cb->altura < 1) return;
        static constexpr Vec3 dirs[5] = {{}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
        const int side = cb->side();
        // Cascade nodes stand 1 out from the block's centre and 0.5 above it.
        const Vec3 base = casc->position();
        const float top = base.y + 2.7f;                                         // channel water surface
        const float bottom = base.y - 0.5f - 7.92f * float(cb->altura) + 3.96f;  // lower block's top
        Vec3 mid = base + dirs[side] * 9.4f;
        mid.y = 0.5f * (top + bottom);
        agua->setPosition(mid);
        agua->setRotation(Quat{});
        // The clone's scale along the world axes (its turn is a multiple of 90 degrees).
        const Vec3 ls = node().lossyScale();
        const Vec3 ax = node().rotation().inverse().rotate({1, 0, 0});
        const bool swapped = std::fabs(ax.x) < 0.5f;
        const float sx = swapped ? ls.z : ls.x, sz = swapped ? ls.x : ls.z;
        const bool alongX = side == 1 || side == 3;
        const Vec3 size{alongX ? 0.5f : 6.0f, top - bottom, alongX ? 6.0f : 0.5f};
        r->mesh = look::shapes::fallingSheet({size.x / sx, size.y / ls.y, size.z / sz});
        r->setSharedMaterials({look::fallingWater(colour(*r)), look::foam()});
    }
};

Node& meshChild(Node& root, std::shared_ptr<platform::Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos) {
    Node& n = root.runtime().createNode("agua", &root);
    n.setLocalPosition(pos);
    n.add<platform::MeshRenderer>(std::move(mesh), std::move(mat));
    return n;
}

// A jet of falling water with its spray and foam.
void jetChild(Node& root, std::shared_ptr<platform::Mesh> mesh, int colour, Vec3 pos) {
    Node& n = meshChild(root, std::move(mesh), look::fallingWater(colour), pos);
    n.get<platform::MeshRenderer>()->setSharedMaterials({look::fallingWater(colour), look::foam()});
}

void anchored(Node& root, std::shared_ptr<platform::Mesh> mesh, int colour, Vec3 offset) {
    meshChild(root, std::move(mesh), waterMaterial(colour), {});
    root.add<AnchorAtController>().offset = offset;
}

}  // namespace

std::shared_ptr<Material> waterMaterial(int colour) {
    static std::array<std::shared_ptr<Material>, 5> m = {makeWater(0, 0.85f), makeWater(1, 0.85f),
                                                         makeWater(2, 0.85f), makeWater(3, 0.85f),
                                                         makeWater(4, 0.85f)};
    return m[static_cast<std::size_t>(colour >= 1 && colour <= 4 ? colour : 0)];
}

std::shared_ptr<Material> refusalMaterial(int colour) {
    static std::array<std::shared_ptr<Material>, 5> m = {
        makeWater(0, 0.5f), makeWater(1, 0.5f), makeWater(2, 0.5f), makeWater(3, 0.5f), makeWater(4, 0.5f)};
    return m[static_cast<std::size_t>(colour >= 1 && colour <= 4 ? colour : 0)];
}

std::shared_ptr<Material> splashMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto s = std::make_shared<Material>(Color{0.9f, 0.95f, 1.0f, 0.7f}, "Salpicadura");
        s->transparent = true;
        s->castsShadow = false;
        return s;
    }();
    return m;
}

std::string cascadeTemplate(int colour, int size) {
    return "Cascada" + std::to_string(colour) + "_" + std::to_string(size);
}

void registerWaterClones(platform::Runtime& rt) {
    using platform::meshes::shared::box;
    using platform::meshes::shared::cylinder;
    using platform::meshes::shared::plane;
    using platform::meshes::shared::sphere;
    for (int c = 1; c <= 4; ++c) {
        const std::string n = std::to_string(c);
        // Inflow: a pool at the centre of the channel.
        rt.defineTemplate("AguaEntrada" + n, [c](Node& r) {
            meshChild(r, plane(6, 6), waterMaterial(c), {0, 2, 0});
        });
        // Meeting of two streams at a side: a ridge across the channel at the edge.
        rt.defineTemplate("AguaUnion" + n, [c](Node& r) {
            meshChild(r, box({6, 0.8f, 1.5f}), waterMaterial(c), {0, 4.6f, 0});
        });
        // Closing clone at a blocked cascade edge (in the x10 cascade frame).
        rt.defineTemplate("AguaCierre" + n, [c](Node& r) {
            meshChild(r, box({6, 0.8f, 0.8f}), waterMaterial(c), {0, 4.6f, 0});
            r.add<PullTowardsController>().pull = 3.6f;
        });
        // Goal pieces: the falling water fills the piece's basin and carries the goal marker.
        rt.defineTemplate("AguaCaida" + n, [c](Node& r) {
            anchored(r, box({8 / 3.09f, 0.3f, 8 / 2.8f}), c, {0, 2.9f, 0});
            r.add<state::Register>();
        });
        rt.defineTemplate("AguaParedC" + n, [c](Node& r) {
            meshChild(r, box({6, 1, 0.3f}), waterMaterial(c), {0, 2, 3});
        });
        rt.defineTemplate("AguaParedD" + n, [c](Node& r) {
            meshChild(r, box({6, 1, 0.3f}), waterMaterial(c), {0, 2, -3});
        });
        // A goal piece's jet springs from the middle of its target, whichever inlet made it.
        rt.defineTemplate("Chorro" + n, [c](Node& r) {
            jetChild(r, look::shapes::jet(0.35f, 7), c, {});
            r.add<AnchorAtController>().offset = {0, 3.2f, 0};
        });
        rt.defineTemplate("FuenteGrande" + n, [c](Node& r) {
            jetChild(r, look::shapes::jet(1.5f, 10), c, {0, 3, 0});
        });
        // Basins: the water in the basin (the counted basins' carries the goal marker) and the jet
        // above it (a column down to the basin: the high and low jets differ in how far it rises).
        rt.defineTemplate("AguaCubeta" + n, [c](Node& r) {
            anchored(r, plane(16 / 2.9f, 16 / 2.7f), c, {0, 3.0f, 0});
            r.add<state::Register>();
        });
        rt.defineTemplate("AguaCubetaSinMarca" + n, [c](Node& r) {
            anchored(r, plane(16 / 2.9f, 16 / 2.7f), c, {0, 3.0f, 0});
        });
        // The jet springs from the middle of the basin's pool, whichever inlet made it.
        rt.defineTemplate("ChorroCubeta" + n, [c](Node& r) {
            jetChild(r, look::shapes::jet(0.45f, 9), c, {});
            r.add<AnchorAtController>().offset = {0, 3.0f, 0};
        });
        // Cascades: a sheet of water hanging from the channel's edge towards the lower cell.
        for (int s = 1; s <= 2; ++s)
            rt.defineTemplate(cascadeTemplate(c, s), [c](Node& r) {
                meshChild(r, box({1.25f, 4, 0.05f}), waterMaterial(c), {0, 0.2f, 2.0f});
                r.add<CascadeSheet>();
            });
    }
    rt.defineTemplate("AguaUnionEsfera", [](Node& r) {
        meshChild(r, sphere(2, 8, 12), waterMaterial(0), {0, 5.6f, 0});
    });
}

}  // namespace content
