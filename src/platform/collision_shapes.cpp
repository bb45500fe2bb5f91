/*
 * Builds world-space boxes and spheres from volumes and tests them against each other, a query
 * sphere or a ray. worldShapeOf reads the node's transform and passes the result to makeBox or
 * makeSphere, which also fill in the axis-aligned bounds and the valid flag. The tests work on
 * these plain values alone and answer false for a shape that is not valid.
 */
#include "platform/collision_shapes.h"

#include <cmath>
#include <limits>

#include "platform/collision.h"

namespace platform::shapes {
namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
Vec3 absv(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Slack for nearly parallel axes in the separating-axis test (their cross products vanish).
constexpr float kParallelSlack = 1e-6f;

// Separating-axis test: the boxes are apart if their projections leave a gap on one of 15 axes
// (three face axes of each box and nine edge cross products). With half sizes 0.5 and aligned
// axes, centres 1 apart touch and count as overlapping; at 1.1 apart the first axis returns false.
bool boxBox(const WorldShape& a, const WorldShape& b) {
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = dot(a.axis[i], b.axis[j]);
            // For parallel edges ra, rb and tt would all be near zero, and rounding alone could
            // then look like a gap. The slack tips such cases towards overlap.
            ar[i][j] = std::fabs(r[i][j]) + kParallelSlack;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
    const Vec3& ea = a.half;
    const Vec3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + eb[j]) return false;
    }
    // Axes a_i x b_j.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cross axis is perpendicular to a_i and b_j, so only the other two half sizes of
            // each box contribute. It is not normalised, which scales both sides of the comparison
            // alike.
            float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            float tt = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tt) > ra + rb) return false;
        }
    }
    return true;
}

bool boxSphere(const WorldShape& box, Vec3 c, float radius) {
    Vec3 d = c - box.center;
    float dist2 = 0;
    for (int i = 0; i < 3; ++i) {
        float p = dot(d, box.axis[i]);
        float h = box.half[i];
        // Distance beyond the nearest face on this axis, zero between the faces: with h = 1, p =
        // 1.5 gives 0.5 and p = -3 gives 2. A centre inside the box therefore ends with dist2 = 0.
        float excess = p > h ? p - h : (p < -h ? -h - p : 0.0f);
        dist2 += excess * excess;
    }
    return dist2 <= radius * radius;
}

}  // namespace

WorldShape makeBox(Vec3 center, Quat rotation, Vec3 half) {
    WorldShape s;
    s.sphere = false;
    s.center = center;
    s.axis[0] = rotation.rotate({1, 0, 0});
    s.axis[1] = rotation.rotate({0, 1, 0});
    s.axis[2] = rotation.rotate({0, 0, 1});
    s.half = absv(half);
    // Half extents of the enclosing axis-aligned box. A cube of half size 1 turned 45 degrees
    // about z gets about 1.414 in x and y, and 1 in z.
    Vec3 ext;
    for (int j = 0; j < 3; ++j)
        ext[j] = std::fabs(s.axis[0][j]) * s.half.x + std::fabs(s.axis[1][j]) * s.half.y +
                 std::fabs(s.axis[2][j]) * s.half.z;
    s.bounds = {center - ext, center + ext};
    // The bounds are checked as well because finite inputs can still overflow when added.
    s.valid = finite(center) && finite(s.half) && finite(s.axis[0]) && finite(s.axis[1]) &&
              finite(s.axis[2]) && finite(s.bounds.lo) && finite(s.bounds.hi);
    return s;
}

WorldShape makeSphere(Vec3 center, float radius) {
    WorldShape s;
    s.sphere = true;
    s.center = center;
    s.radius = std::fabs(radius);
    Vec3 ext{s.radius, s.radius, s.radius};
    s.bounds = {center - ext, center + ext};
    s.valid = finite(center) && std::isfinite(s.radius) && finite(s.bounds.lo) && finite(s.bounds.hi);
    return s;
}

