// Single water members on fixtures of their own.
#include <gtest/gtest.h>

#include "water/common.h"

namespace {

TEST(WaterColours, TagsAndNumbers) {
    struct Case {
        const char* tag;
        int number;
    };
    for (Case c : {Case{"color1", 1}, {"color4", 4}, {"color5", 0}, {"color", 0}, {"Untagged", 0}, {"color12", 0}})
        EXPECT_EQ(water::colourNumber(c.tag), c.number) << c.tag;
    EXPECT_EQ(water::colourTag(3), "color3");
    EXPECT_EQ(water::colourTag(0), "");
    EXPECT_EQ(water::colourOr("color4", 2, 3), 2) << "a member that knows three colours keeps its last one";
    EXPECT_EQ(water::colourOr("color3", 2, 3), 3);
}

}  // namespace
