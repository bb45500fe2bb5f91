/*
 * Measures how far the floor beside a water edge lies below it, and builds, sizes and removes the
 * cascade clone that spans the drop. The measuring cascades share one pattern: the first run loads
 * the constants of the side served, then each frame a sphere probe steps downwards and a change of
 * altura against altura_old replaces the clone. The probe leaves its centre in vector2, which
 * landing() reads, so measuring has to come before building. The exit sphere then goes to the
 * foot, where it feeds an inlet below. The jets test for cover above the node instead, and
 * EndCascada shows sibling spheres by name.
 */
#include "water/cascade.h"

#include "platform/collision.h"

namespace water {

namespace {
struct SideConst {
    float probeX, probeZ, turn, sphereX, sphereZ;
};
// Indexed by side(). Row 0 is all zeros, so a node without a side flag probes straight below
// itself.
constexpr SideConst kSide[5] = {
    {0, 0, 0, 0, 0}, {-20, 0, 90, -2, 0}, {0, 20, 180, 0, 2}, {20, 0, -90, 2, 0}, {0, -20, 0, 0, -2}};

// The older one-template cascades turn their clone by side this way.
constexpr float kOlderTurn[5] = {0, 90, 180, 270, 0};
}  // namespace

// ---------------------------------------------------------------- CascadeBase

int CascadeBase::side() const {
    if (cascada4) return 4;
    if (cascada3) return 3;
    if (cascada2) return 2;
    if (cascada1) return 1;
    return 0;
}

void CascadeBase::sideConstants() {
    const SideConst& s = kSide[side()];
    distancia_x = s.probeX;
    distancia_z = s.probeZ;
    var_rota = s.turn;
    varx_esfera = s.sphereX;
    varz_esfera = s.sphereZ;
}

// The levels must run downwards, because the first hit ends the search and so the highest floor
// wins. With 16 at index 2, a floor touched there but not at 0 or 7.92 gives 2. After a miss
// vector2 is left at the last probe, so it marks a floor only when a level was returned.
int CascadeBase::measure(const float* levels, int count, int none, float offX, float offZ) {
    const platform::CollisionWorld& world = runtime().collision();
    Vec3 base = node().position();
    for (int i = 0; i < count; ++i) {
        vector2 = base + Vec3{offX, -levels[i], offZ};
        if (world.checkSphere(vector2, sphereRadius, mascaraSuelo)) return i;
    }
    return none;
}

void CascadeBase::olderSideConstants() {
    const SideConst& s = kSide[side()];
    var_rota = kOlderTurn[side()];
    varx_esfera = s.sphereX;
    varz_esfera = s.sphereZ;
}

// Only fills the var_ fields. buildClone() reads them later, so a correction to a single value
// belongs between the two calls.
void CascadeBase::place(const Placement& p) {
    var_y = p.y;
    varScalex = p.scale.x;
    varScaley = p.scale.y;
    varScalez = p.scale.z;
    placeAlongSide(p.offset);
}

// Works on altura and vector2 as the last measurement left them, so both must come from the same
// probe pass.
void CascadeBase::landing(Node* filter, const float (&a)[6], float c4, float c5) {
    bool map1 = false;
    // The overlap is repeated at the probe centre because checkSphere() only told that something
    // was there, not how it is tagged.
    for (platform::Volume* v : runtime().collision().overlapSphere(vector2, sphereRadius, mascaraSuelo))
        if (v->node().compareTag(kTagMap1)) map1 = true;
    int d = altura;
    // The range check guards a[d], which ends at index 5, and turns away the values 0 and -1 that
    // stand for no cascade.
    if (!map1 || !filter || d < 1 || d > 5) {
        hide(filter);
        return;
    }
    // Drop 2 gives 0.35 - 1.52 = -1.17. On side 2 with r = 1.88 the filter then stands at (0,
    // -1.17, 1.88).
    float c = d == 4 ? c4 : d == 5 ? c5 : 0.35f - 0.76f * float(d);
    float r = a[d];
    const Vec3 pos[5] = {{}, {-r, c, 0}, {0, c, r}, {r, c, 0}, {0, c, -r}};
    filter->setLocalPosition(pos[side()]);
    show(filter);
}

void CascadeBase::showExitSphere(float y) {
    if (!esferaSalida) return;
    esferaSalida->setLocalPosition({varx_esfera, y, varz_esfera});
    show(esferaSalida);
}

void CascadeBase::placeAlongSide(float offset) {
    var_x = 0;
    var_z = 0;
    switch (side()) {
        case 1:
            var_x = -offset;
            break;
        case 2:
            var_z = offset;
            break;
        case 3:
            var_x = offset;
            break;
        case 4:
            var_z = -offset;
            break;
        default:
            break;
    }
}

Node* CascadeBase::buildClone(TemplateRef t) {
    Vec3 s{varScalex, varScaley, varScalez};
    return cloneLocal(runtime(), t, node(), {var_x, var_y, var_z}, Quat::euler(0, var_rota, 0), &s);
}

// ---------------------------------------------------------------- CascadaTest

void CascadaTest::onActivated() {
    hide(esferaFiltrante);
    // measure() returns -1 to 5 here, so -2 matches none of them and the next frame is sure to
    // rebuild, even at an unchanged drop.
    altura_old = -2;
}

void CascadaTest::onFirstRun() {
    altura_old = -2;
    color_old = 1;
    hide(esferaFiltrante);
    sideConstants();
    // A second, nearer set for the closing clone: its probe stands 12 out instead of 20, and the
    // sphere columns hold the clone's own offset.
    static constexpr SideConst edge[5] = {{0, 0, 0, 0, 0},
                                          {-12, 0, 90, -1.207f, 0},
                                          {0, 12, 180, 0, 1.207f},
                                          {12, 0, -90, 1.207f, 0},
                                          {0, -12, 0, 0, -1.207f}};
    const SideConst& e = edge[side()];
    distancia_x1 = e.probeX;
    distancia_z1 = e.probeZ;
    var_rota1 = e.turn;
    var_x1 = e.sphereX;
    var_z1 = e.sphereZ;
}

bool CascadaTest::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<CascadaTest>(this, name, arg,
                                           {{"doActivarEsferaSalida", &CascadaTest::doActivarEsferaSalida},
                                            {"doDesactivarPlanoFin", &CascadaTest::doDesactivarPlanoFin}});
}

