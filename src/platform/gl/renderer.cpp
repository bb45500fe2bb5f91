// The GLES 3 renderer: shaders, mesh and picture uploads, scene and widget passes.
#include "platform/gl/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace platform::gl {

namespace {

// Instanced: each instance brings its model matrix, the matching normal matrix, its material's
// colour and its texture transform (so renderers whose materials differ only in colour or offset
// still draw together).
const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec3 aN0;
layout(location = 8) in vec3 aN1;
layout(location = 9) in vec3 aN2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aUvXf;  // scale xy, offset zw
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uBase;  // the mesh's lowest y and 1 / its height
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
out vec4 vShadow;
out float vHeight;
void main() {
    vNormal = mat3(aN0, aN1, aN2) * aNormal;
    vUv = aUv * aUvXf.xy + aUvXf.zw;
    vColor = aColor;
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vShadow = uLightViewProj * world;
    vHeight = (aPos.y - uBase.x) * uBase.y;
    gl_Position = uViewProj * world;
}
)";

// Lit by one directional light with a shadow map (one filtered tap: the hardware compares four texels), a sky-and-ground ambient,
// a glint for wet surfaces, darkening at the mesh's base and haze with distance.
const char* kLitFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
in vec4 vShadow;
in float vHeight;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform float uLit;
uniform float uSpec;
uniform float uContact;
uniform float uShadowOn;
uniform float uTexel;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start); 0 = no haze
out vec4 fragColor;
float sunlight(vec3 n) {
    if (uShadowOn < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.002 * (1.0 - max(dot(n, uToLight), 0.0));
    p.z -= bias;
    return texture(uShadow, p);
}
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 rgb = base.rgb;
    if (uLit > 0.5) {
        float d = max(dot(n, uToLight), 0.0);
        float sun = d > 0.0 ? sunlight(n) : 0.0;
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        float contact = mix(1.0 - uContact, 1.0, smoothstep(0.0, 0.5, vHeight));
        rgb = base.rgb * (ambient * contact + uLightColor * d * sun * mix(1.0, contact, 0.5));
        if (uSpec > 0.0) {
            vec3 v = normalize(uEye - vWorld);
            float h = max(dot(n, normalize(uToLight + v)), 0.0);
            rgb += uLightColor * (uSpec * pow(h, 48.0) * sun);
        }
    }
    if (uFog.y > 0.0) rgb = mix(rgb, uFogColor, clamp((distance(uEye, vWorld) - uFog.x) * uFog.y, 0.0, 1.0));
    fragColor = vec4(rgb, base.a);
}
)";

// Depth only, from the light.
const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (aModel * vec4(aPos, 1.0));
}
)";

// Writes no colour, since the shadow framebuffer has only a depth attachment and the rasteriser
// supplies the depth. The stage is still there because a GLES program doesn't link without a
// fragment shader.
const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Takes positions in target pixels with the origin at the bottom left and y upwards. On an 800
// pixel wide target, x = 400 lands at 0 and x = 800 at 1 in clip space.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Multiplies the vertex colour by the texture, so with the white texture bound the plain colour
// comes through. The sky relies on this too.
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

