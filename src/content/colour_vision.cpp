/*
 * Simulates how a colour or a whole picture looks with red or green cone loss and measures how far
 * apart colours remain. An sRGB colour is decoded to linear light, multiplied by a matrix and
 * encoded again; for comparison it is then converted to L*a*b*, where distance stands for visible
 * difference. smallestDeltaE runs that whole chain on the pairs of a set, while the picture
 * overload runs the simulation alone on its pixels. Nothing is kept between calls.
 */
#include "content/colour_vision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace content {

namespace {

using Matrix = std::array<std::array<float, 3>, 3>;

// Machado, Oliveira & Fernandes 2009, severity 1.0, on linear RGB.
constexpr Matrix kProtanopia = {{{0.152286f, 1.052583f, -0.204868f},
                                 {0.114503f, 0.786281f, 0.099216f},
                                 {-0.003882f, -0.048116f, 1.051998f}}};
constexpr Matrix kDeuteranopia = {{{0.367322f, 0.860646f, -0.227968f},
                                   {0.280085f, 0.672501f, 0.047413f},
                                   {-0.011820f, 0.042940f, 0.968881f}}};

float toLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float toSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The linear branch takes over at and below (6/29)^3, about 0.00886, where the cube root grows too
// steep; black gives 4/29, so L comes out as 116 * 4/29 - 16 = 0.
float labF(float t) {
    constexpr float d = 6.0f / 29.0f;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0f / 29.0f;
}

}  // namespace

const char* visionName(Vision v) {
    switch (v) {
        case Vision::Protanopia: return "protanopia";
        case Vision::Deuteranopia: return "deuteranopia";
        default: return "normal";
    }
}

platform::Color simulateVision(Vision v, platform::Color srgb) {
    if (v == Vision::Normal) return srgb;
    const Matrix& m = v == Vision::Protanopia ? kProtanopia : kDeuteranopia;
    const float lin[3] = {toLinear(srgb.r), toLinear(srgb.g), toLinear(srgb.b)};
    float out[3];
    // The rows sum to 1 within rounding, so greys stay grey. Saturated colours can leave the
    // range: pure red under protanopia gives blue -0.003882, which toSrgb clamps to 0.
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2];
    return {toSrgb(out[0]), toSrgb(out[1]), toSrgb(out[2]), srgb.a};
}

Lab toLab(platform::Color srgb) {
    const float r = toLinear(srgb.r), g = toLinear(srgb.g), b = toLinear(srgb.b);
    const float x = 0.4124564f * r + 0.3575761f * g + 0.1804375f * b;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = 0.0193339f * r + 0.1191920f * g + 0.9503041f * b;
    const float fx = labF(x / 0.95047f), fy = labF(y), fz = labF(z / 1.08883f);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

float deltaE76(Lab x, Lab y) {
    const float dl = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

float smallestDeltaE(std::span<const platform::Color> colours, Vision v) {
    if (colours.size() < 2) return 0;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            best = std::min(best, deltaE76(toLab(simulateVision(v, colours[i])), toLab(simulateVision(v, colours[j]))));
    return best;
}

void simulateVision(Vision v, platform::Picture& pic) {
    if (v == Vision::Normal) return;
    for (platform::Rgba8& p : pic.editPixels()) {
        const platform::Color c = simulateVision(v, {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1});
        // Rounds to nearest, so 127.5 becomes 128; a bare cast would drop the fraction and darken
        // the picture.
        auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
        p.r = byte(c.r), p.g = byte(c.g), p.b = byte(c.b);
    }
}

}  // namespace content
