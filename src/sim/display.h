// What every fluid demo shares: the greyscale of a colour, reading a configured picture with its
// own wrap setting, the private display picture drawn into each frame, and the pointer mapped
// onto a demo's grid through a ray from the main camera.
//
// Display: when a demo first runs it clones the main picture of its node's material and puts the
// clone in its place; the demo writes every pixel of the clone each frame through pixels() and
// calls upload(), which marks the picture once for the back end (level 0 only, no mip levels).
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/render.h"
#include "platform/runtime.h"

namespace sim {

// 0.299 red + 0.587 green + 0.114 blue.
inline float grey(platform::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The pixel at (x, y); coordinates beyond the picture wrap around (Wrap::Repeat) or read the
// nearest edge pixel (Wrap::Clamp), as the picture is set.
platform::Color readPixel(const platform::Picture& p, int x, int y);
inline float greyAt(const platform::Picture& p, int x, int y) { return grey(readPixel(p, x, y)); }

// A colour as the display stores it (components outside 0 … 1 clamp).
inline platform::Rgba8 pixel(float r, float g, float b) { return platform::toRgba8({r, g, b, 1}); }

class Display {
public:
    // Clones the main picture of the node's first material and makes the clone that material's
    // main picture. False when the node has no renderer or its material no picture.
    bool setUp(platform::Node& node);
    bool ready() const { return tex_ != nullptr; }
    int width() const { return tex_ ? tex_->width() : 0; }
    int height() const { return tex_ ? tex_->height() : 0; }
    // Row-major pixels, bottom row first; write them all, then upload().
    std::span<platform::Rgba8> pixels() { return pixels_; }
    void upload() {
        if (tex_) tex_->apply();
    }
    const std::shared_ptr<platform::Picture>& picture() const { return tex_; }

private:
    std::shared_ptr<platform::Picture> tex_;
    std::span<platform::Rgba8> pixels_;
};

// Where the ray from the main camera through the pointer first meets anything within 100 units,
// or nullopt (no camera, nothing hit, or the pointer was taken by a widget this frame).
std::optional<platform::Vec3> pointerHit(platform::Runtime& rt);

// A cell of a grid, from a hit point: column = x * scale, row = z * scale, both truncated toward
// zero (the demos on a node one unit wide pass their width as the scale, the ones stretched to
// their grid size pass 1).
struct GridCell {
    int column = 0, row = 0;
};
inline GridCell toCell(platform::Vec3 hit, float scale) {
    return {static_cast<int>(hit.x * scale), static_cast<int>(hit.z * scale)};
}

}  // namespace sim
