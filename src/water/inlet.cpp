/*
 * Takes water through a piece: a sensor volume touches an inlet, which claims the junction, clones
 * the inflow and, after set delays, shows tagged outlet spheres and cascades. The inlets of a
 * piece share the junction's hayOrigen (0 when free), hayColor and llenadoTerminado. An inlet that
 * finds the junction taken makes a meeting clone for another colour or, in the older family, waits
 * its turn. When the water leaves, the fill is undone and the junction is freed or searches for a
 * new origin. Many delayed steps test triggered, because the water may have gone in the meantime.
 */
#include "water/inlet.h"

#include "platform/assert.h"
#include "water/cascade.h"
#include "water/junction.h"
#include "water/visuals.h"

namespace water {

namespace {
constexpr float kSideTurn[5] = {0, 0, 90, 180, -90};  // inflow turn by side 1..4

Quat turnY(float deg) {
    return Quat::euler(0, deg, 0);
}

// Finds the behaviour by its base class, so every kind of measuring cascade takes the colour.
void setCascadeColour(Node* cascadeNode, int colour) {
    if (!cascadeNode) return;
    if (auto* c = cascadeNode->get<CascadeBase>()) c->color = colour;
}
}  // namespace

// A null material leaves the surface as it is; FuenteTest::doActivarEsfera relies on this for tags
// without a material.
void setMaterial(Node* n, const MaterialPtr& m) {
    if (!n || !m) return;
    if (auto* r = n->get<platform::MeshRenderer>()) r->setSharedMaterial(m);
}

// ---------------------------------------------------------------- Inlet

AguasControl* Inlet::junction() {
    if (!agscr && Aguas) agscr = Aguas->get<AguasControl>();
    return agscr;
}

// Colour and tag are set before the cascade node is shown, so it never starts with those of an
// earlier fill. FuenteTest3 passes false for showOutletAgain, because its crosswise outlets are
// due a little later and must not appear early.
void Inlet::activarCascada(int side, bool showOutletAgain) {
    ACEQUIA_ASSERT(side >= 1 && side <= 4, "a cascade stands on one of the four sides");
    if (showOutletAgain) show(esfera[side]);
    setCascadeColour(Cascada[side], color);
    setTag(esferaCascada[side], tagName);
    show(Cascada[side]);
}

// Covers sides 1 to 4 only; the sixth outlet is hidden by FuenteTest1::doExit.
void Inlet::hideOutletsAndCascades() {
    for (int k = 1; k <= 4; ++k) {
        if (!esf[k]) continue;
        hide(esfera[k]);
        hide(esferaCascada[k]);
        hide(Cascada[k]);
    }
}

void Inlet::showOutletsAndCascades() {
    // From here on a second colour meets the water at once instead of after the delay in meet.
    if (AguasControl* j = junction()) j->llenadoTerminado = true;
    for (int s : {1, 2, 3, 4, 6}) {
        if (!esf[s]) continue;
        setTag(esfera[s], tagName);
        show(esfera[s]);
    }
    // Cascades start only while activar still holds from the trigger start; the sixth outlet has
    // none.
    if (!activar) return;
    for (int k = 1; k <= 4; ++k)
        if (esf[k]) activarCascada(k, true);
}

// A side inlet follows the latest volume. The centre keeps its first one and only notes that there
// are two or more, so numOrigen5 stays at 2 for a third arrival.
void Inlet::recordFeeding(Node& v) {
    if (origen != 5) {
        otherObject.reset(&v);
    } else if (!otherObject) {
        otherObject.reset(&v);
        numOrigen5 = 1;
    } else {
        numOrigen5 = 2;
    }
}

// Water counts as lost when the piece was lifted or the recorded feeder has been switched off; an
// empty handle alone is no loss. Returns true when it has drained the inlet, so the caller can
// stop its frame work.
bool Inlet::loseFeeding(bool lifted) {
    Node* feeding = otherObject.get();
    if (!lifted && !(feeding && !feeding->activeSelf())) return false;
    // Cleared before doExit, which starts a search for a new origin: if that search refills this
    // inlet at once, clearing afterwards would wipe the new state.
    triggered = false;
    otherObject.reset();
    doExit();
    return true;
}

// Spaces out the overlap test of the centre inlet. The counter runs only while the centre is the
// origin with two feeders: 101 calls return false, the next returns true and starts the count
// again.
bool Inlet::centreProbeDue() {
    AguasControl* j = junction();
    if (!j || j->hayOrigen != 5 || origen != 5 || numOrigen5 != 2) return false;
    if (contador < 101) {
        ++contador;
        return false;
    }
    contador = 0;
    return true;
}

// The union at the centre stands only while at least two volumes on the mask lie within
// sphereRadius.
bool Inlet::doCheckCollision5() {
    checkCollision5 =
        runtime().collision().overlapSphere(node().position(), sphereRadius, mascaraObjeto).size() >= 2;
    return checkCollision5;
}

// ---------------------------------------------------------------- FuenteTest1

void FuenteTest1::onCreated() {
    junction();
}

void FuenteTest1::onFirstRun() {
    numOrigen5 = 0;
    contador = 0;
    transformOld = node().position().y;
}

bool FuenteTest1::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<FuenteTest1>(this, name, arg,
                                           {{"doActivarEsfera", &FuenteTest1::doActivarEsfera},
                                            {"doTratarDirecciones", &FuenteTest1::doTratarDirecciones},
                                            {"doProcessUnionAguas", &FuenteTest1::doProcessUnionAguas},
                                            {"doProcessUnionAguas5", &FuenteTest1::doProcessUnionAguas5}});
}

