// A small board scene for the movement tests: a top-down orthographic main camera over a grid of
// floor cells tagged "Map", blocks built like the piece templates (root scaled x10, body at the
// block's base on "bloque" or layer 0, a sensor-sphere group "esferas"), and input helpers (part
// of the shared test scenes, tests/support).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "board/block_movement.h"
#include "board/piece_setup.h"
#include "board/play_links.h"
#include "content/statics.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "support/board_layout.h"

namespace movement_test {

using platform::BoxVolume;
using platform::Node;
using platform::Runtime;
using platform::SphereVolume;
using platform::Vec2;
using platform::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGround = scenes::kGround;   // root height of a block on the ground
constexpr float kLevel = scenes::kStackStep;  // stack level height
constexpr float kFloorY = -0.25f;  // floor cell node height

// Vectors equal within `eps`, printed when not.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float eps = 1e-3f) {
    if (platform::nearlyEqual(a, b, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Screen 400 x 400 showing world x and z in -200 .. 200: screen (x + 200, z + 200).
inline Vec2 screenOf(float x, float z) {
    return {x + 200.0f, z + 200.0f};
}

class BoardScene {
public:
    Runtime rt;
    Node* camera = nullptr;

    // Every scene starts from the game's start values (a test may build several in turn).
    BoardScene() {
        content::resetGame();
        board::defineLayers();
        rt.input().setScreenSize({400, 400});
        camera = &rt.createNode("Camera");
        camera->setTag("MainCamera");
        auto& cam = camera->add<platform::Camera>();
        cam.orthographic = true;
        cam.orthographicSize = 200;
        cam.farClip = 2000;
        camera->setPosition({0, 500, 0});
        camera->setEulerAngles({90, 0, 0});  // looks down, screen up = +z
    }

    static int layer(const char* name) { return platform::layers::byName(name); }

    // Floor cells of a cells x cells board, far corner at (60, 60).
    void floor(int cells = 5) {
        float low = board::lowestCell(cells);
        for (float x = low; x <= 60.0f; x += 20.0f)
            for (float z = low; z <= 60.0f; z += 20.0f) surface(x, z, false);
    }
    // A flat surface tagged "Map" at (x, -0.25, z), on the refusing layer when asked.
    Node* surface(float x, float z, bool refusing, float size = 20.0f) {
        auto& n = rt.createNode("Celda");
        n.setPosition({x, kFloorY, z});
        n.setTag("Map");
        n.setLayer(refusing ? layer("Suelo1") : 0);
        auto& box = n.add<BoxVolume>();
        box.size = {size, 0.5f, size};
        return &n;
    }

    struct Block {
        Node* root;
        Node* body;
        Node* esferas;
    };
    // A block at cell (x, z) on stack level `level`; movable bodies lie on "bloque".
    Block block(float x, float z, int level = 0, bool movable = true, const char* bodyLayer = nullptr) {
        auto& root = rt.createNode("Bloque");
        root.setPosition({x, kGround + kLevel * static_cast<float>(level), z});
        root.setLocalScale({10, 10, 10});
        auto& body = rt.createNode("objeto", &root);
        body.setLocalPosition({0, -0.42f, 0});
        body.setTag("Map");
        body.setLayer(bodyLayer ? layer(bodyLayer) : (movable ? layer("bloque") : 0));
        auto& box = body.add<BoxVolume>();
        box.center = {0, 0.42f, 0};
        box.size = {2, 0.792f, 2};
        auto& agua = rt.createNode("Agua", &root);
        agua.setLocalScale({0.1f, 0.1f, 0.1f});
        auto& esferas = rt.createNode("esferas", &agua);
        // A dry outlet sphere: hidden until water arrives, like the game's.
        auto& s = rt.createNode("esfera1", &esferas);
        s.setActive(false);
        s.setLocalPosition({-12, 0, 0});
        s.setLayer(layer("Objeto"));
        auto& sv = s.add<SphereVolume>();
        sv.radius = 1;
        sv.isTrigger = true;
        return {&root, &body, &esferas};
    }

    void pointer(float x, float z) { rt.input().feedPointer(screenOf(x, z)); }
    void press(float x, float z) {
        pointer(x, z);
        rt.input().feedButton(0, true);
    }
    void release() { rt.input().feedButton(0, false); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
};

}  // namespace movement_test
