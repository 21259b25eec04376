/*
 * Turns a world into GL draw calls: the draw entry point clears the target once, then runs a pass
 * for each enabled camera and finally drops the mesh buffers that the frame did not touch. A
 * camera pass first gathers sub-meshes into opaque and transparent lists, uploading meshes as it
 * meets them, and then issues the opaque list, the transparent list and the particles in that
 * order. One GLSL source compiled under four mode numbers shades the meshes, and the mode picked
 * for a sub-mesh decides its program, its list and how its geometry is fed. The passes share the
 * mesh cache, the two streaming buffers and the streak clock, which has to be set before the first
 * pass. All of it needs a current GL context, including construction and destruction.
 */
#include "platform/desktop/scene_renderer.h"

#include "platform/engine/camera.h"
#include "platform/engine/light.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/particle_emitter.h"
#include "platform/engine/world.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

namespace desktop {

namespace {

// Has no #version line because Prelude puts one in front together with the MODE value that the #if
// lines test. In mode 2 attribute 1 holds a streak's seed and phase, so vStreak takes it raw, and
// flat keeps it from being interpolated over the rectangle.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#if MODE == 2
flat out vec3 vStreak;  // a streak rectangle's column: seed, phase
#endif
void main() {
#if MODE == 2
  vStreak = aNormal;
#endif
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// Hemisphere ambient plus one directional light with a Blinn-Phong highlight. One source, four
// programs (by MODE), so the plain lit surfaces, which are most of the screen, run a shader
// without discard and keep the rasteriser's early depth test.
//  MODE 0 lit: normals face the viewer, so open meshes and either winding light alike.
//  MODE 1 print: the partly printed layer (see Printed) with its cut faces, and the fresh
//         look that "_FadeColor" fades out.
//  MODE 2 streaks: the rectangles of StreakField where the speed streaks show, each carrying
//         its column's seed and phase in place of a normal.
//  MODE 3 streaks on a surface that is not flat: every fragment looks its column up.
const char* kLitFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uFresh;   // 1 - "_FadeColor" of a print material, 0 for every other
uniform float PrintHeight;
out vec4 outColor;

vec3 Shade(vec3 n, vec3 toEye, vec3 albedo, float gloss) {
  vec3 l = -normalize(uLightDir);
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(l + toEye);
  float shininess = mix(8.0, 96.0, clamp(gloss, 0.0, 1.0));
  float specular = pow(max(dot(n, h), 0.0), shininess) * (0.08 + 0.5 * gloss) * step(0.0, diffuse);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  return albedo * (ambient + uLightColor * diffuse) + uLightColor * specular;
}

// Freshly laid filament is a little paler and shows its slices as faint grooves; a fade of 1
// leaves the material's own colour.
vec3 Fresh(vec3 albedo, float fresh, float y) {
  if (fresh <= 0.0) return albedo;  // every material but the print's: skip the grooves
  vec3 c = mix(albedo, vec3(1.0), 0.18 * fresh);
  if (PrintHeight > 0.001) {
    float ridge = abs(fract(y / PrintHeight) - 0.5) * 2.0;
    c *= 1.0 - 0.12 * fresh * smoothstep(0.75, 1.0, ridge);
  }
  return c;
}

#if MODE == 1
uniform float _Level;
uniform float _ZComplete;
uniform float _XProgress;
uniform float PrintStride;
uniform vec4 uCutColor;
uniform float uCutGloss;
uniform float uCutFresh;

// What of the layer is printed: everything below _Level; in the slice above it (PrintHeight
// high) the rows beyond _ZComplete; on the row being drawn (PrintStride deep, below
// _ZComplete) the part beyond _XProgress, which the head leaves behind as it moves to -X.
bool Printed(vec3 p, float top) {
  if (p.y < _Level) return true;
  if (p.y >= top) return false;
  return p.z > _ZComplete || (p.z > _ZComplete - PrintStride && p.x > _XProgress);
}

// Where the ray from the eye along [d] enters the half-space [axis] < [bound] (sign -1 for
// axis > bound): the entry distance, or -1e30 when the eye is inside, 1e30 when never.
void Enter(float eye, float d, float bound, float sign, vec3 normal, inout float t, inout vec3 n,
           inout float leave) {
  float e = sign * (eye - bound), dd = sign * d;
  if (e < 0.0) {                    // inside from the start; leaves if moving out
    if (dd > 0.0) leave = min(leave, -e / dd);
    return;
  }
  if (dd >= 0.0) { t = 1e30; return; }
  float at = -e / dd;
  if (at > t) { t = at; n = normal; }
}

// The printed volume is three boxes; a back face seen through the cut shows the face of the
// box the view ray entered last before reaching it: the cut face, flat, facing the eye.
vec3 CutNormal(vec3 p, float top) {
  vec3 d = p - uCameraPos;
  float t[3], leave[3];
  vec3 n[3];
  bool holds[3];
  for (int i = 0; i < 3; ++i) { t[i] = -1e30; leave[i] = 1e30; n[i] = vec3(0.0, 1.0, 0.0); }
  Enter(uCameraPos.y, d.y, _Level, 1.0, vec3(0.0, 1.0, 0.0), t[0], n[0], leave[0]);
  Enter(uCameraPos.y, d.y, top, 1.0, vec3(0.0, 1.0, 0.0), t[1], n[1], leave[1]);
  Enter(uCameraPos.z, d.z, _ZComplete, -1.0, vec3(0.0, 0.0, -1.0), t[1], n[1], leave[1]);
  Enter(uCameraPos.y, d.y, top, 1.0, vec3(0.0, 1.0, 0.0), t[2], n[2], leave[2]);
  Enter(uCameraPos.z, d.z, _ZComplete - PrintStride, -1.0, vec3(0.0, 0.0, -1.0), t[2], n[2], leave[2]);
  Enter(uCameraPos.z, d.z, _ZComplete, 1.0, vec3(0.0, 0.0, 1.0), t[2], n[2], leave[2]);
  Enter(uCameraPos.x, d.x, _XProgress, -1.0, vec3(-1.0, 0.0, 0.0), t[2], n[2], leave[2]);
  holds[0] = p.y < _Level;
  holds[1] = p.y < top && p.z > _ZComplete;
  holds[2] = holds[1] == false && p.y < top && p.z > _ZComplete - PrintStride && p.x > _XProgress;
  float best = 1e30;
  vec3 normal = vec3(0.0, 1.0, 0.0);
  for (int i = 0; i < 3; ++i)
    if (holds[i] && t[i] < best) { best = t[i]; normal = n[i]; }
  // A box the ray passed into before, and stayed in up to there, shows instead.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 3; ++i)
      if (!holds[i] && t[i] < best && leave[i] >= best && t[i] < leave[i]) {
        best = t[i];
        normal = n[i];
      }
  return normal;
}
#endif

void main() {
#if MODE == 2
  outColor = StreakOf(vUv, vStreak.x, vStreak.y, _Color, _Color2, _Fade);
  if (outColor.a <= 0.001) discard;
#elif MODE == 3
  outColor = Streak(vUv, _Color, _Color2, _Fade);
  if (outColor.a <= 0.001) discard;
#else
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPos - vWorld);
  bool back = dot(n, toEye) < 0.0;
#if MODE == 1
  float top = _Level + PrintHeight;
  if (!Printed(vWorld, top)) discard;
  if (back) {
    vec3 cut = CutNormal(vWorld, top);
    vec3 base = uCutColor.r < 0.0 ? _Color.rgb : uCutColor.rgb;
    vec3 albedo = Fresh(base * vColor.rgb, uCutFresh, vWorld.y);
    outColor = vec4(Shade(cut, toEye, albedo, uCutGloss), 1.0);
    return;
  }
#endif
  if (back) n = -n;
  vec4 albedo = _Color * vColor;
  vec3 rgb = Shade(n, toEye, Fresh(albedo.rgb, uFresh, vWorld.y), _Glossiness) + _EmissionColor.rgb;
  outColor = vec4(rgb, albedo.a);
#endif
}
)";

// The #version directive has to come before everything else in a GLSL source, so both stages start
// with this text and the shared bodies follow it.
std::string Prelude(int mode) {
  return "#version 330 core\n#define MODE " + std::to_string(mode) + "\n";
}

// Puts the streak code between the prelude and the shared body, because GLSL wants functions and
// uniforms declared before main uses them. The flat input is added for mode 2 alone, matching the
// output that the vertex stage declares under the same mode.
std::string LitFragment(int mode) {
  std::string source = Prelude(mode);
  if (mode == 2) source += "flat in vec3 vStreak;\n";
  if (mode == 2 || mode == 3)
    source +=
        std::string("uniform vec4 _Color2;\nuniform float _Fade;\n") + StreakField::GlslSource();
  return source + kLitFragmentBody;
}

// Takes corners that DrawParticles has already placed in world space, which is why there is no
// model matrix here.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Cuts a soft disc out of the quad: alpha is full up to 0.55 of the radius, half at 0.775 and zero
// from 1 on. The quad's corners lie at about 1.41 and are discarded. Colour is brightened by up to
// 1.35 times at the centre.
const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
  float d = length(vCorner);
  float a = 1.0 - smoothstep(0.55, 1.0, d);
  if (a <= 0.0) discard;
  outColor = vec4(vColor.rgb * (1.0 + 0.35 * (1.0 - d)), vColor.a * a);
}
)";

