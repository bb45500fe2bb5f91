/*
 * Gives the demos a picture of their own to paint, reads pixels beyond a picture's edge and turns
 * the pointer into a world point. setUp has to succeed before there are pixels to write.
 */
#include "sim/display.h"

#include "platform/camera.h"
#include "platform/collision.h"

namespace sim {

namespace {
int wrapped(int v, int n, platform::Picture::Wrap w) {
    if (w == platform::Picture::Wrap::Clamp) return v < 0 ? 0 : (v >= n ? n - 1 : v);
    // The remainder of a negative number is negative in C++: for n = 8, -1 % 8 is -1 and becomes
    // 7.
    int m = v % n;
    return m < 0 ? m + n : m;
}
}  // namespace

platform::Color readPixel(const platform::Picture& p, int x, int y) {
    return p.getPixel(wrapped(x, p.width(), p.wrap), wrapped(y, p.height(), p.wrap));
}

bool Display::setUp(platform::Node& node) {
    auto* r = node.get<platform::MeshRenderer>();
    if (!r) return false;
    platform::Material& m = r->material();
    if (!m.mainTexture) return false;
    // Painting into a clone leaves the configured picture unchanged for whatever else uses it.
    tex_ = m.mainTexture->clone();
    tex_->mipmaps = false;
    m.mainTexture = tex_;
    pixels_ = tex_->editPixels();
    return true;
}

std::optional<platform::Vec3> pointerHit(platform::Runtime& rt) {
    if (rt.input().pointerConsumed()) return std::nullopt;
    auto ray = rt.collision().mainCameraRay(rt.input().pointer());
    if (!ray) return std::nullopt;
    auto hit = rt.collision().raycast(*ray, 100.0f, platform::layers::kAll);
    if (!hit) return std::nullopt;
    return hit->point;
}

}  // namespace sim
