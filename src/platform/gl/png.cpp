// PNG encoding with stb_image_write, written through the crash-safe file writer.
#include <vector>

#include "platform/files.h"
#include "platform/gl/offscreen.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform::gl {

bool writePng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string* error) {
    // Widening to size_t before multiplying keeps the product from overflowing int. Bytes beyond
    // width * height * 4 are accepted and ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        if (error) *error = "the picture to encode is empty or too small for its size";
        return false;
    }
    std::vector<std::uint8_t> png;
    // Converts to a plain function pointer because it captures nothing; the target vector travels
    // through `ctx`. It appends, so the result is right even if the encoder delivers its output in
    // pieces.
    auto sink = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
        auto* p = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    // The last argument is the row stride in bytes: rows are tightly packed, four bytes per pixel.
    if (!stbi_write_png_to_func(sink, &png, width, height, 4, rgba.data(), width * 4) || png.empty()) {
        if (error) *error = "PNG encoding failed";
        return false;
    }
    // Collected separately so the message can name the target file before the writer's own reason.
    std::string why;
    if (!files::writeAtomic(file, png, &why)) {
        if (error) *error = "cannot write " + file.string() + (why.empty() ? "" : ": " + why);
        return false;
    }
    return true;
}

}  // namespace platform::gl