// Returns 0 on failure, after copying the compiler's message, cut to the buffer's 1023 characters,
// into the log if one was given. The failed shader is deleted here, so the caller has nothing to
// clean up.
GLuint compile(GLenum type, const char* src, std::string* log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (log) *log = std::string("shader compile failed: ") + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 if either stage or the link fails, with nothing left behind. A vertex shader that
// compiled is deleted by hand when the fragment shader doesn't.
GLuint link(const char* vs, const char* fs, std::string* log) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; it goes away together with the program, so nobody
    // has to keep these two names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        if (log) *log = std::string("shader link failed: ") + buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The uploaded copy of a mesh, together with the version it was made from. The weak pointer
// doesn't keep the mesh alive; it lets meshFor notice that an address now belongs to another mesh
// and lets purge notice that the mesh is gone.
struct GpuMesh {
    std::weak_ptr<Mesh> source;
    std::uint64_t version = 0;
    Vec3 centre;  // bounding sphere in mesh space
    float radius = 0;
    float baseY = 0, invHeight = 0;  // the lowest y and 1 / the height, for contact darkening
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t lastUsed = 0;
};

// The uploaded copy of a picture. An id of 0 means that no texture exists yet, and w and h are the
// size of the allocated storage, which decides between replacing the pixels and allocating anew.
struct GpuTexture {
    GLuint id = 0;
    int w = 0, h = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

// One submesh to draw this frame. The pointers are borrowed: model points into Impl::models and
// mesh into Impl::meshes, so neither container may drop or move those elements while items or
// groups are in use.
struct DrawItem {
    const Mat4* model;
    GpuMesh* mesh;
    Submesh range;
    const Material* material;
    float depth;  // along the view axis, for sorting
};

// The six clip planes of a view-projection (inward normals), for culling bounding spheres.
struct Frustum {
    // Each row is a, b, c, d, and a point lies on the inner side when a*x + b*y + c*z + d is at
    // least 0.
    float planes[6][4];
    // Clip space keeps points with -w <= x <= w, and likewise for y and z, so each plane is the
    // matrix's last row plus or minus row i. For i = 0 the sum gives the left plane and the
    // difference the right one.
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 3; ++i)
            for (int sgn = 0; sgn < 2; ++sgn) {
                float* p = planes[i * 2 + sgn];
                float s = sgn ? -1.0f : 1.0f;
                for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + s * m.at(i, c);
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                // With a normal of unit length the plane equation yields a distance, which sees
                // compares with a radius. A zero normal is left as it is to avoid dividing by
                // zero.
                if (len > 0)
                    for (float& v : planes[i * 2 + sgn]) v /= len;
            }
    }
    // False only when the sphere (mesh space, placed by `world`) is wholly outside one plane.
    bool sees(const Mat4& world, Vec3 centre, float radius) const {
        // The centre takes the full transform, while the radius grows by the largest axis scale so
        // that the sphere still encloses a mesh scaled unevenly: radius 2 under scale (1, 3, 1)
        // becomes 6.
        Vec3 c = world.transformPoint(centre);
        float sx = Vec3{world.at(0, 0), world.at(1, 0), world.at(2, 0)}.length();
        float sy = Vec3{world.at(0, 1), world.at(1, 1), world.at(2, 1)}.length();
        float sz = Vec3{world.at(0, 2), world.at(1, 2), world.at(2, 2)}.length();
        float r = radius * std::max({sx, sy, sz});
        // Each plane is tested on its own, so a sphere beyond a corner of the view may pass
        // although it isn't visible. That costs a needless draw but doesn't lose an object.
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

// The layout of the instance buffer, tied to attribute locations 3 to 11 of the lit shader. It is
// 33 floats, 132 bytes, without padding; a changed field must be matched in bindInstances and in
// the shader.
struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float uv[4];
};

// Consecutive draw items with the same mesh range and the same look (texture and shading; colour
// and texture transform travel per instance), drawn as one instanced call.
struct Group {
    GpuMesh* mesh;
    Submesh range;
    const Material* material;
    // The run of entries in Impl::instances that this group draws.
    std::size_t first, count;
};

// Compares the material values that drawGroup sets once per group. A new per-group material
// uniform has to be added here and in opaqueBefore, or objects with different values would be
// drawn with those of the group's first one.
bool sameLook(const Material& a, const Material& b) {
    return a.mainTexture.get() == b.mainTexture.get() && a.lit == b.lit && a.specular == b.specular &&
           a.contactShade == b.contactShade && a.receivesShadow == b.receivesShadow;
}

// Opaque order: by look, then mesh, then near to far.
bool opaqueBefore(const DrawItem& a, const DrawItem& b) {
    const Material &ma = *a.material, &mb = *b.material;
    // Textures are ordered by address; the order itself means nothing, it only brings equal ones
    // together so that addGroups can merge them.
    if (ma.mainTexture.get() != mb.mainTexture.get()) return ma.mainTexture.get() < mb.mainTexture.get();
    if (ma.lit != mb.lit) return ma.lit < mb.lit;
    if (ma.specular != mb.specular) return ma.specular < mb.specular;
    if (ma.contactShade != mb.contactShade) return ma.contactShade < mb.contactShade;
    if (ma.receivesShadow != mb.receivesShadow) return ma.receivesShadow < mb.receivesShadow;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.range.firstIndex != b.range.firstIndex) return a.range.firstIndex < b.range.firstIndex;
    return a.depth < b.depth;  // near first, so the depth test rejects hidden pixels early
}

// Transparent order: decals, then depth-writing surfaces (both grouped like opaque ones, near to
// far), then the rest far to near.
int transparentClass(const Material& m) {
    // The decal flag wins: a decal that also writes depth is still class 0.
    return m.decal ? 0 : m.depthWrite ? 1 : 2;
}
bool transparentBefore(const DrawItem& a, const DrawItem& b) {
    const int ca = transparentClass(*a.material), cb = transparentClass(*b.material);
    if (ca != cb) return ca < cb;
    if (ca < 2) return opaqueBefore(a, b);
    // Blending mixes each surface with what is already there, so the farther one has to be drawn
    // first. Grouping gives way to this order here.
    return a.depth > b.depth;
}

// Works in double before narrowing, which keeps the digits that matter when the value is large.
// Because it uses floor, 2.75 gives 0.75 and so does -0.25.
float fractional(double v) {
    return static_cast<float>(v - std::floor(v));
}

// Eight floats: position in target pixels, texture coordinate and colour. Both the sky and the
// widgets use it, and the attribute set-up in Renderer::create follows its layout.
struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

// Upper-left 3x3 of the inverse transpose, for normals under non-uniform scale.
void normalMatrix(const Mat4& m, float out[9]) {
    // Builds the nine cofactors and divides them by the determinant. A scale of (2, 1, 1) has
    // cofactors 1, 2, 2 and determinant 2, giving 0.5, 1, 1: normals lean away from the stretched
    // axis.
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    // A flattened matrix has no inverse, so the bare cofactors are used. Their length is off, but
    // the shader normalises and needs only the direction: scale (1, 0, 1) leaves just the y axis,
    // which is the flat shape's normal.
    float s = std::fabs(det) > 1e-20f ? 1.0f / det : 1.0f;
    // inverse = adjugate^T / det; inverse transpose = cofactor matrix / det. Column-major out.
    float cof[3][3] = {{A, B, C}, {D, E, F}, {G, H, I}};  // cof[row][col]
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * s;
}