void FuenteTest1::onTriggerStart(platform::Volume& other) {
    activar = true;
    arrive(other);
}

// There are three outcomes: a free junction starts a fill, another colour starts a meeting, and
// the same colour only records the feeder.
void FuenteTest1::arrive(platform::Volume& other) {
    Node& v = other.node();
    if (!onObjetoLayer(v)) return;
    triggered = true;
    recordFeeding(v);
    tagcolor = v.tag();
    AguasControl* j = junction();
    if (!j) return;
    if (j->hayOrigen == 0) {
        j->llenadoTerminado = false;
        doProcessEnter();
    } else if (j->hayColor != tagcolor) {
        meet();
    }
}

// Calls by name through the virtual callOperation, so a derived class's table picks its own
// version. While the fill is still running the meeting waits 1.5 seconds.
void FuenteTest1::meet() {
    AguasControl* j = junction();
    const char* op = origen == 5 ? "doProcessUnionAguas5" : "doProcessUnionAguas";
    if (j && j->llenadoTerminado)
        callOperation(op, {});
    else
        invoke(op, 1.5f);
}

void FuenteTest1::onTriggerEnd(platform::Volume& other) {
    activar = false;
    leave(other);
}

void FuenteTest1::leave(platform::Volume& other) {
    Node& v = other.node();
    if (!onObjetoLayer(v)) return;
    // At the centre only the recorded feeder ends the water. When the second one leaves, the
    // periodic probe in onFrame notices it.
    if (origen == 5 && !otherObject.is(&v)) return;
    triggered = false;
    doExit();
}

// Starts a fill from tagcolor. The junction is claimed first, so an inlet reached from now on
// takes the meeting path in arrive instead of filling too.
void FuenteTest1::doProcessEnter() {
    AguasControl* j = junction();
    if (!j) return;
    j->hayOrigen = origen;
    j->hayColor = tagcolor;
    // Lifting is measured from the height at this fill, not from the height at the first run.
    transformOld = node().position().y;
    triggered = true;
    // The centre keeps Agua2, because doReceivefromAguas may have made the union clone just before
    // calling this.
    if (origen != 5) remove(Agua2);
    color = colourOr(tagcolor, color);
    if (activarFuente) {
        if (color >= 1 && color <= 4) prefabAgua = prefabAguaN[color];
        doInstanciarAgua();
    }
    tagName = tagcolor;
    invoke("doActivarEsfera", espera);
}

