// Small visual behaviours of the water pieces and the game screen: the texture scroller on
// channel surfaces, the random backdrop and sky look of a level, and two speed holders.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render.h"
#include "water/common.h"

namespace water {

// Scrolls the main texture of `rend`'s material so the water seems to flow. A renderer named
// "Sphere" inside a cascade ("Casc" in an ancestor's name) takes the cascade's colour and scrolls
// vertically instead.
class scrollTest1 : public platform::Behaviour {
public:
    platform::MeshRenderer* rend = nullptr;
    float scrollSpeed_X = 0.8f, scrollSpeed_Y = 0;
    float offsetInicialX = 0, offsetInicialY = 0;
    int tipoOffset = 0;  // 1: start y offset 0; 2: start y offset 0.5
    float offsetX = 0, offsetY = 0;
    bool b = false;  // sphere mode

    void onFirstRun() override;
    void onFrame() override;
};

// A random backdrop material and particle effect for the level, 0.2 s after the screen starts.
class ObjectColors : public platform::Behaviour {
public:
    std::vector<Node*> AllSceneObject;
    std::vector<std::shared_ptr<platform::Material>> objectMat;
    std::vector<Node*> allParticle;
    // Name of the current level's first piece (set by the game screen from the loaded record).
    std::function<std::string()> primeraPieza;

    void onFirstRun() override;
    int randNo() const { return RandNo; }

private:
    int RandNo = 0;
    void apply();
};

// A random sky tint and particle effect for the level.
class skyboxColorchange : public platform::Behaviour {
public:
    std::vector<platform::Color> allcolor;
    std::vector<Node*> particles;

    void onFirstRun() override;
    int randNo() const { return RandNo; }

private:
    int RandNo = 0;
};

// Speed holders read by no behaviour.
class ScrollUV : public platform::Behaviour {
public:
    float scrollSpeed_X = 0, scrollSpeed_Y = 0;
};
class ScrollUV1 : public platform::Behaviour {
public:
    float scrollSpeed_X = 0, scrollSpeed_Y = 0;
};

// A whole number in [0, n) from the water's own deterministic generator (0 when n <= 1).
int randomIndex(int n);

}  // namespace water