void CascadaTest::onFrame() {
    static constexpr float levels[6] = {0, 7.92f, 16, 24, 32, 38};
    altura = measure(levels, 6, -1, distancia_x, distancia_z);
    if (altura != altura_old || color != color_old) {
        rebuild();
        altura_old = altura;
        color_old = color;
    }
}

// The old state is cleared before the new one is made. The order matters for the end plane:
// removeCascade() sets desactivar to true, and blocked() must run after it to set it back to false
// when the plane is to stay.
void CascadaTest::rebuild() {
    if (cascada) removeCascade();
    removeClone(runtime(), Agua2);
    if (altura == 0 || altura == -1)
        blocked();
    else
        build();
}

void CascadaTest::removeCascade() {
    // The end plane is shown at once and the delayed call hides it again, unless blocked() has
    // cleared this flag by then.
    desactivar = true;
    removeCascadeClone();
    hide(esferaFiltrante);
    show(plano);
    hide(planoCurvo);
    hide(esferaSalida);
    if (planoFin) {
        if (color >= 1 && color <= 4) setMaterial(planoFin, materialColor[color]);
        show(planoFin);
    }
    invoke("doDesactivarPlanoFin", 3.0f);
}

void CascadaTest::doDesactivarPlanoFin() {
    if (desactivar) hide(planoFin);
}