// Determinant of the upper-left 3x3. Its sign is what counts: negative means that the matrix
// mirrors.
float det3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

}  // namespace

// Holds the GL objects and the per-frame lists. The context they were made in must be current for
// every use, including destruction.
struct Renderer::Impl {
    GLuint lit = 0, ui = 0, depthProg = 0;
    // GL also reports -1 for a uniform that the linker dropped, and setting location -1 is
    // silently ignored, so these need no checks before use.
    GLint uViewProj = -1, uTex = -1, uLit = -1, uToLight = -1, uLightColor = -1, uSkyAmbient = -1,
          uGroundAmbient = -1, uLightViewProj = -1, uBase = -1, uShadow = -1, uSpec = -1, uContact = -1,
          uShadowOn = -1, uTexel = -1, uEye = -1, uFogColor = -1, uFog = -1, uDepthLightViewProj = -1;
    GLuint shadowTex = 0, shadowFbo = 0;
    int shadowSize = 0;
    // Written by fitLight and used by both the depth program and the lit program. Both must see
    // the same matrix, or the shadows would be looked up in the wrong place.
    Mat4 lightViewProj;
    // Valid for the current frame only: drawScene sets it, drawShadowPass may clear it again, and
    // drawGroup reads it.
    bool shadowsOn = false;
    double time = 0;
    std::vector<DrawItem> casters;
    GLint uUiScreen = -1, uUiTex = -1;
    GLuint uiVao = 0, uiVbo = 0, instVbo = 0, white = 0;
    std::size_t uiCapacity = 0;
    // Keyed by address, which may be reused, hence the check in meshFor. An unordered_map doesn't
    // move its elements when it grows, so the GpuMesh pointers in draw items survive later
    // insertions.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    // Counts rendered frames; the lastUsed stamps are measured against it.
    std::uint64_t frame = 0;
    FrameStats stats;
    std::vector<DrawItem> opaque, transparent;
    // World matrices that the draw items point to. It must not reallocate while a frame is being
    // gathered, so drawScene reserves the full size first.
    std::vector<Mat4> models;
    // This list and those below are cleared rather than recreated, so their memory is reused from
    // frame to frame.
    std::vector<Instance> instances;
    std::vector<Group> groups;
    std::vector<UiVertex> uiVerts, skyVerts;

    // Also runs on a renderer whose set-up stopped half-way; names still at 0 are ignored by the
    // delete calls.
    ~Impl() {
        for (auto& [k, m] : meshes) release(m);
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &uiVbo);
        glDeleteBuffers(1, &instVbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteProgram(lit);
        glDeleteProgram(ui);
        glDeleteProgram(depthProg);
        glDeleteTextures(1, &shadowTex);
        glDeleteFramebuffers(1, &shadowFbo);
    }

