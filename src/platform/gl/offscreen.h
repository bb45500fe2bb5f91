// A GLES 3 context without any display (EGL on Mesa's surfaceless platform, else a pbuffer on
// the default display) drawing into a framebuffer object, multisampled when the context can, and
// PNG output of what it drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gl {

class OffscreenContext {
public:
    // nullptr with a one-line reason when EGL or GLES 3 is not available. `samples` per pixel
    // (at most what the context offers; 1 draws single-sampled).
    static std::unique_ptr<OffscreenContext> create(int width, int height, std::string* why, int samples = 4);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Samples per pixel actually drawn (1 without multisampling).
    int samples() const { return samples_; }
    // Makes the context current and binds the framebuffer to draw into.
    void bind();
    // Waits for the drawing, resolves the samples and returns the picture as RGBA8, top row first.
    std::vector<std::uint8_t> readPixels();

private:
    OffscreenContext() = default;
    void makeMultisampled(int samples);
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    int width_ = 0, height_ = 0, samples_ = 1;
};

// Encodes RGBA8 pixels (top row first) as PNG and writes them crash-safe.
bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string* error);

}  // namespace platform::gl
