// Basins: the goal pieces' inlets. A basin accepts only water of its own colour: that water
// fills it (basin water and, by kind, a jet) and passes on through its outlets and cascades;
// water of another colour shows the basin's refusal plane in that colour and goes no further.
// Also the older basin inlets that no wiring sets up.
//
// Side- and colour-indexed families are arrays (see water/inlet.h): prefabAguaN[2] is
// `prefabAgua2`, materialColor[4] is `materialColor4`.
#pragma once

#include <cstdint>
#include <string>

#include "water/inlet.h"

namespace water {

class AguasControlB;

// Basin inlet (wired by AguaControlCubB / AguaControlCubC, junction AguasControlB).
class FuenteCubetaB : public Inlet {
public:
    int colorCubeta = 0;   // the basin's colour 1..4
    int colorCubeta1 = 0;  // colour of the last tag tested
    int tipoFuente = 1;    // 2 low jet, 3 no jet, other values high jet
    Node* planoNoEntra = nullptr;
    MaterialPtr materialColor[5];
    TemplateRef prefabAguaN[5]{};
    TemplateRef prefabFuenteN[5]{};
    TemplateRef prefabAgua = nullptr;
    TemplateRef prefabFuente = nullptr;

    void onCreated() override;
    void onFirstRun() override;
    void onFrame() override;
    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doProcessEnter();
    void doInstanciarAgua();
    void doActivarEsfera();
    void doExit() override;
    void doReceivefromAguas() override;

    AguasControlB* basinJunction();

protected:
    // Colours this member knows (others keep the previous colour number) and whether every
    // fill makes the jet.
    int maxColour_ = 4;
    bool alwaysJet_ = false;
};

// The same basin inlet for colours 1..3 only, always with a jet.
class FuenteCubetaC : public FuenteCubetaB {
public:
    FuenteCubetaC() {
        maxColour_ = 3;
        alwaysJet_ = true;
    }
};

// Older basin inlet without origin search (junction AguasControl): behaves like FuenteTest2
// for water of its colour `colorCubeta` (1..3) and ignores every other colour entirely; fills
// with the inflow and a jet.
class FuenteCubetaA : public FuenteTest {
public:
    int colorCubeta = 0;
    TemplateRef prefabFuenteN[4]{};  // jet per colour 1..3
    TemplateRef prefabFuente = nullptr;

    FuenteCubetaA() {
        movesSpheres_ = false;
        tracksFeeding_ = true;
        side5Inflow_ = true;
        showsCascadeSphere_ = true;
    }
    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;

protected:
    TemplateRef jet() const override { return prefabFuente; }
    void chooseColour(const std::string& tag) override;
};

// Oldest basin inlet: FuenteTest (no colour filter, colours 1 and "any other" = 2, moving
// spheres) plus a jet.
class FuenteCubeta : public FuenteTest {
public:
    TemplateRef prefabFuenteN[3]{};  // jet per colour 1..2
    TemplateRef prefabFuente = nullptr;

protected:
    TemplateRef jet() const override { return prefabFuente; }
    void chooseColour(const std::string& tag) override;
};

// Older basin inlet that clones no water: it starts the jet behaviour CascadaTest1 on `Fuente1`
// and shows the jet's sphere `esferaFuente1`.
class FuenteCubeta2 : public Inlet {
public:
    bool activarDiferido = false;
    Node* esferaFuente1 = nullptr;
    Node* Fuente1 = nullptr;

    void onFirstRun() override;
    void onFrame() override;
    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doActivarEsfera();
    void doDesactivar();

private:
    void take();
};

// Outlet without junction or colour: shows its `Fuente` node while water touches it and moves
// its outlets in and out; the outlets keep their template tags.
class FuenteSalida : public Inlet {
public:
    Node* Fuente = nullptr;

    void onTriggerStart(platform::Volume& other) override;
    void onTriggerEnd(platform::Volume& other) override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doActivarEsfera();
    void doDesactivarEsfera();
};

}  // namespace water
