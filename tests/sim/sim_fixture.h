// A runtime with one display node (a quad with a picture of w x h) for the demo behaviours.
#pragma once

#include <memory>

#include "platform/render.h"
#include "platform/runtime.h"

namespace simtest {

inline platform::Node& displayNode(platform::Runtime& rt, int w, int h, const char* name = "Display") {
    platform::Node& n = rt.createNode(name);
    auto mat = std::make_shared<platform::Material>();
    mat->mainTexture = std::make_shared<platform::Picture>(w, h);
    n.add<platform::MeshRenderer>(platform::meshes::quad(), mat);
    return n;
}

}  // namespace simtest