// Side inlets turn the inflow by their side, for example 90 degrees for side 2. The centre and the
// sixth inlet share one fixed pose and scale, and wait espera2 instead of espera1 for the
// surfaces.
void FuenteTest1::doInstanciarAgua() {
    if (!triggered) return;
    remove(Agua1);  // a clone left from an earlier fill would otherwise be orphaned
    if (origen >= 1 && origen <= 4) {
        Agua1 = clone(prefabAgua, {0, 1.22f, 0}, turnY(kSideTurn[origen]));
        doTratarColores();
        invoke("doTratarDirecciones", espera1);
    } else if (origen == 5 || origen == 6) {
        Vec3 s{2.31f, 2.1f, 1.5f};
        Agua1 = clone(prefabAgua, {8.64f, -1.35f, 0}, turnY(-90), &s);
        doTratarColores();
        invoke("doTratarDirecciones", espera2);
    }
}

// Paints all four arms, but the middle only for side inlets. Odd direction codes use planoCentro,
// the others planoCentro1, the same split that doTratarDirecciones uses when it shows them.
void FuenteTest1::doTratarColores() {
    if (color < 1 || color > 4) return;
    for (int k = 1; k <= 4; ++k) setMaterial(plano[k], materialColor_1[color]);
    if (origen == 5 || origen == 6) return;
    bool odd = dirPlanoCentro == 1 || dirPlanoCentro == 3 || dirPlanoCentro == 5 || dirPlanoCentro == 7;
    setMaterial(odd ? planoCentro : planoCentro1, materialColor_C[color]);
}

namespace {
// A null offsetX leaves the start offset alone; the middle planes use this.
void setScroll(Node* surface, float speedX, const float* offsetX) {
    if (!surface) return;
    if (auto* s = surface->get<scrollTest1>()) {
        s->scrollSpeed_X = speedX;
        s->scrollSpeed_Y = 0;
        if (offsetX) s->offsetInicialX = *offsetX;
    }
}
}  // namespace

// Second stage of a fill: aligns the flat surfaces with the flow, sets them scrolling and shows
// them in place of the inflow clone.
void FuenteTest1::doTratarDirecciones() {
    if (!triggered) return;
    // Arm surfaces: (code, start offset, world turn) per arm.
    struct ArmCode {
        int code;
        float offset, turn;
    };
    static constexpr ArmCode arms[5][2] = {{{0, 0, 0}, {0, 0, 0}},
                                           {{1, 0, 0}, {5, 0.5f, 180}},
                                           {{3, 0, 90}, {7, 0.5f, -90}},
                                           {{1, 0.5f, 0}, {5, 0, 180}},
                                           {{3, 0.5f, 90}, {7, 0, -90}}};
    for (int k = 1; k <= 4; ++k) {
        // An arm without an outlet is still needed on the side the water enters from.
        if (!esf[k] && k != origen) continue;
        Node* p = plano[k];
        if (!p) continue;
        const float* off = nullptr;
        // For side 2 with code 7 this gives offset 0.5 and turn -90. A code not listed for the
        // side keeps the arm's present turn and offset, but the arm still scrolls and shows.
        for (const ArmCode& a : arms[k]) {
            if (a.code != dirPlano[k]) continue;
            off = &a.offset;
            p->setRotation(turnY(a.turn));
        }
        setScroll(p, 0.8f, off);
        // An arm stays hidden where its planoCas is already showing.
        if (!shown(planoCas[k])) show(p);
    }
    if (origen == 5 || origen == 6) return;

    int c = dirPlanoCentro;
    if (c == 1 || c == 3 || c == 5 || c == 7) {
        if (planoCentro) {
            // Indexed by the direction code, so code 3 turns 90 and code 7 turns -90; the zeros at
            // even places are never read.
            static constexpr float turns[8] = {0, 0, 0, 90, 0, 180, 0, -90};
            setScroll(planoCentro, 0.8f, nullptr);
            planoCentro->setRotation(Quat::euler(0, turns[c], 0));
            show(planoCentro);
        }
    } else if (c == 2 || c == 4 || c == 6 || c == 8) {
        // The even codes run one way or the other by the side the water enters from.
        struct Even {
            int ownSide;
            float ownSpeed;
            Vec3 ownTurn;
            Vec3 otherTurn;
        };
        static constexpr Even evens[4] = {{1, 0.8f, {-90, 0, 0}, {-90, 0, 180}},
                                          {2, 0.8f, {-90, 0, 90}, {-90, 180, 90}},
                                          {3, 0.8f, {-90, 0, 180}, {-90, 0, 0}},
                                          {1, -0.8f, {-90, 180, -90}, {-90, 0, -90}}};
        // Code 4 picks the second entry: water from side 2 scrolls at 0.8, from any other side at
        // -0.8 with the other turn. Code 8 picks the last entry, where the signs are the other way
        // round.
        const Even& e = evens[c / 2 - 1];
        bool own = origen == e.ownSide;
        if (planoCentro1) {
            setScroll(planoCentro1, own ? e.ownSpeed : -e.ownSpeed, nullptr);
            planoCentro1->setRotation(Quat::euler(own ? e.ownTurn : e.otherTurn));
            show(planoCentro1);
        }
    }
    // The surfaces now stand for the water of a side inlet. The centre and sixth inlets returned
    // earlier and keep their inflow clone until doExit.
    remove(Agua1);
}

