// acequia-cvd: colour-vision checks of the water colours.
//   acequia-cvd figures            the smallest CIE76 difference between two water colours, for
//                                  the game's colours and the colour-blind palette, with normal
//                                  vision, protanopia and deuteranopia (Machado 2009, severity 1)
//   acequia-cvd swatch OUT.png     the four colours side by side: the game's (top row) and the
//                                  colour-blind palette with each colour's symbol (bottom row)
//   acequia-cvd simulate IN.png OUT-PREFIX
//                                  writes OUT-PREFIX-protanopia.png and OUT-PREFIX-deuteranopia.png
// Exit 0 on success, 2 on a usage error, 1 when a file cannot be read, decoded or written.
#include <cstdio>
#include <string>
#include <vector>

#include "content/colour_blind.h"
#include "content/colour_vision.h"
#include "platform/files.h"
#include "platform/gl/offscreen.h"
#include "platform/render.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: acequia-cvd figures | swatch OUT.png | simulate IN.png OUT-PREFIX\n");
    return 2;
}

void printRow(const char* name, const std::array<platform::Color, 4>& colours) {
    std::printf("%-22s", name);
    for (content::Vision v : content::kVisions) std::printf("  %12.1f", content::smallestDeltaE(colours, v));
    std::printf("\n");
}

int figures() {
    std::printf("smallest CIE76 dE between two of the four water colours\n%-22s", "");
    for (content::Vision v : content::kVisions) std::printf("  %12s", content::visionName(v));
    std::printf("\n");
    printRow("game colours", content::gameWaterColours());
    printRow("colour-blind palette", content::colourBlindPalette());
    return 0;
}

bool writePicture(const platform::Picture& pic, const std::string& file) {
    const int w = pic.width(), h = pic.height();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const platform::Rgba8 p = pic.getPixel32(x, h - 1 - y);  // top row first
            std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
        }
    std::string why;
    if (platform::gl::writePng(file, w, h, rgba, &why)) return true;
    std::fprintf(stderr, "acequia-cvd: cannot write %s: %s\n", file.c_str(), why.c_str());
    return false;
}

// One 96-pixel tile of `colour`, with the symbol of water `symbol` (1 … 4) when it is not 0.
void tile(platform::Picture& pic, int x0, int y0, platform::Color colour, int symbol) {
    constexpr int n = 96;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            platform::Color c = colour;
            if (symbol) {
                const float u = (x + 0.5f) / n * 2.4f - 1.2f, v = (y + 0.5f) / n * 2.4f - 1.2f;
                const auto s = content::symbolOf(symbol);
                const float fill = content::symbolCoverage(s, u * 1.6f, v * 1.6f);
                const float ring = content::symbolCoverage(s, u * 1.6f, v * 1.6f, 0.22f) - fill;
                auto mix = [&](float a, float b, float t) { return a + (b - a) * t; };
                c = {mix(mix(c.r, 0.1f, ring), 1, fill), mix(mix(c.g, 0.1f, ring), 1, fill),
                     mix(mix(c.b, 0.12f, ring), 1, fill), 1};
            }
            pic.setPixel(x0 + x, y0 + y, {c.r, c.g, c.b, 1});
        }
}

int swatch(const std::string& out) {
    platform::Picture pic(4 * 96 + 5 * 8, 2 * 96 + 3 * 8, platform::Color{0.95f, 0.95f, 0.93f, 1});
    const auto game = content::gameWaterColours();
    const auto& blind = content::colourBlindPalette();
    for (int i = 0; i < 4; ++i) {
        tile(pic, 8 + i * 104, 8 + 104, game[static_cast<std::size_t>(i)], 0);  // the top row (y up)
        tile(pic, 8 + i * 104, 8, blind[static_cast<std::size_t>(i)], i + 1);
    }
    return writePicture(pic, out) ? 0 : 1;
}

int simulate(const std::string& in, const std::string& prefix) {
    auto bytes = platform::files::readFile(in);
    if (!bytes) {
        std::fprintf(stderr, "acequia-cvd: cannot read %s\n", in.c_str());
        return 1;
    }
    std::string why;
    auto pic = platform::Picture::decodePng(*bytes, &why);
    if (!pic) {
        std::fprintf(stderr, "acequia-cvd: %s is not a usable PNG: %s\n", in.c_str(), why.c_str());
        return 1;
    }
    for (content::Vision v : {content::Vision::Protanopia, content::Vision::Deuteranopia}) {
        platform::Picture out(*pic);
        content::simulateVision(v, out);
        if (!writePicture(out, prefix + "-" + content::visionName(v) + ".png")) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "figures") return figures();
    if (args.size() == 2 && args[0] == "swatch") return swatch(args[1]);
    if (args.size() == 3 && args[0] == "simulate") return simulate(args[1], args[2]);
    return usage();
}
