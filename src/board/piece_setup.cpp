/*
 * Dresses placed pieces for play and helps the loader and the designer with layers, board size and
 * piece flags. Creation clones a water controller under most piece types and hands it the channel
 * or cascade settings. The first run comes later, when the loader's values are in place, and
 * chooses materials, adds plants and settles the layer. A shared designer switch makes the pieces
 * keep their template tags and layers, so that they stay pickable while a level is edited. Volume
 * switches, the floor material and the packing of flags for saved levels work apart from that
 * sequence.
 */
#include "board/piece_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "platform/collision.h"
#include "platform/log.h"
#include "state/level_state.h"
#include "water/wiring.h"

namespace board {

using platform::Quat;
using platform::Vec3;

namespace {

constexpr int kObjetoIndex = 8;
constexpr int kBloqueIndex = 9;
constexpr int kSuelo1Index = 10;
constexpr int kEntradaIndex = 11;

// World height under which a piece stands on the ground (its root is at 3.95 there).
constexpr float kGroundHeight = 4.0f;

// A plain, case-sensitive substring test, so "Bloque" is also found in "BloqueFijo" and
// "BloquePilars".
bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Read afresh at each call, so the switch must be set before pieces are created: several of them
// change tag and layer during creation.
bool inDesigner() {
    return state::SelectLevel::var_design != 0;
}

// Clones the water controller under the piece: no turn, local position 0, the given local scale.
Node* cloneController(platform::Behaviour& b, TemplateRef prefab, float scale) {
    // A missing prefab or a failed clone gives nullptr, and the piece then goes on without a
    // controller, since controllerBehaviour accepts null.
    if (!prefab) return nullptr;
    Node* agua = b.runtime().instantiate(prefab, {}, Quat{}, &b.node());
    if (!agua) return nullptr;
    agua->setLocalPosition({0, 0, 0});
    agua->setLocalScale({scale, scale, scale});
    return agua;
}

template <class T>
T* controllerBehaviour(Node* agua) {
    return agua ? agua->getInChildren<T>(true) : nullptr;
}

void setMaterialOn(Node* n, const MaterialRef& m) {
    // An empty material is ignored, so a piece whose texture flag is set but whose material is not
    // configured keeps the look it had.
    if (!n || !m) return;
    if (auto* r = n->get<platform::MeshRenderer>()) r->setSharedMaterial(m);
}

// The material steps in their order; a later step overrides an earlier one.
struct MaterialSteps {
    bool fijo, t2, t3, t5, t6, t7;
};

void applyMaterials(std::initializer_list<Node*> targets, const MaterialFields& m, const MaterialSteps& s) {
    auto put = [&](const MaterialRef& mat) {
        for (Node* n : targets) setMaterialOn(n, mat);
    };
    if (s.fijo) put(m.materialFijo);
    if (s.t2) put(m.materialTextura2);
    if (s.t3) put(m.materialTextura3);
    // From here on the material fields are numbered one below their flags. Flag 4 has no step
    // because it asks for plants, not a material. With t3 and t6 both set, the piece ends up with
    // materialTextura5, provided that material is configured.
    if (s.t5) put(m.materialTextura4);
    if (s.t6) put(m.materialTextura5);
    if (s.t7) put(m.materialTextura6);
}

void toTagAndLayer(Node* n, std::string_view tag, int layer) {
    if (!n) return;
    n->setTag(std::string(tag));
    n->setLayer(layer);
}

// Local x, z and turn of the side plant of sides 1..4.
struct SideSpot {
    float x, z, turn;
};
constexpr std::array<SideSpot, 4> kSideSpots = {
    {{-1.01f, 0, -90}, {0, 1.01f, 0}, {1.01f, 0, 90}, {0, -1.01f, 180}}};

// A plant clone: turned in world terms, made a child of `frame` keeping that turn, then given
// its local position and scale.
Node* clonePlant(Node& frame, TemplateRef prefab, Vec3 local, Quat worldTurn, Vec3 scale) {
    if (!prefab) return nullptr;
    Node* plant = frame.runtime().instantiate(prefab, frame.transformPoint(local), worldTurn, &frame);
    if (!plant) return nullptr;
    // The clone is made at the matching world point, then the local position is set again as the
    // exact value in the frame. The scale comes last, once the parent is in place.
    plant->setLocalPosition(local);
    plant->setLocalScale(scale);
    return plant;
}

// Side plant of side 1..4; `low` selects the ground-level height and scale.
Node* sidePlant(Node& frame, PlantFields& p, TemplateRef prefab, int side, bool low) {
    // `side` must be 1..4, as the index is not checked. The values are also written to the piece's
    // own fields, which therefore describe the last plant asked for, even if no clone was made.
    const SideSpot& s = kSideSpots[side - 1];
    p.posx = s.x;
    p.posz = s.z;
    p.var_rota = s.turn;
    if (low) {
        p.posy = -0.06f;
        p.varScalex = 1, p.varScaley = 0.8f, p.varScalez = 1;
    } else {
        p.posy = -0.66f;
        p.varScalex = 1, p.varScaley = 2, p.varScalez = 1;
    }
    return clonePlant(frame, prefab, {p.posx, p.posy, p.posz}, Quat::euler(0, p.var_rota, 0),
                      {p.varScalex, p.varScaley, p.varScalez});
}

Node* topPlant(Node& frame, PlantFields& p) {
    p.posx = 0, p.posy = 0.3f, p.posz = 0;
    p.varScalex = 2, p.varScaley = 1, p.varScalez = 2;
    return clonePlant(frame, p.plantasPrefab5, {p.posx, p.posy, p.posz}, Quat::euler(-90, 0, 0),
                      {p.varScalex, p.varScaley, p.varScalez});
}

// Replaces the most recent plant clone in `slot` when a new one was made.
void remember(Node*& slot, Node* plant) {
    // A slot holds one plant. Earlier clones stay in the scene as children of the piece but can no
    // longer be reached through the slot.
    if (plant) slot = plant;
}

// Whether the root (the parent of the body) stands on the ground.
bool standsLow(const Node* body) {
    const Node* root = body ? body->parent() : nullptr;
    // A root at 3.95 is low, while one stack level higher, at 11.87, is not. A missing body or
    // parent counts as not low.
    return root && root->position().y < kGroundHeight;
}

const std::string& rootName(const Node* body) {
    // The static empty string gives the returned reference something lasting to point to when
    // there is no body or parent.
    static const std::string empty;
    return body && body->parent() ? body->parent()->name() : empty;
}

void switchVolumes(Node* n, bool on) {
    if (!n) return;
    for (auto* v : n->getAll<platform::BoxVolume>()) v->setEnabled(on);
}

}  // namespace

// ---- layers and board ----

void defineLayers() {
    platform::layers::define(kObjetoIndex, "Objeto");
    platform::layers::define(kBloqueIndex, "bloque");
    platform::layers::define(kSuelo1Index, "Suelo1");
    platform::layers::define(kEntradaIndex, "entrada");
}

// Registers all four layers the first time a name is not found, then looks again. A name outside
// those four can still come back negative, so callers that build masks or set layers check for it.
int layerOf(std::string_view name) {
    int i = platform::layers::byName(name);
    if (i >= 0) return i;
    defineLayers();
    return platform::layers::byName(name);
}

int boardSizeFor(const levels::Save& save) {
    // Starting from 0 means that positive positions have no influence and an empty save gives 5.
    float lowest = 0;
    // Taking the shortest of the three lists keeps the loop inside all of them when a save has
    // uneven lengths.
    const std::size_t n = std::min({save.pieza.size(), save.positionx.size(), save.positionz.size()});
    for (std::size_t i = 0; i < n; ++i) lowest = std::min({lowest, save.positionx[i], save.positionz[i]});
    // The limits lie halfway between the lowest cells of the sizes, -20, -40 and -60, so small
    // position errors do not change the result. A piece at -40 gives 6 and one at -60 gives 7.
    if (lowest < -50) return 7;
    if (lowest < -30) return 6;
    return 5;
}

float lowestCell(int boardSize) {
    // Size 6 gives 60 - 20 * 5 = -40. Sizes outside 5..7 are pulled to the nearest end, so 9 gives
    // -60.
    return 60.0f - 20.0f * static_cast<float>(std::clamp(boardSize, 5, 7) - 1);
}

namespace {
// The channel layout a channel or goal piece hands its wiring when it is created.
void handChannelLayout(water::AguaControl& w, const std::array<bool, 6>& ori, const std::array<int, 4>& dir,
                       bool activarFuente, bool excepcionMap1) {
    w.ori1 = ori[0], w.ori2 = ori[1], w.ori3 = ori[2], w.ori4 = ori[3], w.ori5 = ori[4], w.ori6 = ori[5];
    w.dirCentro1 = dir[0], w.dirCentro2 = dir[1], w.dirCentro3 = dir[2], w.dirCentro4 = dir[3];
    w.activarFuente = activarFuente;
    w.excepcionMap1 = excepcionMap1;
}
}  // namespace

// ---- ControlPieza ----

void ControlPieza::onCreated() {
    Agua = cloneController(*this, prefabAguaControl, 0.1f);
    // The copies are taken before the controller is looked up, so they are filled even when there
    // is none, and the wiring receives these copies.
    orig1 = origen1, orig2 = origen2, orig3 = origen3, orig4 = origen4, orig5 = origen5, orig6 = origen6;
    if (auto* w = controllerBehaviour<water::AguaControl>(Agua))
        handChannelLayout(*w, {orig1, orig2, orig3, orig4, orig5, orig6},
                          {dirCentro1, dirCentro2, dirCentro3, dirCentro4}, activarFuente, excepcionMap1);
}

void ControlPieza::onFirstRun() {
    if (!esPiezaFija) {
        // A movable block keeps its pick layer and gets no plants; only two textures show.
        applyMaterials({objeto}, *this, {false, esTextura2, esTextura3, false, false, false});
        return;
    }
    applyMaterials({objeto}, *this, {true, esTextura2, esTextura3, esTextura5, esTextura6, esTextura7});
    // Closed sides get plantasPrefab4. Open sides get plantasPrefab3 on a "Bloque" piece and stay
    // bare on others. A "Bloque" piece with origen1 and origen3 open has prefab 3 on sides 1 and
    // 3, prefab 4 on sides 2 and 4, and a plant on top.
    if (esTextura4) {
        const bool low = standsLow(objeto);
        const bool bloque = contains(rootName(objeto), "Bloque");
        const std::array<bool, 4> open = {origen1, origen2, origen3, origen4};
        for (int side = 1; side <= 4; ++side) {
            if (!open[side - 1])
                remember(objeto1, sidePlant(node(), *this, plantasPrefab4, side, low));
            else if (bloque)
                remember(objeto1, sidePlant(node(), *this, plantasPrefab3, side, low));
        }
        if (bloque) remember(objeto1, topPlant(node(), *this));
    }
    // Off the "bloque" layer the piece fails the movers' pick test, which is what makes it fixed
    // during play. In the designer it keeps its layer and can be moved.
    if (!inDesigner() && objeto) objeto->setLayer(platform::layers::kDefault);
}

// ---- ControlPiezaC ----

void ControlPiezaC::onCreated() {
    Agua = cloneController(*this, prefabAguaControl, 0.1f);
    orig1 = origen1, orig2 = origen2, orig3 = origen3, orig4 = origen4, orig5 = origen5, orig6 = origen6;
    if (auto* w = controllerBehaviour<water::AguaControlC>(Agua)) {
        handChannelLayout(*w, {orig1, orig2, orig3, orig4, orig5, orig6},
                          {dirCentro1, dirCentro2, dirCentro3, dirCentro4}, activarFuente, excepcionMap1);
        w->tipoPieza = tipoPieza;
    }
    // The wiring must see the colour the loader writes after this call, so the controller waits
    // hidden until this behaviour's first run has handed the colour over.
    if (Agua) Agua->setActive(false);
}

void ControlPiezaC::onFirstRun() {
    // The controller is still inactive at this lookup. The colour has to be written before the
    // activation on the next line, or the wiring could start with the old one.
    if (auto* w = controllerBehaviour<water::AguaControlC>(Agua)) w->colorCubeta = color;
    if (Agua) Agua->setActive(true);

    const std::array<MaterialRef*, 4> discs = {&material1, &material2, &material3, &material4};
    // The range test protects the index: colour 1 takes material1 and colour 4 takes material4,
    // while any other value leaves the disc as it is.
    if (circulo && color >= 1 && color <= 4) setMaterialOn(circulo, *discs[color - 1]);

    if (esTextura4) {
        const bool low = standsLow(objeto);
        const std::array<bool, 4> open = {origen1, origen2, origen3, origen4};
        const std::array<int, 4> dir = {dirCentro1, dirCentro2, dirCentro3, dirCentro4};
        for (int side = 1; side <= 4; ++side) {
            if (!open[side - 1])
                remember(objeto1, sidePlant(node(), *this, plantasPrefab4, side, low));
            else if (dir[side - 1] == 1)
                remember(objeto1, sidePlant(node(), *this, plantasPrefab3, side, low));
        }
    }
    if (!inDesigner()) toTagAndLayer(objeto, "Map", layerOf("Suelo1"));
}

// ---- basins ----

namespace {

// Both basin members clone the same basin controller and become refusing "Map" surfaces.
template <class Basin>
void setUpBasin(Basin& b, Node*& agua, std::array<bool*, 5> orig) {
    agua = cloneController(b, b.prefabAguaControl, 0.1f);
    *orig[0] = b.ori1, *orig[1] = b.ori2, *orig[2] = b.ori3, *orig[3] = b.ori4, *orig[4] = b.ori5;
    if (auto* w = controllerBehaviour<water::AguaControlCubB>(agua)) {
        w->ori1 = b.ori1, w->ori2 = b.ori2, w->ori3 = b.ori3, w->ori4 = b.ori4, w->ori5 = b.ori5;
        w->color = b.color;
        w->tipoFuente = b.tipoFuente;
    }
    if (!inDesigner()) toTagAndLayer(b.objeto, "Map", layerOf("Suelo1"));
}

}  // namespace

void ControlPiezaCubetaB::onCreated() {
    setUpBasin(*this, Agua, {&orig1, &orig2, &orig3, &orig4, &orig5});
}

void ControlPiezaCubetaB::onFirstRun() {
    // A movable basin keeps the materials of its template.
    if (!esPiezaFija) return;
    setMaterialOn(objeto, materialFijo);
    setMaterialOn(objeto1, materialFijo1);
}

void ControlPiezaCubetaC::onCreated() {
    setUpBasin(*this, Agua, {&orig1, &orig2, &orig3, &orig4, &orig5});
}

// ---- fountains ----

void ControlPiezaFuente::onCreated() {
    // The scale is 1 here, not the 0.1 that the other pieces in use give their controllers.
    Agua = cloneController(*this, prefabAguaControl, 1.0f);
    if (auto* w = controllerBehaviour<water::AguaControlFuente>(Agua)) {
        w->cascada1 = cascada1, w->cascada2 = cascada2, w->cascada3 = cascada3, w->cascada4 = cascada4;
        w->color = color;
    }
    // The tag is "Map" in both cases, so the surface counts as a target; the indicator decides
    // only which layer it gets.
    if (!inDesigner())
        toTagAndLayer(objetoCollider, "Map",
                      indicadorSuelo1 ? layerOf("Suelo1") : platform::layers::kDefault);
}

void ControlPiezaFuente::onFirstRun() {
    // A movable fountain skips just the fixed material and still takes any texture and plants its
    // flags ask for, unlike a movable ControlPieza.
    applyMaterials({objetoRenderer}, *this,
                   {esPiezaFija, esTextura2, esTextura3, esTextura5, esTextura6, esTextura7});
    if (!esTextura4) return;
    const std::string& name = rootName(objetoRenderer);
    if (contains(name, "Ladrillo")) {
        // The tests are not exclusive, so the highest-numbered cascade wins: with cascada1 and
        // cascada3 both set the turn is 0. With none set the configured var_rota stays.
        float turn = var_rota;
        if (cascada1) turn = -180;
        if (cascada2) turn = -90;
        if (cascada3) turn = 0;
        if (cascada4) turn = 90;
        var_rota = turn;
        posx = posy = posz = 0;
        varScalex = varScaley = varScalez = 1;
        remember(objeto,
                 clonePlant(node(), plantasPrefab1, {0, 0, 0}, Quat::euler(0, var_rota, 0), {1, 1, 1}));
    }
    if (contains(name, "Bloque")) {
        const std::array<bool, 4> pours = {cascada1, cascada2, cascada3, cascada4};
        // Pouring sides get plantasPrefab3 and the others plantasPrefab4. The height is not looked
        // up: the last argument selects the taller, lower-set plants wherever the fountain stands.
        for (int side = 1; side <= 4; ++side)
            remember(objeto, sidePlant(node(), *this, pours[side - 1] ? plantasPrefab3 : plantasPrefab4, side,
                                       false));
        remember(objeto, topPlant(node(), *this));
    }
}

// ---- stone fountain ----

void ControlPiezaPfuente::onCreated() {
    Agua = cloneController(*this, prefabAguaControl, 0.1f);
    orig1 = ori1, orig2 = ori2, orig3 = ori3, orig4 = ori4;
    if (auto* w = controllerBehaviour<water::AguaControlPFuente>(Agua)) {
        w->ori1 = orig1, w->ori2 = orig2, w->ori3 = orig3, w->ori4 = orig4;
    }
}

void ControlPiezaPfuente::onFirstRun() {
    applyMaterials({objeto}, *this,
                   {esPiezaFija, esTextura2, esTextura3, esTextura5, esTextura6, esTextura7});
    // Unlike the materials above, the layer change is limited to fixed pieces, so a movable one
    // keeps the layer it is picked by.
    if (esPiezaFija && !inDesigner() && objeto) objeto->setLayer(platform::layers::kDefault);
}

// ---- fixed blocks ----

void ControlFijo::onFirstRun() {
    if (!esPiezaFija) return;
    // The first step can be a constant because movable blocks have already returned.
    const MaterialSteps steps{true, esTextura2, esTextura3, esTextura5, esTextura6, esTextura7};
    // The name comes from this node itself, while the channel pieces and fountains use the name of
    // their body's parent. Pillar blocks have four renderers that must all get the same material.
    if (contains(node().name(), "BloquePilars"))
        applyMaterials({pilar1, pilar2, pilar3, pilar4}, *this, steps);
    else
        applyMaterials({objeto}, *this, steps);
    if (esTextura4 && contains(node().name(), "BloqueFijo")) {
        const bool low = standsLow(objeto);
        // There are no channels to leave open, so all four sides get the same plant prefab.
        for (int side = 1; side <= 4; ++side)
            remember(objeto1, sidePlant(node(), *this, plantasPrefab4, side, low));
        remember(objeto1, topPlant(node(), *this));
    }
    if (!inDesigner() && objeto) objeto->setLayer(platform::layers::kDefault);
}

// ---- lateral bricks ----

void cambiaMascara::onCreated() {
    if (!inDesigner()) toTagAndLayer(objetoCollider, "Map", layerOf("Suelo1"));
}

void cambiaMascara::onFirstRun() {
    applyMaterials({objetoRenderer}, *this,
                   {esPiezaFija, esTextura2, esTextura3, esTextura5, esTextura6, esTextura7});
    if (!esTextura4) return;
    const std::string& name = rootName(objetoRenderer);
    // Each match overwrites the one before, and a name with none of these parts keeps the
    // configured turn.
    if (contains(name, "LadrilloLateral1")) var_rota = 0;
    if (contains(name, "LadrilloLateral2")) var_rota = 90;
    if (contains(name, "LadrilloLateral3")) var_rota = -180;
    if (contains(name, "LadrilloLateral4")) var_rota = -90;
    posx = posy = posz = 0;
    // These fields record the scale of 10 passed to the clone below, where a fountain's brick
    // plant uses 1.
    varScalex = varScaley = varScalez = 10;
    remember(objeto,
             clonePlant(node(), plantasPrefab1, {0, 0, 0}, Quat::euler(0, var_rota, 0), {10, 10, 10}));
}

// ---- floor and volume switches ----

void ConfigSuelo::onCreated() {
    // Values not listed, such as 5, 6 or 7, leave `m` empty, and setMaterialOn then keeps the
    // floor's present material.
    const int parte = state::ModeManager::parte;
    MaterialRef m;
    if (parte == 1 || parte == 9 || parte == 11)
        m = material1;
    else if (parte == 2 || parte == 4 || parte == 10)
        m = material2;
    else if (parte == 3 || parte == 8)
        m = material3;
    setMaterialOn(&node(), m);
}

void Coldisable::apply(bool volumesOn) {
    // On other screens nothing is looked up or switched, and area1 and area2 keep their earlier
    // values.
    if (runtime().currentScreen() != "Game") return;
    // Both nodes are searched for on every call, and one that is not found is skipped by
    // switchVolumes. The field numbers run one ahead of the names: area1 holds "area" and area2
    // holds "area1".
    area1 = runtime().find("area");
    area2 = runtime().find("area1");
    switchVolumes(area1, volumesOn);
    switchVolumes(area2, volumesOn);
}

void Coldisable::onActivated() {
    // The effect is inverted: while this behaviour is active the volumes are off, and deactivating
    // it turns them on again.
    apply(false);
}
void Coldisable::onDeactivated() {
    apply(true);
}

// Has the same inverted effect as Coldisable, but works on the areas already held in its fields,
// with no search and no screen test.
void colDisableScript::onActivated() {
    switchVolumes(area1, false);
    switchVolumes(area2, false);
}

void colDisableScript::onDeactivated() {
    switchVolumes(area1, true);
    switchVolumes(area2, true);
}

// ---- family flags ----

namespace {

template <class T>
levels::PieceFlags readAll(const T& b) {
    // The values are matched by position, so their order must follow the declaration order of
    // PieceFlags. writeAll goes by name and does not depend on it.
    return {b.esPiezaFija, b.esTextura2, b.esTextura3, b.esTextura4,
            b.esTextura5,  b.esTextura6, b.esTextura7};
}

template <class T>
void writeAll(T& b, const levels::PieceFlags& f) {
    b.esPiezaFija = f.esPiezaFija, b.esTextura2 = f.esTextura2, b.esTextura3 = f.esTextura3;
    b.esTextura4 = f.esTextura4, b.esTextura5 = f.esTextura5, b.esTextura6 = f.esTextura6;
    b.esTextura7 = f.esTextura7;
}

}  // namespace

// The families that declare every flag.
#define ACEQUIA_ALL_FLAGS(T)                                                        \
    levels::PieceFlags T::familyFlags() const { return readAll(*this); }            \
    void T::setFamilyFlags(const levels::PieceFlags& f) { writeAll(*this, f); }
// A type listed here must declare all seven flags, or readAll and writeAll will not compile for
// it. Types with fewer flags have their own pair below.
ACEQUIA_ALL_FLAGS(ControlPiezaFuente)
ACEQUIA_ALL_FLAGS(ControlFijo)
ACEQUIA_ALL_FLAGS(cambiaMascara)
ACEQUIA_ALL_FLAGS(ControlPieza)
#undef ACEQUIA_ALL_FLAGS

// The stone fountain has no texture 4.
levels::PieceFlags ControlPiezaPfuente::familyFlags() const {
    // esTextura4 keeps the default of PieceFlags, and the setter below ignores it, so a texture 4
    // flag given to this family is lost when the flags are read back.
    levels::PieceFlags f;
    f.esPiezaFija = esPiezaFija, f.esTextura2 = esTextura2, f.esTextura3 = esTextura3;
    f.esTextura5 = esTextura5, f.esTextura6 = esTextura6, f.esTextura7 = esTextura7;
    return f;
}
void ControlPiezaPfuente::setFamilyFlags(const levels::PieceFlags& f) {
    esPiezaFija = f.esPiezaFija, esTextura2 = f.esTextura2, esTextura3 = f.esTextura3;
    esTextura5 = f.esTextura5, esTextura6 = f.esTextura6, esTextura7 = f.esTextura7;
}

// Goal basins are only ever fixed.
levels::PieceFlags ControlPiezaCubetaB::familyFlags() const {
    levels::PieceFlags f;
    f.esPiezaFija = esPiezaFija;
    return f;
}
void ControlPiezaCubetaB::setFamilyFlags(const levels::PieceFlags& f) {
    // The texture flags in `f` are dropped without notice, in line with the getter, which reports
    // only the fixed flag.
    esPiezaFija = f.esPiezaFija;
}

// Coloured goal pieces: fixed and texture 4.
levels::PieceFlags ControlPiezaC::familyFlags() const {
    levels::PieceFlags f;
    f.esPiezaFija = esPiezaFija, f.esTextura4 = esTextura4;
    return f;
}
void ControlPiezaC::setFamilyFlags(const levels::PieceFlags& f) {
    // Setter and getter must cover the same two flags, or a value would be lost between writing
    // and reading back.
    esPiezaFija = f.esPiezaFija, esTextura4 = f.esTextura4;
}

}  // namespace board
