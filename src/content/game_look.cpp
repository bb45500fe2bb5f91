// The game screen's surroundings and light (see game_look.h).
#include "content/game_look.h"

#include <array>
#include <cmath>
#include <string>

#include "content/look.h"
#include "levels/loader.h"
#include "platform/camera.h"
#include "water/visuals.h"

namespace content {

namespace {

using platform::Color;
using platform::Material;
using platform::Node;
using platform::Vec3;

// A flat square of `size` facing up whose texture repeats `tiles` times a side.
std::shared_ptr<platform::Mesh> tiledGround(float size, float tiles) {
    auto m = platform::meshes::plane(size, size);
    for (auto& v : m->vertices) v.uv = v.uv * tiles;
    m->changed();
    return m;
}

std::shared_ptr<Material> scenery(Color c, const std::string& name) {
    auto m = std::make_shared<Material>(c, name);
    m->castsShadow = false;
    m->receivesShadow = false;
    return m;
}

// An effect node: a few glowing motes of one colour floating over the board, hidden until a
// look behaviour shows it. The platform has no particle system; the motes stand in for one.
Node& effectNode(platform::Runtime& rt, const std::string& name, Color colour, float height) {
    Node& fx = rt.createNode(name);
    fx.setActive(false);
    auto mesh = platform::meshes::shared::sphere(0.45f, 4, 6);
    auto glow = scenery(colour, name);
    glow->lit = false;
    constexpr float kSpots[6][2] = {{-40, 10}, {-10, 50}, {15, -30}, {35, 25}, {55, -5}, {5, 5}};
    for (int i = 0; i < 6; ++i) {
        Node& mote = rt.createNode("mota", &fx);
        mote.setLocalPosition({kSpots[i][0], height + 4.0f * static_cast<float>(i % 3), kSpots[i][1]});
        mote.add<platform::MeshRenderer>(mesh, glow);
    }
    return fx;
}

// Rolling hills, trees and clouds around the board, far enough out that the haze softens them.
void buildEnvironment(platform::Runtime& rt) {
    Node& env = rt.createNode("Entorno");
    auto hillMesh = platform::meshes::shared::sphere(1, 6, 12);
    auto trunkMesh = platform::meshes::shared::cylinder(0.5f, 1, 6);
    auto crownMesh = platform::meshes::shared::sphere(1, 5, 8);
    auto hill = scenery({0.3f, 0.45f, 0.26f, 1}, "Colina");
    auto farHill = scenery({0.36f, 0.46f, 0.4f, 1}, "ColinaLejana");
    auto trunk = scenery({0.4f, 0.28f, 0.18f, 1}, "Tronco");
    auto crown = scenery({0.2f, 0.42f, 0.18f, 1}, "Copa");
    auto cloud = scenery({1, 1, 1, 1}, "Nube");
    auto add = [&](const char* name, const std::shared_ptr<platform::Mesh>& mesh,
                   const std::shared_ptr<Material>& mat, Vec3 at, Vec3 scale) {
        Node& n = rt.createNode(name, &env);
        n.setPosition(at);
        n.setLocalScale(scale);
        n.add<platform::MeshRenderer>(mesh, mat);
    };
    for (int i = 0; i < 14; ++i) {
        const float a = static_cast<float>(i) * 0.4488f + 0.2f * std::sin(static_cast<float>(i) * 3.1f);
        const float r = (i % 2 ? 700.0f : 520.0f);
        add("colina", hillMesh, i % 2 ? farHill : hill, {std::cos(a) * r, -20, std::sin(a) * r},
            {150 + 40 * std::sin(static_cast<float>(i)), 55 + 25 * std::cos(static_cast<float>(i) * 1.7f), 120});
    }
    for (int i = 0; i < 28; ++i) {
        const float a = static_cast<float>(i) * 0.2244f + 0.15f * std::sin(static_cast<float>(i) * 5.3f);
        const float r = 190.0f + 60.0f * std::fabs(std::sin(static_cast<float>(i) * 2.3f)) + (i % 3) * 45.0f;
        const Vec3 at{std::cos(a) * r, 0, std::sin(a) * r};
        const float h = 14 + 6 * std::fabs(std::sin(static_cast<float>(i) * 1.3f));
        add("tronco", trunkMesh, trunk, at + Vec3{0, h * 0.3f, 0}, {2.2f, h * 0.6f, 2.2f});
        add("copa", crownMesh, crown, at + Vec3{0, h * 0.8f, 0}, {h * 0.45f, h * 0.5f, h * 0.45f});
    }
    for (int i = 0; i < 9; ++i) {
        const float a = static_cast<float>(i) * 0.698f + 0.3f;
        const Vec3 at{std::cos(a) * 650.0f, 170.0f + 25.0f * std::sin(static_cast<float>(i) * 2.0f),
                      std::sin(a) * 650.0f};
        for (int k = 0; k < 3; ++k)
            add("nube", hillMesh, cloud, at + Vec3{static_cast<float>(k - 1) * 38.0f, (k == 1) * 10.0f, 0},
                {45.0f - (k != 1) * 12.0f, 16, 30});
    }
}

void lightAndHaze() {
    platform::RenderSettings& rs = platform::renderSettings();
    rs.sky = Material::makeSky();
    rs.ambient = {0.46f, 0.5f, 0.6f, 1};
    rs.groundAmbient = {0.32f, 0.29f, 0.24f, 1};
    rs.fogStart = 260;
    rs.fogEnd = 950;
}

}  // namespace

void focusShadows(Vec3 centre, int boardSize) {
    platform::RenderSettings& rs = platform::renderSettings();
    rs.shadowCentre = centre + Vec3{0, 12, 0};
    rs.shadowRadius = 10.0f * static_cast<float>(boardSize) * 1.5f + 20.0f;
}

void dressSun(Node& sun) {
    sun.setRotation(platform::lookRotation(Vec3{0.5f, -0.78f, 0.38f}.normalized()));
    auto* light = sun.get<platform::Light>();
    if (!light) light = &sun.add<platform::Light>();
    light->color = {1.0f, 0.94f, 0.84f, 1};
    light->intensity = 0.85f;
}

std::shared_ptr<Material> boardFloor(int kind, int boardSize, const std::string& name) {
    auto m = look::floorMaterial(kind)->clone();
    m->name = name;
    m->mainTexture = look::cellPicture(kind);
    m->mainTextureScale = {static_cast<float>(boardSize), static_cast<float>(boardSize)};
    return m;
}

// The level's random look: `ObjectColors` picks the backdrop's material (and the first piece's)
// with its effect, `skyboxColorchange` the sky tint with its effect. The backdrop is a wide
// ground under the floor reaching into the haze; the sky material is the screen's own.
void buildGameLook(platform::Runtime& rt) {
    lightAndHaze();
    Node& fondo = rt.createNode("Fondo");
    fondo.setPosition({0, -1.0f, 0});
    auto own = look::backdropMaterial(0)->clone();
    own->name = "Fondo";
    own->receivesShadow = false;
    fondo.add<platform::MeshRenderer>(tiledGround(2400, 60), own);
    buildEnvironment(rt);

    auto& colors = rt.createNode("ObjectColors").add<water::ObjectColors>();
    colors.AllSceneObject = {&fondo};
    const Color motes[3] = {{1.0f, 0.95f, 0.55f, 1}, {1.0f, 0.7f, 0.4f, 1}, {0.8f, 1.0f, 0.7f, 1}};
    for (int i = 0; i < 3; ++i) {
        colors.objectMat.push_back(look::backdropMaterial(i));
        colors.allParticle.push_back(&effectNode(rt, "Particulas" + std::to_string(i + 1), motes[i], 20.0f));
    }
    // The first piece of the record the loader read last.
    colors.primeraPieza = [] {
        const auto* loader = levels::SaveLoadManager::instance;
        return loader && !loader->save.pieza.empty() ? loader->save.pieza.front() : std::string();
    };

    auto& sky = rt.createNode("skyboxColorchange").add<water::skyboxColorchange>();
    const Color tints[3] = {{0.5f, 0.52f, 0.56f, 1}, {0.58f, 0.52f, 0.46f, 1}, {0.46f, 0.5f, 0.58f, 1}};
    const Color sparkles[3] = {{1, 1, 1, 1}, {1, 0.85f, 0.65f, 1}, {0.75f, 0.88f, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        sky.allcolor.push_back(tints[i]);
        sky.particles.push_back(&effectNode(rt, "Destellos" + std::to_string(i + 1), sparkles[i], 45.0f));
    }
}

}  // namespace content
