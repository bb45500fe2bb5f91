// Block dragging on the game screen: one BlockMovment picks a movable block under the pointer,
// carries it above the board (rising over blocks it touches), snaps a landing marker to the cell
// under the finger when that cell may take the block, and on release lowers the block onto the last
// accepted cell, hiding its sensor-sphere groups while it is off the board.
//
// Configured values chosen for the game's boards (see docs/decisions/board-play.md):
//   distancia 12.1, subeRayo 4.2, arribay 7.92, factorDiferencia = factorDiferencia1 = 0.02,
//   minX = minZ = minX2 = minZ2 = the board's lowest cell centre (configureBoard), and the masks
//   mascara = {default, "bloque", "Suelo1"}, mascaraBloque = {default, "bloque", "Suelo1"},
//   mascaraSuelo = {default, "bloque"}, mascaraSuelo1 = {"Suelo1"}.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/node_handle.h"
#include "water/common.h"

namespace board {

using platform::Node;
using platform::Vec3;

class BlockMovment : public platform::Behaviour {
public:
    // Constants of the move.
    static constexpr float kGuideOffset = 4.2f;   // a block's root stands this far above its surface
    static constexpr float kLift = 35.0f;         // carry height above the target
    static constexpr float kCarryStep = 10.0f;    // rise per frame of contact while carried
    static constexpr float kProbeSpread = 10.0f;  // x/z offset of the four carry probes
    static constexpr float kTargetHeightLimit = 53.0f;
    static constexpr float kTargetBound = 80.0f;
    static constexpr float kHitBound = 100.0f;
    static constexpr int kSoundSettle = 3;

    // True from a successful pick until the block has settled.
    static inline bool MoviendoBloque = false;

    // --- configured ---
    Node* planoGuia = nullptr;        // landing marker
    Node* planoGuia1 = nullptr;       // refusal marker
    Node* esferaGuia = nullptr;       // pointer marker
    Node* esferita = nullptr;         // probe marker
    std::uint32_t mascara = 0;        // layers that make a block unpickable when found above it
    std::uint32_t mascaraBloque = 0;  // layers the carried block rises over
    std::uint32_t mascaraSuelo = 0;   // layers that occupy a target (stacking probe)
    std::uint32_t mascaraSuelo1 = 0;  // layers that refuse a target
    float sphereRadius = 1.0f;
    float distancia = 12.1f;
    float subeRayo = 4.2f;
    float arribay = 7.92f;
    float minX = -20, minZ = -20;
    float minX2 = -20, minZ2 = -20;
    float varx = -20, vary = 20;
    float smoothSpeed = 10.5f;
    float smoothSpeed1 = 2.4f;
    float factorDiferencia = 0.02f;
    float factorDiferencia1 = 0.02f;

    // --- working state ---
    platform::NodeRef getTarget;  // the picked body; its parent (the block's root) is what moves
    bool isMouseDragging = false;
    bool faseA = false;
    bool fijarPieza = false;
    bool inicioFijacion = true;
    float arriba = 0;
    Node* target1 = nullptr;
    float hitx = 0, hity = 0, hitz = 0;
    float variax = 0, variay = 0, variaz = 0;
    float orix = 0, oriy = 0, oriz = 0;
    bool planoG = false;
    bool checkSuelo1 = false;
    bool checkPieza = false;
    bool checkCollision = false;
    bool checkCollisionTarget1 = false;
    bool checkCollisionTarget4 = false;
    int capa = 0;
    Vec3 puntoFinal;
    Vec3 puntoComienzoFijacion;
    float diferenciaInicial = 0, diferencia = 0;
    float porcentajeDiferencia = 0, porcentajeDiferencia1 = 0;
    Vec3 hitPosition, hitPosition1, hitPosition2, vector, vector1;
    Node* esferaCentro = nullptr;

    // Sets the pointer and target lower bounds to the lowest cell of a board of `cells` x `cells`.
    void configureBoard(int cells);
    // The masks described above, from the registered layer names.
    void useDefaultMasks();

    ~BlockMovment() override;
    void onCreated() override;
    void onFirstRun() override;
    void onFrame() override;
    void onRemoved() override;

    // The steps of the move (the per-frame dispatcher calls them; public for tools and tests).
    void HandleMouseSwipe();
    void doProcess1();
    Node* ReturnClickedObject();
    void doProcessMove();
    void doEnd();
    void doFijarPieza();
    void doCheckTarget1();
    void doCheckTarget3();
    void doCheckCollisionPieza();
    bool doCheckColl(Vec3 center);
    void doBloquearCascadasTarget();
    void doDesbloquearCascadasTarget();

    // Screen points for playing a move with the pointer (scripted play, autoplay), from the main
    // camera; nullopt when the point is behind the camera or off the screen. pressPointFor: where
    // a press hits `world` (e.g. the centre of a block's top face). aimPointFor: where to hold the
    // finger so that the carry ray, offset by (varx, vary) from the finger, hits `world`.
    std::optional<platform::Vec2> pressPointFor(Vec3 world) const;
    std::optional<platform::Vec2> aimPointFor(Vec3 world) const;
    // The centre of the top face of the block whose root is `root`, and of the surface a block
    // dropped on cell (x, z) over `stack` blocks would land on.
    static Vec3 blockTop(const Node& root);
    static Vec3 cellTop(float x, float z, int stack);

    // The picked block's root node, or nullptr.
    Node* pickedRoot() const;
    // Carrying (Carrying or first frame pending) or settling.
    bool carrying() const { return isMouseDragging; }
    bool settling() const { return fijarPieza; }

private:
    void setSpheresShown(bool on);
    void endMove();
    Node* ensureMarker(Node*& marker, const char* name, bool hidden);
    bool movedBlock_ = false;  // this instance set MoviendoBloque
    Vec3 pickedFrom_;          // where the carried block's root stood when it was picked
};

}  // namespace board
