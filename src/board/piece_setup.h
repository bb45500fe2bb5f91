// Piece set-up: the behaviour every piece template carries. When it is created it clones the
// piece's water controller and hands it the channel layout; when it first runs (after the loader
// or the designer wrote the fixed, texture and colour fields) it applies materials, plants, tags
// and layers. Also the floor material by mode and the two volume switches of the game screen.
//
// Geometry (docs/geometry.md): the piece root is the set-up frame, scaled x10 around a body that
// spans -1..1; the water controller is cloned at local scale 0.1 so its own frame is in world units
// (fountains keep scale 1). Plant offsets below are in the set-up frame.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "levels/family_piece.h"
#include "levels/save.h"
#include "platform/behaviour.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "state/goal_piece.h"

namespace board {

using platform::Material;
using platform::Node;
using platform::TemplateRef;
using MaterialRef = std::shared_ptr<Material>;

// Registers the game's named layers ("Objeto", "bloque", "Suelo1", "entrada"); safe to call again.
void defineLayers();
// Layer index by name, registering the game's layers first when needed.
int layerOf(std::string_view name);

// Board size (5, 6 or 7 cells a side) of a level, from the smallest x or z of its pieces.
int boardSizeFor(const levels::Save& save);
// The lowest cell coordinate (x and z) of a board; the far corner is always 60.
float lowestCell(int boardSize);

// Plant templates and the working values of the next plant clone, shared by the members that
// decorate grass-covered pieces.
struct PlantFields {
    TemplateRef plantasPrefab1 = nullptr;
    TemplateRef plantasPrefab3 = nullptr;
    TemplateRef plantasPrefab4 = nullptr;
    TemplateRef plantasPrefab5 = nullptr;
    float posx = 0, posy = 0, posz = 0;
    float var_rota = 0;
    float varScalex = 1, varScaley = 1, varScalez = 1;
};

// The texture materials; `materialTextura4` ... `materialTextura6` belong to the flags
// `esTextura5` ... `esTextura7` (texture 4 adds plants instead of a material).
struct MaterialFields {
    MaterialRef materialFijo, materialTextura2, materialTextura3, materialTextura4, materialTextura5,
        materialTextura6;
};

// Channel blocks.
class ControlPieza : public platform::Behaviour, public PlantFields, public MaterialFields, public levels::FamilyPiece {
public:
    Node* objeto = nullptr;
    Node* objeto1 = nullptr;
    TemplateRef prefabAguaControl = nullptr;
    bool origen1 = false, origen2 = false, origen3 = false, origen4 = false, origen5 = false, origen6 = false;
    int dirCentro1 = 0, dirCentro2 = 0, dirCentro3 = 0, dirCentro4 = 0;
    bool activarFuente = true;
    bool excepcionMap1 = false;
    bool esPiezaFija = false, esTextura2 = false, esTextura3 = false, esTextura4 = false, esTextura5 = false,
         esTextura6 = false, esTextura7 = false;

    Node* agua() const { return Agua; }
    levels::Family family() const override { return levels::Family::ControlPieza; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void onCreated() override;
    void onFirstRun() override;

private:
    Node* Agua = nullptr;
    bool orig1 = false, orig2 = false, orig3 = false, orig4 = false, orig5 = false, orig6 = false;
};

// Coloured goal pieces (counted as goals by the completion monitor).
class ControlPiezaC : public state::GoalPiece, public PlantFields, public levels::FamilyPiece {
public:
    Node* objeto = nullptr;
    Node* objeto1 = nullptr;
    Node* circulo = nullptr;
    MaterialRef material1, material2, material3, material4;
    TemplateRef prefabAguaControl = nullptr;
    bool origen1 = false, origen2 = false, origen3 = false, origen4 = false, origen5 = false, origen6 = false;
    int dirCentro1 = 0, dirCentro2 = 0, dirCentro3 = 0, dirCentro4 = 0;
    bool activarFuente = true;
    bool excepcionMap1 = false;
    int tipoPieza = 0;
    int color = 0;
    bool esPiezaFija = false, esTextura4 = false;

    Node* agua() const { return Agua; }
    levels::Family family() const override { return levels::Family::ControlPiezaC; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void setColour(int colour) override { color = colour; }
    void onCreated() override;
    void onFirstRun() override;

private:
    Node* Agua = nullptr;
    bool orig1 = false, orig2 = false, orig3 = false, orig4 = false, orig5 = false, orig6 = false;
};

// Basins counted as goals.
class ControlPiezaCubetaB : public state::GoalPiece, public levels::FamilyPiece {
public:
    Node* objeto = nullptr;
    Node* objeto1 = nullptr;
    MaterialRef materialFijo, materialFijo1;
    TemplateRef prefabAguaControl = nullptr;
    bool ori1 = false, ori2 = false, ori3 = false, ori4 = false, ori5 = false;
    int tipoFuente = 1;
    int color = 0;
    bool esPiezaFija = false;

