// OpenGL ES 3.0 drawing of a runtime's frame: the light's shadow map, the sky (or the camera's
// background), every live mesh renderer seen from the main camera (opaque first, then decals, then
// transparent back to front), then the widgets of every canvas. Objects that share mesh and look
// (texture and shading; colours and texture offsets may differ) draw as one instanced call. The same code serves desktop GLES 3, WebGL 2 and phones.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime.h"

namespace platform::gl {

struct FrameStats {
    int meshDraws = 0;         // draw calls for meshes (objects sharing mesh and material draw as one)
    int transparentDraws = 0;  // of which blended
    int shadowDraws = 0;       // draw calls of the shadow-map pass
    int objects = 0;           // mesh renderers drawn
    int culled = 0;            // mesh renderers wholly outside the view
    int uiQuads = 0;
    int textureUploads = 0;
    int meshUploads = 0;
};

class Renderer {
public:
    // Compiles the shaders in the current context; nullptr with a reason on failure. The
    // renderer must be destroyed while that context is current.
    static std::unique_ptr<Renderer> create(std::string* why);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the frame into the bound framebuffer, `width` x `height` pixels. Changed pictures
    // are uploaded once here (level 0 only, unless the picture asks for mip levels).
    void render(Runtime& rt, int width, int height);
    const FrameStats& stats() const;

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gl
