// TrueType fonts for text widgets: glyphs baked once into an atlas picture with stb_truetype,
// and text laid out into glyph quads (UTF-8, line breaks, word wrap, nine alignments).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"

namespace platform {

class Font {
public:
    ~Font();
    // Bakes the font's Latin glyphs (U+0020..U+007E, U+00A0..U+00FF). nullptr with a reason in
    // `error` when the bytes are not a usable TrueType font.
    static std::shared_ptr<Font> load(std::span<const std::uint8_t> ttf, std::string* error = nullptr);
    // The packaged resource "DejaVuSans", loaded once. nullptr (and one log line) when it is
    // missing or unreadable; text then draws nothing.
    static std::shared_ptr<Font> builtin();

    // Glyph coverage in the alpha channel of white pixels.
    const std::shared_ptr<Picture>& atlas() const { return atlas_; }

    // Width of one line of text at `size` (pixels per em); text after a '\n' is not measured.
    float lineWidth(std::string_view utf8, float size) const;
    // Distance between baselines at `size`.
    float lineHeight(float size) const;
    // Quads of the text inside `rect`; glyphs outside the font's set draw as '?'.
    std::vector<UiQuad> layout(std::string_view utf8, float size, const Rect& rect, TextAnchor align,
                               bool wrap, Color color) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Picture> atlas_;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view s);

}  // namespace platform