void CascadaTest::build() {
    hide(planoFin);
    static constexpr Placement table[6] = {{0, {1, 1, 1}, 0},
                                           {-0.159f, {0.48f, 0.2f, 0.405f}, 1.714f},
                                           {-0.298f, {0.5f, 0.3f, 0.41f}, 1.73f},
                                           {-0.595f, {0.5f, 0.51f, 0.4f}, 1.699f},
                                           {-0.446f, {0.5f, 0.4f, 0.38f}, 1.635f},
                                           {-0.54f, {0.5f, 0.47f, 0.4f}, 1.7f}};
    if (altura < 1 || altura > 5 || color < 1 || color > 4) return;
    place(table[altura]);
    // Has to follow place(), which writes var_y as well. At drop 1 the height becomes -0.25
    // instead of -0.159.
    if (tipoChorro && altura == 1) var_y = -0.25f;
    if (tipoChorro && altura == 2) var_y = -0.377f;
    cascada = buildClone(altura <= 3 ? prefabCas_1[color] : prefabCas_2[color]);
    hide(plano);
    show(planoCurvo);
    // The foot starts feeding later for deeper drops: 1.0 for drops 1 to 3, 1.1 for 4 and 1.2 for
    // 5.
    invoke("doActivarEsferaSalida", altura <= 3 ? 1.0f : altura == 4 ? 1.1f : 1.2f);
}

void CascadaTest::blocked() {
    // -1 means that no level was touched and brings up the end plane; 0 means floor at the node's
    // own level and skips it. Both go on to the edge test below.
    if (altura == -1) {
        if (color >= 1 && color <= 4) setMaterial(planoFin, materialColor[color]);
        show(planoFin);
        desactivar = false;
    }
    // Something standing at the edge already closes it, so the clone is made only where this probe
    // is free. rebuild() has removed the former Agua2, so the pointer can be overwritten.
    Vec3 centre = node().position() + Vec3{distancia_x1, 1, distancia_z1};
    if (runtime().collision().checkSphere(centre, sphereRadius1, mascaraDefault)) return;
    if (color < 1 || color > 4) return;
    Agua2 = cloneLocal(runtime(), prefabUnionN[color], node(), {var_x1, -0.14f, var_z1}, var_rota1);
}

// altura is read when this delayed call runs, not when it was scheduled, so a drop that changed in
// between is placed at its current value.
void CascadaTest::doActivarEsferaSalida() {
    // A cascade hidden by a take-down meanwhile keeps its exit sphere down.
    if (altura <= 0 || altura > 5 || !node().isLive()) return;
    static constexpr float a[6] = {0, 1.8f, 1.88f, 1.9f, 1.972f, 2.063f};
    landing(esferaFiltrante, a, -2.706f, -3.473f);
    vary_esfera = -0.8f * altura;
    // The tag goes on before the sphere shows, since an inlet reads it as soon as the sphere
    // enters its trigger.
    if (color >= 1 && color <= 4) setTag(esferaSalida, colourTag(color));
    showExitSphere(vary_esfera);
}

// ---------------------------------------------------------------- CascadaTest2

// Frames the side's sphere stays hidden between a cascade going and the sphere returning to its
// own level: every inlet it fed checks it once a frame.
constexpr int kLevelShowDelayFrames = 2;

// Has to run before build() moves the sphere, or the saved position would be that of a cascade
// foot.
void CascadaTest2::onFirstRun() {
    altura_old = 0;
    sideConstants();
    if (esferaSalida) levelSpherePosition_ = esferaSalida->localPosition();
}

void CascadaTest2::onFrame() {
    static constexpr float levels[6] = {0, 7.92f, 15.84f, 23.76f, 31.68f, 39.6f};
    // A miss also yields 0 here, so a missing floor and a floor at the node's level are handled
    // alike, without a cascade.
    int found = measure(levels, 6, 0, distancia_x, distancia_z);
    altura = found;
    if (altura == altura_old) {
        // Counts only while the drop holds. If it becomes 0 in frame n the counter is set to 2,
        // falls to 1 in n + 1 and reaches 0 in n + 2, when the sphere shows.
        if (levelShowIn_ > 0 && --levelShowIn_ == 0 && esferaSalida) {
            // A block now stands beside the fountain at its own level: the side's sphere goes
            // back to where it feeds that block, as the wiring left it before any cascade was
            // built. (Left hidden, the block would stay dry for good.)
            esferaSalida->setLocalPosition(levelSpherePosition_);
            setTag(esferaSalida, colourTag(color));
            show(esferaSalida);
        }
        return;
    }
    // A new drop cancels a pending return, which would otherwise pull the sphere from the foot of
    // the new cascade back to the node's level.
    levelShowIn_ = 0;
    bool hadCascade = cascada != nullptr;
    if (cascada) {
        removeCascadeClone();
        hide(esferaSalida);
        hide(esferaFiltrante);
    }
    if (altura != 0)
        build();
    else if (hadCascade && esferaSalida && color >= 1 && color <= 4)
        levelShowIn_ = kLevelShowDelayFrames;
    altura_old = altura;
}