// Eight floats and four bytes, 36 bytes without padding. MeshLayout describes this struct to GL,
// so a change of fields has to be made in both. Streak rectangles use it too, with seed and phase
// in nx and ny.
struct MeshVertex {
  float px, py, pz, nx, ny, nz, u, v;
  std::uint8_t r, g, b, a;
};

// World position, corner coordinates from -1 to 1, then colour. The constructor gives GL the byte
// offsets of these groups as plain numbers, so reordering fields means changing them there.
struct ParticleVertex {
  float x, y, z, cx, cy;
  float r, g, b, a;
};

glm::vec4 ToVec(engine::Color c) {
  return {c.r, c.g, c.b, c.a};
}

// Rounds to the nearest step, so 0.5 becomes 127.5 and then 128. Values outside 0..1 are clamped
// first, so a vertex colour cannot brighten a surface beyond its material colour.
std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Writes this frame's [vertices] into the stream buffer [vbo], growing it (to at least twice
// its [capacity] in bytes) only when they do not fit.
template <typename V>
void Stream(GLuint vbo, const std::vector<V>& vertices, std::size_t& capacity) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const std::size_t bytes = vertices.size() * sizeof(V);
  // With a capacity of 1000 bytes, 1200 bytes reallocate to 2000, while 5000 bytes reallocate to
  // exactly 5000. The doubling keeps a slowly growing particle count from reallocating every
  // frame.
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  // Overwrites from the start and leaves older data behind the new end, so callers must draw just
  // the number of vertices they passed in. GL runs commands in order, so a draw issued earlier
  // from this buffer still sees its own data.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