// The casts rely on shape() matching the concrete class. A sphere of radius 0.5 under scale (1,
// -3, 2) gets radius 1.5; a box of size (2, 1, 1) under scale (3, 1, 1) gets half sizes (3, 0.5,
// 0.5).
WorldShape worldShapeOf(const Volume& v) {
    const Node& n = v.node();
    Vec3 ls = absv(n.lossyScale());
    if (v.shape() == Volume::Shape::Sphere) {
        const auto& sv = static_cast<const SphereVolume&>(v);
        float k = std::max(ls.x, std::max(ls.y, ls.z));
        return makeSphere(n.transformPoint(sv.center), sv.radius * k);
    }
    const auto& bv = static_cast<const BoxVolume&>(v);
    return makeBox(n.transformPoint(bv.center), n.rotation(), scale(absv(bv.size), ls) * 0.5f);
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    if (!a.valid || !b.valid || !a.bounds.overlaps(b.bounds)) return false;
    if (a.sphere && b.sphere) {
        float r = a.radius + b.radius;
        return (a.center - b.center).lengthSquared() <= r * r;
    }
    if (a.sphere) return boxSphere(b, a.center, a.radius);
    if (b.sphere) return boxSphere(a, b.center, b.radius);
    return boxBox(a, b);
}

// The radius is used as given, so callers must rule out negative values first.
bool overlapsSphere(const WorldShape& s, Vec3 center, float radius) {
    if (!s.valid) return false;
    if (s.sphere) {
        float r = s.radius + radius;
        return (s.center - center).lengthSquared() <= r * r;
    }
    return boxSphere(s, center, radius);
}

// dir must be unit length: the sphere branch leaves out the quadratic's leading coefficient, and t
// is read as a distance. t and normal are written only when the result is true.
bool rayEnter(const WorldShape& s, Vec3 origin, Vec3 dir, float maxT, float& t, Vec3& normal) {
    if (!s.valid) return false;
    if (s.sphere) {
        Vec3 m = origin - s.center;
        float b = dot(m, dir);
        float c = m.lengthSquared() - s.radius * s.radius;
        if (c <= 0 || b > 0) return false;  // starts inside, or points away
        // From (-5, 0, 0) along +x at a unit sphere on the origin: b = -5, c = 24, disc = 1, so
        // hit = 4.
        float disc = b * b - c;
        if (disc < 0) return false;
        float hit = -b - std::sqrt(disc);
        if (hit < 0) hit = 0;
        if (hit > maxT) return false;
        t = hit;
        Vec3 p = origin + dir * hit - s.center;
        // A zero radius has no surface direction to divide out, so the normal faces back along the
        // ray.
        normal = s.radius > 0 ? p / s.radius : -dir;
        return true;
    }
    Vec3 d = origin - s.center;
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        float o = dot(d, s.axis[i]);
        float v = dot(dir, s.axis[i]);
        float h = s.half[i];
        if (std::fabs(o) > h) inside = false;
        // A ray parallel to this pair of faces either misses or is not limited by them; dividing
        // by v would be meaningless.
        if (std::fabs(v) < 1e-12f) {
            if (std::fabs(o) > h) return false;
            continue;
        }
        // With h = 1, o = -5 and v = 1 the ray enters at 4 and leaves at 6. With o = 5 and v = -1
        // the two come out swapped, and the normal points along +axis.
        float t1 = (-h - o) / v, t2 = (h - o) / v;
        float sign = -1;  // entering through the -h face means the normal points along -axis
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        // Entering one pair of faces after leaving another means the ray passes beside the box.
        if (tEnter > tExit) return false;
    }
    if (inside || enterAxis < 0 || tExit < 0 || tEnter < 0 || tEnter > maxT) return false;
    t = tEnter;
    normal = s.axis[enterAxis] * enterSign;
    return true;
}

}  // namespace platform::shapes
