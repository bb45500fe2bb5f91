// World-space shapes of collision volumes and the exact tests between them (overlap and ray
// entry), shared by the collision world, its brute-force reference and the benchmarks.
#pragma once

#include "platform/math.h"

namespace platform {
class Volume;
}

namespace platform::shapes {

struct Aabb {
    Vec3 lo, hi;
    bool overlaps(const Aabb& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z &&
               o.lo.z <= hi.z;
    }
};

// A volume placed in the world. A box is an oriented box: unit axes from the node's world
// rotation and half extents from the local size times the node's world (lossy) scale; a sphere's
// radius is scaled by the largest axis of that scale. `valid` is false when any value is not
// finite; such a shape touches nothing.
struct WorldShape {
    Aabb bounds;
    Vec3 center;
    float radius = 0;  // sphere radius
    bool sphere = false;
    bool valid = false;
    Vec3 half;  // box half extents
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

WorldShape makeBox(Vec3 center, Quat rotation, Vec3 half);
WorldShape makeSphere(Vec3 center, float radius);
// The current world shape of a volume (from its node's transform and its own fields).
WorldShape worldShapeOf(const Volume& v);

// Touching counts as overlapping.
bool overlaps(const WorldShape& a, const WorldShape& b);
bool overlapsSphere(const WorldShape& s, Vec3 center, float radius);

// Where a ray (unit direction) enters the shape within [0, maxT]: distance and outward normal.
// A ray that starts inside the shape does not hit it.
bool rayEnter(const WorldShape& s, Vec3 origin, Vec3 dir, float maxT, float& t, Vec3& normal);

}  // namespace platform::shapes
