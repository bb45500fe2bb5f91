// The game camera's framing: for every board size, landscape and portrait screens, with and
// without a banner, every corner of the board (with stacks on it) is on screen; where the
// bounding-sphere view already shows the whole board it is kept as it was.
#include "content/board_framing.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

constexpr float kFov = 40.0f;
const Vec3 kAlong = Vec3{0, 130, -150}.normalized();

struct Screen {
    float w, h, banner;
};

TEST(Framing, EveryBoardSizeFitsLandscapeAndPortraitScreens) {
    const Screen screens[] = {{1280, 720, 0}, {720, 1280, 0}, {1024, 768, 0}, {768, 1024, 0},
                              {1080, 2340, 0}, {720, 1280, 0.1f}, {1280, 720, 0.12f}};
    for (int size : {5, 6, 7}) {
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::to_string(size) + " cells, " + std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)) +
                         " banner " + std::to_string(s.banner));
            const content::Framing f = content::frameGameBoard(size, kFov, s.w / s.h, kAlong, s.banner);
            Runtime rt;
            Node& pivot = rt.createNode("pivot");
            Node& camNode = rt.createNode("camera", &pivot);
            camNode.setLocalPosition(f.position(kAlong));
            camNode.setLocalRotation(lookRotation(-kAlong) * Quat::axisAngle({1, 0, 0}, -f.pitch));
            auto& cam = camNode.add<Camera>();
            cam.fieldOfView = kFov;
            const content::BoardExtent e = content::boardExtent(size);
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{(i & 1) ? e.halfWidth : -e.halfWidth, (i & 2) ? e.high : e.low,
                                  (i & 4) ? e.halfWidth : -e.halfWidth};
                const Vec3 p = cam.worldToScreenPoint(corner, {s.w, s.h});
                EXPECT_GT(p.z, 0);
                EXPECT_GE(p.x, 0.01f * s.w) << "corner " << i;
                EXPECT_LE(p.x, 0.99f * s.w) << "corner " << i;
                EXPECT_GE(p.y, 0.01f * s.h) << "corner " << i;
                EXPECT_LE(p.y, (0.99f - s.banner) * s.h) << "corner " << i << " under the banner";
            }
        }
    }
}

TEST(Framing, TheBoundingSphereViewStaysWhereItShowsTheWholeBoard) {
    // Landscape boards were always framed by their bounding sphere: played boards depend on it.
    for (int size : {5, 6, 7}) {
        const content::Framing f = content::frameGameBoard(size, kFov, 1280.0f / 720.0f, kAlong);
        const float radius = 10.0f * static_cast<float>(size) * 1.3f + 8.0f;
        EXPECT_NEAR(f.distance, radius / std::sin(kFov * kDeg2Rad * 0.5f) * 0.8f, 1e-3f) << size;
        EXPECT_EQ(f.lift, 0.0f);
    }
    // Portrait: the sphere view cut the board off; the fitted view stands further back.
    const content::Framing portrait = content::frameGameBoard(7, kFov, 720.0f / 1280.0f, kAlong);
    EXPECT_NE(portrait.lift, 0.0f);
}

}  // namespace