void CascadaTest2::build() {
    static constexpr Placement table[6] = {{0, {1, 1, 1}, 0},
                                           {-0.289f, {0.42f, 0.2f, 0.5f}, 1.811f},
                                           {-0.506f, {0.5f, 0.42f, 0.45f}, 1.7f},
                                           {-0.726f, {0.5f, 0.7f, 0.45f}, 1.7f},
                                           {-0.64f, {0.5f, 0.57f, 0.38f}, 1.7f},
                                           {-0.712f, {0.5f, 0.65f, 0.38f}, 1.7f}};
    if (altura < 1 || altura > 5 || color < 1 || color > 4) return;
    place(table[altura]);
    setTag(esferaSalida, colourTag(color));
    TemplateRef t = altura == 1 ? prefabCas_1[color] : altura <= 3 ? prefabCas_2[color] : prefabCas_3[color];
    cascada = buildClone(t);
    static constexpr float a[6] = {0, 1.8f, 1.88f, 1.9f, 1.95f, 1.95f};
    // Runs in the same frame as the probe, without the delay CascadaTest uses, so vector2 is still
    // the hit that gave this altura.
    landing(esferaFiltrante, a, -2.71f, -3.47f);
    vary_esfera = -0.8f * altura;
    showExitSphere(vary_esfera);
}

// ---------------------------------------------------------------- CascadaTestB

void CascadaTestB::onFirstRun() {
    altura_old = 0;
    color_old = 1;
    sideConstants();
}

void CascadaTestB::onFrame() {
    static constexpr float levels[6] = {0, 7.92f, 16, 24, 30, 34};
    altura = measure(levels, 6, -1, distancia_x, distancia_z);
    if (altura != altura_old) {
        removeCascadeClone();
        if (altura != 0) build();
        altura_old = altura;
    }
    // Checked apart from the drop, so a frame in which both change builds twice; removing the
    // clone before each build leaves a single one.
    if (color != color_old) {
        removeCascadeClone();
        if (altura != 0) build();
        color_old = color;
    }
}

void CascadaTestB::build() {
    if (color < 1 || color > 3) return;
    if (altura == -1) {
        setMaterial(planoFin, materialColor[color]);
        show(planoFin);
        return;
    }
    static constexpr Placement table[6] = {{0, {1, 1, 1}, 0},
                                           {-0.157f, {0.48f, 0.2f, 0.405f}, 1.712f},
                                           {-0.443f, {0.5f, 0.4f, 0.41f}, 1.73f},
                                           {-0.725f, {0.5f, 0.6f, 0.4f}, 1.699f},
                                           {-0.64f, {0.5f, 0.54f, 0.38f}, 1.635f},
                                           {-0.798f, {0.5f, 0.65f, 0.4f}, 1.7f}};
    if (altura < 1 || altura > 5) return;
    hide(planoFin);
    place(table[altura]);
    cascada = buildClone(altura <= 3 ? prefabCas_1[color] : prefabCas_2[color]);
    vary_esfera = -0.8f * altura;
    showExitSphere(vary_esfera);
    setTag(esferaSalida, colourTag(color));
}

// ---------------------------------------------------------------- CascadaTest4

void CascadaTest4::onFirstRun() {
    static constexpr float x[5] = {0, -3.13f, 0, 3.13f, 0}, z[5] = {0, 0, 3.13f, 0, -3.13f};
    olderSideConstants();
    var_x = x[side()];
    var_z = z[side()];
    altura_old = 0;
}