void FuenteTest1::doActivarEsfera() {
    if (triggered) showOutletsAndCascades();
}

// Only the inlet that fills the piece takes the whole fill down; any other inlet removes just its
// own meeting clone.
void FuenteTest1::doExit() {
    AguasControl* j = junction();
    if (!j) return;
    j->llenadoTerminado = false;
    if (j->hayOrigen == origen) {
        if (activarFuente) {
            remove(Agua1);
            remove(Agua2);
            // Must be cleared together with Agua2, or doProcessUnionAguas5 would return early at
            // the next meeting.
            unionAguas5 = false;
            for (int k = 1; k <= 4; ++k) hide(plano[k]);
            hide(planoCentro);
            hide(planoCentro1);
        }
        hideOutletsAndCascades();
        for (int k = 1; k <= 4; ++k)
            if (esf[k]) hide(planoCas[k]);
        if (esf[6]) hide(esfera[6]);
        // 9 is neither 0 nor a side number, so arrive does not take the junction as free while the
        // search runs.
        j->hayOrigen = 9;
        j->doBuscarOrigen();
    } else if (activarFuente) {
        remove(Agua2);
        unionAguas5 = false;
    }
}

void FuenteTest1::onFrame() {
    if (!triggered) return;
    // The margin of 0.001 keeps rounding in the height from counting as a lift: from 2.0, a height
    // of 2.0005 stays wet and 2.01 drains.
    if (loseFeeding(heightTest_ && node().position().y > transformOld + 1e-3f)) return;
    if (centreProbeDue() && !doCheckCollision5()) {
        remove(Agua2);
        unionAguas5 = false;
        // Back to one feeder, which also stops the probe until another volume arrives.
        numOrigen5 = 1;
    }
}

// Fills from tagReceived instead of a touching volume. The centre first settles by overlap whether
// it has two feeders, and makes or drops the union clone before the fill starts.
void FuenteTest1::doReceivefromAguas() {
    tagcolor = tagReceived;
    if (origen == 5) {
        doCheckCollision5();
        if (checkCollision5) {
            doProcessUnionAguas5();
            numOrigen5 = 2;
        } else {
            remove(Agua2);
            numOrigen5 = 1;
            unionAguas5 = false;
        }
    }
    doProcessEnter();
}

