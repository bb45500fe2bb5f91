// Water inlets: the behaviour on one inlet volume of a piece. An inlet takes arriving water (a
// coloured sensor sphere of another piece on the layer "Objeto"), fills its piece with water
// clones and channel surfaces, passes the water on through the piece's outlet spheres and
// cascades after a delay, and takes it all down again when its feeding sphere goes.
//
// Side-indexed families are arrays indexed by side number: esf[1] is `esf1`, esfera[6] is
// `esfera6`, Cascada[2] is `Cascada2`, plano[4] is `plano4`, prefabAgua[3] is `prefabAgua3`,
// materialColor_1[2] is `materialColor2_1`; index 0 is unused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/behaviour.h"
#include "platform/collision.h"
#include "platform/render.h"
#include "water/common.h"

namespace water {

class AguasControl;
using MaterialPtr = std::shared_ptr<platform::Material>;

// Gives the mesh of `n` the shared material `m` (when there are both).
void setMaterial(Node* n, const MaterialPtr& m);

// State every inlet member shares.
class Inlet : public platform::Behaviour {
public:
    int origen = 0;  // this inlet's side number
    bool esf[7]{};   // outlet spheres shown when this inlet feeds the piece (esf[5]: older jets)
    Node* esfera[7]{};
    Node* Cascada[5]{};
    Node* esferaCascada[5]{};
    Node* Aguas = nullptr;
    AguasControl* agscr = nullptr;

    bool activar = true;
    bool activarFuente = true;
    bool triggered = false;
    NodeRef otherObject;  // the feeding sphere
    std::string tagcolor;
    std::string tagName;
    std::string tagReceived;
    int color = 0;
    float espera = 1.0f;

    Node* Agua1 = nullptr;
    Node* Agua2 = nullptr;

    // Centre inlet of the current members: 0 before any arrival, 1 while one sphere feeds it, 2
    // once a second sphere arrived; the frame counter, result, radius and mask of its probe.
    int numOrigen5 = 0;
    int contador = 0;
    bool checkCollision5 = false;
    float sphereRadius = 0.4f;
    std::uint32_t mascaraObjeto = 0;

    // Called by the junction's origin search after it wrote `tagReceived`.
    virtual void doReceivefromAguas() {}
    // The take-down of the members that run the origin search.
    virtual void doExit() {}
    // Probes the sensor volumes at the inlet; `checkCollision5` is true with two or more.
    bool doCheckCollision5();

    // The junction behaviour on `Aguas` (looked up on first use).
    AguasControl* junction();

protected:
    // Shows the cascade node of `side`, tags its sphere with `tagName` and hands it `color`.
    void activarCascada(int side, bool showOutletAgain);
    // Hides the outlet, cascade sphere and cascade node of every flagged side 1..4.
    void hideOutletsAndCascades();
    // Filling finished: tags and shows the flagged outlets, then, while `activar`, the cascades.
    void showOutletsAndCascades();
    // Records an arriving sphere: it feeds a side inlet; a centre inlet keeps its first one and
    // counts a second.
    void recordFeeding(Node& v);
    // Per-frame loss test: when `lifted` or the feeding sphere exists but is hidden, forgets it
    // and runs the take-down. The sphere is forgotten first: the take-down's origin search may
    // hand this inlet a new one and start it feeding again.
    bool loseFeeding(bool lifted);
    // The centre probe's frame counter: true once every 102 frames while this centre inlet
    // feeds the piece and a second sphere reached it.
    bool centreProbeDue();
    void remove(Node*& clone) { removeClone(runtime(), clone); }
    Node* clone(TemplateRef t, Vec3 pos, Quat turn, const Vec3* scale = nullptr) {
        return cloneLocal(runtime(), t, node(), pos, turn, scale);
    }
};

// Inlet of channel pieces (wired by AguaControl, junction AguasControl).
class FuenteTest1 : public Inlet {
public:
    float espera1 = 0.5f;  // delay before the surfaces show, sides 1..4
    float espera2 = 0.5f;  // the same for sides 5 and 6
    float transformOld = 0;
    bool unionAguas5 = false;

    int dirPlano[5]{};
    int dirPlanoCentro = 0;
    Node* plano[5]{};
    Node* planoCentro = nullptr;
    Node* planoCentro1 = nullptr;
    Node* planoCas[5]{};
    MaterialPtr materialColor_1[5];  // arm surface per colour
    MaterialPtr materialColor_C[5];  // centre surface per colour
    TemplateRef prefabAguaN[5]{};    // inflow per colour (`prefabAgua1` ...)
    TemplateRef prefabUnionN[5]{};   // meeting clone per colour (`prefabUnion1` ...)
    TemplateRef prefabAgua = nullptr;
    TemplateRef prefabUnion = nullptr;
    TemplateRef prefabUnionEsfera = nullptr;
    Node* Agua3 = nullptr;

