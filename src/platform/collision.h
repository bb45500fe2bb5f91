// The collision world: box and sphere volumes on nodes, ray and sphere queries with layer masks,
// and the overlap reports (start and end) delivered to behaviours once per physics step.
//
// Shapes. A box is the oriented box of its node's world rotation, with the size times the node's
// world scale (a skewing hierarchy, a turned child under a non-uniformly scaled parent, is
// taken without its skew); a sphere's radius is scaled by the largest axis of that scale.
// Touching counts as overlapping. Negative sizes and radii count by their magnitude.
//
// Liveness. A volume takes part in queries and reports while it is live: switched on and on a
// live node (shown, not removed). Its layer is its node's layer.
//
// Queries see the scene as it is when they are asked: the world notices moved, turned, scaled,
// shown, hidden and relayered nodes and new or switched volumes by itself (finding moved ones
// is a walk over the volumes' nodes, done only when some node moved since the last query, a few
// microseconds on a full board). A removed node's volumes go dark when the removal takes effect
// at the end of the frame, as for every look-up. The shape fields (center, size, radius,
// isTrigger) are read when the volume is placed (its first use after it was added or became
// live again) and at every physics step; set them while building the volume.
//
// Overlap reports (physicsStep, once per physics step). A pair of live volumes on different
// nodes, at least one of them a trigger, overlaps when their shapes touch. Comparing with the
// previous step:
//  - start (onTriggerStart(other)) when the pair begins to overlap: one moved into the other, or
//    a volume became live (created, shown, switched on) while inside the other;
//  - end (onTriggerEnd(other)) when the pair stops overlapping while both volumes stayed live;
//  - a volume that goes dark (hidden, removed, switched off) leaves its pairs silently, with no
//    end report; live again while inside, it gets a new start report, even when it went dark and
//    came back between two steps.
// Order: every end report of the step, then every start report; within each kind by the pair
// (the volume first in stable order, then the other), where the stable order of volumes is node
// creation order, then component order on the node. Each report goes first to the live
// behaviours of the first volume's node (in component order), then to those of the other's.
// A report whose volumes are no longer both live when its turn comes is dropped (a handler
// hid one of them). Handlers may hide, move, create or remove anything; the next step sees it.
//
// Broad phase: a hashed uniform grid. Board volumes are small and of similar sizes, spread over
// a few hundred cells, and most of them never move, so a grid gives constant-time neighbour
// look-ups, cheap re-bucketing of the few that move, and a direct cell walk for rays. Volumes
// spanning very many cells (a large floor) are kept in a short list that every query checks.
// Pairs are kept from step to step; only volumes that changed are tested again.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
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

private:
    friend class CollisionWorld;
    std::int32_t slot_ = -1;  // the world's record of this volume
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
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // Nearest volume on `mask` that the ray enters within maxDistance (triggers included). A
    // volume the ray starts inside is not hit. Equal distances go to the volume first in stable
    // order. The direction need not be unit length; a zero direction hits nothing.
    std::optional<RayHit> raycast(const Ray& ray, float maxDistance = kUnlimited,
                                  std::uint32_t mask = layers::kDefaultRayMask) const;
    // Every live volume on `mask` touching the sphere, in node creation order, then component
    // order on the node. A negative or non-finite radius finds nothing.
    std::vector<Volume*> overlapSphere(Vec3 center, float radius, std::uint32_t mask = layers::kAll) const;
    bool checkSphere(Vec3 center, float radius, std::uint32_t mask = layers::kAll) const;
    // Ray from the main camera through a screen point (nullopt without a camera).
    std::optional<Ray> mainCameraRay(Vec2 screenPoint) const;

    // The pairs overlapping as of the last physics step, each in stable order, sorted.
    std::vector<std::pair<Volume*, Volume*>> overlappingPairs() const;

    void physicsStep(Runtime& rt) override;
    void nodeRemoved(Node& node) override;

    // Called by volumes.
    void volumeAttached(Volume& v);
    void volumeLiveChanged(Volume& v);

private:
    struct Impl;
    Runtime& rt_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