// Binds the mesh vertex layout to the bound VAO and array buffer.
void MeshLayout() {
  // glVertexAttribPointer records the array buffer bound at the time of the call, so both the VAO
  // and the buffer must be bound before this runs.
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, u)));
  glEnableVertexAttribArray(3);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, r)));
}

// The texture space of [mesh] as a plane, when its positions are an affine function of its
// texture coordinates (a quad or a grid, as the streak surfaces are): the position at uv
// (0, 0) and the steps along u and v.
std::optional<std::array<glm::vec3, 3>> UvPlane(const engine::Mesh& mesh) {
  const auto& pos = mesh.vertices;
  if (pos.empty() || mesh.uv.size() != pos.size()) return std::nullopt;
  // Returns the first vertex whose texture coordinates lie within 1e-4 of the wanted corner, or
  // null when the mesh has none there.
  auto find = [&](float u, float v) -> const engine::Vector3* {
    for (std::size_t i = 0; i < pos.size(); ++i)
      if (std::abs(mesh.uv[i].x - u) < 1e-4f && std::abs(mesh.uv[i].y - v) < 1e-4f) return &pos[i];
    return nullptr;
  };
  const engine::Vector3 *p00 = find(0, 0), *p10 = find(1, 0), *p01 = find(0, 1);
  // A mesh whose texture coordinates do not reach these three corners gives no plane, even if it
  // is flat; its streaks are then drawn by mode 3.
  if (!p00 || !p10 || !p01) return std::nullopt;
  const glm::vec3 o = p00->glm(), du = p10->glm() - o, dv = p01->glm() - o;
  // The tolerance grows with the surface: steps of length 10 and 5 allow a deviation of 0.015.
  const float tolerance = 1e-3f * (glm::length(du) + glm::length(dv));
  // The three corners fit by construction, so this tests the remaining vertices. One vertex off
  // the plane is enough to reject the mesh, since rectangles built on the plane would leave the
  // real surface there.
  for (std::size_t i = 0; i < pos.size(); ++i)
    if (glm::length(o + du * mesh.uv[i].x + dv * mesh.uv[i].y - pos[i].glm()) > tolerance)
      return std::nullopt;
  return std::array<glm::vec3, 3>{o, du, dv};
}

}  // namespace

