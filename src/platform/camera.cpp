/*
 * Builds the view and projection matrices from the node's placement and converts between screen
 * points and world space. Both conversions go through normalised coordinates from -1 to 1 with the
 * same scale factors, so one undoes the other as long as screen size and camera stay the same.
 */
#include "platform/camera.h"

namespace platform {

Mat4 Camera::view() const {
    // The camera looks along its +z; the GL view space looks along -z, hence the flip.
    Mat4 world = Mat4::trs(node().position(), node().rotation(), {1, 1, 1});
    Mat4 flip;
    flip.at(2, 2) = -1;
    return flip * world.inverse();
}

Mat4 Camera::projection(float aspect) const {
    if (aspect <= 0) aspect = 1;
    return orthographic ? Mat4::orthographic(orthographicSize, aspect, nearClip, farClip)
                        : Mat4::perspective(fieldOfView, aspect, nearClip, farClip);
}

Ray Camera::screenPointToRay(Vec2 screen, Vec2 size) const {
    float w = size.x > 0 ? size.x : 1, h = size.y > 0 ? size.y : 1;
    float aspect = w / h;
    // On a screen 800 wide, x = 600 gives nx = 2 * 600 / 800 - 1 = 0.5.
    float nx = 2.0f * screen.x / w - 1.0f, ny = 2.0f * screen.y / h - 1.0f;
    Quat r = node().rotation();
    Vec3 pos = node().position();
    if (orthographic) {
        Vec3 local{nx * orthographicSize * aspect, ny * orthographicSize, nearClip};
        return {pos + r.rotate(local), r.rotate({0, 0, 1})};
    }
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // The z of 1 puts `dir * nearClip` exactly at near-plane depth, so it is normalised only for
    // the result.
    Vec3 dir{nx * t * aspect, ny * t, 1.0f};
    // Starts on the near plane, as a pick ray should.
    return {pos + r.rotate(dir * nearClip), r.rotate(dir).normalized()};
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 size) const {
    float w = size.x > 0 ? size.x : 1, h = size.y > 0 ? size.y : 1;
    float aspect = w / h;
    Vec3 p = node().rotation().inverse().rotate(world - node().position());
    float nx, ny;
    if (orthographic) {
        nx = p.x / (orthographicSize * aspect);
        ny = p.y / orthographicSize;
    } else {
        float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
        // Avoids dividing by zero for a point level with the camera; the returned z stays
        // unchanged.
        float z = std::fabs(p.z) > 1e-6f ? p.z : 1e-6f;
        nx = p.x / (z * t * aspect);
        ny = p.y / (z * t);
    }
    return {(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, p.z};
}

}  // namespace platform
