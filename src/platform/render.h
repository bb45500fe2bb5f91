// Scene-side drawing data, free of any graphics API: meshes and their procedural builders,
// pictures (RGBA8 textures written pixel by pixel), materials, mesh renderers, lights and the
// global render settings (ambient light, sky material). The GL back end in platform/gl draws these.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.h"
#include "platform/math.h"
#include "platform/node.h"

namespace platform {

Color operator*(Color a, Color b);
Color lerp(Color a, Color b, float t);

// One RGBA8 texel.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};
Rgba8 toRgba8(Color c);
Color toColor(Rgba8 p);

// An RGBA8 picture. Pixel (0, 0) is the bottom-left corner (texture coordinate v = 0).
// Every write bumps version() and sets the dirty flag; the back end uploads a changed picture
// once per frame, level 0 only (smaller mip levels are never regenerated).
class Picture {
public:
    enum class Filter { Point, Bilinear };
    enum class Wrap { Repeat, Clamp };

    // A picture of width x height (each at least 1) filled with `fill`.
    Picture(int width, int height, Color fill = {0, 0, 0, 0});
    // A copy is a new picture (its own id) with the same pixels and settings.
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);

    // Unique in the process; the back end keys its uploaded copies by it.
    std::uint64_t id() const { return id_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // Coordinates outside the picture read the nearest edge pixel.
    Color getPixel(int x, int y) const;
    Rgba8 getPixel32(int x, int y) const;
    // Writes outside the picture are ignored.
    void setPixel(int x, int y, Color c);
    void setPixel32(int x, int y, Rgba8 p);
    void fill(Color c);
    // Row-major pixels, bottom row first.
    std::span<const Rgba8> pixels() const { return pixels_; }
    // Writable access; counts as a write.
    std::span<Rgba8> editPixels() {
        touch();
        return pixels_;
    }
    // Marks the picture for upload (after writes through a kept editPixels span).
    void apply() { touch(); }

    // Written since the back end last uploaded it.
    bool dirty() const { return dirty_; }
    void clearDirty() const { dirty_ = false; }
    std::uint64_t version() const { return version_; }

    Filter filter = Filter::Bilinear;
    Wrap wrap = Wrap::Repeat;
    // Build smaller mip levels on upload (for pictures that rarely change, such as a font
    // atlas); pictures written every frame leave this off.
    bool mipmaps = false;

    // An independent copy with the same pixels and settings.
    std::shared_ptr<Picture> clone() const;

    // Decodes PNG bytes (any bit depth or colour type, converted to RGBA8; the file's top row
    // becomes the picture's top). nullptr with a reason in `error` when they are not a usable PNG.
    static std::shared_ptr<Picture> decodePng(std::span<const std::uint8_t> bytes,
                                              std::string* error = nullptr);
    // The packaged PNG resource `name` (see resources.h); nullptr with a reason when it is
    // missing or cannot be decoded.
    static std::shared_ptr<Picture> fromResource(std::string_view name, std::string* error = nullptr);

private:
    void touch() {
        ++version_;
        dirty_ = true;
    }
    int width_, height_;
    std::vector<Rgba8> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    mutable bool dirty_ = true;
};

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// A range of the index list drawn with one material slot.
struct Submesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

// Triangle list with per-vertex normals and texture coordinates. Call changed() after editing
// so the back end uploads it again.
struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // Empty: one submesh covering every index.
    std::vector<Submesh> submeshes;

    void changed() { ++version; }
    std::uint64_t version = 1;

    // Axis-aligned bounds of the vertices (zero when empty).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    // Appends another mesh's triangles transformed by `m` (normals by its rotation part).
    void append(const Mesh& other, const Mat4& m);
};

// Procedural meshes, centred on the origin unless stated.
namespace meshes {
// Box with edge lengths `size`; each face maps the whole texture.
std::shared_ptr<Mesh> box(Vec3 size = {1, 1, 1});
// Box whose edges and corners are rounded with radius `bevel` (clamped to half the smallest
// edge) in `segments` steps.
std::shared_ptr<Mesh> bevelledBox(Vec3 size, float bevel, int segments = 3);
// Upright cylinder (axis y) with caps.
std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Latitude-longitude sphere.
std::shared_ptr<Mesh> sphere(float radius = 0.5f, int rings = 12, int segments = 24);
// Quad of width x height in the xy plane facing -z (towards a camera that looks along +z).
std::shared_ptr<Mesh> quad(float width = 1.0f, float height = 1.0f);
// Quad of width (x) x depth (z) in the xz plane facing +y.
std::shared_ptr<Mesh> plane(float width = 1.0f, float depth = 1.0f);

// Channel troughs for a square cell of edge `cell`: a floor of `width` with walls of `wallHeight`
// (and wall thickness `wall`) on both sides of every run; the floor lies at y = 0. The floor's u
// coordinate runs along the water's way, so scrolling the texture offset in x moves the water.
// Submesh 0 is the floor, submesh 1 the walls (two materials, or one for both).
struct ChannelSize {
    float cell = 20.0f;
    float width = 8.0f;
    float wallHeight = 2.0f;
    float wall = 1.5f;
};
// Openings on the sides of a cell: -x, +z, +x, -z (the game's sides 1 to 4).
enum Side : unsigned { kMinusX = 1, kPlusZ = 2, kPlusX = 4, kMinusZ = 8 };
// A trough that opens on the given sides (any combination) and is walled on the others.
std::shared_ptr<Mesh> channel(unsigned openSides, const ChannelSize& s = {});
std::shared_ptr<Mesh> channelStraight(const ChannelSize& s = {});  // -x to +x
std::shared_ptr<Mesh> channelT(const ChannelSize& s = {});         // -x, +x and +z
std::shared_ptr<Mesh> channelCross(const ChannelSize& s = {});     // all four sides
// A quarter-circle bend from the -x side to the +z side.
std::shared_ptr<Mesh> channelCurve(const ChannelSize& s = {}, int segments = 12);

// One shared copy per shape: the same arguments give the same mesh, so the many objects built
// from one shape draw together. Shared meshes must not be edited.
namespace shared {
std::shared_ptr<Mesh> box(Vec3 size);
std::shared_ptr<Mesh> cylinder(float radius, float height, int segments);
std::shared_ptr<Mesh> sphere(float radius, int rings, int segments);
std::shared_ptr<Mesh> quad(float width, float height);
std::shared_ptr<Mesh> plane(float width, float depth);
}  // namespace shared
}  // namespace meshes

