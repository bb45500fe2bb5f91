// Cascades and jets. A cascade behaviour on a side's cascade node measures every frame how many
// levels the floor of the neighbouring cell lies below, builds a cascade clone of the water's
// colour sized for that drop and puts its exit sphere at the foot, where it feeds the lower
// piece; with no drop it closes the channel at the edge or shows an end plane. Fountains pour
// through CascadaTest2; the jets put a small upward fountain on a piece while nothing covers it.
//
// Colour-indexed templates and materials are arrays indexed by colour number: prefabCas_1[2] is
// `prefabCas2_1`, materialColor[3] is `materialColor3`; index 0 is unused.
#pragma once

#include <cstdint>
#include <string>

#include "water/inlet.h"

namespace water {

// Shared placement fields of the measuring cascades.
class CascadeBase : public platform::Behaviour {
public:
    bool cascada1 = false, cascada2 = false, cascada3 = false, cascada4 = false;  // the side served
    int color = 1;
    int altura = 0;
    int altura_old = 0;
    Node* esferaSalida = nullptr;
    std::uint32_t mascaraSuelo = 0;
    float sphereRadius = 2.0f;
    float distancia_x = 0, distancia_z = 0;
    float var_x = 0, var_y = 0, var_z = 0, var_rota = 0;
    float varScalex = 1, varScaley = 1, varScalez = 1;
    float varx_esfera = 0, vary_esfera = 0, varz_esfera = 0;
    Node* cascada = nullptr;  // the cascade clone
    Vec3 vector2;             // centre of the probe that found the floor

    // The side served: the highest-numbered flag that is set, 0 with none.
    int side() const;

protected:
    // Clone height, scale and horizontal offset of one drop height.
    struct Placement {
        float y;
        Vec3 scale;
        float offset;
    };

    // Probe offset, clone turn and exit sphere of the side (the channel cascades' constants).
    void sideConstants();
    // Clone turn (90, 180, 270, 0) and exit sphere of the side, for the older one-template cascades.
    void olderSideConstants();
    // Takes the placement of the drop: clone height and scale, offset along the side's axis.
    void place(const Placement& p);
    // Drop measurement over `levels` (world units below the node); returns the index of the
    // first level whose probe touches, or `none`.
    int measure(const float* levels, int count, int none, float offX, float offZ);
    // Sets the horizontal offset of the clone along the side's axis.
    void placeAlongSide(float offset);
    Node* buildClone(TemplateRef t);
    void removeCascadeClone() { removeClone(runtime(), cascada); }
    // Landing test where the floor was found (`vector2`): on a piece top tagged "Map1" the filter
    // sphere shows at the foot, `a[drop]` out along the side, at height c4 or c5 for drops 4 and 5
    // and 0.35 - 0.76 x drop otherwise; elsewhere it is hidden.
    void landing(Node* filter, const float (&a)[6], float c4, float c5);
    // Puts the exit sphere at local height `y` at the foot and shows it.
    void showExitSphere(float y);
};

// Cascade of channel, goal and basin pieces, driven by the inlet that shows it and sets `color`.
class CascadaTest : public CascadeBase {
public:
    int color_old = 1;
    bool tipoChorro = false;
    Node* esferaFiltrante = nullptr;
    Node* plano = nullptr;
    Node* planoCurvo = nullptr;
    Node* planoFin = nullptr;
    MaterialPtr materialColor[5];
    TemplateRef prefabCas_1[5]{};   // drops 1..3
    TemplateRef prefabCas_2[5]{};   // drops 4..5
    TemplateRef prefabUnionN[5]{};  // closing clone
    std::uint32_t mascaraDefault = 0;
    float sphereRadius1 = 2.0f;
    float var_x1 = 0, var_z1 = 0, var_rota1 = 0, distancia_x1 = 0, distancia_z1 = 0;
    bool desactivar = false;
    bool instanciar = false;
    Node* Agua2 = nullptr;  // the closing clone

    void onActivated() override;
    void onFirstRun() override;
    void onFrame() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void doActivarEsferaSalida();
    void doDesactivarPlanoFin();

private:
    void rebuild();
    void removeCascade();
    void build();
    void blocked();
};

// Fountain cascade (on the fountain's casc1..casc4, coloured by AguaControlFuente).
class CascadaTest2 : public CascadeBase {
public:
    Node* esferaFiltrante = nullptr;
    TemplateRef prefabCas_1[5]{};  // drop 1
    TemplateRef prefabCas_2[5]{};  // drops 2..3
    TemplateRef prefabCas_3[5]{};  // drops 4..5

    void onFirstRun() override;
    void onFrame() override;

private:
    void build();
    // Where the side's sphere stands before any cascade moved it: the spot that feeds a block
    // standing beside the fountain at its own level.
    Vec3 levelSpherePosition_{};
    // Frames until the sphere goes back there; it stays hidden meanwhile so that the pieces it fed
    // from below see it gone and drain.
    int levelShowIn_ = 0;
};

// Older cascade with a configured colour 1..3.
class CascadaTestB : public CascadeBase {
public:
    int color_old = 1;
    Node* planoFin = nullptr;
    MaterialPtr materialColor[4];
    TemplateRef prefabCas_1[4]{};
    TemplateRef prefabCas_2[4]{};

    void onFirstRun() override;
    void onFrame() override;

private:
    void build();
};

// Older cascade with one template that always probes towards -z.
class CascadaTest4 : public CascadeBase {
public:
    TemplateRef prefabCascada = nullptr;
    Node* esferita = nullptr;  // marker moved to every probe centre

    void onFirstRun() override;
    void onFrame() override;
};

// Older cascade built once with a fixed drop of 2.
class CascadaSalida : public CascadeBase {
public:
    TemplateRef prefabCascada = nullptr;

    void onFirstRun() override;
    void onFrame() override;
};

// Jet while nothing covers the node; started by the older basin inlet FuenteCubeta2.
class CascadaTest1 : public platform::Behaviour {
public:
    int activa = 0;
    int color = 1;
    bool creada = false;
    float distan_y = 8.0f;  // height of the cover probe above the node
    Node* esferita = nullptr;
    Node* fuente = nullptr;
    TemplateRef prefabFuenteN[5]{};
    TemplateRef prefabFuente = nullptr;
    std::uint32_t mascaraSuelo = 0;

    void onFirstRun() override;
    void onFrame() override;

protected:
    bool covered();
};

// Jet that is itself a source: shows and tags its exit sphere when the jet is made.
class CascadaTest3 : public CascadaTest1 {
public:
    Node* esferaSalida = nullptr;

    void onFirstRun() override;
    void onFrame() override;
};

// Shows the cascade spheres (names containing "esferaCas") beside its node; the cascade
// template calls it.
class EndCascada : public platform::Behaviour {
public:
    Node* esferaSalida = nullptr;

    void activaEsferaSalida();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

}  // namespace water
