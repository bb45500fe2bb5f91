// acequia-cvd: colour-vision checks of the water colours.
//   acequia-cvd figures            the smallest CIE76 difference between two water colours, for
//                                  the game's colours and the colour-blind palette, with normal
//                                  vision, protanopia and deuteranopia (Machado 2009, severity 1)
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
    std::fprintf(stderr, "usage: acequia-cvd figures | acequia-cvd simulate IN.png OUT-PREFIX\n");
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
    if (args.size() == 3 && args[0] == "simulate") return simulate(args[1], args[2]);
    return usage();
}