// Surface appearance. Colour properties by name: "_Color" is `color`; others (such as the sky's
// "_Tint") live in a table. Materials are shared by pointer; clone() makes an independent copy.
class Material {
public:
    Material() = default;
    explicit Material(Color c, std::string name = {}) : name(std::move(name)), color(c) {}

    std::string name;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Picture> mainTexture;
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    // Drawn after the opaque objects, blended, back to front, without writing depth.
    bool transparent = false;
    // Lit by the light and the ambient colour; unlit materials show their colour as is.
    bool lit = true;

    // Looks that only the drawing reads (no behaviour depends on them):
    // strength of the light's glint, for wet and polished surfaces (0: matte);
    float specular = 0;
    // darkening towards the bottom of the mesh, where it meets what it stands on (0 … 1);
    float contactShade = 0;
    // texture offset added per second of game time, so a surface flows without a behaviour;
    Vec2 flow{0, 0};
    // whether objects with this material darken others in the light's shadow map, and whether
    // the shadows of others fall on them (far scenery skips both, which saves the look-up);
    bool castsShadow = true;
    bool receivesShadow = true;
    // a transparent decal (soft contact shadows, stains) drawn right after the opaque objects,
    // before the other transparent ones;
    bool decal = false;
    // a transparent surface that writes depth (water): such surfaces are drawn after the decals,
    // grouped by look and near to far, so one never shows through another; the rest follow far
    // to near.
    bool depthWrite = false;

    bool hasColor(std::string_view property) const;
    // The colour property, or opaque white when the material has none.
    Color getColor(std::string_view property) const;
    void setColor(std::string_view property, Color c);

    std::shared_ptr<Material> clone() const;

    // A sky material with "_Tint" (0.5, 0.5, 0.5, 1): the sky's gradient times twice the tint,
    // so the default tint leaves the gradient unchanged.
    static std::shared_ptr<Material> makeSky();

private:
    std::map<std::string, Color, std::less<>> colors_;
};

// Draws its node's mesh with its materials (one per submesh; submeshes beyond the last material
// use the last one; no material at all draws plain white). Shared materials may be used by
// many renderers; material()/materials() first replace this renderer's shared materials by
// private copies, so changing them affects only this renderer.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) : mesh(std::move(m)) {
        materials_.push_back(std::move(mat));
    }

    std::shared_ptr<Mesh> mesh;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // The first material (nullptr when there is none).
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void setSharedMaterial(std::shared_ptr<Material> m);

    // This renderer's own copy of the first material (made on first use; an empty slot gets a
    // fresh white material).
    Material& material();
    // This renderer's own copies of every material.
    const std::vector<std::shared_ptr<Material>>& materials();
    // Replaces the first material and takes it as this renderer's own (no copy is made).
    void setMaterial(std::shared_ptr<Material> m);

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;
};

// A directional light shining along its node's +z axis.
class Light : public Component {
public:
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;
    Vec3 direction() const;
};

// Global drawing settings (one per process, like the game's single window). The sky is drawn
// behind everything when `sky` is set; otherwise the camera's background colour fills the view.
struct RenderSettings {
    // Ambient light from above (the sky) and from below (the ground); normals in between blend.
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    Color groundAmbient{0.35f, 0.35f, 0.4f, 1};
    std::shared_ptr<Material> sky;
    // The light's shadow map (square, texels a side); off draws no shadows.
    bool shadows = true;
    int shadowMapSize = 1024;
    // The part of the world the shadow map covers (a sphere); a radius of 0 covers every caster.
    Vec3 shadowCentre{0, 0, 0};
    float shadowRadius = 0;
    // Distance haze towards the sky's horizon colour (the camera's background without a sky),
    // from fogStart to fogEnd along the view; fogEnd <= fogStart leaves it off.
    float fogStart = 0, fogEnd = 0;
    // Back to the defaults (no sky, default ambient).
    void reset() { *this = RenderSettings{}; }
};
RenderSettings& renderSettings();

// The sky's colour in direction `dir` (unit, y up) for the sky material's tint: a vertical
// gradient times twice the tint. Below the horizon it stays near the horizon's haze.
Color skyColor(Vec3 dir, Color tint);

}  // namespace platform
