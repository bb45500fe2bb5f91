// The demo screen drawn offscreen at a landscape and a portrait size: the red box sits in the
// middle of the view and the widgets show. Skipped when the machine has no EGL with GLES 3.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"

using namespace platform;

namespace {

TEST(RenderDemo, RedBoxInTheMiddleAndWidgetsAtBothSizes) {
    for (auto [w, h] : {std::pair{320, 180}, std::pair{180, 320}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::string why;
        auto ctx = gl::OffscreenContext::create(w, h, &why);
        if (!ctx) GTEST_SKIP() << "no offscreen GL: " << why;
        auto renderer = gl::Renderer::create(&why);
        ASSERT_NE(renderer, nullptr) << why;
        {
            Runtime rt;
            rt.input().setScreenSize({static_cast<float>(w), static_cast<float>(h)});
            content::registerDemoScreens(rt);
            ASSERT_TRUE(rt.loadScreenNow("RenderDemo"));
            for (int i = 0; i < 10; ++i) rt.frame(1 / 60.0f);
            renderer->render(rt, w, h);
            auto px = ctx->readPixels();
            const std::uint8_t* c = &px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
            EXPECT_GT(c[0], 120);
            EXPECT_LT(c[1], 60);
            EXPECT_LT(c[2], 60);
            EXPECT_GT(renderer->stats().uiQuads, 10) << "bar, icon, button, slider and their labels";
        }
        renderer.reset();
        renderSettings().reset();
    }
}

}  // namespace
