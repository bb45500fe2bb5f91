// Framing of the board: how far along its line of sight the game camera stands from the camera
// pivot (the board's centre) so that the whole board, with stacks a few levels high, fits the
// screen with a margin, in landscape and portrait. The margins keep the top bar and the bottom
// panels off the board's cells.
#pragma once

#include "platform/math.h"

namespace content {

struct FramingMargins {
    // Fractions of the screen's width or height kept free on each side.
    float side = 0.04f, top = 0.13f, bottom = 0.15f;
};

// The board's corners for `boardSize` cells a side (20 units each), from the floor up to
// `stackHeight`, centred on the pivot.
struct BoardExtent {
    float halfWidth;
    float low, high;
};
BoardExtent boardExtent(int boardSize, float stackHeight = 34.0f);

// Where the camera stands in the pivot's frame: `distance` along `towardsCamera` (unit, with no
// x part: the camera looks along -towardsCamera), then `lift` along the screen's up, which
// centres the board in the free area between the top and bottom margins.
struct Framing {
    float distance = 0, lift = 0;
    // Degrees the camera is pitched up from its line of sight (to centre the board below a
    // banner in the bounding-sphere view).
    float pitch = 0;
    platform::Vec3 position(platform::Vec3 towardsCamera) const;
};

// The framing at which every corner of `extent` lies inside the screen's free area for a
// perspective camera of vertical field `fovDeg` and the screen's width / height `aspect`.
// Quarter turns of the pivot show the same square board, so one framing serves every turn.
Framing frameBoard(const BoardExtent& extent, float fovDeg, float aspect, platform::Vec3 towardsCamera,
                   const FramingMargins& margins = {});

// The game camera's framing for a board of `boardSize` cells with a banner across the top
// `banner` of the screen's height: the distance that frames the board's bounding sphere below the
// banner (the view scripted play has always used, so played boards end the same) wherever that
// keeps every corner on screen with `keep` free, else frameBoard's fit below the banner.
Framing frameGameBoard(int boardSize, float fovDeg, float aspect, platform::Vec3 towardsCamera, float banner = 0,
                       FramingMargins keep = {0.02f, 0.02f, 0.02f});

}  // namespace content
