#include "content/board_framing.h"

#include <algorithm>
#include <cmath>

namespace content {

using platform::Vec3;

BoardExtent boardExtent(int boardSize, float stackHeight) {
    return {10.0f * static_cast<float>(std::max(1, boardSize)), -1.0f, stackHeight};
}

namespace {

struct View {
    Vec3 f, right, up;
    float tanV, tanH;
};

View viewOf(float fovDeg, float aspect, Vec3 towardsCamera) {
    View v;
    v.f = -towardsCamera.normalized();
    v.right = {1, 0, 0};
    v.up = {0, v.f.z, -v.f.y};  // perpendicular to both, pointing upwards
    v.tanV = std::tan(fovDeg * platform::kDeg2Rad * 0.5f);
    v.tanH = v.tanV * std::max(aspect, 1e-3f);
    return v;
}

Vec3 corner(const BoardExtent& e, int i) {
    return {(i & 1) ? e.halfWidth : -e.halfWidth, (i & 2) ? e.high : e.low, (i & 4) ? e.halfWidth : -e.halfWidth};
}

// The least distance that keeps every corner inside the free area with the camera lifted.
float distanceFor(const BoardExtent& e, const View& v, float lift, const FramingMargins& m) {
    const float sx = 1 - 2 * m.side, top = 1 - 2 * m.top, bottom = 1 - 2 * m.bottom;
    float d = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = corner(e, i);
        const float along = dot(p, v.f), x = std::fabs(dot(p, v.right)), y = dot(p, v.up) - lift;
        // Depth along the view is along + d; each bound gives the least d that keeps p inside.
        d = std::max(d, x / (sx * v.tanH) - along);
        d = std::max(d, y >= 0 ? y / (top * v.tanV) - along : -y / (bottom * v.tanV) - along);
    }
    return d;
}

// The lift that puts the middle of the corners' screen heights at the free area's middle.
float liftFor(const BoardExtent& e, const View& v, float d, float lift, const FramingMargins& m) {
    float lo = 1e9f, hi = -1e9f, depth = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = corner(e, i);
        const float z = dot(p, v.f) + d, y = (dot(p, v.up) - lift) / (z * v.tanV);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        depth += z / 8;
    }
    const float want = m.bottom - m.top;  // middle of (-1 + 2 bottom) … (1 - 2 top)
    return lift + ((lo + hi) * 0.5f - want) * depth * v.tanV;
}

}  // namespace

Vec3 Framing::position(Vec3 towardsCamera) const {
    const Vec3 t = towardsCamera.normalized();
    const Vec3 up{0, -t.z, t.y};  // the screen's up, as viewOf finds it
    return t * distance + up * lift;
}

Framing frameBoard(const BoardExtent& e, float fovDeg, float aspect, Vec3 towardsCamera, const FramingMargins& m) {
    const View v = viewOf(fovDeg, aspect, towardsCamera);
    Framing f;
    for (int pass = 0; pass < 3; ++pass) {
        f.distance = distanceFor(e, v, f.lift, m);
        f.lift = liftFor(e, v, f.distance, f.lift, m);
    }
    f.distance = distanceFor(e, v, f.lift, m);
    return f;
}

Framing frameGameBoard(int boardSize, float fovDeg, float aspect, Vec3 towardsCamera, float banner,
                       FramingMargins keep) {
    const float tanV = std::tan(fovDeg * platform::kDeg2Rad * 0.5f);
    const float halfH = std::atan(tanV * aspect);
    const float halfBelow = std::atan(tanV * (1.0f - banner));
    // Half the board's diagonal with a margin for stacked blocks; the tilted board covers less
    // of the view than that sphere, hence the 0.8.
    const float radius = 10.0f * static_cast<float>(boardSize) * 1.3f + 8.0f;
    const float sphere = radius / std::sin(std::min(halfBelow, halfH)) * 0.8f;
    const BoardExtent extent = boardExtent(boardSize);
    keep.top += banner;
    if (sphere >= distanceFor(extent, viewOf(fovDeg, aspect, towardsCamera), 0, keep))
        return {sphere, 0, std::atan(tanV * banner) * platform::kRad2Deg};
    FramingMargins free;
    free.top += banner;
    return frameBoard(extent, fovDeg, aspect, towardsCamera, free);
}

}  // namespace content
