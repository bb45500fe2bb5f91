// The small meshes of the board's look (see look.h): plants, spouts, rims, targets and falling
// sheets, built once from the platform's primitive meshes.
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "content/look.h"

namespace content::look::shapes {

using platform::Mat4;
using platform::Mesh;
using platform::Quat;
using platform::Vec3;

namespace {

// Parts gathered per submesh, then joined in submesh order.
class Builder {
public:
    explicit Builder(int submeshes) : parts_(static_cast<std::size_t>(submeshes)) {}
    void add(int submesh, const Mesh& part, Vec3 at, Vec3 scale = {1, 1, 1}, Quat turn = {}) {
        parts_[static_cast<std::size_t>(submesh)].append(part, Mat4::trs(at, turn, scale));
    }
    std::shared_ptr<Mesh> build(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        for (const Mesh& p : parts_) {
            const auto first = static_cast<std::uint32_t>(m->indices.size());
            m->append(p, Mat4::identity());
            m->submeshes.push_back({first, static_cast<std::uint32_t>(m->indices.size()) - first});
        }
        return m;
    }

private:
    std::vector<Mesh> parts_;
};

const Mesh& ball() {
    static const auto m = platform::meshes::sphere(0.5f, 4, 7);
    return *m;
}
const Mesh& cube() {
    static const auto m = platform::meshes::box({1, 1, 1});
    return *m;
}
const Mesh& rod(int segments = 5) {
    static std::map<int, std::shared_ptr<Mesh>> c;
    auto& m = c[segments];
    if (!m) m = platform::meshes::cylinder(0.5f, 1.0f, segments);
    return *m;
}

// A steady pseudo-random number in [0, 1) for the i-th element of a shape.
float jitter(int i, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h % 1000) / 1000.0f;
}

// A pointed blade: a thin three-sided cone (a cylinder of three sides squeezed at its tip is
// not available, so a narrow box leaning a little does the work at this size).
void blade(Builder& b, Vec3 at, float height, float lean, float turn) {
    b.add(0, cube(), at + Vec3{0, height * 0.5f, 0}, {0.035f, height, 0.02f}, Quat::euler(lean, turn, 0));
}

}  // namespace

std::shared_ptr<Mesh> bush() {
    static const auto m = [] {
        Builder b(2);
        for (int i = 0; i < 4; ++i) {
            const float x = -0.6f + 0.4f * static_cast<float>(i);
            const float r = 0.2f + 0.06f * jitter(i, 1);
            b.add(0, ball(), {x, 0.02f * jitter(i, 2), 0.06f}, {r * 2.2f, 0.3f, 0.2f});
            for (int k = 0; k < 2; ++k)
                b.add(1, ball(), {x + 0.1f * (jitter(i * 2 + k, 3) - 0.5f), 0.06f * jitter(i + k, 4), 0.16f},
                      {0.05f, 0.05f, 0.05f});
        }
        return b.build("Mata");
    }();
    return m;
}

std::shared_ptr<Mesh> flowers() {
    static const auto m = [] {
        Builder b(2);
        for (int i = 0; i < 6; ++i) {
            const float x = -0.7f + 0.28f * static_cast<float>(i);
            const float h = 0.14f + 0.1f * jitter(i, 5);
            b.add(0, rod(), {x, -0.15f + h * 0.5f, 0.05f}, {0.025f, h, 0.025f});
            b.add(0, ball(), {x + 0.05f, -0.1f, 0.06f}, {0.12f, 0.06f, 0.08f});  // leaf
            b.add(1, ball(), {x, -0.15f + h, 0.05f}, {0.11f, 0.08f, 0.11f});     // blossom
        }
        return b.build("Flor");
    }();
    return m;
}

