// Frame pacing of the desktop window: trusts vertical sync only while it really paces. The
// window asks for a swap interval of 1; some drivers report success and still swap at once, so
// the pacer measures the first frames and, when they come faster than the display can show
// them, paces the loop itself at 60 frames per second. Without vertical sync it paces at the
// display's rate, capped at 60 when the rate is unknown.
#pragma once

#include <algorithm>

namespace platform {

class FramePacer {
public:
    static constexpr double kFallbackHz = 60.0;
    static constexpr int kMeasuredFrames = 30;

    // `vsyncAccepted`: the swap interval was set; `displayHz`: the display's refresh rate (0 or
    // less when unknown).
    FramePacer(bool vsyncAccepted, double displayHz)
        : selfPaced_(!vsyncAccepted),
          displayHz_(displayHz > 0 ? displayHz : kFallbackHz),
          targetHz_(vsyncAccepted ? kFallbackHz : displayHz_) {}

    // After each swap: `frameSeconds` since the previous swap, `workSeconds` spent on this frame
    // (from its start to after the swap). Returns how long to sleep before the next frame.
    double afterSwap(double frameSeconds, double workSeconds) {
        if (!selfPaced_ && measured_ < kMeasuredFrames) {
            total_ += frameSeconds;
            if (++measured_ == kMeasuredFrames && total_ / kMeasuredFrames < 0.8 / displayHz_) {
                selfPaced_ = true;  // swapping faster than the display: vsync does not pace
                fellBack_ = true;
            }
        }
        if (!selfPaced_) return 0;
        return std::max(0.0, 1.0 / targetHz_ - workSeconds);
    }

    bool selfPaced() const { return selfPaced_; }
    // Vertical sync was accepted but did not pace, so the pacer took over.
    bool fellBack() const { return fellBack_; }
    double targetHz() const { return targetHz_; }

private:
    bool selfPaced_;
    bool fellBack_ = false;
    double displayHz_;
    double targetHz_;
    int measured_ = 0;
    double total_ = 0;
};

}  // namespace platform