void FuenteTest1::doProcessUnionAguas() {
    if (!triggered) return;
    AguasControl* j = junction();
    int c = j ? colourNumber(j->hayColor) : 0;
    // The clone takes the colour of the water already in the piece, not of the arriving water. It
    // stands at this inlet's own edge: for side 3 at x 12.07, turned -90.
    if (c >= 1) prefabUnion = prefabUnionN[c];
    static constexpr Vec3 pos[5] = {
        {0, 0, 0}, {-12.07f, -1.4f, 0}, {0, -1.4f, 12.07f}, {12.07f, -1.4f, 0}, {0, -1.4f, -12.07f}};
    static constexpr float turn[5] = {0, 90, 180, -90, 0};
    if (origen >= 1 && origen <= 4) {
        remove(Agua2);
        Agua2 = clone(prefabUnion, pos[origen], turnY(turn[origen]));
    }
    remove(Agua3);
}

void FuenteTest1::doProcessUnionAguas5() {
    // The flag lets repeated meetings keep the clone that already stands.
    if (unionAguas5) return;
    remove(Agua2);
    Agua2 = clone(prefabUnionEsfera, {0, -2.4f, 0}, Quat{});
    unionAguas5 = true;
}

// ---------------------------------------------------------------- FuenteTest3

void FuenteTest3::onFirstRun() {
    FuenteTest1::onFirstRun();
    creaAgua = false;
}

bool FuenteTest3::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<FuenteTest3>(this, name, arg,
                                           {{"doActivarEsfera", &FuenteTest3::doActivarEsfera},
                                            {"doActivarEsfera0", &FuenteTest3::doActivarEsfera0},
                                            {"doInstanciarAgua1", &FuenteTest3::doInstanciarAgua1},
                                            {"doDestroyAgua", &FuenteTest3::doDestroyAgua},
                                            {"doProcessUnionAguas", &FuenteTest3::doProcessUnionAguas},
                                            {"doProcessUnionAguas5", &FuenteTest3::doProcessUnionAguas5}});
}

// Types below 2 accept every tag. Others compare with colorCubeta, where 0 accepts any colour:
// with colorCubeta 2, "color3" is refused. The verdict stays in dejarpasar for the end of the
// touch.
bool FuenteTest3::filtro(const std::string& tag) {
    dejarpasar = false;
    if (tipoPieza < 2) {
        dejarpasar = true;
        return true;
    }
    tagcolor = tag;
    colorCubeta1 = colourOr(tag, colorCubeta1);
    if (colorCubeta == 0 || colorCubeta == colorCubeta1) {
        dejarpasar = true;
        return true;
    }
    return false;
}

void FuenteTest3::onTriggerStart(platform::Volume& other) {
    activar = true;
    if (!filtro(other.node().tag())) return;
    arrive(other);
}

void FuenteTest3::onTriggerEnd(platform::Volume& other) {
    activar = false;
    // Refused water started nothing here, so its leaving must not drain the piece.
    if (!dejarpasar) return;
    leave(other);
}

void FuenteTest3::doProcessEnter() {
    creaAgua = false;
    AguasControl* j = junction();
    if (!j) return;
    j->hayOrigen = origen;
    j->hayColor = tagcolor;
    triggered = true;
    if (origen != 5) remove(Agua2);
    color = colourOr(tagcolor, color);
    if (activarFuente) {
        if (color >= 1 && color <= 4) {
            prefabAgua = prefabAguaN[color];
            prefabAguaB = prefabAguaBN[color];
            prefabAguaC = prefabAguaCN[color];
            prefabAguaD = prefabAguaDN[color];
            // Type 2 also reaches doInstanciarFuente, but no branch there makes a jet for it.
            if (tipoPieza > 2) prefabFuente = prefabChorroN[color];
        }
        doInstanciarAgua();
        if (tipoPieza > 1) doInstanciarFuente();
    }
    tagName = tagcolor;
    invoke("doActivarEsfera", espera);
}

