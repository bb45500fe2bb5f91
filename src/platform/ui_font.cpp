// Font baking with stb_truetype and text layout into glyph quads.
#include "platform/ui_font.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/resources.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

namespace {
// Glyphs are baked at this pixel height and scaled for every text size.
constexpr float kBakeSize = 56.0f;
constexpr int kAtlasW = 1024, kAtlasH = 512;
struct Range {
    int first, count;
};
// These are 95 and 96 glyphs, 191 in all. Their order fixes the layout of Impl::chars: load()
// fills it and indexOf() searches it in this same order, and load() passes exactly two ranges to
// the packer.
constexpr Range kRanges[2] = {{0x20, 0x7f - 0x20}, {0xa0, 0x100 - 0xa0}};
}  // namespace

struct Font::Impl {
    std::vector<stbtt_packedchar> chars;         // both ranges, one after the other
    float ascent = 0, descent = 0, lineGap = 0;  // at kBakeSize

    // Maps a code point to its place in `chars`. 'A' (0x41) gives 33; U+00E9 lies in the second
    // range and gives 95 + 0xe9 - 0xa0 = 168. Anything outside both ranges gets the index of '?',
    // 31, so the result is a valid index for every input.
    int indexOf(char32_t cp) const {
        int base = 0;
        for (const Range& r : kRanges) {
            if (cp >= static_cast<char32_t>(r.first) && cp < static_cast<char32_t>(r.first + r.count))
                return base + static_cast<int>(cp) - r.first;
            base += r.count;
        }
        return '?' - kRanges[0].first;
    }
};

Font::~Font() = default;

std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length. A stray continuation byte (0x80
        // to 0xBF) or a byte from 0xF8 up gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is treated like a bad lead byte: one U+FFFD
        // and one byte forward, so E2 82 at the end yields two of them.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for lengths 2, 3
        // and 4. C3 A9 starts as 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : c & (0x7f >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its
        // own: C3 41 gives U+FFFD and then 'A'.
        if (!ok) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Checks the data, packs both ranges into a one-channel bitmap, then copies metrics and pixels
// into the font. The bytes are needed only during the call. Each failure returns through `fail`,
// and a half-built font is released with its shared_ptr.
std::shared_ptr<Font> Font::load(std::span<const std::uint8_t> ttf, std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<Font> {
        if (error) *error = why;
        return nullptr;
    };
    if (ttf.size() < 12) return fail("the font data is too short to be a TrueType font");
    std::uint32_t tag =
        (std::uint32_t{ttf[0]} << 24) | (std::uint32_t{ttf[1]} << 16) | (std::uint32_t{ttf[2]} << 8) | ttf[3];
    if (tag != 0x00010000u && tag != 0x74727565u /* 'true' */ && tag != 0x4f54544fu /* 'OTTO' */)
        return fail("the font data is not a TrueType font");
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), 0)) return fail("the TrueType font could not be read");

    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    int total = 0;
    for (const Range& r : kRanges) total += r.count;
    f->impl_->chars.resize(total);

    std::vector<unsigned char> bitmap(static_cast<std::size_t>(kAtlasW) * kAtlasH);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows. The padding of 1 keeps a texel free between glyphs,
    // which helps to stop neighbours bleeding in when the atlas is sampled bilinearly.
    if (!stbtt_PackBegin(&pc, bitmap.data(), kAtlasW, kAtlasH, 0, 1, nullptr))
        return fail("the font atlas could not be prepared");
    stbtt_pack_range ranges[2];
    int base = 0;
    for (int i = 0; i < 2; ++i) {
        ranges[i] = {};
        ranges[i].font_size = kBakeSize;
        ranges[i].first_unicode_codepoint_in_range = kRanges[i].first;
        ranges[i].num_chars = kRanges[i].count;
        // The packer writes straight into `chars`, which therefore has its full size already;
        // resizing it after this point would leave these pointers dangling.
        ranges[i].chardata_for_range = f->impl_->chars.data() + base;
        base += kRanges[i].count;
    }
    int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2);
    // Packing ends before the result is tested, so the packer's working memory is freed on failure
    // too.
    stbtt_PackEnd(&pc);
    if (!ok) return fail("the font's glyphs do not fit the atlas");

    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // This is the scale the packer uses for a positive font_size; it makes ascent minus descent
    // equal kBakeSize. The descent is normally negative, which is why other methods subtract it.
    float sc = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    f->impl_->ascent = asc * sc;
    f->impl_->descent = desc * sc;
    f->impl_->lineGap = gap * sc;

    // White texels with the coverage as alpha; the bitmap's top row becomes the picture's top.
    f->atlas_ = std::make_shared<Picture>(kAtlasW, kAtlasH);
    // Bitmap row 0 lands in picture row 511 and row 511 in row 0. layout() makes the matching flip
    // with 1 - t, so the two must change together.
    auto px = f->atlas_->editPixels();
    for (int row = 0; row < kAtlasH; ++row)
        for (int x = 0; x < kAtlasW; ++x)
            px[static_cast<std::size_t>(kAtlasH - 1 - row) * kAtlasW + x] = {
                255, 255, 255, bitmap[static_cast<std::size_t>(row) * kAtlasW + x]};
    f->atlas_->filter = Picture::Filter::Bilinear;
    f->atlas_->wrap = Picture::Wrap::Clamp;
    f->atlas_->mipmaps = true;
    return f;
}

