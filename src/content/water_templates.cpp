// Water controller templates: the node tree every piece clones as its water network (inlets,
// outlet sensor spheres, cascade nodes, the junction `aguas`, channel surfaces), built in the
// controller's own frame. Geometry follows docs/geometry.md; the choices made here are in
// docs/decisions/water.md.
#include <string>

#include "content/registry.h"
#include "content/water_content.h"
#include "platform/collision.h"
#include "platform/render.h"
#include "water/basin.h"
#include "water/cascade.h"
#include "water/inlet.h"
#include "water/junction.h"
#include "water/visuals.h"
#include "water/wiring.h"

namespace content {

using platform::Node;
using platform::Quat;
using platform::Runtime;
using platform::Vec3;

namespace {

std::string num(const char* stem, int k) {
    return stem + std::to_string(k);
}

// The water clone templates the controllers' members use, by colour 1 … 4, looked up once per
// runtime (a board of 150 pieces would otherwise look each of them up by name thousands of times).
struct Prefabs {
    platform::TemplateRef cascade1[5]{}, cascade2[5]{}, cierre[5]{}, entrada[5]{}, union_[5]{}, caida[5]{},
        paredC[5]{}, paredD[5]{}, chorro[5]{}, big[5]{}, cubeta[5]{}, cubetaSinMarca[5]{}, chorroCubeta[5]{};
    platform::TemplateRef unionEsfera = nullptr;
};


const Prefabs& prefabs(Runtime& rt) {
    static Prefabs cache;
    static std::uint64_t cachedFor = 0;
    // Looked up again for a new runtime, or while the clones are not all defined yet.
    if (cachedFor == rt.serial() && cache.unionEsfera && cache.chorroCubeta[4]) return cache;
    cachedFor = rt.serial();
    for (int c = 1; c <= 4; ++c) {
        cache.cascade1[c] = rt.findTemplate(cascadeTemplate(c, 1));
        cache.cascade2[c] = rt.findTemplate(cascadeTemplate(c, 2));
        cache.cierre[c] = rt.findTemplate(num("AguaCierre", c));
        cache.entrada[c] = rt.findTemplate(num("AguaEntrada", c));
        cache.union_[c] = rt.findTemplate(num("AguaUnion", c));
        cache.caida[c] = rt.findTemplate(num("AguaCaida", c));
        cache.paredC[c] = rt.findTemplate(num("AguaParedC", c));
        cache.paredD[c] = rt.findTemplate(num("AguaParedD", c));
        cache.chorro[c] = rt.findTemplate(num("Chorro", c));
        cache.big[c] = rt.findTemplate(num("FuenteGrande", c));
        cache.cubeta[c] = rt.findTemplate(num("AguaCubeta", c));
        cache.cubetaSinMarca[c] = rt.findTemplate(num("AguaCubetaSinMarca", c));
        cache.chorroCubeta[c] = rt.findTemplate(num("ChorroCubeta", c));
    }
    cache.unionEsfera = rt.findTemplate("AguaUnionEsfera");
    return cache;
}

Node& child(Node& parent, const std::string& name, Vec3 pos = {}, float scale = 1.0f) {
    Node& n = parent.runtime().createNode(name, &parent);
    n.setLocalPosition(pos);
    if (scale != 1.0f) n.setLocalScale({scale, scale, scale});
    return n;
}

Node& sensorSphere(Node& parent, const std::string& name, Vec3 pos, float radius, bool shown) {
    Node& n = child(parent, name, pos);
    auto& v = n.add<platform::SphereVolume>();
    v.radius = radius;
    v.isTrigger = true;
    n.setLayer(water::objetoLayer());
    n.setActive(shown);
    return n;
}

Node& inletBox(Node& parent, const std::string& name, Vec3 pos, Vec3 size) {
    Node& n = child(parent, name, pos);
    auto& v = n.add<platform::BoxVolume>();
    v.size = size;
    v.isTrigger = true;
    n.setLayer(platform::layers::kIgnoreRaycast);
    return n;
}

// A hidden channel surface with its texture scroller.
Node& surface(Node& parent, const std::string& name, Vec3 pos, std::shared_ptr<platform::Mesh> mesh,
              float turnY = 0) {
    Node& n = child(parent, name, pos);
    n.setLocalRotation(Quat::euler(0, turnY, 0));
    auto& r = n.add<platform::MeshRenderer>(std::move(mesh), waterMaterial(1));
    auto& s = n.add<water::scrollTest1>();
    s.rend = &r;
    n.setActive(false);
    return n;
}

// Inlet volumes: side N is a 4-unit box 8 from the centre towards the side; the centre inlet sits
// at the centre, the sixth opening (a drain into the block below) inside the top of the block.
constexpr Vec3 kInletPos[7] = {{}, {-8, 0, 0}, {0, 0, 8}, {8, 0, 0}, {0, 0, -8}, {0, 0, 0}, {0, 2.5f, 0}};
constexpr Vec3 kInletSize[7] = {{}, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}, {4, 2, 4}};
constexpr Vec3 kOutletPos[7] = {{}, {-12, 0, 0}, {0, 0, 12}, {12, 0, 0}, {0, 0, -12}, {}, {0, -5, 0}};
// Cascade nodes stand one unit out from the centre towards their side, half a unit up, at x10
// scale: their probes 20 out land on the neighbouring cell's centre, their foot sphere falls into
// the lower piece's centre inlet within reach of its origin-search probe, and the edge probe (12
// out) clears the piece's own body.
constexpr Vec3 kCascadePos[5] = {{}, {-1, 0.5f, 0}, {0, 0.5f, 1}, {1, 0.5f, 0}, {0, 0.5f, -1}};

// Arm codes of the channel inlets: for each inlet side, the code of arms 1..4 (outflow arms run
// away from the centre, the inlet's own arm towards it).
constexpr int kArmCodes[7][5] = {{0, 0, 0, 0, 0}, {0, 1, 7, 1, 3}, {0, 5, 3, 1, 3}, {0, 5, 7, 5, 3},
                                 {0, 5, 7, 1, 7}, {0, 5, 7, 1, 3}, {0, 5, 7, 1, 3}};

struct Cascades {
    Node* node[5]{};
    Node* sphere[5]{};
};

// The four cascade nodes of a channel, goal or basin controller, hidden until water shows them.
Cascades buildCascades(Node& root) {
    Runtime& rt = root.runtime();
    Cascades c;
    for (int k = 1; k <= 4; ++k) {
        Node& n = child(root, num("Cascada", k), kCascadePos[k], 10.0f);
        auto& ct = n.add<water::CascadaTest>();
        (k == 1 ? ct.cascada1 : k == 2 ? ct.cascada2 : k == 3 ? ct.cascada3 : ct.cascada4) = true;
        ct.mascaraSuelo = sueloMask();
        ct.mascaraDefault = sueloMask();
        Node& salida = sensorSphere(n, num("esferaCas", k), {}, 0.1f, false);
        ct.esferaSalida = &salida;
        Node& filtro = child(n, "esferaFiltrante");
        filtro.add<platform::MeshRenderer>(platform::meshes::shared::sphere(0.12f, 6, 10), splashMaterial());
        filtro.setActive(false);
        ct.esferaFiltrante = &filtro;
        // Lips and end plane at the channel's edge (0.9 out = 10 world units from the centre).
        Vec3 out{kCascadePos[k].x * 0.9f, 0, kCascadePos[k].z * 0.9f};
        float turn = k == 1 || k == 3 ? 90.0f : 0.0f;
        Node& plano = child(n, "plano", out + Vec3{0, 0.27f, 0});
        plano.setLocalRotation(Quat::euler(0, turn, 0));
        plano.add<platform::MeshRenderer>(platform::meshes::shared::plane(0.6f, 0.2f), splashMaterial());
        ct.plano = &plano;
        Node& curvo = child(n, "planoCurvo", out + Vec3{0, 0.25f, 0});
        curvo.setLocalRotation(Quat::euler(0, turn, 0));
        curvo.add<platform::MeshRenderer>(platform::meshes::shared::box({0.6f, 0.06f, 0.2f}), splashMaterial());
        curvo.setActive(false);
        ct.planoCurvo = &curvo;
        Node& fin = child(n, "planoFin", out + Vec3{0, 0.2f, 0});
        fin.setLocalRotation(Quat::euler(0, turn, 0));
        fin.add<platform::MeshRenderer>(platform::meshes::shared::box({0.6f, 0.25f, 0.02f}), waterMaterial(1));
        fin.setActive(false);
        ct.planoFin = &fin;
        for (int c = 1; c <= 4; ++c) {
            ct.materialColor[c] = waterMaterial(c);
            ct.prefabCas_1[c] = prefabs(rt).cascade1[c];
            ct.prefabCas_2[c] = prefabs(rt).cascade2[c];
            ct.prefabUnionN[c] = prefabs(rt).cierre[c];
        }
        n.setActive(false);
        c.node[k] = &n;
        c.sphere[k] = &salida;
    }
    return c;
}

// Shared fields of every inlet.
void wireInlet(water::Inlet& in, int side, Node* const spheres[7], const Cascades& c, Node& aguas) {
    in.origen = side;
    for (int k = 1; k <= 6; ++k) in.esfera[k] = spheres[k];
    for (int k = 1; k <= 4; ++k) {
        in.Cascada[k] = c.node[k];
        in.esferaCascada[k] = c.sphere[k];
    }
    in.Aguas = &aguas;
    in.espera = kEspera;
}

void setOrig(water::AguasControl& j, int side, Node* n) {
    Node** o[7] = {nullptr, &j.orig1, &j.orig2, &j.orig3, &j.orig4, &j.orig5, &j.orig6};
    *o[side] = n;
}

// The wiring's cascade nodes and junction node.
template <class Wiring>
void wireCascades(Wiring& w, const Cascades& c, Node& aguas) {
    for (int k = 1; k <= 4; ++k) *w.cascadaSlot(k) = c.node[k];
    w.aguas = &aguas;
}

// Channel ("AguaControlCanal") and coloured goal ("AguaControlCanalC") controllers.
void buildChannelController(Node& root, bool goal) {
    Runtime& rt = root.runtime();
    water::AguaControl& w = goal ? root.add<water::AguaControlC>() : root.add<water::AguaControl>();
    Node& aguas = child(root, "aguas");
    water::AguasControl& j = goal ? aguas.add<water::AguasControl3>() : aguas.add<water::AguasControl>();
    j.mascaraObjeto = objetoMask();

    Node& group = child(root, std::string(water::kEsferas));
    Node* spheres[7]{};
    for (int k : {1, 2, 3, 4, 6})
        spheres[k] = &sensorSphere(group, num("esfera", k), kOutletPos[k], 1.0f, false);

    // Channel surfaces, 3.2 above the centre: arms from the centre to the edges, two centre pieces.
    Node* plano[5]{};
    Node* planoCas[5]{};
    for (int k = 1; k <= 4; ++k) {
        Vec3 mid = kOutletPos[k] * (5.0f / 12.0f) + Vec3{0, 3.2f, 0};
        float turn = k == 2 || k == 4 ? 90.0f : 0.0f;
        plano[k] = &surface(root, num("plano", k), mid, platform::meshes::shared::plane(10, 6), turn);
        planoCas[k] = &surface(root, num("planoCas", k), mid, platform::meshes::shared::plane(10, 6), turn);
    }
    Node& centro = surface(root, "planoCentro", {0, 3.2f, 0}, platform::meshes::shared::plane(6, 6));
    Node& centro1 = surface(root, "planoCentro1", {0, 3.2f, 0}, platform::meshes::shared::quad(6, 6));

    Cascades cascades = buildCascades(root);

    // Landing node for cascades: inside the top of the block, above the centre inlet.
    Node& esferaCentro = child(root, "esferaCentro", {0, 3.0f, 0});
    esferaCentro.add<platform::SphereVolume>().radius = 0.9f;

    for (int side = 1; side <= 6; ++side) {
        Node& n = inletBox(root, num("entrada", side), kInletPos[side], kInletSize[side]);
        water::FuenteTest1& in = goal ? n.add<water::FuenteTest3>() : n.add<water::FuenteTest1>();
        wireInlet(in, side, spheres, cascades, aguas);
        in.espera1 = kEspera1;
        in.espera2 = kEspera1;
        in.mascaraObjeto = objetoMask();
        for (int k = 1; k <= 4; ++k) {
            in.plano[k] = plano[k];
            in.planoCas[k] = planoCas[k];
            in.dirPlano[k] = kArmCodes[side][k];
        }
        in.planoCentro = &centro;
        in.planoCentro1 = &centro1;
        for (int c = 1; c <= 4; ++c) {
            in.materialColor_1[c] = waterMaterial(c);
            in.materialColor_C[c] = waterMaterial(c);
            in.prefabAguaN[c] = prefabs(rt).entrada[c];
            in.prefabUnionN[c] = prefabs(rt).union_[c];
        }
        in.prefabUnionEsfera = prefabs(rt).unionEsfera;
        if (goal) {
            auto& g = static_cast<water::FuenteTest3&>(in);
            for (int c = 1; c <= 4; ++c) {
                g.prefabAguaBN[c] = prefabs(rt).caida[c];
                g.prefabAguaCN[c] = prefabs(rt).paredC[c];
                g.prefabAguaDN[c] = prefabs(rt).paredD[c];
                g.prefabChorroN[c] = prefabs(rt).chorro[c];
                g.prefabBigN[c] = prefabs(rt).big[c];
            }
        }
        *w.origenSlot(side) = &n;
        setOrig(j, side, &n);
    }
    wireCascades(w, cascades, aguas);
    w.esferaCentro = &esferaCentro;
}

// Basin controllers. `counted`: the basin water carries the goal marker.
void buildBasinController(Node& root, bool counted) {
    Runtime& rt = root.runtime();
    water::AguaControlCubB& w =
        counted ? root.add<water::AguaControlCubB>() : root.add<water::AguaControlCubC>();
    Node& aguas = child(root, "aguas");
    auto& j = aguas.add<water::AguasControlB>();
    j.mascaraObjeto = objetoMask();

    Node& group = child(root, std::string(water::kEsferas));
    Node* spheres[7]{};
    for (int k = 1; k <= 4; ++k)
        spheres[k] = &sensorSphere(group, num("esfera", k), kOutletPos[k], 1.0f, false);

    Node& noEntra = child(root, "planoNoEntra", {0, 3.5f, 0});
    noEntra.add<platform::MeshRenderer>(platform::meshes::shared::plane(16, 16), waterMaterial(1));
    noEntra.setActive(false);

    Cascades cascades = buildCascades(root);
    for (int side = 1; side <= 5; ++side) {
        Node& n = inletBox(root, num("entrada", side), kInletPos[side], kInletSize[side]);
        auto& in = n.add<water::FuenteCubetaB>();
        wireInlet(in, side, spheres, cascades, aguas);
        in.planoNoEntra = &noEntra;
        in.mascaraObjeto = objetoMask();
        for (int c = 1; c <= 4; ++c) {
            in.materialColor[c] = refusalMaterial(c);
            in.prefabAguaN[c] = counted ? prefabs(rt).cubeta[c] : prefabs(rt).cubetaSinMarca[c];
            in.prefabFuenteN[c] = prefabs(rt).chorroCubeta[c];
        }
        *w.origenSlot(side) = &n;
        setOrig(j, side, &n);
    }
    wireCascades(w, cascades, aguas);
}

// Fountain controller, at scale 1 under the x10 piece root: its frame is world / 10.
void buildFountainController(Node& root) {
    Runtime& rt = root.runtime();
    auto& w = root.add<water::AguaControlFuente>();
    Node** cascs[5] = {nullptr, &w.casc1, &w.casc2, &w.casc3, &w.casc4};
    Node** spheres[5] = {nullptr, &w.esfera1, &w.esfera2, &w.esfera3, &w.esfera4};
    for (int k = 1; k <= 4; ++k) {
        Node& n = child(root, num("casc", k), kCascadePos[k] * 0.1f);
        auto& ct = n.add<water::CascadaTest2>();
        (k == 1 ? ct.cascada1 : k == 2 ? ct.cascada2 : k == 3 ? ct.cascada3 : ct.cascada4) = true;
        ct.mascaraSuelo = sueloMask();
        // The side's sphere starts at the outlet position (12 world units out, level with the
        // channel outlets) and moves to the cascade's foot once the cascade is built.
        Vec3 outlet = kOutletPos[k] * 0.1f - kCascadePos[k] * 0.1f;
        Node& s = sensorSphere(n, num("esfera", k), outlet, 0.1f, false);
        ct.esferaSalida = &s;
        Node& filtro = child(n, "esferaFiltrante");
        filtro.add<platform::MeshRenderer>(platform::meshes::shared::sphere(0.12f, 6, 10), splashMaterial());
        filtro.setActive(false);
        ct.esferaFiltrante = &filtro;
        for (int c = 1; c <= 4; ++c) {
            ct.prefabCas_1[c] = prefabs(rt).cascade1[c];
            ct.prefabCas_2[c] = prefabs(rt).cascade2[c];
            ct.prefabCas_3[c] = prefabs(rt).cascade2[c];
        }
        *cascs[k] = &n;
        *spheres[k] = &s;
    }
}

// A source has no inlets to take its spheres down when its block is picked up and only its
// sphere group is hidden; this keeps each sphere's own flag with the group's, so the pieces it
// feeds see their feeding sphere go.
class SpheresFollowGroup : public platform::Behaviour {
public:
    Node* group = nullptr;
    platform::NodeRef spheres[5];
    void onLateFrame() override {
        if (!group) return;
        bool on = group->activeSelf();
        for (auto& ref : spheres)
            if (Node* s = ref.get(); s && s->activeSelf() != on) s->setActive(on);
    }
};

// Stone fountain: a movable source whose four outlet spheres pour colour 1 on its open sides.
void buildStoneController(Node& root) {
    auto& w = root.add<water::AguaControlPFuente>();
    Node& group = child(root, std::string(water::kEsferas));
    auto& follow = root.add<SpheresFollowGroup>();
    follow.group = &group;
    Node** origen[5] = {nullptr, &w.origen1, &w.origen2, &w.origen3, &w.origen4};
    for (int k = 1; k <= 4; ++k) {
        Node& s = sensorSphere(group, num("esfera", k), kOutletPos[k], 1.0f, true);
        s.setTag(water::colourTag(kStoneColour));
        *origen[k] = &s;
        follow.spheres[k].reset(&s);
    }
}

}  // namespace

void registerWaterTemplates(Runtime& rt) {
    defineWaterLayers();
    registerWaterClones(rt);
    rt.defineTemplate(kCanal, [](Node& r) { buildChannelController(r, false); });
    rt.defineTemplate(kCanalC, [](Node& r) { buildChannelController(r, true); });
    rt.defineTemplate(kCubetaB, [](Node& r) { buildBasinController(r, true); });
    rt.defineTemplate(kCubetaC, [](Node& r) { buildBasinController(r, false); });
    rt.defineTemplate(kFuente, [](Node& r) { buildFountainController(r); });
    rt.defineTemplate(kPiedra, [](Node& r) { buildStoneController(r); });
}

}  // namespace content