// First stage: the inflow plus an extra clone towards each neighbouring side whose dirPlano is 0.
// creaAgua marks the second stage as due; the sixth inlet has none.
void FuenteTest3::doInstanciarAgua() {
    if (!triggered) return;
    remove(Agua1);
    if (origen >= 1 && origen <= 4) {
        Quat t = turnY(kSideTurn[origen]);
        Agua1 = clone(prefabAgua, {0, 1.22f, 0}, t);
        // Neighbours wrap round the four sides: side 1 has 2 and 4, side 4 has 1 and 3.
        int next = origen % 4 + 1;
        int prev = origen == 1 ? 4 : origen - 1;
        if (dirPlano[next] == 0) {
            remove(Agua5);
            Agua5 = clone(prefabAguaC, {0, 1.22f, 0}, t);
        }
        if (dirPlano[prev] == 0) {
            remove(Agua6);
            Agua6 = clone(prefabAguaD, {0, 1.22f, 0}, t);
        }
        creaAgua = true;
        invoke("doInstanciarAgua1", espera1);
    } else if (origen == 5 || origen == 6) {
        Vec3 s{2.31f, 2.1f, 1.5f};
        Agua1 = clone(prefabAgua, {8.64f, -1.35f, 0}, turnY(-90), &s);
        if (origen == 5) {
            creaAgua = true;
            invoke("doInstanciarAgua1", espera2);
        }
    }
}

// Second stage: adds the lasting clone Agua4 at the inlet's edge, once per fill. The centre uses
// the pose of side 1.
void FuenteTest3::doInstanciarAgua1() {
    if (!triggered) return;
    if (creaAgua) {
        static constexpr Vec3 pos[6] = {{0, 0, 0},          {-14.8f, -3.28f, 0}, {0, -3.28f, 14.8f},
                                        {14.8f, -3.28f, 0}, {0, -3.28f, -14.8f}, {-14.8f, -3.28f, 0}};
        static constexpr float turn[6] = {0, -90, 0, 90, 180, -90};
        if (origen >= 1 && origen <= 5) {
            Vec3 s{3.09f, 3, 2.8f};
            remove(Agua4);
            Agua4 = clone(prefabAguaB, pos[origen], Quat::euler(2, turn[origen], 0), &s);
        }
        creaAgua = false;
    }
    // Side inlets drop the first-stage clones two seconds later, once Agua4 stands; the centre
    // keeps Agua1 until it drains.
    if (origen != 5) invoke("doDestroyAgua", 2.0f);
}

void FuenteTest3::doDestroyAgua() {
    if (!triggered) return;
    remove(Agua1);
    remove(Agua5);
    remove(Agua6);
}

// Types 3 and 5 get the small jet, 6 the big one and 4 both. The small jet's corner follows arms 1
// and 2: with only dirPlano[1] at 1 it stands at (-4, -4) turned 15, with neither at (4, -4)
// turned -68.
void FuenteTest3::doInstanciarFuente() {
    if (tipoPieza == 3 || tipoPieza == 4 || tipoPieza == 5) {
        bool d1 = dirPlano[1] == 1, d2 = dirPlano[2] == 1;
        float x = d1 ? -4.0f : 4.0f, z = d2 ? 4.0f : -4.0f;
        float turn = d1 && d2 ? 111.0f : d1 ? 15.0f : d2 ? -160.0f : -68.0f;
        remove(Agua7);
        Agua7 = clone(prefabFuente, {x, 1.06f, z}, turnY(turn));
    }
    if (tipoPieza == 4 || tipoPieza == 6) {
        if (color >= 1 && color <= 4) prefabFuenteBig = prefabBigN[color];
        remove(Agua8);
        Vec3 p = tipoPieza == 4 ? Vec3{10, -2, -10} : Vec3{0, -2, 0};
        Agua8 = clone(prefabFuenteBig, p, Quat{});
    }
}

namespace {
// Outlets along the flow and across it, for an inlet on `side`.
void flowSides(int side, int& a, int& b, bool across) {
    bool xAxis = side == 1 || side == 3 || side == 5;
    if (xAxis != across) {
        a = 1;
        b = 3;
    } else {
        a = 2;
        b = 4;
    }
}
}  // namespace

