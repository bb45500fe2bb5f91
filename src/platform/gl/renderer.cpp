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

// Instanced: each instance brings its model matrix and the matching normal matrix.
const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec3 aN0;
layout(location = 8) in vec3 aN1;
layout(location = 9) in vec3 aN2;
uniform mat4 uViewProj;
uniform vec4 uUv;  // scale xy, offset zw
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = mat3(aN0, aN1, aN2) * aNormal;
    vUv = aUv * uUv.xy + uUv.zw;
    gl_Position = uViewProj * (aModel * vec4(aPos, 1.0));
}
)";

// uLit blends between the plain base colour (0) and the lit one (1), leaving alpha alone. Normals
// of back faces are flipped toward the viewer. With no light in the scene uToLight is zero, so d
// is 0 and only the ambient term remains.
const char* kLitFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform float uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float d = max(dot(n, uToLight), 0.0);
    vec3 lit = base.rgb * (uAmbient + uLightColor * d);
    fragColor = vec4(mix(base.rgb, lit, uLit), base.a);
}
)";

// Maps pixels to clip space with the origin at the bottom left: on an 800 pixel wide screen x =
// 200 becomes 200 / 800 * 2 - 1 = -0.5. Depth is constant, so overlap is decided by draw order
// alone.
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

// Multiplies texture and vertex colour, so the white texture shows the vertex colour unchanged.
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

// Returns the shader name, or 0 after deleting the failed shader. GL cuts the message to fit the
// buffer and terminates it.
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

// Returns a linked program owned by the caller, or 0 with nothing left behind.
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
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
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

// GPU copy of one mesh. The weak reference does not keep the mesh alive, and it lets meshFor
// notice when a new mesh sits at an old address. `version` is the mesh version last uploaded,
// `lastUsed` the frame that last asked for it.
struct GpuMesh {
    std::weak_ptr<Mesh> source;
    std::uint64_t version = 0;
    Vec3 centre;  // bounding sphere in mesh space
    float radius = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t lastUsed = 0;
};

// GPU copy of one picture. The size is kept because a change needs new storage, while a new
// version at the same size only overwrites the pixels.
struct GpuTexture {
    GLuint id = 0;
    int w = 0, h = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

// One submesh of one object to draw. `model` points into Impl::models and `mesh` into
// Impl::meshes, so an item is usable only within the frame that gathered it.
struct DrawItem {
    const Mat4* model;
    GpuMesh* mesh;
    Submesh range;
    const Material* material;
    float depth;  // along the view axis, for sorting
};

// The six clip planes of a view-projection (inward normals), for culling bounding spheres.
struct Frustum {
    // Each plane is (a, b, c, d), and a point is on the inner side when a*x + b*y + c*z + d >= 0.
    float planes[6][4];
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 3; ++i)
            for (int sgn = 0; sgn < 2; ++sgn) {
                float* p = planes[i * 2 + sgn];
                float s = sgn ? -1.0f : 1.0f;
                // Clip space keeps -w <= x <= w, so row 3 plus row 0 gives the left plane and row
                // 3 minus row 0 the right one; rows 1 and 2 do the same for y and z.
                for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + s * m.at(i, c);
                // Scaling the normal to unit length turns the plane value into a distance that
                // sees() can compare with a radius. A zero normal is left as it is, avoiding a
                // division by zero.
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (len > 0)
                    for (float& v : planes[i * 2 + sgn]) v /= len;
            }
    }
    // False only when the sphere (mesh space, placed by `world`) is wholly outside one plane.
    bool sees(const Mat4& world, Vec3 centre, float radius) const {
        Vec3 c = world.transformPoint(centre);
        // The length of each matrix column is the scale along that axis. The largest is applied to
        // the radius: scales 1, 3 and 2 turn radius 2 into 6.
        float sx = Vec3{world.at(0, 0), world.at(1, 0), world.at(2, 0)}.length();
        float sy = Vec3{world.at(0, 1), world.at(1, 1), world.at(2, 1)}.length();
        float sz = Vec3{world.at(0, 2), world.at(1, 2), world.at(2, 2)}.length();
        float r = radius * std::max({sx, sy, sz});
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

// Per-instance vertex data, uploaded as raw bytes. The layout must match the offsets in drawGroup
// and attribute locations 3 to 9 of kLitVs: 16 floats then 9, 100 bytes in all.
struct Instance {
    float model[16];
    float normal[9];
};

// Consecutive draw items with the same mesh range and material, drawn as one instanced call.
struct Group {
    GpuMesh* mesh;
    Submesh range;
    const Material* material;
    // The run of entries in Impl::instances that this call draws.
    std::size_t first, count;
};

// Position in pixels, texture coordinates and colour, shared by the sky and the widgets. The
// attribute pointers set in Renderer::create follow this layout.
struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

// Upper-left 3x3 of the inverse transpose, for normals under non-uniform scale.
void normalMatrix(const Mat4& m, float out[9]) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    // Cofactors of the 3x3 part, signs included. A scale of (2, 1, 1) gives the diagonal 1, 2, 2
    // and determinant 2, so the result is 0.5, 1, 1.
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    // A singular matrix has no inverse, so its cofactors are used unscaled. Flattening by (1, 1,
    // 0) gives the diagonal 0, 0, 1, which still keeps normals along z; the shader normalises the
    // length anyway.
    float s = std::fabs(det) > 1e-20f ? 1.0f / det : 1.0f;
    // inverse = adjugate^T / det; inverse transpose = cofactor matrix / det. Column-major out.
    float cof[3][3] = {{A, B, C}, {D, E, F}, {G, H, I}};  // cof[row][col]
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * s;
}

