// PNG decoding for pictures (sprites and textures packaged as resources).
#include <limits>

#include "platform/render.h"
#include "platform/resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

namespace {
// Larger pictures are refused before decoding (a phone texture never needs more).
constexpr int kMaxSide = 8192;
}  // namespace

// Two passes over the data: the header is read first, so an oversized picture is turned away
// before memory for its pixels is allocated, and only then are the pixels decoded. A failure
// returns null and fills `error` if the caller gave one.
std::shared_ptr<Picture> Picture::decodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Picture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (bytes.empty()) return fail("the picture data is empty");
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return fail("the picture data is too large");
    int w = 0, h = 0, channels = 0;
    auto len = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels))
        return fail("the data is not a PNG picture");
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return fail("the PNG picture is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " +
                    std::to_string(kMaxSide) + " pixels a side");
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count and is not used.
    unsigned char* px = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!px) return fail(std::string("the PNG picture cannot be decoded: ") + stbi_failure_reason());
    auto pic = std::make_shared<Picture>(w, h);
    auto out = pic->editPixels();
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<std::size_t>(row) * w + x) * 4;
            // stb_image delivers the top row first while the picture is filled bottom row first,
            // so rows are mirrored: with h = 4, source row 0 lands in row 3 and row 3 in row 0.
            out[static_cast<std::size_t>(h - 1 - row) * w + x] = {p[0], p[1], p[2], p[3]};
        }
    stbi_image_free(px);
    return pic;
}

std::shared_ptr<Picture> Picture::fromResource(std::string_view name, std::string* error) {
    auto bytes = resources::find(name);
    // A resource registered with zero bytes also gives an empty span, so it is reported as missing
    // too.
    if (bytes.empty()) {
        if (error) *error = "there is no packaged picture named \"" + std::string(name) + "\"";
        return nullptr;
    }
    // The reason is caught locally so that the resource name can be put in front of it.
    std::string why;
    auto pic = decodePng(bytes, &why);
    if (!pic && error) *error = "the packaged picture \"" + std::string(name) + "\" is unusable: " + why;
    return pic;
}

}  // namespace platform
