// Piece wiring: the behaviours on a piece's water controller that turn the channel layout the
// piece set-up writes (open sides, centre directions, colour, kind) into the state of the
// piece's inlets and junction, once, when the controller first runs. Also the fountain wiring
// and the small follower `union_`.
//
// The piece set-up fills in the layout fields (ori*, dirCentro*, activarFuente, excepcionMap1,
// tipoPieza, colorCubeta, color, tipoFuente, cascada*) between the controller's creation and its
// first run; the node fields are set by the controller templates.
#pragma once

#include "platform/behaviour.h"
#include "platform/node.h"

namespace water {

// Wiring of channel pieces: FuenteTest1 inlets, AguasControl junction, sides 1..6.
class AguaControl : public platform::Behaviour {
public:
    // Open sides (written by the piece set-up).
    bool ori1 = false, ori2 = false, ori3 = false, ori4 = false, ori5 = false, ori6 = false;
    // Centre-surface direction for water entering at sides 1..4 (written by the piece set-up).
    int dirCentro1 = 0, dirCentro2 = 0, dirCentro3 = 0, dirCentro4 = 0;
    bool activarFuente = true;
    bool excepcionMap1 = false;

    // Template nodes: the inlet node of each side, the cascade node of sides 1..4, the
    // junction node and the top landing node.
    platform::Node *origen1 = nullptr, *origen2 = nullptr, *origen3 = nullptr, *origen4 = nullptr,
                   *origen5 = nullptr, *origen6 = nullptr;
    platform::Node *cascada1 = nullptr, *cascada2 = nullptr, *cascada3 = nullptr, *cascada4 = nullptr;
    platform::Node* aguas = nullptr;
    platform::Node* esferaCentro = nullptr;

    void onFirstRun() override;

    bool ori(int side) const;
    int dirCentro(int side) const;
    // The template's node field of a side: `origen1` ... `origen6`, `cascada1` ... `cascada4`.
    platform::Node** origenSlot(int side);
    platform::Node** cascadaSlot(int side);
};

// Wiring of coloured goal pieces: FuenteTest3 inlets, AguasControl3 junction, sides 1..6.
class AguaControlC : public AguaControl {
public:
    int tipoPieza = 0;
    // Accepted colour, 0 = any (written by the piece set-up when the piece first runs).
    int colorCubeta = 0;

    void onFirstRun() override;
};

// Wiring of basins: FuenteCubetaB inlets, AguasControlB junction, sides 1..5.
class AguaControlCubB : public platform::Behaviour {
public:
    bool ori1 = false, ori2 = false, ori3 = false, ori4 = false, ori5 = false;
    int color = 0;       // the basin's colour 1..4
    int tipoFuente = 1;  // basin kind: 2 low jet, 3 no jet, other values high jet

    platform::Node *origen1 = nullptr, *origen2 = nullptr, *origen3 = nullptr, *origen4 = nullptr,
                   *origen5 = nullptr;
    platform::Node *cascada1 = nullptr, *cascada2 = nullptr, *cascada3 = nullptr, *cascada4 = nullptr;
    platform::Node* aguas = nullptr;

    void onFirstRun() override;

    bool ori(int side) const;
    // The template's node field of a side: `origen1` ... `origen5`, `cascada1` ... `cascada4`.
    platform::Node** origenSlot(int side);
    platform::Node** cascadaSlot(int side);
};

// The same wiring under a second name (a template may carry either).
class AguaControlCubC : public AguaControlCubB {};

// Wiring of the stone fountain: removes the inlets of closed sides 1..4.
class AguaControlPFuente : public platform::Behaviour {
public:
    bool ori1 = false, ori2 = false, ori3 = false, ori4 = false;
    platform::Node *origen1 = nullptr, *origen2 = nullptr, *origen3 = nullptr, *origen4 = nullptr;

    void onFirstRun() override;
};

// Fountain wiring: gives each pouring side's cascade (CascadaTest2) and sphere the fountain's
// colour and shows the sphere; removes the cascade node and sphere of the other sides.
class AguaControlFuente : public platform::Behaviour {
public:
    bool cascada1 = false, cascada2 = false, cascada3 = false, cascada4 = false;  // pouring sides
    int color = 0;                                                                // 1..4

    platform::Node *casc1 = nullptr, *casc2 = nullptr, *casc3 = nullptr, *casc4 = nullptr;
    platform::Node *esfera1 = nullptr, *esfera2 = nullptr, *esfera3 = nullptr, *esfera4 = nullptr;

    void onFirstRun() override;
};

// Follower: every frame its node takes the world position of `trSegmento` (when set).
// ("union" is a keyword, hence the trailing underscore.)
class union_ : public platform::Behaviour {
public:
    platform::Node* trSegmento = nullptr;
    int test1 = 0, test2 = 0;

    void onFirstRun() override;
    void onFrame() override;
};

}  // namespace water
