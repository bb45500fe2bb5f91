// A brute-force collision reference: every volume for every query and every pair for the
// overlap set. Slow on purpose; the tests and benchmarks hold the collision world against it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/collision.h"

namespace platform {

class CollisionReference {
public:
    using Pair = std::pair<Volume*, Volume*>;
    explicit CollisionReference(const Runtime& rt) : rt_(rt) {}

    std::optional<RayHit> raycast(const Ray& ray, float maxDistance = kUnlimited,
                                  std::uint32_t mask = layers::kDefaultRayMask) const;
    std::vector<Volume*> overlapSphere(Vec3 center, float radius, std::uint32_t mask = layers::kAll) const;
    bool checkSphere(Vec3 center, float radius, std::uint32_t mask = layers::kAll) const;
    // Pairs overlapping now: both live, on different nodes, at least one a trigger; each pair and
    // the list in stable order (node creation, then component order).
    std::vector<Pair> overlappingPairs() const;

    // Pairs that began and stopped overlapping since the previous call (stopped: both still
    // live). Goings-dark between two calls are not seen.
    struct Changes {
        std::vector<Pair> started, ended;
    };
    Changes step();

    // Every live volume in stable order.
    std::vector<Volume*> liveVolumes() const;

private:
    const Runtime& rt_;
    std::vector<Pair> last_;
};

}  // namespace platform