    void onCreated() override;
    void onFirstRun() override;
    void onFrame() override;
    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    virtual void doProcessEnter();
    virtual void doInstanciarAgua();
    void doTratarColores();
    void doTratarDirecciones();
    virtual void doActivarEsfera();
    void doExit() override;
    void doReceivefromAguas() override;
    virtual void doProcessUnionAguas();
    void doProcessUnionAguas5();

protected:
    // After `activar` (and any filter): the layer test and the arrival proper.
    void arrive(platform::Volume& other);
    void leave(platform::Volume& other);
    // Runs or schedules the meeting of streams for an arrival of another colour.
    void meet();
    // Whether the per-frame step tests the inlet's height.
    bool heightTest_ = true;
};

// Inlet of coloured goal pieces (wired by AguaControlC, junction AguasControl3): a colour filter,
// falling water instead of turned surfaces, jets and large fountains.
class FuenteTest3 : public FuenteTest1 {
public:
    int tipoPieza = 0;
    int colorCubeta = 0;   // accepted colour, 0 = any
    int colorCubeta1 = 0;  // colour of the last tag tested
    bool dejarpasar = false;
    bool creaAgua = false;

    TemplateRef prefabAguaBN[5]{};  // falling water per colour
    TemplateRef prefabAguaCN[5]{};  // side walls per colour (Azul, Verde, Z, Ro)
    TemplateRef prefabAguaDN[5]{};
    TemplateRef prefabChorroN[5]{};  // jets per colour
    TemplateRef prefabBigN[5]{};     // large fountains per colour
    TemplateRef prefabAguaB = nullptr, prefabAguaC = nullptr, prefabAguaD = nullptr;
    TemplateRef prefabFuente = nullptr, prefabFuenteBig = nullptr;
    Node *Agua4 = nullptr, *Agua5 = nullptr, *Agua6 = nullptr, *Agua7 = nullptr, *Agua8 = nullptr;

    FuenteTest3() { heightTest_ = false; }

    void onFirstRun() override;
    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doProcessEnter() override;
    void doInstanciarAgua() override;
    void doInstanciarAgua1();
    void doDestroyAgua();
    void doInstanciarFuente();
    void doActivarEsfera() override;
    void doActivarEsfera0();
    void doExit() override;
    void doReceivefromAguas() override;
    void doProcessUnionAguas() override;

    // The colour filter; true when the tag passes.
    bool filtro(const std::string& tag);
};

// Older inlets that no wiring sets up: FuenteTest (colours 1-2, moves its spheres in and out)
// and FuenteTest2 (colours 1-3, shows and hides them). Neither runs the origin search; an
// arrival at a wet piece waits (`activarDiferido`) until the piece is dry. The older basin
// inlets FuenteCubeta and FuenteCubetaA build on the same steps.
class FuenteTest : public Inlet {
public:
    bool activarDiferido = false;
    TemplateRef prefabAguaN[4]{};  // inflow per colour 1..3
    TemplateRef prefabAgua = nullptr;
    MaterialPtr materialAmarillo, materialRojo, materialAzul;

    void onCreated() override;
    void onFirstRun() override;
    void onFrame() override;
    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doActivarEsfera();
    void doDesactivarEsfera();

protected:
    // The form of the steps: FuenteTest and FuenteCubeta move their spheres, know colours 1 and
    // "any other" = 2, and do not track their feeding sphere; FuenteTest2 and FuenteCubetaA
    // show and hide them, know colours 1..3 and track the sphere.
    bool movesSpheres_ = true;
    bool tracksFeeding_ = false;
    bool side5Inflow_ = false;
    bool showsCascadeSphere_ = false;  // FuenteCubetaA also shows the tagged cascade sphere
    // The jet cloned with the inflow (older basins), by colour.
    virtual TemplateRef jet() const { return nullptr; }
    virtual void chooseColour(const std::string& tag);
    void arriveOlder(platform::Volume& other);
    void leaveOlder();
    void fill();
};

class FuenteTest2 : public FuenteTest {
public:
    FuenteTest2() {
        movesSpheres_ = false;
        tracksFeeding_ = true;
        side5Inflow_ = true;
    }
};

}  // namespace water