// Shows the outlets in two steps, those along the flow now and those across it 0.1 seconds later
// through doActivarEsfera0. Water from the sixth inlet skips both pairs.
void FuenteTest3::doActivarEsfera() {
    if (!triggered) return;
    AguasControl* j = junction();
    if (j) j->llenadoTerminado = true;
    if (origen != 6) {
        int a, b;
        flowSides(origen, a, b, false);
        for (int s : {a, b}) {
            if (!esf[s]) continue;
            setTag(esfera[s], tagName);
            show(esfera[s]);
        }
    }
    if (esf[6]) {
        setTag(esfera[6], tagName);
        show(esfera[6]);
    }
    invoke("doActivarEsfera0", 0.1f);
    if (!activar) return;
    for (int k = 1; k <= 4; ++k)
        if (esf[k]) activarCascada(k, false);
}

void FuenteTest3::doActivarEsfera0() {
    if (!triggered || origen == 6) return;
    int a, b;
    flowSides(origen, a, b, true);
    for (int s : {a, b}) {
        if (!esf[s]) continue;
        setTag(esfera[s], tagName);
        show(esfera[s]);
    }
}

void FuenteTest3::doExit() {
    creaAgua = false;
    AguasControl* j = junction();
    if (!j) return;
    // Read before the base doExit, which overwrites hayOrigen.
    bool wasOrigin = j->hayOrigen == origen;
    if (activarFuente) {
        if (wasOrigin) remove(Agua1);
        remove(Agua4);
        remove(Agua5);
        remove(Agua6);
        remove(Agua7);
        remove(Agua8);
    }
    FuenteTest1::doExit();
}

void FuenteTest3::doReceivefromAguas() {
    if (!filtro(tagReceived)) {
        // Dropping the handle stops loseFeeding from following a feeder whose colour was refused.
        otherObject.reset();
        return;
    }
    FuenteTest1::doReceivefromAguas();
}

void FuenteTest3::doProcessUnionAguas() {
    // A meeting that comes due after the second colour has left finds nothing to meet: like the
    // other members, it checks `triggered` first and never marks the inlet wet itself.
    if (!triggered) return;
    FuenteTest1::doProcessUnionAguas();
}

// ---------------------------------------------------------------- FuenteTest, FuenteTest2

void FuenteTest::onCreated() {
    if (tracksFeeding_) junction();
}

void FuenteTest::onFirstRun() {
    junction();
    activarDiferido = false;
}

bool FuenteTest::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch<FuenteTest>(this, name, arg,
                                          {{"doActivarEsfera", &FuenteTest::doActivarEsfera},
                                           {"doDesactivarEsfera", &FuenteTest::doDesactivarEsfera}});
}

// The kind that moves its spheres knows "color1" and treats any other tag as 2. The rest know 1 to
// 3 and keep the last colour for other tags.
void FuenteTest::chooseColour(const std::string& tag) {
    if (movesSpheres_) {
        color = tag == "color1" ? 1 : 2;
    } else {
        color = colourOr(tag, color, 3);
    }
    if (color >= 1 && color <= 3) prefabAgua = prefabAguaN[color];
}

void FuenteTest::onTriggerStart(platform::Volume& other) {
    activar = true;
    arriveOlder(other);
}

// Here a taken junction means waiting, whatever the colour. Colour and tag are stored before that
// test, so onFrame can fill later without the volume.
void FuenteTest::arriveOlder(platform::Volume& other) {
    Node& v = other.node();
    if (!onObjetoLayer(v)) return;
    if (activarFuente) chooseColour(v.tag());
    AguasControl* j = junction();
    if (!j) return;
    if (tracksFeeding_) {
        triggered = true;
        otherObject.reset(&v);
    }
    tagName = v.tag();
    if (j->hayOrigen != 0) {
        activarDiferido = true;
        return;
    }
    fill();
    j->hayOrigen = origen;
    activarDiferido = false;
    invoke("doActivarEsfera", espera);
}