    // Zeroes the names after deleting them, because meshFor takes a vao of 0 as the sign that the
    // buffers must be created again.
    static void release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m.vao = m.vbo = m.ibo = 0;
    }

    // Returns the upload for a mesh, creating or refreshing it when the version differs. Expects a
    // non-null mesh. The pointer stays valid until purge erases the entry.
    GpuMesh* meshFor(const std::shared_ptr<Mesh>& mesh) {
        GpuMesh& g = meshes[mesh.get()];
        auto src = g.source.lock();
        if (src != mesh) {
            // New entry, or a dead mesh whose address was reused.
            release(g);
            g.source = mesh;
            g.version = 0;
        }
        if (g.version != mesh->version) {
            // The attribute layout is recorded in the vertex array once; later versions only
            // replace the buffers' contents, which keeps the names and so the recorded layout.
            if (!g.vao) {
                glGenVertexArrays(1, &g.vao);
                glGenBuffers(1, &g.vbo);
                glGenBuffers(1, &g.ibo);
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<void*>(offsetof(Vertex, position)));
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<void*>(offsetof(Vertex, normal)));
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                      reinterpret_cast<void*>(offsetof(Vertex, uv)));
            } else {
                // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding,
                // so only the vertex buffer has to be bound again before the upload.
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            }
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                         mesh->vertices.data(), GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                         mesh->indices.data(), GL_STATIC_DRAW);
            // Unbound so that a later index buffer binding can't change this mesh's vertex array.
            glBindVertexArray(0);
            g.version = mesh->version;
            // The sphere sits at the middle of the bounding box and reaches to the farthest
            // vertex, which is never more than half the box's diagonal.
            g.centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
            g.radius = 0;
            const float h = mesh->boundsMax().y - mesh->boundsMin().y;
            g.baseY = mesh->boundsMin().y;
            // With y from -1 to 3 this is 0.25, so a vertex at y = 1 gets height 0.5, where the
            // shader's contact darkening ends. A flat mesh gets 0 instead of a division by zero,
            // and its height is then 0 everywhere.
            g.invHeight = h > 1e-6f ? 1.0f / h : 0.0f;
            for (const Vertex& v : mesh->vertices)
                g.radius = std::max(g.radius, (v.position - g.centre).length());
            ++stats.meshUploads;
        }
        // Stamped for culled meshes as well, since drawScene calls this before the frustum test. A
        // mesh that is merely out of view therefore isn't purged.
        g.lastUsed = frame;
        return &g;
    }

    // Returns the texture for a picture and uploads it if needed, or the white one for null. The
    // null path binds nothing, so callers bind the returned name themselves. Uploads go to
    // whichever texture unit is active.
    GLuint textureFor(const Picture* pic) {
        if (!pic) return white;
        GpuTexture& t = textures[pic->id()];
        bool fresh = false;
        // A change of size needs new storage, while the same size with a new version only replaces
        // the pixels in place further down.
        if (!t.id || t.w != pic->width() || t.h != pic->height()) {
            if (!t.id) glGenTextures(1, &t.id);
            glBindTexture(GL_TEXTURE_2D, t.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic->width(), pic->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, pic->pixels().data());
            t.w = pic->width();
            t.h = pic->height();
            fresh = true;
        } else {
            glBindTexture(GL_TEXTURE_2D, t.id);
        }
        if (!fresh && t.version != pic->version())
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE,
                            pic->pixels().data());
        // Filter, mipmaps and wrap are applied only along with an upload, so changing one of them
        // shows up only when the version or size changes too.
        if (fresh || t.version != pic->version()) {
            bool point = pic->filter == Picture::Filter::Point;
            GLint mag = point ? GL_NEAREST : GL_LINEAR;
            // Without mipmaps the minifying filter must not ask for them, or GL treats the texture
            // as incomplete and it samples as black.
            GLint min = pic->mipmaps ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : mag;
            if (pic->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            GLint wrap = pic->wrap == Picture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            t.version = pic->version();
            pic->clearDirty();
            ++stats.textureUploads;
        }
        t.lastUsed = frame;
        return t.id;
    }

    void purge() {
        // Forget uploads nobody drew for a while (their source may be gone).
        for (auto it = meshes.begin(); it != meshes.end();) {
            // The test needs more than 120 frames without use, and render calls this every 60
            // frames, so an idle upload goes 121 to 180 frames after its last use. A vanished mesh
            // goes at the next purge. Anything dropped too early is uploaded again when next
            // drawn.
            if (it->second.source.expired() || frame - it->second.lastUsed > 120) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            // Textures keep no link to their picture, so age is the only sign that one is no
            // longer needed.
            if (frame - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Appends the items as instances, merging neighbours that share mesh range and look.
    // With `depthOnly` every instance of one mesh range merges, whatever its look.
    void addGroups(const std::vector<DrawItem>& items, bool merge, bool depthOnly = false) {
        for (const DrawItem& d : items) {
            const Material& m = *d.material;
            Instance inst;
            std::copy(std::begin(d.model->m), std::end(d.model->m), inst.model);
            normalMatrix(*d.model, inst.normal);
            const float c[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
            std::copy(std::begin(c), std::end(c), inst.color);
            // Only the fractional part of the flow is added, so the offset stays small and precise
            // however long the program runs. On a repeating texture this looks the same: flow 0.1
            // at 25 seconds is 2.5, which becomes 0.5.
            const float uv[4] = {m.mainTextureScale.x, m.mainTextureScale.y,
                                 m.mainTextureOffset.x + fractional(time * m.flow.x),
                                 m.mainTextureOffset.y + fractional(time * m.flow.y)};
            std::copy(std::begin(uv), std::end(uv), inst.uv);
            instances.push_back(inst);
            // Only the last group is considered, so merging depends on the sorts in drawScene
            // having put like items next to each other.
            if (merge && !groups.empty()) {
                Group& g = groups.back();
                if (g.mesh == d.mesh && (depthOnly || sameLook(*g.material, m)) &&
                    g.material->depthWrite == m.depthWrite && g.range.firstIndex == d.range.firstIndex &&
                    g.range.indexCount == d.range.indexCount && g.first + g.count == instances.size() - 1) {
                    ++g.count;
                    continue;
                }
            }
            groups.push_back({d.mesh, d.range, d.material, instances.size() - 1, 1});
        }
    }

    // Points the mesh's vertex array at the group's part of the shared instance buffer. GLES 3.0
    // has no first-instance argument for draws, so the start goes into the attribute offsets:
    // first = 10 begins at byte 1320. It must run before each drawElements.
    void bindInstances(const Group& g, bool full) {
        glBindVertexArray(g.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instVbo);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        std::uintptr_t base = g.first * sizeof(Instance);
        auto attrib = [&](GLuint loc, GLint n, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offset));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(loc, 1);
        };
        // A mat4 attribute takes four locations, one per column of 16 bytes, here 3 to 6.
        for (GLuint c = 0; c < 4; ++c) attrib(3 + c, 4, c * 16);
        // The depth program reads only the position and the model matrix, so the remaining
        // attributes are left alone for it.
        if (!full) return;
        for (GLuint c = 0; c < 3; ++c) attrib(7 + c, 3, offsetof(Instance, normal) + c * 12);
        attrib(10, 4, offsetof(Instance, color));
        attrib(11, 4, offsetof(Instance, uv));
    }

    // GL wants the start as a byte offset into the index buffer: firstIndex 300 with 32-bit
    // indices is byte 1200. bindInstances must have bound the group's vertex array before.
    void drawElements(const Group& g) {
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(g.range.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(g.range.firstIndex) * sizeof(std::uint32_t)),
            static_cast<GLsizei>(g.count));
    }

    // Sets what differs between groups, then draws all of the group's instances in one call. It
    // expects the lit program in use and the view, light and haze uniforms already set by
    // drawScene.
    void drawGroup(const Group& g) {
        const Material& m = *g.material;
        glUniform1f(uLit, m.lit ? 1.0f : 0.0f);
        glUniform1f(uSpec, m.specular);
        glUniform1f(uContact, m.contactShade);
        // Needs both a shadow map drawn this frame and a material that receives shadows; otherwise
        // the shader skips the lookup.
        glUniform1f(uShadowOn, shadowsOn && m.receivesShadow ? 1.0f : 0.0f);
        glUniform2f(uBase, g.mesh->baseY, g.mesh->invHeight);
        glActiveTexture(GL_TEXTURE0);
        // textureFor may upload in the middle of the pass and returns the white texture without
        // binding it, so the result is bound here in either case.
        glBindTexture(GL_TEXTURE_2D, textureFor(m.mainTexture.get()));
        bindInstances(g, true);
        drawElements(g);
        ++stats.meshDraws;
    }

    // Fits the light's orthographic view around every shadow caster of a board-sized extent, or
    // around the settings' shadow focus.
    bool fitLight(Vec3 toLight) {
        // Starts inside out, so that the first caster's centre sets both corners.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        bool any = false;
        for (const DrawItem& d : casters) {
            Vec3 c = d.model->transformPoint(d.mesh->centre);
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
            any = true;
        }
        // Without casters there is no shadow pass, even with a focus set. Turning shadows off ends
        // here as well, because drawScene then gathers no casters.
        if (!any) return false;
        const RenderSettings& rs = renderSettings();
        const bool focused = rs.shadowRadius > 0;
        const Vec3 centre = focused ? rs.shadowCentre : (lo + hi) * 0.5f;
        // The box spans only the casters' centres, so 15 units are added for their own size.
        // Centres 40 apart corner to corner give 20 + 15 = 35.
        const float radius = focused ? rs.shadowRadius : std::max(10.0f, (hi - lo).length() * 0.5f + 15.0f);
        const Vec3 dir = -toLight;
        // The eye stands two radii back and the depth range runs from 0.5 to 3.5 radii, so it
        // reaches 1.5 radii to either side of the centre. With a radius of 35 that is 17.5 to
        // 122.5, with the centre at 70.
        const Vec3 eye = centre - dir * (radius * 2.0f);
        // When the light is nearly vertical, the y axis is almost parallel to its direction and
        // gives no usable sideways axis, so z serves as up.
        const Vec3 up = std::fabs(dir.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        Mat4 world = Mat4::trs(eye, lookRotation(dir, up), {1, 1, 1});
        // Nodes look along +z while the projection looks along -z, so z is negated between the
        // two.
        Mat4 flip;
        flip.at(2, 2) = -1;
        lightViewProj = Mat4::orthographic(radius, 1.0f, radius * 0.5f, radius * 3.5f) * flip * world.inverse();
        return true;
    }

    // Does nothing while the size stays the same; on a change it keeps the names and allocates new
    // storage. It leaves the shadow framebuffer bound when it does work, and the caller binds its
    // own target afterwards.
    void ensureShadowMap(int size) {
        if (shadowTex && shadowSize == size) return;
        if (!shadowTex) glGenTextures(1, &shadowTex);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the result of comparing depths instead of the stored depth. The
        // shader's sampler2DShadow has undefined results without it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        shadowSize = size;
    }

    // The casters' depth seen from the light, into the shadow map; restores the caller's target.
    void drawShadowPass(std::size_t firstGroup, GLint target, int w, int h) {
        ensureShadowMap(std::clamp(renderSettings().shadowMapSize, 256, 4096));
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        // If the driver refuses this framebuffer, the flag goes off and the frame is drawn without
        // shadows.
        shadowsOn = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (shadowsOn) {
            glViewport(0, 0, shadowSize, shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            // Both sides are drawn, so open or single-sided meshes cast shadows whichever way they
            // face the light.
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth slightly away from the light, more so on steep slopes.
            // Together with the bias in the lit shader this keeps surfaces from shadowing
            // themselves in stripes.
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(depthProg);
            glUniformMatrix4fv(uDepthLightViewProj, 1, GL_FALSE, lightViewProj.m);
            for (std::size_t i = firstGroup; i < groups.size(); ++i) {
                bindInstances(groups[i], false);
                drawElements(groups[i]);
                ++stats.shadowDraws;
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        // The target is whatever was bound when render began, which need not be framebuffer 0. The
        // viewport has to return from the map's size to the picture's.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, w, h);
    }

    // The sky as a screen grid coloured on the CPU: the colour is exact at the grid points and
    // blended between them, which keeps the software rasteriser's per-pixel cost at a minimum.
    void drawSky(const Camera& cam, Color tint, int w, int h) {
        // Gives 512 cells and 3072 vertices.
        constexpr int kCols = 16, kRows = 32;
        const Node& cn = cam.node();
        Vec3 f = cn.forward(), right = cn.right(), up = cn.up();
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        // Half the view's height at distance 1; a field of view of 60 degrees gives about 0.577.
        // An orthographic camera gets 0, so every grid point looks straight ahead and the sky has
        // a single colour.
        float ty = cam.orthographic ? 0.0f : std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
        auto vertex = [&](int i, int j) {
            float x = -1.0f + 2.0f * i / kCols, y = -1.0f + 2.0f * j / kRows;
            Color c = skyColor((f + right * (x * ty * aspect) + up * (y * ty)).normalized(), tint);
            // The grid runs from -1 to 1 and is converted to the pixels that the 2D shader
            // expects. The texture coordinate doesn't matter, because the white texture has one
            // texel.
            return UiVertex{(x + 1) * 0.5f * w, (y + 1) * 0.5f * h, 0.5f, 0.5f, c.r, c.g, c.b, 1};
        };
        skyVerts.clear();
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i) {
                UiVertex a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1),
                         d = vertex(i, j + 1);
                skyVerts.insert(skyVerts.end(), {a, b, c, a, c, d});
            }
        // With the depth test off nothing is written to the depth buffer either, so it keeps its
        // cleared value and the sky stays behind whatever is drawn later.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        drawQuadVertices(skyVerts, w, h);
        glBindTexture(GL_TEXTURE_2D, white);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(skyVerts.size()));
        glBindVertexArray(0);
    }

    // Uploads 2D vertices and readies the 2D program (the caller binds textures and draws).
    void drawQuadVertices(const std::vector<UiVertex>& verts, int w, int h) {
        glUseProgram(ui);
        glUniform2f(uUiScreen, static_cast<float>(w), static_cast<float>(h));
        glUniform1i(uUiTex, 0);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        std::size_t bytes = verts.size() * sizeof(UiVertex);
        // Grows to at least twice the old size, so that slowly rising counts don't reallocate each
        // time: from 1000 bytes, a need of 1100 gives 2000. It doesn't shrink.
        if (bytes > uiCapacity) {
            uiCapacity = std::max(bytes, uiCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
        glActiveTexture(GL_TEXTURE0);
    }

    // Draws in dependent steps: clear and sky, gather and sort, build and upload the instances,
    // shadow pass, then the lit passes. The shadow pass changes the framebuffer, viewport, program
    // and culling, so the state for the lit passes is set after it.
    void drawScene(Runtime& rt, int w, int h, GLint target) {
        Camera* cam = rt.mainCamera();
        const RenderSettings& rs = renderSettings();
        const bool shadows = rs.shadows;
        // Without a camera the target is still cleared to black, so no old picture shows through;
        // the widgets are drawn regardless.
        if (!cam) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        Mat4 view = cam->view();
        Mat4 proj = cam->projection(aspect);
        Mat4 viewProj = proj * view;
        Frustum frustum(viewProj);
        Color bg = cam->background;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        if (rs.sky) drawSky(*cam, rs.sky->getColor("_Tint"), w, h);

        // Gather what is drawn this frame.
        auto renderers = rt.findAll<MeshRenderer>();
        opaque.clear();
        transparent.clear();
        casters.clear();
        models.clear();
        // Each renderer adds at most one matrix, so this capacity is enough and the pointers taken
        // below stay valid.
        models.reserve(renderers.size());
        static const Material fallback;
        Vec3 camPos = cam->node().position(), camFwd = cam->node().forward();
        for (MeshRenderer* r : renderers) {
            if (!r->mesh || r->mesh->indices.empty()) continue;
            const Mat4& world = r->node().localToWorld();
            GpuMesh* g = meshFor(r->mesh);
            const bool seen = frustum.sees(world, g->centre, g->radius);
            const auto& mats = r->sharedMaterials();
            const Material* first = mats.empty() || !mats[0] ? &fallback : mats[0].get();
            // The first material decides for the whole mesh. Very large meshes, 150 units or more
            // in scaled radius, are left out, so they don't take part in fitting the light's view.
            const bool caster = shadows && first->castsShadow && !first->transparent && first->lit &&
                                g->radius * maxScale(world) < 150.0f;
            // A caster outside the view is kept, because its shadow may still fall inside it.
            if (!seen && !caster) {
                ++stats.culled;
                continue;
            }
            models.push_back(world);
            const Mat4* model = &models.back();
            // Covers all indices as a single range, since a depth-only pass needs no split by
            // material.
            if (caster) casters.push_back({model, g, {0, static_cast<std::uint32_t>(r->mesh->indices.size())}, first, 0});
            // Reached only by casters that are out of view: they count as culled and don't enter
            // the opaque or transparent list.
            if (!seen) {
                ++stats.culled;
                continue;
            }
            ++stats.objects;
            std::vector<Submesh> ranges = r->mesh->submeshes;
            if (ranges.empty()) ranges.push_back({0, static_cast<std::uint32_t>(r->mesh->indices.size())});
            // Measured at the object's origin along the camera's direction, so all submeshes of
            // one object share the same depth.
            float depth = dot(model->transformPoint({0, 0, 0}) - camPos, camFwd);
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                // With fewer materials than submeshes the last one repeats: three submeshes with
                // two materials use 0, 1, 1. A missing list or a null entry falls back to the
                // default material.
                const Material* m = mats.empty() ? &fallback : mats[std::min(i, mats.size() - 1)].get();
                if (!m) m = &fallback;
                if (m->color.a <= 0 && m->transparent) continue;
                DrawItem item{model, g, ranges[i], m, depth};
                (m->transparent ? transparent : opaque).push_back(item);
            }
        }
        // A stable sort keeps the gathering order for equal items, so surfaces at the same depth
        // don't swap places while that order holds.
        std::stable_sort(transparent.begin(), transparent.end(), transparentBefore);
        std::stable_sort(opaque.begin(), opaque.end(), opaqueBefore);
        std::stable_sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.mesh < b.mesh;
        });

        // The single directional light (the first live one) and the ambient colour.
        Vec3 toLight{0, 0, 0};
        // Without a light the direction is zero and the colour black, so lit surfaces show only
        // the ambient part.
        Color lightColor{0, 0, 0, 1};
        Light* light = rt.findFirst<Light>();
        if (light) {
            toLight = -light->direction().normalized();
            lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                          light->color.b * light->intensity, 1};
        }

        instances.clear();
        groups.clear();
        addGroups(opaque, true);
        std::size_t opaqueGroups = groups.size();
        addGroups(transparent, true);
        std::size_t sceneGroups = groups.size();
        shadowsOn = light && fitLight(toLight);
        if (shadowsOn) addGroups(casters, true, true);
        // One upload serves the lit passes and the shadow pass. It has to follow the last
        // addGroups call, because the groups refer to instances by index.
        glBindBuffer(GL_ARRAY_BUFFER, instVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        if (shadowsOn) drawShadowPass(sceneGroups, target, w, h);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Meshes wind counter-clockwise around their outward normals; a mirroring view flips that.
        glFrontFace(det3(view) < 0 ? GL_CW : GL_CCW);

        glUseProgram(lit);
        glUniformMatrix4fv(uViewProj, 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(uLightViewProj, 1, GL_FALSE, lightViewProj.m);
        // The two samplers have different types, and GL refuses to draw when such samplers share a
        // texture unit, so colour uses unit 0 and the shadow map unit 1.
        glUniform1i(uTex, 0);
        glUniform1i(uShadow, 1);
        glUniform1f(uShadowOn, shadowsOn ? 1.0f : 0.0f);
        glUniform1f(uTexel, shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowsOn ? shadowTex : 0);
        // Unit 0 is made active again because the uploads and bindings for each group act on the
        // active unit.
        glActiveTexture(GL_TEXTURE0);
        glUniform3f(uToLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(uLightColor, lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(uSkyAmbient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
        glUniform3f(uGroundAmbient, rs.groundAmbient.r, rs.groundAmbient.g, rs.groundAmbient.b);
        glUniform3f(uEye, camPos.x, camPos.y, camPos.z);
        // Takes the sky's colour at the horizon in the viewing direction, so that distant objects
        // fade into the sky behind them. Without a sky they fade into the background colour.
        const Color haze = rs.sky ? skyColor(horizontal(camFwd), rs.sky->getColor("_Tint")) : bg;
        glUniform3f(uFogColor, haze.r, haze.g, haze.b);
        // An end at or before the start turns the haze off. With 50 and 150 the factor is 0.01,
        // and a point 100 away is half hazed.
        const bool fog = rs.fogEnd > rs.fogStart;
        glUniform2f(uFog, rs.fogStart, fog ? 1.0f / (rs.fogEnd - rs.fogStart) : 0.0f);

        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        for (std::size_t i = 0; i < opaqueGroups; ++i) drawGroup(groups[i]);

        glEnable(GL_BLEND);
        // Alpha is blended separately so that the target's own alpha builds up as coverage: over
        // an opaque background of 1, a source alpha of 0.25 gives 0.25 + 0.75 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (std::size_t i = opaqueGroups; i < sceneGroups; ++i) {
            glDepthMask(groups[i].material->depthWrite ? GL_TRUE : GL_FALSE);
            drawGroup(groups[i]);
            // These draws are also counted in meshDraws by drawGroup.
            ++stats.transparentDraws;
        }
        // Clearing the depth buffer obeys this mask, so leaving it off would stop the next frame's
        // clear from working.
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(0);
    }

    // The lengths of the first three columns are the scales along the axes; the largest one bounds
    // how far a sphere can grow.
    static float maxScale(const Mat4& m) {
        return std::max({Vec3{m.at(0, 0), m.at(1, 0), m.at(2, 0)}.length(),
                         Vec3{m.at(0, 1), m.at(1, 1), m.at(2, 1)}.length(),
                         Vec3{m.at(0, 2), m.at(1, 2), m.at(2, 2)}.length()});
    }

    // Looking straight up or down leaves no horizontal part to normalise, so +z stands in for it.
    static Vec3 horizontal(Vec3 v) {
        Vec3 h{v.x, 0, v.z};
        return h.length() > 1e-4f ? h.normalized() : Vec3{0, 0, 1};
    }

    // Draws over the scene in list order, without a depth test, so later quads cover earlier ones.
    void drawWidgets(Runtime& rt, int w, int h) {
        std::vector<UiQuad> quads = UiSystem::drawList(rt, {static_cast<float>(w), static_cast<float>(h)});
        stats.uiQuads = static_cast<int>(quads.size());
        if (quads.empty()) return;
        uiVerts.clear();
        uiVerts.reserve(quads.size() * 6);
        for (const UiQuad& q : quads) {
            float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.w, y1 = q.rect.y + q.rect.h;
            const Color& c = q.color;
            UiVertex a{x0, y0, q.uvMin.x, q.uvMin.y, c.r, c.g, c.b, c.a};
            UiVertex b{x1, y0, q.uvMax.x, q.uvMin.y, c.r, c.g, c.b, c.a};
            UiVertex cc{x1, y1, q.uvMax.x, q.uvMax.y, c.r, c.g, c.b, c.a};
            UiVertex d{x0, y1, q.uvMin.x, q.uvMax.y, c.r, c.g, c.b, c.a};
            // Six vertices per quad in list order, so quad n starts at vertex 6n; the draw calls
            // below count on that.
            uiVerts.insert(uiVerts.end(), {a, b, cc, a, cc, d});
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawQuadVertices(uiVerts, w, h);
        // One draw per run of quads with the same picture, in order.
        std::size_t start = 0;
        // Only neighbours are merged, since reordering would change which quad covers which:
        // pictures A, A, B, A take three draws.
        while (start < quads.size()) {
            std::size_t end = start + 1;
            while (end < quads.size() && quads[end].picture == quads[start].picture) ++end;
            glBindTexture(GL_TEXTURE_2D, textureFor(quads[start].picture));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6),
                         static_cast<GLsizei>((end - start) * 6));
            start = end;
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
Renderer::~Renderer() = default;

// Needs a current GLES 3 context. On failure it returns nullptr and dropping r frees whatever had
// been created. All three programs are linked before the check, so if several fail the reason
// given is the last one.
std::unique_ptr<Renderer> Renderer::create(std::string* why) {
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    m.lit = link(kLitVs, kLitFs, why);
    m.ui = link(kUiVs, kUiFs, why);
    m.depthProg = link(kDepthVs, kDepthFs, why);
    if (!m.lit || !m.ui || !m.depthProg) return nullptr;
    auto at = [&](const char* name) { return glGetUniformLocation(m.lit, name); };
    m.uViewProj = at("uViewProj");
    m.uTex = at("uTex");
    m.uLit = at("uLit");
    m.uToLight = at("uToLight");
    m.uLightColor = at("uLightColor");
    m.uSkyAmbient = at("uSkyAmbient");
    m.uGroundAmbient = at("uGroundAmbient");
    m.uLightViewProj = at("uLightViewProj");
    m.uBase = at("uBase");
    m.uShadow = at("uShadow");
    m.uSpec = at("uSpec");
    m.uContact = at("uContact");
    m.uShadowOn = at("uShadowOn");
    m.uTexel = at("uTexel");
    m.uEye = at("uEye");
    m.uFogColor = at("uFogColor");
    m.uFog = at("uFog");
    m.uDepthLightViewProj = glGetUniformLocation(m.depthProg, "uLightViewProj");
    m.uUiScreen = glGetUniformLocation(m.ui, "uScreen");
    m.uUiTex = glGetUniformLocation(m.ui, "uTex");

    glGenVertexArrays(1, &m.uiVao);
    glGenBuffers(1, &m.uiVbo);
    glGenBuffers(1, &m.instVbo);
    // Records the 2D vertex layout once. drawQuadVertices may give the buffer new storage later,
    // but the buffer's name stays the same, so the recorded layout remains valid.
    glBindVertexArray(m.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.white);
    glBindTexture(GL_TEXTURE_2D, m.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, which this texture lacks, and without this
    // line it would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Later uploads in textureFor depend on this setting: rows are read without padding between
    // them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Catches an error left by any call up to here, so the context should have none pending before
    // create is called.
    if (glGetError() != GL_NO_ERROR) {
        if (why) *why = "the GL context refused the renderer's set-up";
        return nullptr;
    }
    return r;
}

// The counts of the last render. The reference points into the renderer, and the next render
// resets what it shows.
const FrameStats& Renderer::stats() const {
    return impl_->stats;
}

// Draws one frame into the framebuffer bound by the caller. A size of zero or less returns before
// anything changes, so the counts of the previous frame remain.
void Renderer::render(Runtime& rt, int width, int height) {
    Impl& m = *impl_;
    if (width <= 0 || height <= 0) return;
    ++m.frame;
    m.stats = {};
    GLint target = 0;
    // Asked for before drawing, because the shadow pass binds its own framebuffer and has to
    // return to this one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    m.time = rt.time();
    glViewport(0, 0, width, height);
    m.drawScene(rt, width, height, target);
    m.drawWidgets(rt, width, height);
    // Runs after drawing, since the frame's draw items and groups point to entries that this may
    // erase.
    if (m.frame % 60 == 0) m.purge();
}

}  // namespace platform::gl
