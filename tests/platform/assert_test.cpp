// Programming errors stop the program with what failed and where. This file is compiled with
// the checks on whatever the build type, so the death tests run in every build.
#include <gtest/gtest.h>

#include "platform/assert.h"
#include "platform/runtime.h"

namespace {

TEST(Assertions, AFailedCheckSaysWhatAndWhereThenStops) {
    ASSERT_EQ(ACEQUIA_ASSERTIONS_ON, 1);
    EXPECT_DEATH(ACEQUIA_ASSERT(1 + 1 == 3, "sums add up"),
                 "programming error at .*assert_test.cpp:[0-9]+: sums add up \\(1 \\+ 1 == 3 does not hold\\)");
    ACEQUIA_ASSERT(1 + 1 == 2, "sums add up");  // a check that holds does nothing
}

}  // namespace
