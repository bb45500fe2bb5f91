// The window's frame pacing: vertical sync is trusted only while it paces.
#include <gtest/gtest.h>

#include "platform/frame_pacing.h"

namespace {

using platform::FramePacer;

TEST(FramePacing, VsyncIsTrustedOnlyWhileItReallyPaces) {
    struct Case {
        const char* what;
        bool vsyncAccepted;
        double displayHz;
        double swapSeconds;  // what each swap takes
        bool selfPaced;      // after the measured frames
        double sleep;        // for a frame of 2 ms of work
    };
    // Sleep is the frame period less the 2 ms of work; the swap time is not subtracted. Vsync that
    // fails to pace falls back to 60 Hz even on a 144 Hz display (16.67 - 2 = 14.67 ms), while a
    // refused vsync uses the display's rate, at 90 Hz 11.11 - 2 = 9.11 ms.
    const Case cases[] = {
        {"vsync that paces at 60", true, 60, 1.0 / 60, false, 0},
        {"vsync that paces at 144", true, 144, 1.0 / 144, false, 0},
        {"vsync accepted but swapping at once", true, 60, 1.0 / 130, true, 1.0 / 60 - 0.002},
        {"vsync accepted but unpaced on a 144 Hz display", true, 144, 1.0 / 400, true, 1.0 / 60 - 0.002},
        {"no vsync: the display's rate", false, 90, 0.002, true, 1.0 / 90 - 0.002},
        {"no vsync, unknown rate: 60", false, 0, 0.002, true, 1.0 / 60 - 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer p(c.vsyncAccepted, c.displayHz);
        for (int i = 0; i < FramePacer::kMeasuredFrames; ++i) p.afterSwap(c.swapSeconds, 0.002);
        EXPECT_EQ(p.selfPaced(), c.selfPaced);
        // Pacing itself counts as falling back only if vsync had been accepted first.
        EXPECT_EQ(p.fellBack(), c.vsyncAccepted && c.selfPaced);
        EXPECT_NEAR(p.afterSwap(c.swapSeconds, 0.002), c.sleep, 1e-9);
    }
}

TEST(FramePacing, ASlowFrameIsNotDelayedFurther) {
    FramePacer p(false, 60);
    // The 50 ms of work already exceeds the 16.67 ms period, so the wait is zero, not negative.
    EXPECT_EQ(p.afterSwap(0.05, 0.05), 0.0);
}

}  // namespace
