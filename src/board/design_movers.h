// Block placement in the level designer. MoveBloqueDesign2 is the designer's mover: it picks any
// piece whose body is on the pick layer "bloque" (in the designer the set-up leaves every template
// layer in place, so fixed pieces move too), carries it above the board, snaps the landing marker
// to the cell under the finger and lands the block in a fixed number of frames. There is no
// pause, dialog, movable-pieces check, sound, height limit or climbing. The board-size buttons of
// the designer write its lower bounds (the statics minX ... minZ2).
//
// MoveBloqueDesign is the older mover: every placement is immediate, the sensor spheres are never
// hidden, the bounds are fixed to the 5 x 5 board and nothing refuses a target.
//
// Configured values chosen for the designer screens (docs/decisions/designer.md): distancia 12.1,
// subeRayo 4.2, arribay 7.92 (one stack level), mascara {default, "bloque", "Suelo1"},
// mascaraSuelo {default, "bloque", "Suelo1"}, mascaraSuelo1 {"Suelo1"}.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/behaviour.h"
#include "platform/collision.h"
#include "platform/math.h"
#include "platform/node.h"
#include "water/common.h"

namespace board {

// The parts both designer movers share: markers, masks, the pick test and the stacking probe.
class DesignMoverBase : public platform::Behaviour {
public:
    static constexpr float kGuideOffset = 4.2f;  // a block's root stands this far above its surface
    static constexpr float kLift = 35.0f;        // carry height above the target

    // --- configured ---
    platform::Node* planoGuia = nullptr;   // landing marker
    platform::Node* planoGuia1 = nullptr;  // refusal marker
    platform::Node* esferaGuia = nullptr;  // pointer marker
    platform::Node* esferita = nullptr;    // probe marker
    std::uint32_t mascara = 0;             // layers that make a block unpickable when found above it
    std::uint32_t mascaraSuelo = 0;        // stacking probe layers
    float sphereRadius = 1.0f;
    float distancia = 12.1f;
    float subeRayo = 4.2f;
    float arribay = 7.92f;
    float varx = -20, vary = 20;

    // --- working state ---
    water::NodeRef getTarget;  // the picked body; its parent (the block's root) is what moves
    bool isMouseDragging = false;
    bool faseA = false;
    platform::Node* target1 = nullptr;
    float hitx = 0, hity = 0, hitz = 0;
    float variax = 0, variay = 0, variaz = 0;
    float orix = 0, oriy = 0, oriz = 0;
    bool checkCollision = false;
    bool checkCollisionTarget1 = false;
    int capa = 0;
    platform::Vec3 puntoFinal;
    int contadorDown = 0, contadorUp = 0, contadorDragging = 0;

    // The picked block's root node, or nullptr.
    platform::Node* pickedRoot() const;
    // The masks described above, from the registered layer names.
    virtual void useDefaultMasks();

    void onCreated() override;
    void onFirstRun() override;

    // Pick test: the ray through the pointer meets a body on "bloque" with nothing on `mascara`
    // within `sphereRadius` of the point `distancia` above it; the body then goes to layer 2.
    platform::Node* ReturnClickedObject();

protected:
    // The carry ray's hit for the pointer offset by (varx, vary); nullopt when nothing is hit.
    std::optional<platform::RayHit> carryHit() const;
    // Raises `variay` by `arribay` while the stacking probe touches, with at most `tests` new tests
    // and one raise more without a test when the last test still touched. `marks` (may be null)
    // are set for each raise after a test, in order.
    void raiseOverStack(std::uint32_t mask, int tests, bool* marks[]);
    void setSpheresShown(bool on);
};

class MoveBloqueDesign2 : public DesignMoverBase {
public:
    static constexpr float kHitBoundZ = 120.0f;
    static constexpr float kTargetBound = 100.0f;
    static constexpr int kSpheresBackFrame = 16;
    static constexpr int kSnapFrame = 31;

    // Lower bounds of the pointer hit point (minX, minZ) and of the target (minX2, minZ2), written
    // by the designer's board-size buttons; the 5 x 5 values to begin with.
    static inline float minX = -40, minX2 = -20, minZ = -40, minZ2 = -20;
    // Puts the bounds back to the 5 x 5 values.
    static void resetBounds();
    // The bounds of a board of 5, 6 or 7 cells a side (other sizes: 5).
    static void setBoardBounds(int cells);

    std::uint32_t mascaraSuelo1 = 0;  // refusal probe layers
    float smoothSpeed = 10.5f;        // landing rate
    float smoothSpeed1 = 2.4f;        // carry rate

    bool fijarPieza = false;
    int contadorFijar = 0;
    bool check1 = false, check2 = false, check3 = false;
    bool checkSuelo1 = false;

    void useDefaultMasks() override;
    void onFirstRun() override;
    void onFrame() override;

    void doProcessMove();
    void doCheckTarget1();
    void doCheckTarget3();
    void doBloquearCascadasTarget() { setSpheresShown(false); }
    void doDesbloquearCascadasTarget() { setSpheresShown(true); }

    bool landing() const { return fijarPieza; }

private:
    void press();
    void release();
    void landingStep();
};

class MoveBloqueDesign : public DesignMoverBase {
public:
    static constexpr float kHitMinX = -40, kHitMinXTo = -30;
    static constexpr float kHitMinZ = -40, kHitMaxZ = 120;
    static constexpr float kTargetMin = -20, kTargetMax = 100;

    float smoothSpeed = 2.5f;  // not used for placement

    void onFrame() override;
    void doProcessMove();
    void doCheckTarget1();

private:
    void press();
    void release();
};

}  // namespace board
