// The collision world: box and sphere volumes on nodes, ray and sphere queries with layer masks,
// and the overlap reports (start and end) delivered to behaviours once per physics step.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/camera.h"
#include "platform/node.h"
#include "platform/runtime.h"

namespace platform {

// A collision shape on a node. Its layer is the node's; a volume of a node that is not live, or
// a switched-off volume, takes part in nothing.
class Volume : public Component {
public:
    enum class Shape { Box, Sphere };
    virtual Shape shape() const = 0;
    // Triggers report overlaps; at least one volume of a pair must be a trigger.
    bool isTrigger = false;

protected:
    void attached() override;
    void liveChanged() override;
};

// A box centred at `center` (node-local) with edge lengths `size`, turned and scaled with its node.
class BoxVolume : public Volume {
public:
    Shape shape() const override { return Shape::Box; }
    Vec3 center{};
    Vec3 size{1, 1, 1};
};

// A sphere centred at `center` (node-local); the radius is scaled by the largest axis of the
// node's world scale.
class SphereVolume : public Volume {
public:
    Shape shape() const override { return Shape::Sphere; }
    Vec3 center{};
    float radius = 0.5f;
};

struct RayHit {
    Volume* volume = nullptr;
    Node* node = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

class CollisionWorld : public System {
public:
    explicit CollisionWorld(Runtime& rt);
    ~CollisionWorld() override;

    // Nearest volume on `mask` that the ray enters within maxDistance (triggers included).
    std::optional<RayHit> raycast(const Ray& ray, float maxDistance = kUnlimited,
                                  std::uint32_t mask = layers::kDefaultRayMask) const;
    // Every live volume on `mask` touching the sphere, in node creation order, then component
    // order on the node.
    std::vector<Volume*> overlapSphere(Vec3 center, float radius, std::uint32_t mask = layers::kAll) const;
    bool checkSphere(Vec3 center, float radius, std::uint32_t mask = layers::kAll) const;
    // Ray from the main camera through a screen point (nullopt without a camera).
    std::optional<Ray> mainCameraRay(Vec2 screenPoint) const;

    void physicsStep(Runtime& rt) override;
    void nodeRemoved(Node& node) override;

    // Called by volumes.
    void volumeAttached(Volume& v);
    void volumeLiveChanged(Volume& v);

private:
    struct Impl;
    Runtime& rt_;
    Impl* impl_;
};

}  // namespace platform