// Determinant of the upper-left 3x3. drawScene uses only its sign, which is negative when the
// matrix mirrors.
float det3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

}  // namespace

// Owns the GL objects, the upload caches and the scratch lists of a renderer. The lists are
// cleared rather than freed between frames, so their memory is reused. Every method that calls GL,
// the destructor included, needs the context that create() ran in to be current.
struct Renderer::Impl {
    GLuint lit = 0, ui = 0;
    // GL ignores uniform writes to location -1, so a uniform missing from a program does no harm.
    GLint uViewProj = -1, uUv = -1, uColor = -1, uTex = -1, uLit = -1, uToLight = -1, uLightColor = -1,
          uAmbient = -1;
    GLint uUiScreen = -1, uUiTex = -1;
    GLuint uiVao = 0, uiVbo = 0, instVbo = 0, white = 0;
    // Size in bytes of the storage behind uiVbo.
    std::size_t uiCapacity = 0;
    // Keyed by address, which meshFor checks against the weak reference. Draw items hold pointers
    // to the values; unordered_map keeps those valid when it grows, but erasing an entry would
    // leave them dangling.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::uint64_t frame = 0;
    FrameStats stats;
    std::vector<DrawItem> opaque, transparent;
    std::vector<Mat4> models;
    std::vector<Instance> instances;
    std::vector<Group> groups;
    std::vector<UiVertex> uiVerts, skyVerts;

    // Also runs when create() gives up halfway; GL skips names that are still 0.
    ~Impl() {
        for (auto& [k, m] : meshes) release(m);
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &uiVbo);
        glDeleteBuffers(1, &instVbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteProgram(lit);
        glDeleteProgram(ui);
    }