namespace {
// A vine of leaves on the face z = `face`, `width` wide and from `low` to `high` in y.
std::shared_ptr<Mesh> vine(float face, float width, float low, float high, float leaf, const char* name) {
    Builder b(2);
    constexpr int kStems = 3, kLeaves = 7;
    for (int s = 0; s < kStems; ++s) {
        const float x = -width * 0.5f + width * (static_cast<float>(s) + 0.5f) / kStems;
        b.add(0, rod(4), {x, (low + high) * 0.5f, face}, {leaf * 0.15f, high - low, leaf * 0.15f});
        for (int k = 0; k < kLeaves; ++k) {
            const float y = low + (high - low) * (static_cast<float>(k) + 0.5f) / kLeaves;
            const float side = (k % 2 ? 1.0f : -1.0f) * leaf * 0.5f;
            b.add(0, ball(), {x + side, y, face + leaf * 0.1f}, {leaf, leaf * 0.6f, leaf * 0.25f},
                  Quat::euler(0, 0, side > 0 ? 30.0f : -30.0f));
            if ((k + s) % 4 == 0) b.add(1, ball(), {x - side * 0.4f, y, face + leaf * 0.2f}, Vec3{1, 1, 1} * leaf * 0.35f);
        }
    }
    return b.build(name);
}
}  // namespace

std::shared_ptr<Mesh> climber() {
    static const auto m = vine(1.02f, 1.5f, -0.4f, 0.28f, 0.16f, "Enredadera");
    return m;
}

std::shared_ptr<Mesh> smallClimber() {
    static const auto m = vine(0.027f, 0.15f, -0.04f, 0.028f, 0.016f, "EnredaderaLateral");
    return m;
}

std::shared_ptr<Mesh> grassTufts() {
    // Built upright, then laid in the xy plane as the top plant's turn expects; its scale of
    // (2, 1, 2) stretches x and the height twice, so x and heights are halved here. Tufts keep
    // to the corners, clear of the channels.
    static const auto m = [] {
        Builder b(2);
        const std::array<Vec3, 8> spots = {Vec3{-0.38f, 0, -0.74f}, Vec3{0.38f, 0, -0.74f}, Vec3{-0.38f, 0, 0.74f},
                                           Vec3{0.38f, 0, 0.74f},   Vec3{-0.4f, 0, -0.5f},  Vec3{0.4f, 0, 0.52f},
                                           Vec3{0.36f, 0, -0.56f},  Vec3{-0.36f, 0, 0.58f}};
        for (std::size_t i = 0; i < spots.size(); ++i) {
            for (int k = 0; k < 5; ++k) {
                const float a = static_cast<float>(k) * 72.0f + 40.0f * jitter(static_cast<int>(i), k);
                const Vec3 off{0.02f * std::cos(a * 0.01745f), 0, 0.04f * std::sin(a * 0.01745f)};
                blade(b, spots[i] + off, 0.07f + 0.05f * jitter(k, static_cast<int>(i)), 18.0f, a);
            }
            if (i % 3 == 0) b.add(1, ball(), spots[i] + Vec3{0.01f, 0.11f, 0}, {0.03f, 0.025f, 0.06f});
        }
        auto upright = b.build("Cesped");
        auto laid = std::make_shared<Mesh>(*upright);
        laid->vertices.clear();
        laid->indices.clear();
        laid->submeshes.clear();
        Builder out(2);
        // Re-split: append each submesh's triangles turned into the xy plane.
        for (std::size_t s = 0; s < upright->submeshes.size(); ++s) {
            Mesh part;
            const auto& r = upright->submeshes[s];
            part.vertices = upright->vertices;
            part.indices.assign(upright->indices.begin() + r.firstIndex,
                                upright->indices.begin() + r.firstIndex + r.indexCount);
            out.add(static_cast<int>(s), part, {}, {1, 1, 1}, Quat::euler(90, 0, 0));
        }
        return out.build("Cesped");
    }();
    return m;
}

