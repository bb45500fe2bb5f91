// Colour-vision checks for the water colours: simulation of protanopia and deuteranopia with the
// Machado, Oliveira & Fernandes (2009) matrices at severity 1 (applied to linear RGB), CIE L*a*b*
// (D65) and the CIE76 colour difference. Used by the colour-blind palette's test and the
// `acequia-cvd` tool that simulates a screenshot. Pure functions, no runtime needed.
#pragma once

#include <array>
#include <span>

#include "platform/render.h"

namespace content {

enum class Vision { Normal, Protanopia, Deuteranopia };
inline constexpr std::array<Vision, 3> kVisions = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia};
const char* visionName(Vision v);

// An sRGB colour (0 … 1 per channel, alpha ignored) as seen with vision `v`, back in sRGB.
platform::Color simulateVision(Vision v, platform::Color srgb);

struct Lab {
    float L = 0, a = 0, b = 0;
};
// CIE L*a*b* of an sRGB colour (D65 white).
Lab toLab(platform::Color srgb);
// CIE76 difference: the Euclidean distance in L*a*b*.
float deltaE76(Lab x, Lab y);

// The smallest CIE76 difference between any two of `colours` as seen with vision `v` (0 for
// fewer than two colours).
float smallestDeltaE(std::span<const platform::Color> colours, Vision v);

// Replaces every pixel of `pic` by its simulation under `v` (alpha kept).
void simulateVision(Vision v, platform::Picture& pic);

}  // namespace content