    static void release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        // Zeroed names make meshFor generate new objects if the entry is used again.
        m.vao = m.vbo = m.ibo = 0;
    }

    // Returns the GPU copy of a non-null mesh, uploading it when the entry is new or the version
    // changed. The pointer stays good until purge() drops the entry.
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
            if (!g.vao) {
                glGenVertexArrays(1, &g.vao);
                glGenBuffers(1, &g.vbo);
                glGenBuffers(1, &g.ibo);
                // The vertex array records the attribute pointers and the index buffer binding, so
                // this set-up is needed once per entry and later uploads only bind the array
                // again.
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
                glBindVertexArray(g.vao);
                // The array buffer binding is not part of the vertex array and has to be restored
                // by hand; the index buffer comes back with the vertex array.
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            }
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                         mesh->vertices.data(), GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                         mesh->indices.data(), GL_STATIC_DRAW);
            // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
            glBindVertexArray(0);
            g.version = mesh->version;
            g.centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
            g.radius = 0;
            // The radius is measured from the box centre to the farthest vertex, so the sphere
            // holds all vertices and is never larger than the one through the box corners.
            for (const Vertex& v : mesh->vertices)
                g.radius = std::max(g.radius, (v.position - g.centre).length());
            ++stats.meshUploads;
        }
        // Set before drawScene culls, so a mesh that stays out of view is kept as long as its
        // renderer is still found.
        g.lastUsed = frame;
        return &g;
    }

    // Returns the texture for a picture, uploading it first if needed; null gives the white texel.
    // The white path binds nothing, so callers bind the returned name themselves.
    GLuint textureFor(const Picture* pic) {
        if (!pic) return white;
        GpuTexture& t = textures[pic->id()];
        bool fresh = false;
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
        // Filter, wrap and mipmap settings are read only here, so changing one takes effect with
        // the next new version or size.
        if (fresh || t.version != pic->version()) {
            bool point = pic->filter == Picture::Filter::Point;
            GLint mag = point ? GL_NEAREST : GL_LINEAR;
            // A mipmap filter needs a full chain of levels, or GL treats the texture as
            // incomplete. Without mipmaps the minifying filter is therefore the same as the
            // magnifying one.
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

    // Must not run between gathering and drawing, since draw items point into `meshes`. render()
    // calls it every 60 frames, so an entry last used in frame 10 is dropped in frame 180, the
    // first check where its age exceeds 120. A dropped entry is simply uploaded again on its next
    // use.
    void purge() {
        // Forget uploads nobody drew for a while (their source may be gone).
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired() || frame - it->second.lastUsed > 120) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Appends the items as instances, merging neighbours that share mesh range and material.
    void addGroups(const std::vector<DrawItem>& items, bool merge) {
        // Each item appends exactly one instance, so instances and groups stay in step. With
        // merging, items A, A, B become the groups (first 0, count 2) and (first 2, count 1).
        for (const DrawItem& d : items) {
            Instance inst;
            std::copy(std::begin(d.model->m), std::end(d.model->m), inst.model);
            normalMatrix(*d.model, inst.normal);
            instances.push_back(inst);
            if (merge && !groups.empty()) {
                // Only the latest group is compared, because a group must cover consecutive
                // instances. Merging therefore relies on drawScene having sorted equal items next
                // to each other.
                Group& g = groups.back();
                if (g.mesh == d.mesh && g.material == d.material &&
                    g.range.firstIndex == d.range.firstIndex && g.range.indexCount == d.range.indexCount) {
                    ++g.count;
                    continue;
                }
            }
            groups.push_back({d.mesh, d.range, d.material, instances.size() - 1, 1});
        }
    }

    // Expects the lit program in use and the instances already uploaded to instVbo.
    void drawGroup(const Group& g) {
        const Material& m = *g.material;
        glUniform4f(uUv, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                    m.mainTextureOffset.y);
        glUniform4f(uColor, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform1f(uLit, m.lit ? 1.0f : 0.0f);
        // The unit is selected before textureFor, which may bind and upload on whichever unit is
        // active.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureFor(m.mainTexture.get()));
        glBindVertexArray(g.mesh->vao);
        // Attribute pointers capture the buffer bound at the time of the call, so this must come
        // before them.
        glBindBuffer(GL_ARRAY_BUFFER, instVbo);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        // GLES 3.0 has no base instance parameter; instead the attribute pointers start at the
        // group's first instance, for example at byte 300 for first = 3.
        std::uintptr_t base = g.first * sizeof(Instance);
        // A mat4 attribute takes four consecutive locations, one per 16-byte column. Divisor 1
        // advances them once per instance instead of once per vertex.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(3 + c);
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + c * 16));
            glVertexAttribDivisor(3 + c, 1);
        }
        // The three normal columns follow the matrix at byte offsets 64, 76 and 88.
        for (GLuint c = 0; c < 3; ++c) {
            glEnableVertexAttribArray(7 + c);
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * 12));
            glVertexAttribDivisor(7 + c, 1);
        }
        // The start is a byte offset into the index buffer: firstIndex 36 becomes 144.
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(g.range.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(g.range.firstIndex) * sizeof(std::uint32_t)),
            static_cast<GLsizei>(g.count));
        ++stats.meshDraws;
    }

    // The sky as a screen grid coloured on the CPU: the colour is exact at the grid points and
    // blended between them, which keeps the software rasteriser's per-pixel cost at a minimum.
    void drawSky(const Camera& cam, Color tint, int w, int h) {
        constexpr int kCols = 16, kRows = 32;
        const Node& cn = cam.node();
        Vec3 f = cn.forward(), right = cn.right(), up = cn.up();
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        // Half the view height at distance 1, so a 90 degree field of view gives 1. An
        // orthographic camera has parallel rays; 0 makes every grid point use the forward
        // direction and the sky one colour.
        float ty = cam.orthographic ? 0.0f : std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
        auto vertex = [&](int i, int j) {
            float x = -1.0f + 2.0f * i / kCols, y = -1.0f + 2.0f * j / kRows;
            Color c = skyColor((f + right * (x * ty * aspect) + up * (y * ty)).normalized(), tint);
            // Maps -1..1 back to pixels for the 2D program. Texture coordinates of 0.5 hit the
            // middle of the white texel.
            return UiVertex{(x + 1) * 0.5f * w, (y + 1) * 0.5f * h, 0.5f, 0.5f, c.r, c.g, c.b, 1};
        };
        skyVerts.clear();
        // 512 cells of two triangles each, 3072 vertices in all.
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i) {
                UiVertex a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1),
                         d = vertex(i, j + 1);
                skyVerts.insert(skyVerts.end(), {a, b, c, a, c, d});
            }
        // Disabling the depth test also stops depth writes, so whatever the scene draws later
        // covers the sky.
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
        if (bytes > uiCapacity) {
            // Grows to at least double, so a slowly rising vertex count does not reallocate on
            // every call. The old contents are dropped, which is fine because the whole list is
            // written next.
            uiCapacity = std::max(bytes, uiCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
        glActiveTexture(GL_TEXTURE0);
    }

    void drawScene(Runtime& rt, int w, int h) {
        Camera* cam = rt.mainCamera();
        const RenderSettings& rs = renderSettings();
        // Without a camera the frame is cleared to black, and render() still draws the widgets
        // over it.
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
        models.clear();
        // Draw items keep pointers into this vector. At most one matrix is added per renderer, so
        // reserving that many guarantees it never reallocates under them.
        models.reserve(renderers.size());
        // Used where a renderer has no materials or an empty slot; static so that draw items can
        // point at it.
        static const Material fallback;
        Vec3 camPos = cam->node().position(), camFwd = cam->node().forward();
        for (MeshRenderer* r : renderers) {
            if (!r->mesh || r->mesh->indices.empty()) continue;
            const Mat4& world = r->node().localToWorld();
            // Fetched before the visibility test because the bounding sphere is stored with the
            // GPU copy.
            GpuMesh* g = meshFor(r->mesh);
            if (!frustum.sees(world, g->centre, g->radius)) {
                ++stats.culled;
                continue;
            }
            ++stats.objects;
            models.push_back(world);
            const Mat4* model = &models.back();
            const auto& mats = r->sharedMaterials();
            std::vector<Submesh> ranges = r->mesh->submeshes;
            // A mesh without submeshes is drawn as one range over all its indices.
            if (ranges.empty()) ranges.push_back({0, static_cast<std::uint32_t>(r->mesh->indices.size())});
            // Distance of the object's origin along the view direction, shared by all of its
            // submeshes.
            float depth = dot(model->transformPoint({0, 0, 0}) - camPos, camFwd);
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                // Submeshes beyond the material list reuse the last one: three ranges with two
                // materials take 0, 1, 1.
                const Material* m = mats.empty() ? &fallback : mats[std::min(i, mats.size() - 1)].get();
                if (!m) m = &fallback;
                // Fully transparent surfaces would change no pixel.
                if (m->color.a <= 0 && m->transparent) continue;
                DrawItem item{model, g, ranges[i], m, depth};
                (m->transparent ? transparent : opaque).push_back(item);
            }
        }
        // Far to near, because each surface blends over what is already there. The stable sort
        // keeps gathering order for equal depths, so such surfaces do not swap between frames with
        // the same gathering order.
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
        // Ordering by material, mesh and range puts mergeable items side by side for addGroups.
        // The pointer order itself has no meaning.
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.material != b.material) return a.material < b.material;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.range.firstIndex != b.range.firstIndex) return a.range.firstIndex < b.range.firstIndex;
            return a.depth < b.depth;  // near first, so the depth test rejects hidden pixels early
        });

        // The single directional light (the first live one) and the ambient colour.
        Vec3 toLight{0, 0, 0};
        Color lightColor{0, 0, 0, 1};
        if (Light* l = rt.findFirst<Light>()) {
            // The shader needs the direction toward the light, the opposite of the way it shines.
            toLight = -l->direction().normalized();
            lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Meshes wind counter-clockwise around their outward normals; a mirroring view flips that.
        glFrontFace(det3(view) < 0 ? GL_CW : GL_CCW);
        instances.clear();
        groups.clear();
        // Opaque groups come first, and opaqueGroups marks where the transparent ones begin. Those
        // are not merged, which keeps the sorted order and gives one draw per item.
        addGroups(opaque, true);
        std::size_t opaqueGroups = groups.size();
        addGroups(transparent, false);
        glBindBuffer(GL_ARRAY_BUFFER, instVbo);
        // All instances go up in one upload before the first draw; each group then reads its own
        // part.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);

        // drawSky may have left the 2D program active, and glUniform calls write to the current
        // program.
        glUseProgram(lit);
        glUniformMatrix4fv(uViewProj, 1, GL_FALSE, viewProj.m);
        glUniform1i(uTex, 0);
        glUniform3f(uToLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(uLightColor, lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(uAmbient, rs.ambient.r, rs.ambient.g, rs.ambient.b);

        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        for (std::size_t i = 0; i < opaqueGroups; ++i) drawGroup(groups[i]);

        glEnable(GL_BLEND);
        // Alpha uses factor ONE so that covering an opaque pixel keeps it opaque: source 0.5 over
        // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still hidden by opaque ones but leave no depth, so they do not
        // cut each other off.
        glDepthMask(GL_FALSE);
        for (std::size_t i = opaqueGroups; i < groups.size(); ++i) {
            drawGroup(groups[i]);
            ++stats.transparentDraws;
        }
        // glClear obeys the depth mask, so leaving writes off would keep the next frame's depth
        // clear from working.
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
    }

    // Draws the widget quads over the finished scene in list order, later ones on top.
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
            // Two triangles per quad sharing the diagonal a to cc, so quad i starts at vertex i *
            // 6.
            uiVerts.insert(uiVerts.end(), {a, b, cc, a, cc, d});
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawQuadVertices(uiVerts, w, h);
        // One draw per run of quads with the same picture, in order.
        std::size_t start = 0;
        // Only neighbours are joined, since joining quads further apart would change what covers
        // what. Pictures P, P, Q, P take three draws, of 12, 6 and 6 vertices.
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
// Defined here because destroying the unique_ptr needs the complete Impl type.
Renderer::~Renderer() = default;

// Needs a current GLES 3 context. Returns nullptr on failure, and whatever was already made is
// freed through Impl's destructor.
std::unique_ptr<Renderer> Renderer::create(std::string* why) {
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    m.lit = link(kLitVs, kLitFs, why);
    m.ui = link(kUiVs, kUiFs, why);
    if (!m.lit || !m.ui) return nullptr;
    m.uViewProj = glGetUniformLocation(m.lit, "uViewProj");
    m.uUv = glGetUniformLocation(m.lit, "uUv");
    m.uColor = glGetUniformLocation(m.lit, "uColor");
    m.uTex = glGetUniformLocation(m.lit, "uTex");
    m.uLit = glGetUniformLocation(m.lit, "uLit");
    m.uToLight = glGetUniformLocation(m.lit, "uToLight");
    m.uLightColor = glGetUniformLocation(m.lit, "uLightColor");
    m.uAmbient = glGetUniformLocation(m.lit, "uAmbient");
    m.uUiScreen = glGetUniformLocation(m.ui, "uScreen");
    m.uUiTex = glGetUniformLocation(m.ui, "uTex");

    glGenVertexArrays(1, &m.uiVao);
    glGenBuffers(1, &m.uiVbo);
    glGenBuffers(1, &m.instVbo);
    // Records the UiVertex layout once; drawQuadVertices then only binds this vertex array and
    // refills the buffer.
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
    // The default minifying filter expects mipmaps, and this single-level texture would be
    // incomplete with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Applies to the whole context, so texture uploads in textureFor read tightly packed rows too.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (glGetError() != GL_NO_ERROR) {
        if (why) *why = "the GL context refused the renderer's set-up";
        return nullptr;
    }
    return r;
}

// Counts from the latest render() with a positive size; the reference lives as long as the
// renderer, and its values change with the next frame.
const FrameStats& Renderer::stats() const {
    return impl_->stats;
}

// Draws into whichever framebuffer is bound, scene first and widgets on top. A size that is not
// positive leaves picture, statistics and frame count untouched.
void Renderer::render(Runtime& rt, int width, int height) {
    Impl& m = *impl_;
    if (width <= 0 || height <= 0) return;
    ++m.frame;
    m.stats = {};
    glViewport(0, 0, width, height);
    m.drawScene(rt, width, height);
    m.drawWidgets(rt, width, height);
    // Runs after drawing, when this frame no longer needs its draw items.
    if (m.frame % 60 == 0) m.purge();
}

}  // namespace platform::gl