std::shared_ptr<Mesh> spout() {
    static const auto m = [] {
        Builder b(2);
        b.add(0, rod(16), {0, 0.06f, 0}, {0.9f, 0.12f, 0.9f});     // the bowl
        b.add(0, rod(12), {0, 0.14f, 0}, {0.26f, 0.16f, 0.26f});   // the pillar's foot
        b.add(1, rod(16), {0, 0.125f, 0}, {0.76f, 0.02f, 0.76f});  // water in the bowl
        b.add(1, rod(10), {0, 0.3f, 0}, {0.14f, 0.3f, 0.14f});     // the nozzle
        b.add(1, ball(), {0, 0.47f, 0}, {0.24f, 0.14f, 0.24f});    // its cap
        return b.build("Surtidor");
    }();
    return m;
}

std::shared_ptr<Mesh> basinRim(float top) {
    static std::map<float, std::shared_ptr<Mesh>> cache;
    auto& m = cache[top];
    if (m) return m;
    Builder b(2);
    constexpr float kOuter = 2.04f, kWall = 0.18f, kHeight = 0.2f;
    const float y = top + kHeight * 0.5f - 0.02f, off = (kOuter - kWall) * 0.5f;
    b.add(0, cube(), {0, y, off}, {kOuter, kHeight, kWall});
    b.add(0, cube(), {0, y, -off}, {kOuter, kHeight, kWall});
    b.add(0, cube(), {off, y, 0}, {kWall, kHeight, kOuter - 2 * kWall});
    b.add(0, cube(), {-off, y, 0}, {kWall, kHeight, kOuter - 2 * kWall});
    // The pool floor lies a little under the top, so the basin's water shows above it.
    b.add(1, cube(), {0, top - 0.03f, 0}, {kOuter - 2 * kWall, 0.01f, kOuter - 2 * kWall});
    m = b.build("Cubeta");
    return m;
}

std::shared_ptr<Mesh> target() {
    static const auto m = [] {
        Builder b(1);
        constexpr int kSegments = 20;
        for (int i = 0; i < kSegments; ++i) {
            const float a = 360.0f * static_cast<float>(i) / kSegments;
            const float r = 0.36f, rad = a * 0.0174533f;
            b.add(0, cube(), {r * std::cos(rad), 0.025f, r * std::sin(rad)}, {0.12f, 0.05f, 0.125f},
                  Quat::euler(0, -a, 0));
        }
        b.add(0, rod(14), {0, 0.03f, 0}, {0.26f, 0.06f, 0.26f});
        return b.build("Diana");
    }();
    return m;
}

std::shared_ptr<Mesh> jet(float radius, float height) {
    static std::map<std::pair<float, float>, std::shared_ptr<Mesh>> cache;
    auto& m = cache[{radius, height}];
    if (m) return m;
    Builder b(2);
    b.add(0, rod(10), {0, height * 0.5f, 0}, {radius * 2, height, radius * 2});
    b.add(0, rod(10), {0, height * 0.35f, 0}, {radius * 3.2f, height * 0.7f, radius * 3.2f});
    b.add(1, ball(), {0, height, 0}, {radius * 5, radius * 2.5f, radius * 5});   // spray at the top
    b.add(1, rod(16), {0, 0.05f, 0}, {radius * 9, 0.05f, radius * 9});           // foam ring at the foot
    m = b.build("Chorro");
    return m;
}

std::shared_ptr<Mesh> fallingSheet(Vec3 size) {
    static std::map<std::array<float, 3>, std::shared_ptr<Mesh>> cache;
    auto& m = cache[{size.x, size.y, size.z}];
    if (m) return m;
    Builder b(2);
    b.add(0, cube(), {}, size);
    const float spread = std::max(size.x, size.z);
    b.add(1, rod(14), {0, -size.y * 0.5f + 0.05f * size.y / std::max(size.y, 1e-3f), 0},
          {spread * 0.9f, 0.02f, spread * 0.9f});
    m = b.build("Cascada");
    return m;
}

}  // namespace content::look::shapes