void FuenteTest::fill() {
    if (!activarFuente) return;
    static constexpr Vec3 pos[6] = {
        {0, 0, 0},          {-13.1f, -3.7f, 0}, {-0.2f, -3.7f, 11.9f}, {12.4f, -3.7f, 0.8f},
        {0, -3.7f, -12.5f}, {0, -3.7f, -12.5f}};
    static constexpr float turn[6] = {0, -90, 0, 90, 180, 180};
    // The centre gets an inflow only in kinds with side5Inflow_, at the pose of side 4; without
    // one, the jet is skipped as well.
    bool hasSide = (origen >= 1 && origen <= 4) || (origen == 5 && side5Inflow_);
    if (!hasSide) return;
    remove(Agua1);
    Agua1 = clone(prefabAgua, pos[origen], turnY(turn[origen]));
    if (TemplateRef j = jet()) {
        remove(Agua2);
        Agua2 = clone(j, {0.11f, 23.12f, -0.16f}, Quat{});
    }
}

void FuenteTest::onFrame() {
    if (tracksFeeding_ && triggered) {
        Node* f = otherObject.get();
        if (f && !f->activeSelf()) {
            // Runs before the waiting check below: leaveOlder clears activarDiferido, so an inlet
            // whose feeder has gone does not fill when the junction becomes free.
            leaveOlder();
            triggered = false;
        }
    }
    AguasControl* j = junction();
    if (activarDiferido && j && j->hayOrigen == 0) {
        fill();
        j->hayOrigen = origen;
        invoke("doActivarEsfera", espera);
        activarDiferido = false;
    }
}

// Outlets appear by being moved to their shown place or by being switched on, depending on
// movesSpheres_. Cascades follow only while activar holds.
void FuenteTest::doActivarEsfera() {
    if (tracksFeeding_ && !triggered) return;
    for (int k = 1; k <= 4; ++k) {
        if (!esf[k]) continue;
        setTag(esfera[k], tagName);
        MaterialPtr m;
        if (tagName == "color1")
            m = materialAmarillo;
        else if (movesSpheres_ || tagName == "color2")
            m = materialRojo;
        else if (tagName == "color3")
            m = materialAzul;
        setMaterial(esfera[k], m);
        if (movesSpheres_) {
            if (esfera[k]) esfera[k]->setLocalPosition(shownPosition(k));
        } else {
            show(esfera[k]);
        }
    }
    if (!activar) return;
    for (int k = 1; k <= 4; ++k) {
        if (!esf[k]) continue;
        show(esfera[k]);
        setCascadeColour(Cascada[k], color);
        if (tracksFeeding_) setTag(esferaCascada[k], tagName);
        show(Cascada[k]);
        if (showsCascadeSphere_) show(esferaCascada[k]);
    }
}

void FuenteTest::doDesactivarEsfera() {
    for (int k = 1; k <= 4; ++k)
        if (esf[k]) hide(esfera[k]);
}

void FuenteTest::onTriggerEnd(platform::Volume& other) {
    activar = false;
    if (!onObjetoLayer(other.node())) return;
    leaveOlder();
}

// Moving kinds park their spheres now and leave hiding them to doDesactivarEsfera a second later;
// the others hide everything at once.
void FuenteTest::leaveOlder() {
    if (activarFuente) {
        remove(Agua1);
        remove(Agua2);
    }
    if (movesSpheres_) {
        for (int k = 1; k <= 4; ++k) {
            if (!esf[k]) continue;
            if (esfera[k]) esfera[k]->setLocalPosition(parkingPosition(k));
            if (k == 1 && esferaCascada[1]) esferaCascada[1]->setLocalPosition(parkingPosition(1));
            hide(Cascada[k]);
        }
    } else {
        triggered = false;
        hideOutletsAndCascades();
    }
    AguasControl* j = junction();
    // An inlet that was only waiting never held the junction, so it must not free it under the
    // inlet that is filling.
    if (j && !activarDiferido) j->hayOrigen = 0;
    activarDiferido = false;
    invoke("doDesactivarEsfera", 1.0f);
}

}  // namespace water
