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

namespace desktop {

namespace {

const char* kLitVertex = R"(#version 330 core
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
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// Hemisphere ambient plus one directional light with a Blinn-Phong highlight; normals face the
// viewer, so open meshes and either winding light alike.
const char* kLitFragment = R"(#version 330 core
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
uniform int uMode;      // 0 lit, 1 lit and cut above uClipY, 2 speed streaks
uniform float uClipY;
uniform float _Fade;
uniform vec4 _Color2;
uniform float UnscaledTime;
out vec4 outColor;
void main() {
  if (uMode == 2) {
    // Streaks racing past: a column pattern scrolled by the time; _Fade is the threshold the
    // pattern must pass, so 1.5 hides every streak and 0.2 shows most.
    float column = floor(vUv.x * 48.0);
    float seed = fract(sin(column * 12.9898) * 43758.5453);
    float run = fract(vUv.y * (1.0 + seed * 2.0) - UnscaledTime * (1.5 + seed * 2.5) + seed);
    float streak = seed * smoothstep(0.0, 0.6, run) * (1.0 - smoothstep(0.6, 1.0, run));
    float thin = 1.0 - smoothstep(0.06, 0.2, abs(fract(vUv.x * 48.0) - 0.5));
    float a = smoothstep(_Fade, _Fade + 0.15, streak) * thin * 0.45 * _Color.a;
    if (a <= 0.001) discard;
    outColor = vec4(mix(_Color.rgb, _Color2.rgb, run), a);
    return;
  }
  if (uMode == 1 && vWorld.y > uClipY) discard;
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPos - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;
  vec4 albedo = _Color * vColor;
  vec3 l = -normalize(uLightDir);
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(l + toEye);
  float shininess = mix(8.0, 96.0, clamp(_Glossiness, 0.0, 1.0));
  float specular = pow(max(dot(n, h), 0.0), shininess) * (0.08 + 0.5 * _Glossiness) * step(0.0, diffuse);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 rgb = albedo.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + _EmissionColor.rgb;
  outColor = vec4(rgb, albedo.a);
}
)";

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

struct MeshVertex {
  float px, py, pz, nx, ny, nz, u, v;
};

struct ParticleVertex {
  float x, y, z, cx, cy;
  float r, g, b, a;
};

glm::vec4 ToVec(engine::Color c) {
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

SceneRenderer::SceneRenderer() {
  lit_ = std::make_unique<GlProgram>(kLitVertex, kLitFragment, "lit");
  particle_ = std::make_unique<GlProgram>(kParticleVertex, kParticleFragment, "particles");
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei stride = sizeof(ParticleVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  glBindVertexArray(0);
}

void SceneRenderer::Release(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  glDeleteVertexArrays(1, &m.vao);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, m] : meshes_) Release(m);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteVertexArrays(1, &particleVao_);
}

SceneRenderer::GpuMesh& SceneRenderer::Upload(const std::shared_ptr<engine::Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  g.used = true;
  if (g.vao != 0 && g.version == mesh->Version() && !g.mesh.expired()) return g;
  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.mesh = mesh;
  g.version = mesh->Version();
  const auto& pos = mesh->vertices;
  std::vector<engine::Vector3> normals = mesh->normals;
  if (normals.size() != pos.size()) {
    // Area-weighted face normals, so a mesh without normals still shades.
    normals.assign(pos.size(), {});
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      auto a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
      if (a >= pos.size() || b >= pos.size() || c >= pos.size()) continue;
      engine::Vector3 n = engine::Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  std::vector<MeshVertex> vertices(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) {
    engine::Vector3 n = normals[i].Normalized();
    engine::Vector2 uv = i < mesh->uv.size() ? mesh->uv[i] : engine::Vector2{};
    vertices[i] = {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, uv.x, uv.y};
  }
  // Indices past the vertex list would read outside the buffer; they draw as vertex 0.
  std::vector<std::uint32_t> indices = mesh->indices;
  for (auto& i : indices)
    if (i >= pos.size()) i = 0;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  // Meshes carry no vertex colours yet: attribute 3 stays at its constant white.
  glDisableVertexAttribArray(3);
  glVertexAttrib4f(3, 1, 1, 1, 1);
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
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](engine::Camera* a, engine::Camera* b) { return a->depth < b->depth; });
  glm::vec4 bg = cameras.empty() ? fallbackBackground : ToVec(cameras.front()->backgroundColor);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepth(1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (auto& [key, m] : meshes_) m.used = false;
  for (std::size_t i = 0; i < cameras.size(); ++i) DrawCamera(world, *cameras[i], i > 0, stats);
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

int SceneRenderer::ModeOf(const engine::Material& material, int layer, engine::World& world) {
  if (material.shader == "PrintCut") return -1;
  // No streak passes a threshold of 1 or more: a hidden effect is not drawn at all.
  if (material.shader == "SpeedStreaks") return material.GetFloat("_Fade") >= 1 ? -1 : 2;
  if (material.shader == "Print" && layer == kPrintableLayer &&
      world.GlobalRenderValues().HasFloat("PrintHeight"))
    return 1;
  return 0;
}

void SceneRenderer::ApplyGlobals(GlProgram& program, engine::World& world) {
  const engine::RenderValues& g = world.GlobalRenderValues();
  for (const auto& [name, v] : g.Floats()) glUniform1f(program.Uniform(name), v);
  for (const auto& [name, v] : g.Colors()) glUniform4f(program.Uniform(name), v.r, v.g, v.b, v.a);
  for (const auto& [name, v] : g.Vectors()) glUniform4f(program.Uniform(name), v.x, v.y, v.z, v.w);
}

void SceneRenderer::ApplyValues(GlProgram& program, const engine::Material& material) {
  const engine::Color c = material.MainColor();
  glUniform4f(program.Uniform("_Color"), c.r, c.g, c.b, c.a);
  const engine::Color e = material.GetColor("_EmissionColor");
  const bool hasEmission = material.HasColor("_EmissionColor");
  glUniform4f(program.Uniform("_EmissionColor"), hasEmission ? e.r : 0, hasEmission ? e.g : 0,
              hasEmission ? e.b : 0, 0);
  glUniform1f(program.Uniform("_Glossiness"),
              material.HasFloat("_Glossiness") ? material.GetFloat("_Glossiness") : 0.3f);
  for (const auto& [name, v] : material.Floats())
    if (name != "_Glossiness") glUniform1f(program.Uniform(name), v);
  for (const auto& [name, v] : material.Colors())
    if (name != "_Color" && name != "_EmissionColor")
      glUniform4f(program.Uniform(name), v.r, v.g, v.b, v.a);
  for (const auto& [name, v] : material.Vectors())
    glUniform4f(program.Uniform(name), v.x, v.y, v.z, v.w);
}

void SceneRenderer::DrawCamera(engine::World& world, engine::Camera& camera, bool clearDepth,
                               SceneStats& stats) {
  const glm::mat4 view = camera.ViewMatrix();
  const glm::mat4 viewProj = camera.ProjectionMatrix() * view;
  const engine::Vector3 eye = camera.GetTransform().Position();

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
  for (engine::MeshRenderer* r : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!r->Enabled() || !r->mesh || r->materials.empty()) continue;
    if ((camera.cullingMask & (1u << r->Owner().Layer())) == 0) continue;
    GpuMesh& gpu = Upload(r->mesh);
    const glm::mat4 model = r->GetTransform().LocalToWorldMatrix();
    const glm::vec3 centre = glm::vec3(model * glm::vec4(r->mesh->GetBounds().Center().glm(), 1));
    const float distance = glm::length(centre - eye.glm());
    std::vector<engine::SubMesh> subs = r->mesh->subMeshes;
    if (subs.empty()) subs.push_back({0, static_cast<std::uint32_t>(r->mesh->indices.size())});
    for (std::size_t i = 0; i < subs.size(); ++i) {
      // Extra sub-meshes reuse the last material, as an engine does with too few slots.
      const engine::Material* m = r->materials[std::min(i, r->materials.size() - 1)].get();
      if (m == nullptr) continue;
      const std::uint32_t end =
          std::min<std::uint32_t>(subs[i].indexStart + subs[i].indexCount,
                                  static_cast<std::uint32_t>(r->mesh->indices.size()));
      if (end <= subs[i].indexStart) continue;
      const int mode = ModeOf(*m, r->Owner().Layer(), world);
      if (mode < 0) continue;
      Draw d{r, m, &gpu, subs[i].indexStart, end - subs[i].indexStart, model, distance, mode};
      (mode == 2 || m->MainColor().a < 0.999f ? transparent : opaque).push_back(d);
    }
  }
  // A camera with nothing to draw costs nothing, not even its depth clear: on a software
  // rasteriser a full-screen clear is a large part of a frame.
  bool particles = false;
  for (engine::ParticleEmitter* e : world.FindObjectsOfType<engine::ParticleEmitter>())
    if (e->Enabled() && !e->Particles().empty() &&
        (camera.cullingMask & (1u << e->Owner().Layer())))
      particles = true;
  if (opaque.empty() && transparent.empty() && !particles) return;
  if (clearDepth) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const Draw& a, const Draw& b) { return a.material < b.material; });
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Draw& a, const Draw& b) { return a.distance > b.distance; });

  // The first directional light shines; without one the scene keeps a soft key light.
  glm::vec3 lightDir = glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f));
  glm::vec3 lightColor(0.9f, 0.88f, 0.82f);
  for (engine::Light* l : world.FindObjectsOfType<engine::Light>()) {
    if (!l->Enabled() || l->type != engine::LightType::Directional) continue;
    lightDir = l->Direction().glm();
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

  const float clipY = globals.GetGlobalFloat("_Level") + globals.GetGlobalFloat("PrintHeight");
  lit_->Use();
  glUniformMatrix4fv(lit_->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(lit_->Uniform("uCameraPos"), eye.x, eye.y, eye.z);
  glUniform3f(lit_->Uniform("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(lit_->Uniform("uLightColor"), lightColor.x, lightColor.y, lightColor.z);
  glUniform3f(lit_->Uniform("uSky"), sky.r, sky.g, sky.b);
  glUniform3f(lit_->Uniform("uGround"), ground.r, ground.g, ground.b);
  ApplyGlobals(*lit_, world);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);

  auto issue = [&](const Draw& d, const engine::Material*& current) {
    if (d.material != current) {
      ApplyValues(*lit_, *d.material);
      current = d.material;
    }
    glUniform1i(lit_->Uniform("uMode"), d.mode);
    if (d.mode == 1) glUniform1f(lit_->Uniform("uClipY"), clipY);
    glUniformMatrix4fv(lit_->Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(d.model));
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(lit_->Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
    glBindVertexArray(d.mesh->vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.start) * 4));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(d.count / 3);
  };
  const engine::Material* current = nullptr;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Draw& d : opaque) issue(d, current);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Draw& d : transparent) issue(d, current);
  glBindVertexArray(0);

  DrawParticles(world, view, viewProj, camera.cullingMask, stats);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawParticles(engine::World& world, const glm::mat4& view,
                                  const glm::mat4& viewProj, std::uint32_t mask,
                                  SceneStats& stats) {
  // The camera's right and up in world space, from the view matrix rows.
  const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
  const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
  std::vector<ParticleVertex> vertices;
  for (engine::ParticleEmitter* e : world.FindObjectsOfType<engine::ParticleEmitter>()) {
    if (!e->Enabled() || (mask & (1u << e->Owner().Layer())) == 0) continue;
    for (const engine::Particle& p : e->Particles()) {
      const glm::vec3 c = p.position.glm();
      const float h = p.size * 0.5f;
      const glm::vec3 corners[4] = {c - right * h - up * h, c + right * h - up * h,
                                    c + right * h + up * h, c - right * h + up * h};
      const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
      for (int k : {0, 1, 2, 0, 2, 3})
        vertices.push_back({corners[k].x, corners[k].y, corners[k].z, cx[k], cy[k], p.color.r,
                            p.color.g, p.color.b, p.color.a});
      ++stats.particles;
    }
  }
  if (vertices.empty()) return;
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const std::size_t bytes = vertices.size() * sizeof(ParticleVertex);
  if (bytes > particleCapacity_) {
    particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  particle_->Use();
  glUniformMatrix4fv(particle_->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++stats.drawCalls;
  glBindVertexArray(0);
}

}  // namespace desktop
