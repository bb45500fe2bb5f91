// Cameras: perspective or orthographic projection from a node's placement, and the conversions
// between screen points and world rays.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

namespace platform {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 at(float t) const { return origin + direction * t; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// A camera looks along its node's +z axis with the node's +y up.
class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height, world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color background{0.19f, 0.30f, 0.47f, 1};
    int depth = 0;                  // cameras draw in ascending depth

    Mat4 view() const;
    Mat4 projection(float aspect) const;
    // Ray through a screen point (origin bottom-left) for a screen of the given size.
    Ray screenPointToRay(Vec2 screen, Vec2 screenSize) const;
    // Screen point (x, y) and the distance along the view axis (z) of a world point.
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;
};

}  // namespace platform
