// Draws the 3D scene of a world: every enabled camera in increasing depth (the first clears to
// its background colour, each later one clears depth only), the mesh renderers its culling
// mask lets through, lit by the first enabled directional light plus an ambient term, then the
// particles of every emitter as soft camera-facing quads.
//
// Materials: the main colour "_Color" tints the surface, "_EmissionColor" adds light of its
// own, "_Glossiness" (0..1) sets the highlight. Any other named float, colour or vector of the
// material or of the world's global renderer values reaches a shader uniform of the same name
// when the shader declares one. A sub-mesh whose colour alpha is below 1 is transparent: drawn
// after the opaque ones, back to front by its renderer's distance to the camera, without
// writing depth. Opaque draws are sorted by material, so a material's values are set once.
//
// The game's own shaders, by material shader name: "Print" (a model being printed) draws, on
// the printable collision layer (8), only what lies below the global "_Level" plus
// "PrintHeight" (the slices printed so far; on any other layer, e.g. a finished model's, it is
// drawn whole); "PrintCut" marks the cutting volumes of the print and is not drawn;
// "SpeedStreaks" draws streaks racing along the texture's v, blended from "_Color" to "_Color2",
// where a streak passes the threshold "_Fade" (1.5 hides them all, 0.2 shows most), moving
// with the global "UnscaledTime". Every other name is lit as above.
//
// Meshes are uploaded once and again only when Mesh::Version() changes; buffers of meshes no
// renderer holds any more are released at the end of the frame. Needs a current GL context.
#pragma once

#include "platform/desktop/gl_program.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {
class World;
class Camera;
class Mesh;
class Material;
}  // namespace engine

namespace desktop {

struct SceneStats {
  int drawCalls = 0;
  int triangles = 0;
  int particles = 0;
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();

  // Draws [world] on a [width] × [height] target. Without any camera it clears to
  // [fallbackBackground] and draws nothing else.
  SceneStats Draw(engine::World& world, int width, int height, glm::vec4 fallbackBackground);

 private:
  struct GpuMesh {
    std::weak_ptr<engine::Mesh> mesh;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    bool used = false;
  };
  GpuMesh& Upload(const std::shared_ptr<engine::Mesh>& mesh);
  static void Release(GpuMesh& mesh);
  void DrawCamera(engine::World& world, engine::Camera& camera, bool clearDepth, SceneStats& stats);
  void DrawParticles(engine::World& world, const glm::mat4& view, const glm::mat4& viewProj,
                     std::uint32_t mask, SceneStats& stats);
  void ApplyValues(GlProgram& program, const engine::Material& material);
  static constexpr int kPrintableLayer = 8;
  // How a material draws: -1 not at all, 0 lit, 1 lit and cut at the print level, 2 streaks.
  static int ModeOf(const engine::Material& material, int layer, engine::World& world);
  void ApplyGlobals(GlProgram& program, engine::World& world);

  std::unique_ptr<GlProgram> lit_;
  std::unique_ptr<GlProgram> particle_;
  std::map<const engine::Mesh*, GpuMesh> meshes_;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  std::size_t particleCapacity_ = 0;
};

}  // namespace desktop
