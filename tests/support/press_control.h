// Pressing a control of the screen in a test as a player does: the pointer on the control, the
// button down for one frame and up, then two frames for the click to take effect (60 frames per
// second). A control that is not shown fails the test.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "content/game_flow.h"
#include "platform/runtime.h"

namespace testsupport {

inline void pressControl(platform::Runtime& rt, const std::string& name) {
    auto at = content::resolveWidgetPoint(rt, "button:" + name);
    ASSERT_TRUE(at) << name << " is not shown";
    rt.input().feedPointer(*at);
    rt.input().feedButton(0, true);
    rt.frame(1.0f / 60.0f);
    rt.input().feedButton(0, false);
    for (int i = 0; i < 2; ++i) rt.frame(1.0f / 60.0f);
}

}  // namespace testsupport