std::shared_ptr<Font> Font::builtin() {
    // Only a success is kept. After a failure each call looks the resource up again, while
    // `reported` holds the log to one line.
    static std::shared_ptr<Font> font;
    static bool reported = false;
    if (font) return font;
    auto bytes = resources::find("DejaVuSans");
    std::string why;
    if (!bytes.empty()) font = load(bytes, &why);
    if (!font && !reported) {
        reported = true;
        log::write(bytes.empty()
                       ? "The packaged font DejaVuSans is missing; text is not drawn."
                       : "The packaged font DejaVuSans cannot be used (" + why + "); text is not drawn.");
    }
    return font;
}

float Font::lineHeight(float size) const {
    return (impl_->ascent - impl_->descent + impl_->lineGap) * (size / kBakeSize);
}

// Adds up the baked advances and scales the sum once, without kerning. Trailing spaces count here,
// whereas layout() leaves them out when it aligns a line.
float Font::lineWidth(std::string_view utf8, float size) const {
    float w = 0;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp == '\n') break;
        w += impl_->chars[impl_->indexOf(cp)].xadvance;
    }
    return w * (size / kBakeSize);
}

std::vector<UiQuad> Font::layout(std::string_view utf8, float size, const Rect& rect, TextAnchor align,
                                 bool wrap, Color color) const {
    std::vector<UiQuad> out;
    if (size <= 0) return out;
    const float scale = size / kBakeSize;
    auto advance = [&](char32_t cp) { return impl_->chars[impl_->indexOf(cp)].xadvance * scale; };

    // Break into lines: at '\n', and with wrap at the last space that keeps the line inside.
    std::vector<std::vector<char32_t>> lines(1);
    std::vector<char32_t> text = decodeUtf8(utf8);
    float width = 0;
    // Index of the last space within the current line, or npos when the line has none to break at.
    std::size_t lastSpace = std::string::npos;
    for (char32_t cp : text) {
        auto& line = lines.back();
        if (cp == '\n') {
            lines.emplace_back();
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float a = advance(cp);
        // A space never starts a new line, so it may hang over the edge. The test for an empty
        // line guarantees at least one glyph per line, even in a rect narrower than that glyph.
        if (wrap && cp != ' ' && width + a > rect.w && !line.empty()) {
            if (lastSpace != std::string::npos) {
                // The tail is copied before the line is cut, and push_back may move the lines and
                // invalidate `line`, so the code below uses lines.back(). With advances of 10 and
                // a width of 45, the second b of "aa bb" would reach 50: "aa" stays, "b" moves
                // down, and the new b joins it.
                std::vector<char32_t> rest(line.begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1,
                                           line.end());
                line.resize(lastSpace);
                lines.push_back(std::move(rest));
            } else {
                lines.emplace_back();
            }
            width = 0;
            for (char32_t c : lines.back()) width += advance(c);
            lastSpace = std::string::npos;
        }
        if (cp == ' ') lastSpace = lines.back().size();
        lines.back().push_back(cp);
        width += a;
    }

    const float asc = impl_->ascent * scale, desc = impl_->descent * scale, lh = lineHeight(size);
    const float block = (lines.size() - 1) * lh + (asc - desc);
    // Relies on TextAnchor being numbered row by row from the top, left to right: value 5 gives v
    // = 1 and h = 2, middle right.
    int v = static_cast<int>(align) / 3, h = static_cast<int>(align) % 3;
    // Here y grows upwards. In a rect at y = 0 with height 200, a block of 112 centred vertically
    // has its top at 100 + 56 = 156.
    float top = v == 0 ? rect.y + rect.h : v == 1 ? rect.y + rect.h * 0.5f + block * 0.5f : rect.y + block;
    float baseline = top - asc;
    for (auto& line : lines) {
        // Trailing spaces do not count for alignment.
        std::size_t n = line.size();
        while (n > 0 && line[n - 1] == ' ') --n;
        float lw = 0;
        for (std::size_t i = 0; i < n; ++i) lw += advance(line[i]);
        float x = h == 0 ? rect.x : h == 1 ? rect.x + (rect.w - lw) * 0.5f : rect.x + rect.w - lw;
        // The pen runs in baked pixels and restarts at 0 on each line; stb moves it by the
        // unscaled advance, and the scale is applied to the finished quad.
        float penBaked = 0, penY = 0;
        for (std::size_t i = 0; i < n; ++i) {
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(impl_->chars.data(), kAtlasW, kAtlasH, impl_->indexOf(line[i]), &penBaked,
                                &penY, &q, 0);
            // A glyph without a shape, such as a space, needs no quad; the pen has already moved
            // past it.
            if (q.x1 <= q.x0 || q.y1 <= q.y0) continue;
            UiQuad g;
            // The quad's y grows downwards, so y1 is its lower edge. With y0 = -40, y1 = 2, scale
            // 0.5 and baseline 100, the rect starts at y = 99 and is 21 high.
            g.rect = {x + q.x0 * scale, baseline - q.y1 * scale, (q.x1 - q.x0) * scale,
                      (q.y1 - q.y0) * scale};
            g.uvMin = {q.s0, 1.0f - q.t1};
            g.uvMax = {q.s1, 1.0f - q.t0};
            g.color = color;
            // The quads point at the atlas without owning it, so the font must outlive them.
            g.picture = atlas_.get();
            out.push_back(g);
        }
        baseline -= lh;
    }
    return out;
}

}  // namespace platform