    Node* agua() const { return Agua; }
    levels::Family family() const override { return levels::Family::ControlPiezaCubetaB; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void onCreated() override;
    void onFirstRun() override;

private:
    Node* Agua = nullptr;
    bool orig1 = false, orig2 = false, orig3 = false, orig4 = false, orig5 = false;
};

// Basins that are not goals (no flags, no materials).
class ControlPiezaCubetaC : public platform::Behaviour {
public:
    Node* objeto = nullptr;
    TemplateRef prefabAguaControl = nullptr;
    bool ori1 = false, ori2 = false, ori3 = false, ori4 = false, ori5 = false;
    int tipoFuente = 1;
    int color = 0;

    Node* agua() const { return Agua; }
    void onCreated() override;

private:
    Node* Agua = nullptr;
    bool orig1 = false, orig2 = false, orig3 = false, orig4 = false, orig5 = false;
};

// Fountains; the water controller keeps full scale.
class ControlPiezaFuente : public platform::Behaviour, public PlantFields, public MaterialFields, public levels::FamilyPiece {
public:
    Node* objetoRenderer = nullptr;
    Node* objetoCollider = nullptr;
    Node* objeto = nullptr;  // the most recent plant clone
    TemplateRef prefabAguaControl = nullptr;
    bool cascada1 = false, cascada2 = false, cascada3 = false, cascada4 = false;
    int color = 0;
    bool indicadorSuelo1 = false;
    bool esPiezaFija = false, esTextura2 = false, esTextura3 = false, esTextura4 = false, esTextura5 = false,
         esTextura6 = false, esTextura7 = false;

    Node* agua() const { return Agua; }
    levels::Family family() const override { return levels::Family::ControlPiezaFuente; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void onCreated() override;
    void onFirstRun() override;

private:
    Node* Agua = nullptr;
};

// The stone fountain (no `esTextura4`).
class ControlPiezaPfuente : public platform::Behaviour, public MaterialFields, public levels::FamilyPiece {
public:
    Node* objeto = nullptr;
    TemplateRef prefabAguaControl = nullptr;
    bool ori1 = false, ori2 = false, ori3 = false, ori4 = false;
    bool esPiezaFija = false, esTextura2 = false, esTextura3 = false, esTextura5 = false, esTextura6 = false,
         esTextura7 = false;

    Node* agua() const { return Agua; }
    levels::Family family() const override { return levels::Family::ControlPiezaPfuente; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void onCreated() override;
    void onFirstRun() override;

private:
    Node* Agua = nullptr;
    bool orig1 = false, orig2 = false, orig3 = false, orig4 = false;
};

// Plain and pillared fixed blocks: nothing happens unless `esPiezaFija`.
class ControlFijo : public platform::Behaviour, public PlantFields, public MaterialFields, public levels::FamilyPiece {
public:
    Node* objeto = nullptr;
    Node* objeto1 = nullptr;
    Node *pilar1 = nullptr, *pilar2 = nullptr, *pilar3 = nullptr, *pilar4 = nullptr;
    bool esPiezaFija = false, esTextura2 = false, esTextura3 = false, esTextura4 = false, esTextura5 = false,
         esTextura6 = false, esTextura7 = false;

    levels::Family family() const override { return levels::Family::ControlFijo; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void onFirstRun() override;
};

// Lateral bricks: a refusing "Map" surface with an optional climbing plant.
class cambiaMascara : public platform::Behaviour, public PlantFields, public MaterialFields, public levels::FamilyPiece {
public:
    Node* objetoRenderer = nullptr;
    Node* objetoCollider = nullptr;
    Node* objeto = nullptr;  // the plant clone
    bool esPiezaFija = false, esTextura2 = false, esTextura3 = false, esTextura4 = false, esTextura5 = false,
         esTextura6 = false, esTextura7 = false;

    levels::Family family() const override { return levels::Family::cambiaMascara; }
    levels::PieceFlags familyFlags() const override;
    void setFamilyFlags(const levels::PieceFlags& flags) override;
    void onCreated() override;
    void onFirstRun() override;
};

// Floor material by the current mode, applied to its own node's renderer when created.
class ConfigSuelo : public platform::Behaviour {
public:
    MaterialRef material1, material2, material3;
    void onCreated() override;
};

// Switches the box volumes of the nodes "area" and "area1" off while its node is shown, on the
// game screen only.
class Coldisable : public platform::Behaviour {
public:
    void onActivated() override;
    void onDeactivated() override;

private:
    void apply(bool volumesOn);
    Node* area1 = nullptr;
    Node* area2 = nullptr;
};

// The same with configured nodes and on every screen.
class colDisableScript : public platform::Behaviour {
public:
    Node* area1 = nullptr;
    Node* area2 = nullptr;
    void onActivated() override;
    void onDeactivated() override;
};

// ---- the family behaviour of a piece, as the loader and the writers see it ----

// The flags of the family behaviour `family` on `piece` (see levels::familyFlags).
inline std::optional<levels::PieceFlags> familyFlags(const Node& piece, levels::Family family) {
    return levels::familyFlags(piece, family);
}
// Writes the flags the family behaviour declares (see levels::setFamilyFlags).
inline bool setFamilyFlags(Node& piece, levels::Family family, const levels::PieceFlags& flags) {
    return levels::setFamilyFlags(piece, family, flags);
}

}  // namespace board