void CascadaTest4::onFrame() {
    static constexpr float levels[5] = {0, 7.92f, 16, 24, 30};
    const platform::CollisionWorld& world = runtime().collision();
    Vec3 base = node().position();
    altura = 0;
    for (int i = 0; i < 5; ++i) {
        vector2 = base + Vec3{0, -levels[i], -20};
        if (esferita) esferita->setPosition(vector2);
        if (world.checkSphere(vector2, sphereRadius, mascaraSuelo)) {
            altura = i;
            break;
        }
    }
    if (altura == altura_old) return;
    removeCascadeClone();
    if (altura != 0) {
        // Stretch and depth grow linearly with the drop: 3 gives a y scale of 0.07 + 0.30 = 0.37
        // and a local y of -0.57 - 2 = -2.57.
        Vec3 s{0.3f, 0.07f + 0.15f * (altura - 1), 0.2f};
        cascada = cloneLocal(runtime(), prefabCascada, node(), {var_x, -0.57f - (altura - 1), var_z},
                             Quat::euler(0, var_rota, 0), &s);
        showExitSphere(-0.8f * altura);
    }
    altura_old = altura;
}

// ---------------------------------------------------------------- CascadaSalida

void CascadaSalida::onFirstRun() {
    static constexpr float z[5] = {0, 0, 3.13f, 0, -3.13f};
    // Both calls write var_rota and the later one decides. For side 3 that is 270 instead of -90,
    // which is the same turn.
    sideConstants();
    olderSideConstants();
    var_z = z[side()];
    altura_old = 0;
}

void CascadaSalida::onFrame() {
    // The fixed value differs from altura_old only on the first frame, so later frames return at
    // the check below.
    altura = 2;
    if (altura_old == altura) return;
    removeCascadeClone();
    Vec3 s{0.25f, 0.24f, 0.17f};
    cascada =
        cloneLocal(runtime(), prefabCascada, node(), {2.19f, -1.76f, var_z}, Quat::euler(0, var_rota, 0), &s);
    showExitSphere(-1.6f);
    altura_old = altura;
}

// ---------------------------------------------------------------- jets

void CascadaTest1::onFirstRun() {
    activa = 0;
    creada = false;
}

bool CascadaTest1::covered() {
    Vec3 centre = node().position() + Vec3{0, distan_y, 0};
    if (esferita) esferita->setPosition(centre);
    return runtime().collision().checkSphere(centre, 2.0f, mascaraSuelo);
}

void CascadaTest1::onFrame() {
    // creada is cleared together with the jet, so that setting activa to 1 again makes a new one.
    if (activa != 1) {
        removeClone(runtime(), fuente);
        creada = false;
        return;
    }
    // creada keeps the jet from being cloned every frame: it is made once per uncovered spell and
    // again after a cover has gone.
    if (covered()) {
        removeClone(runtime(), fuente);
        creada = false;
    } else if (!creada) {
        prefabFuente = (color >= 1 && color <= 3) ? prefabFuenteN[color] : prefabFuenteN[4];
        fuente = cloneLocal(runtime(), prefabFuente, node(), {0, 0.7f, 0}, 0.0f);
        creada = true;
    }
}

void CascadaTest3::onFirstRun() {
    activa = 1;
    creada = false;
    setTag(esferaSalida, "color" + std::to_string(color));
}

void CascadaTest3::onFrame() {
    if (activa != 1) return;
    if (covered()) {
        removeClone(runtime(), fuente);
        creada = false;
    } else if (!creada) {
        if (color >= 1 && color <= 4) prefabFuente = prefabFuenteN[color];
        fuente = cloneLocal(runtime(), prefabFuente, node(), {0, 1.2f, 0}, 0.0f);
        show(esferaSalida);
        setTag(esferaSalida, "color" + std::to_string(color));
        creada = true;
    }
}

// ---------------------------------------------------------------- EndCascada

void EndCascada::activaEsferaSalida() {
    // Searches the siblings of this node. Every match is shown, and esferaSalida ends up pointing
    // at the last one.
    Node* parent = node().parent();
    if (!parent) return;
    for (Node* ch : parent->children()) {
        if (ch->name().find(kEsferaCas) == std::string::npos) continue;
        esferaSalida = ch;
        show(ch);
    }
}

bool EndCascada::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<EndCascada>(this, name, arg,
                                          {{"activaEsferaSalida", &EndCascada::activaEsferaSalida}});
}

}  // namespace water