// Compiles the programs and records both streaming VAOs once. The buffers get no storage here;
// Stream allocates it on first use, and the recorded attribute pointers stay valid because the
// buffer names do not change.
SceneRenderer::SceneRenderer() {
  for (int mode = 0; mode < kModes; ++mode) {
    const char* names[kModes] = {"lit", "print", "streaks", "streaks on a surface"};
    programs_[mode] = std::make_unique<GlProgram>((Prelude(mode) + kLitVertex).c_str(),
                                                  LitFragment(mode).c_str(), names[mode]);
  }
  particle_ = std::make_unique<GlProgram>(kParticleVertex, kParticleFragment, "particles");
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei stride = sizeof(ParticleVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  // The corner follows three floats, at byte 12, and the colour follows five, at byte 20.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  // The streak VAO shares the mesh layout but has no index buffer, so it is drawn with
  // glDrawArrays.
  glGenVertexArrays(1, &streakVao_);
  glGenBuffers(1, &streakVbo_);
  glBindVertexArray(streakVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streakVbo_);
  MeshLayout();
  glBindVertexArray(0);
}

// Deletes the GL objects but leaves their old names in the entry, so the entry must be erased or
// go out of use right after. GL ignores a name of 0.
void SceneRenderer::Release(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  glDeleteVertexArrays(1, &m.vao);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, m] : meshes_) Release(m);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &streakVbo_);
  glDeleteVertexArrays(1, &streakVao_);
}

