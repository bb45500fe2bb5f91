// Pictures, materials, mesh renderers, lights and render settings.
#include "platform/render.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Implements colour arithmetic, pixel pictures, materials and the material slots of a mesh
// renderer. Pictures store bytes, so float colours are converted on the way in and out, and each
// write raises a version and a dirty flag that tell a drawing back end to upload again. Materials
// are shared by pointer until a renderer asks for its own; a flag per slot records which are
// already private, so each slot is cloned at most once until its material is replaced.
Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128. The range checks come first because
// the cast to a byte needs a value from 0 to 255.
static std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

Rgba8 toRgba8(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

Color toColor(Rgba8 p) {
    return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
}

// --- Picture ---

static std::uint64_t nextPictureId() {
    static std::uint64_t next = 1;
    return next++;
}

// Sizes below 1 are raised to 1, so 0 x 5 becomes 1 x 5 and edge clamping always has a pixel to
// land on. The pixel count uses the members, which are declared, and so initialised, before
// `pixels_`.
Picture::Picture(int width, int height, Color fill)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * height_, toRgba8(fill)),
      id_(nextPictureId()) {}

// Version and dirty flag are left at their initial values, so the copy counts as not yet uploaded
// even when the source was clean.
Picture::Picture(const Picture& o)
    : filter(o.filter),
      wrap(o.wrap),
      mipmaps(o.mipmaps),
      width_(o.width_),
      height_(o.height_),
      pixels_(o.pixels_),
      id_(nextPictureId()) {}

// Unlike the copy constructor this keeps the picture's own id; touch() is what marks the new
// contents for upload.
Picture& Picture::operator=(const Picture& o) {
    if (this == &o) return *this;
    filter = o.filter;
    wrap = o.wrap;
    mipmaps = o.mipmaps;
    width_ = o.width_;
    height_ = o.height_;
    pixels_ = o.pixels_;
    touch();
    return *this;
}

Rgba8 Picture::getPixel32(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Row-major index: in a picture 4 wide, (1, 2) is 2 * 4 + 1 = 9.
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

Color Picture::getPixel(int x, int y) const {
    return toColor(getPixel32(x, y));
}

void Picture::setPixel32(int x, int y, Rgba8 p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = p;
    touch();
}

void Picture::setPixel(int x, int y, Color c) {
    setPixel32(x, y, toRgba8(c));
}

void Picture::fill(Color c) {
    std::fill(pixels_.begin(), pixels_.end(), toRgba8(c));
    touch();
}

std::shared_ptr<Picture> Picture::clone() const {
    return std::make_shared<Picture>(*this);
}

// --- Material ---

bool Material::hasColor(std::string_view property) const {
    return property == "_Color" || colors_.find(property) != colors_.end();
}

Color Material::getColor(std::string_view property) const {
    if (property == "_Color") return color;
    auto it = colors_.find(property);
    return it == colors_.end() ? Color{1, 1, 1, 1} : it->second;
}

void Material::setColor(std::string_view property, Color c) {
    if (property == "_Color") {
        color = c;
        return;
    }
    auto it = colors_.find(property);
    if (it == colors_.end())
        colors_.emplace(std::string(property), c);
    else
        it->second = c;
}

std::shared_ptr<Material> Material::clone() const {
    return std::make_shared<Material>(*this);
}

std::shared_ptr<Material> Material::makeSky() {
    auto m = std::make_shared<Material>(Color{1, 1, 1, 1}, "Sky");
    m->lit = false;
    m->setColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
    return m;
}

Color skyColor(Vec3 dir, Color tint) {
    const Color zenith{0.2f, 0.42f, 0.8f, 1}, horizon{0.78f, 0.86f, 0.94f, 1}, haze{0.7f, 0.78f, 0.86f, 1};
    float y = std::clamp(dir.y, -1.0f, 1.0f);
    // Upwards, the power below 1 leaves the horizon colour quickly: y = 0.25 is already about 0.47
    // of the way to the zenith. Downwards the haze is complete from y = -1/3.
    Color base = y >= 0 ? lerp(horizon, zenith, std::pow(y, 0.55f)) : lerp(horizon, haze, std::min(1.0f, -y * 3));
    Color t{tint.r * 2, tint.g * 2, tint.b * 2, 1};
    Color c = base * t;
    c.r = std::min(c.r, 1.0f);
    c.g = std::min(c.g, 1.0f);
    c.b = std::min(c.b, 1.0f);
    c.a = 1;
    return c;
}

// --- MeshRenderer ---

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    own_.assign(materials_.size(), false);
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        own_.assign(1, false);
    } else {
        materials_[0] = std::move(m);
        // The constructor that takes a material fills `materials_` but not `own_`, so the flags
        // may be shorter and are brought to length before indexing.
        own_.resize(materials_.size(), false);
        own_[0] = false;
    }
}

// Slots already private are left alone, so repeated calls return the same copies and keep earlier
// edits. A clone copies the texture pointer, so the picture itself stays shared.
const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    own_.resize(materials_.size(), false);
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (own_[i]) continue;
        materials_[i] = materials_[i] ? materials_[i]->clone() : std::make_shared<Material>();
        own_[i] = true;
    }
    return materials_;
}

Material& MeshRenderer::material() {
    if (materials_.empty()) {
        materials_.push_back(std::make_shared<Material>());
        own_.assign(1, true);
    }
    own_.resize(materials_.size(), false);
    if (!own_[0]) {
        materials_[0] = materials_[0] ? materials_[0]->clone() : std::make_shared<Material>();
        own_[0] = true;
    }
    return *materials_[0];
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
    setSharedMaterial(std::move(m));
    // Must follow setSharedMaterial(), which makes sure slot 0 exists and marks it as shared;
    // without this line material() would clone it.
    own_[0] = true;
}

// --- Light and settings ---

Vec3 Light::direction() const {
    return node().forward();
}

RenderSettings& renderSettings() {
    static RenderSettings settings;
    return settings;
}

}  // namespace platform