// Returns the cached buffers of a mesh, filling them first when they are missing or stale. The
// reference stays valid while other meshes are uploaded, because std::map does not move its nodes;
// DrawCamera relies on this when it keeps pointers to several entries.
SceneRenderer::GpuMesh& SceneRenderer::Upload(const std::shared_ptr<engine::Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  // Set before the early return, so that a cache hit also survives the sweep at the end of Draw.
  g.used = true;
  // The cache key is a bare address, which a new mesh may reuse after the old one is gone. The
  // expired weak pointer reveals that case even when both meshes have the same version number.
  if (g.vao != 0 && g.version == mesh->Version() && !g.mesh.expired()) return g;
  // A changed mesh keeps its GL names and gets new contents, so names are generated just for a
  // fresh entry.
  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.mesh = mesh;
  g.version = mesh->Version();
  g.uvPlane = UvPlane(*mesh);
  const auto& pos = mesh->vertices;
  std::vector<engine::Vector3> normals = mesh->normals;
  // A normal list of the wrong length is dropped as a whole and rebuilt from the triangles.
  if (normals.size() != pos.size()) {
    // Area-weighted face normals, so a mesh without normals still shades.
    normals.assign(pos.size(), {});
    // The bound i + 2 leaves out an incomplete triple at the end: with 8 indices, two triangles
    // are read.
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      auto a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
      if (a >= pos.size() || b >= pos.size() || c >= pos.size()) continue;
      // The cross product is left unnormalised because its length is twice the triangle's area.
      // Sides of 2 and 3 at a right angle give a length of 6, so a large face pulls a shared
      // normal more than a small one.
      engine::Vector3 n = engine::Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  std::vector<MeshVertex> vertices(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) {
    engine::Vector3 n = normals[i].Normalized();
    // Short lists are filled up: a missing texture coordinate becomes the default value and a
    // missing colour becomes white, which leaves the material colour unchanged when the shader
    // multiplies them.
    engine::Vector2 uv = i < mesh->uv.size() ? mesh->uv[i] : engine::Vector2{};
    engine::Color c = i < mesh->colors.size() ? mesh->colors[i] : engine::Color::White();
    vertices[i] = {pos[i].x, pos[i].y, pos[i].z,     n.x,          n.y,          n.z,
                   uv.x,     uv.y,     Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
  }
  // Indices past the vertex list would read outside the buffer; they draw as vertex 0.
  std::vector<std::uint32_t> indices = mesh->indices;
  for (auto& i : indices)
    if (i >= pos.size()) i = 0;
  // The VAO is bound first because the element buffer binding is stored in it. Binding the index
  // buffer without it would leave this mesh's VAO without indices.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  MeshLayout();
  // Unbinding keeps a later element buffer binding from altering this mesh's VAO.
  glBindVertexArray(0);
  return g;
}

SceneStats SceneRenderer::Draw(engine::World& world, int width, int height,
                               glm::vec4 fallbackBackground) {
  SceneStats stats;
  glViewport(0, 0, width, height);
  std::vector<engine::Camera*> cameras;
  for (engine::Camera* c : world.FindObjectsOfType<engine::Camera>())
    if (c->Enabled()) cameras.push_back(c);
  // Cameras of equal depth keep the order in which the world lists them.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](engine::Camera* a, engine::Camera* b) { return a->depth < b->depth; });
  // The camera with the lowest depth supplies the background; those of later cameras are not used.
  glm::vec4 bg = cameras.empty() ? fallbackBackground : ToVec(cameras.front()->backgroundColor);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepth(1);
  // glClear obeys the depth mask, so writing must be on here or the old depth values would survive
  // into this frame.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Cleared once per frame rather than per camera, so a mesh seen by a single camera still counts
  // as used.
  for (auto& [key, m] : meshes_) m.used = false;
  const engine::RenderValues& globals = world.GlobalRenderValues();
  streaks_.SetTime(globals.GetGlobalFloat("UnscaledTime"));
  // Each later camera draws over the earlier ones as if it cleared the depth buffer, without
  // the clear: it gets a nearer slice of the depth range. A full-screen clear is a large part
  // of a frame on a software rasteriser; 24 bits split in a few slices are still plenty.
  const auto slices = static_cast<double>(std::max<std::size_t>(cameras.size(), 1));
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    // With two cameras the first gets 0.5 to 1 and the second 0 to 0.5. Whatever the second draws
    // is then at least as near as anything the first left in the buffer and passes the depth test.
    glDepthRange(1.0 - (i + 1) / slices, 1.0 - i / slices);
    DrawCamera(world, *cameras[i], stats);
  }
  // Restores the full range, so that later drawing is not squeezed into the last camera's slice.
  glDepthRange(0, 1);
  // Runs after the last camera, when no draw list points into the cache any more. A mesh that a
  // renderer still holds but no camera took up this frame is released as well, and uploaded again
  // when it next appears.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second.used || it->second.mesh.expired()) {
      Release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  return stats;
}

// Picks by shader name first, then by layer and globals. A "PrintComplete" material falls through
// to mode 0 and gets its fresh look from uFresh alone. Mode 3 is not returned here, since it
// depends on the mesh; DrawCamera turns 2 into 3.
int SceneRenderer::ModeOf(const engine::Material& material, int layer, engine::World& world) {
  if (material.shader == "PrintCut") return -1;
  // No streak passes a threshold of 1 or more: a hidden effect is not drawn at all.
  if (material.shader == "SpeedStreaks") return material.GetFloat("_Fade") >= 1 ? -1 : 2;
  // All three conditions have to hold. A print material on another layer, or in a world that has
  // not set the slice height, is drawn whole as mode 0.
  if (material.shader == "Print" && layer == kPrintableLayer &&
      world.GlobalRenderValues().HasFloat("PrintHeight"))
    return 1;
  return 0;
}

bool SceneRenderer::IsPrintMaterial(const engine::Material& material) {
  return material.shader == "Print" || material.shader == "PrintComplete";
}

// The program must be in use, because glUniform writes to the current one. Colours and vectors
// both go out as four floats, so a shader has to declare them as vec4. This runs before
// ApplyValues, so a material value of the same name wins.
void SceneRenderer::ApplyGlobals(GlProgram& program, engine::World& world) {
  const engine::RenderValues& g = world.GlobalRenderValues();
  for (const auto& [name, v] : g.Floats()) glUniform1f(program.Uniform(name), v);
  for (const auto& [name, v] : g.Colors()) glUniform4f(program.Uniform(name), v.r, v.g, v.b, v.a);
  for (const auto& [name, v] : g.Vectors()) glUniform4f(program.Uniform(name), v.x, v.y, v.z, v.w);
}

// Asks whether the value exists, so an explicit 0 stays matt and only an unset one gets 0.3.
float SceneRenderer::GlossOf(const engine::Material& material) {
  return material.HasFloat("_Glossiness") ? material.GetFloat("_Glossiness") : 0.3f;
}

// A "_FadeColor" of 0.25 gives 0.75; 1 or more gives 0, which makes the shader skip the paling and
// the grooves. "PrintCut" is let through as well because the cut faces take their freshness from
// that material.
float SceneRenderer::FreshOf(const engine::Material& material) {
  if (!IsPrintMaterial(material) && material.shader != "PrintCut") return 0;
  return 1.0f - std::clamp(material.GetFloat("_FadeColor"), 0.0f, 1.0f);
}

// A program keeps its uniforms from one draw to the next, so the colour, emission, gloss and
// freshness are written for each material, set or not. The loops that follow then pass on the
// remaining named values and leave out the names already handled.
void SceneRenderer::ApplyValues(GlProgram& program, const engine::Material& material) {
  const engine::Color c = material.MainColor();
  glUniform4f(program.Uniform("_Color"), c.r, c.g, c.b, c.a);
  const engine::Color e = material.GetColor("_EmissionColor");
  const bool hasEmission = material.HasColor("_EmissionColor");
  // A material without emission writes zeros; otherwise it would glow with the emission of the
  // material drawn before it.
  glUniform4f(program.Uniform("_EmissionColor"), hasEmission ? e.r : 0, hasEmission ? e.g : 0,
              hasEmission ? e.b : 0, 0);
  glUniform1f(program.Uniform("_Glossiness"), GlossOf(material));
  glUniform1f(program.Uniform("uFresh"), FreshOf(material));
  for (const auto& [name, v] : material.Floats())
    if (name != "_Glossiness") glUniform1f(program.Uniform(name), v);
  for (const auto& [name, v] : material.Colors())
    if (name != "_Color" && name != "_EmissionColor")
      glUniform4f(program.Uniform(name), v.r, v.g, v.b, v.a);
  for (const auto& [name, v] : material.Vectors())
    glUniform4f(program.Uniform(name), v.x, v.y, v.z, v.w);
}

// The mesh must have a uvPlane, which is dereferenced without a check; DrawCamera ensures it by
// switching meshes without one to mode 3.
std::size_t SceneRenderer::BuildStreaks(const GpuMesh& mesh, float fade) {
  const auto& [o, du, dv] = *mesh.uvPlane;
  std::vector<MeshVertex> vertices;
  for (const StreakField::Piece& piece : streaks_.Visible(fade)) {
    const glm::vec4 r = piece.uv;
    // The piece holds two opposite corners, (x, y) and (z, w). These four points go round the
    // rectangle, and the index list below splits it into two triangles, six vertices per piece.
    const glm::vec2 corners[4] = {{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}};
    // The column's seed and phase ride in the normal's place: the streak program reads them
    // once per rectangle instead of looking them up for every fragment.
    const float seed = streaks_.Seeds()[piece.column], phase = streaks_.Phases()[piece.column];
    for (int k : {0, 1, 2, 0, 2, 3}) {
      // Maps texture space onto the plane: with the origin at 0, du (10, 0, 0) and dv (0, 0, 4),
      // the point (0.5, 0.25) lands at (5, 0, 1).
      const glm::vec3 p = o + du * corners[k].x + dv * corners[k].y;
      vertices.push_back(
          {p.x, p.y, p.z, seed, phase, 0, corners[k].x, corners[k].y, 255, 255, 255, 255});
    }
  }
  Stream(streakVbo_, vertices, streakCapacity_);
  return vertices.size();
}

// Gathers everything this camera sees before drawing any of it, because the cut material may
// belong to a renderer listed after the print layer that needs it, and because both lists have to
// be sorted.
void SceneRenderer::DrawCamera(engine::World& world, engine::Camera& camera, SceneStats& stats) {
  const glm::mat4 view = camera.ViewMatrix();
  const glm::mat4 viewProj = camera.ProjectionMatrix() * view;
  const engine::Vector3 eye = camera.GetTransform().Position();

  // One sub-mesh to draw. The pointers are borrowed from the world and the mesh cache and are used
  // within this call only.
  struct Draw {
    engine::MeshRenderer* renderer;
    const engine::Material* material;
    GpuMesh* mesh;
    std::uint32_t start, count;
    glm::mat4 model;
    float distance;
    int mode;
  };
  std::vector<Draw> opaque, transparent;
  const engine::Material* cut = nullptr;
  for (engine::MeshRenderer* r : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!r->Enabled() || !r->mesh || r->materials.empty()) continue;
    // The mask has one bit per layer: layer 8 is tested against bit value 256.
    if ((camera.cullingMask & (1u << r->Owner().Layer())) == 0) continue;
    GpuMesh& gpu = Upload(r->mesh);
    const glm::mat4 model = r->GetTransform().LocalToWorldMatrix();
    // Distance is taken from the centre of the mesh bounds, so the sub-meshes of one renderer
    // share it and are not sorted against each other by position.
    const glm::vec3 centre = glm::vec3(model * glm::vec4(r->mesh->GetBounds().Center().glm(), 1));
    const float distance = glm::length(centre - eye.glm());
    std::vector<engine::SubMesh> subs = r->mesh->subMeshes;
    // A mesh without sub-meshes is drawn as one that spans its whole index list.
    if (subs.empty()) subs.push_back({0, static_cast<std::uint32_t>(r->mesh->indices.size())});
    for (std::size_t i = 0; i < subs.size(); ++i) {
      // Extra sub-meshes reuse the last material, as an engine does with too few slots.
      const engine::Material* m = r->materials[std::min(i, r->materials.size() - 1)].get();
      if (m == nullptr) continue;
      // Has to come before the mode test below, which drops "PrintCut" sub-meshes. The first one
      // that passes this camera's mask supplies the look of the cut faces.
      if (m->shader == "PrintCut" && cut == nullptr) cut = m;
      // Clips the range to the real index list: a start of 30 and a count of 12 in a list of 36
      // gives an end of 36, so 6 indices are drawn.
      const std::uint32_t end =
          std::min<std::uint32_t>(subs[i].indexStart + subs[i].indexCount,
                                  static_cast<std::uint32_t>(r->mesh->indices.size()));
      if (end <= subs[i].indexStart) continue;
      int mode = ModeOf(*m, r->Owner().Layer(), world);
      if (mode < 0) continue;
      // Without a plane there is nothing to lay rectangles on, so the whole surface is drawn and
      // the fragment shader finds the streaks.
      if (mode == 2 && !gpu.uvPlane) mode = 3;
      // Streak modes go to the transparent list whatever their colour alpha. Other modes go there
      // when the main colour's alpha is below 0.999; vertex alpha plays no part in the choice.
      Draw d{r, m, &gpu, subs[i].indexStart, end - subs[i].indexStart, model, distance, mode};
      (mode >= 2 || m->MainColor().a < 0.999f ? transparent : opaque).push_back(d);
    }
  }
  // A camera with nothing to draw costs nothing.
  bool particles = false;
  for (engine::ParticleEmitter* e : world.FindObjectsOfType<engine::ParticleEmitter>())
    if (e->Enabled() && !e->Particles().empty() &&
        (camera.cullingMask & (1u << e->Owner().Layer())))
      particles = true;
  if (opaque.empty() && transparent.empty() && !particles) return;
  // By program, then material: each is set once.
  std::stable_sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) {
    // Materials are compared by address, which groups equal ones together but gives the groups no
    // meaningful order.
    return a.mode != b.mode ? a.mode < b.mode : a.material < b.material;
  });
  // Farthest first, so nearer surfaces blend over those behind them. Mode is ignored here, so the
  // program may change from draw to draw; equal distances keep the order of collection.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Draw& a, const Draw& b) { return a.distance > b.distance; });

  // The first directional light shines; without one the scene keeps a soft key light.
  glm::vec3 lightDir = glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f));
  glm::vec3 lightColor(0.9f, 0.88f, 0.82f);
  for (engine::Light* l : world.FindObjectsOfType<engine::Light>()) {
    if (!l->Enabled() || l->type != engine::LightType::Directional) continue;
    lightDir = l->Direction().glm();
    // Intensity is folded into the colour, so the shader needs no uniform for it.
    lightColor = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    break;
  }
  const engine::RenderValues& globals = world.GlobalRenderValues();
  const engine::Color sky = globals.Colors().count("_AmbientSkyColor")
                                ? globals.GetGlobalColor("_AmbientSkyColor")
                                : engine::Color(0.42f, 0.45f, 0.55f);
  const engine::Color ground = globals.Colors().count("_AmbientGroundColor")
                                   ? globals.GetGlobalColor("_AmbientGroundColor")
                                   : engine::Color(0.22f, 0.2f, 0.24f);

  // Camera-wide values, set on a program the first time this camera uses it.
  bool prepared[kModes] = {};
  // Makes the program of a mode current and prepares it at most once per camera. The flags are
  // local to this call because programs keep their uniforms, and those of the previous camera
  // would otherwise remain.
  auto use = [&](int mode) -> GlProgram& {
    GlProgram& p = *programs_[mode];
    p.Use();
    if (prepared[mode]) return p;
    prepared[mode] = true;
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(p.Uniform("uCameraPos"), eye.x, eye.y, eye.z);
    glUniform3f(p.Uniform("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(p.Uniform("uLightColor"), lightColor.x, lightColor.y, lightColor.z);
    glUniform3f(p.Uniform("uSky"), sky.r, sky.g, sky.b);
    glUniform3f(p.Uniform("uGround"), ground.r, ground.g, ground.b);
    ApplyGlobals(p, world);
    if (mode == 1) {
      // The cut faces wear the cut material; without one, the layer's own colour.
      const bool hasCut = cut != nullptr;
      // A negative red is the sign for "no cut material": the print shader tests uCutColor.r < 0
      // and then takes the layer's own "_Color".
      const engine::Color c = hasCut ? cut->MainColor() : engine::Color(-1, -1, -1, -1);
      glUniform4f(p.Uniform("uCutColor"), c.r, c.g, c.b, c.a);
      glUniform1f(p.Uniform("uCutGloss"), hasCut ? GlossOf(*cut) : 0.3f);
      glUniform1f(p.Uniform("uCutFresh"), hasCut ? FreshOf(*cut) : 1.0f);
    }
    if (mode == 3) {
      // Mode 3 finds the column in the fragment shader and so needs the full tables. Mode 2 does
      // without them, since its vertices carry the values.
      glUniform1fv(p.Uniform("uStreakSeed"), StreakField::kColumns, streaks_.Seeds().data());
      glUniform1fv(p.Uniform("uStreakPhase"), StreakField::kColumns, streaks_.Phases().data());
    }
    return p;
  };
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Back faces must reach the shader: the lit mode turns their normals to the viewer, and the
  // print mode paints the cut faces on them.
  glDisable(GL_CULL_FACE);

  int currentMode = -1;
  const engine::Material* current = nullptr;
  auto issue = [&](const Draw& d) {
    if (d.mode != currentMode) {
      currentMode = d.mode;
      // Uniforms belong to a program, so after a switch even the same material has to be applied
      // again.
      current = nullptr;
    }
    GlProgram& p = use(d.mode);
    if (d.material != current) {
      ApplyValues(p, *d.material);
      current = d.material;
    }
    glUniformMatrix4fv(p.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(d.model));
    // The inverse transpose keeps normals perpendicular under uneven scaling. For a scale of (2,
    // 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), and the shader brings it back to unit
    // length.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(p.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
    if (d.mode == 2) {
      // Only where a streak can show, not the whole surface.
      glBindVertexArray(streakVao_);
      // Rebuilt for each streak draw, since surfaces share one buffer. An empty result skips the
      // draw call and leaves the counts alone.
      const std::size_t n = BuildStreaks(*d.mesh, d.material->GetFloat("_Fade"));
      if (n > 0) {
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(n / 3);
      }
      return;
    }
    glBindVertexArray(d.mesh->vao);
    // The last argument is a byte offset into the index buffer: indices are 4 bytes wide, so a
    // start of 30 becomes 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.start) * 4));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(d.count / 3);
  };
  // Opaque surfaces go first and write depth, so transparent ones behind them are rejected by the
  // depth test.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Draw& d : opaque) issue(d);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that blending does not wear away the target's opacity: 0.5 drawn
  // over 1 gives 0.5 + 1 × 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are still tested against depth but do not write it, so they cannot hide
  // one another or the particles that follow.
  glDepthMask(GL_FALSE);
  for (const Draw& d : transparent) issue(d);
  glBindVertexArray(0);

  // Particles come after the transparent list and are not sorted into it, so they blend over a
  // transparent surface even when they are behind it.
  DrawParticles(world, view, viewProj, camera.cullingMask, stats);
  // Turned back on because the next camera and the next frame's clear both depend on depth writes.
  glDepthMask(GL_TRUE);
}

// Gathers the particles of all visible emitters into one buffer and one draw call. They keep
// emitter order and are not sorted by distance.
void SceneRenderer::DrawParticles(engine::World& world, const glm::mat4& view,
                                  const glm::mat4& viewProj, std::uint32_t mask,
                                  SceneStats& stats) {
  // The camera's right and up in world space, from the view matrix rows.
  const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
  // glm indexes column first, so view[0][1], view[1][1], view[2][1] is the second row of the
  // matrix.
  const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
  std::vector<ParticleVertex> vertices;
  for (engine::ParticleEmitter* e : world.FindObjectsOfType<engine::ParticleEmitter>()) {
    if (!e->Enabled() || (mask & (1u << e->Owner().Layer())) == 0) continue;
    for (const engine::Particle& p : e->Particles()) {
      const glm::vec3 c = p.position.glm();
      // Corners lie half a size from the centre along both axes, so a particle of size 0.4 gives a
      // square 0.4 wide.
      const float h = p.size * 0.5f;
      const glm::vec3 corners[4] = {c - right * h - up * h, c + right * h - up * h,
                                    c + right * h + up * h, c - right * h + up * h};
      // The same corners in the -1 to 1 space from which the fragment shader measures its disc,
      // independent of the particle's size.
      const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
      for (int k : {0, 1, 2, 0, 2, 3})
        vertices.push_back({corners[k].x, corners[k].y, corners[k].z, cx[k], cy[k], p.color.r,
                            p.color.g, p.color.b, p.color.a});
      ++stats.particles;
    }
  }
  // Leaves before touching any GL state when this camera sees no particles.
  if (vertices.empty()) return;
  glBindVertexArray(particleVao_);
  Stream(particleVbo_, vertices, particleCapacity_);
  particle_->Use();
  glUniformMatrix4fv(particle_->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Depth writing stays off on return; DrawCamera turns it back on.
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++stats.drawCalls;
  glBindVertexArray(0);
}

}  // namespace desktop
