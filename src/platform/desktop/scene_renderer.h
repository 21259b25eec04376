// Draws the 3D scene of a world: every enabled camera in increasing depth (the first clears to
// its background colour, each later one draws over the earlier ones as if it had cleared the
// depth buffer), the mesh renderers its culling mask lets through, lit by the first enabled
// directional light plus an ambient term, then the particles of every emitter as soft
// camera-facing quads.
//
// Materials: the main colour "_Color" tints the surface, times the mesh's vertex colours;
// "_EmissionColor" adds light of its own, "_Glossiness" (0..1) sets the highlight. Any other
// named float, colour or vector of the material or of the world's global renderer values
// reaches a shader uniform of the same name when the shader declares one. A sub-mesh whose
// colour alpha is below 1 is transparent: drawn after the opaque ones, back to front by its
// renderer's distance to the camera, without writing depth. Opaque draws are sorted by
// program and material, so a material's values are set once.
//
// The game's own shaders, by material shader name:
// - "Print" (the layer being printed, on the printable collision layer 8) shows what the print
//   head has laid down, from the global values: everything below "_Level"; in the slice from
//   "_Level" up "PrintHeight", the rows at Z above "_ZComplete"; on the row being drawn (the
//   "PrintStride" below "_ZComplete") the part at X above "_XProgress". Where the cut opens
//   the model, its inside shows as flat cut faces in the colour, gloss and fade of the scene's
//   "PrintCut" material (the layer's colour when there is none). On any other layer (a
//   finished layer) it is drawn whole.
// - "Print", "PrintComplete" and the cut faces look freshly printed (paler, the slices as
//   faint grooves) as far as "_FadeColor" (0..1) is below 1.
// - "PrintCut" marks the cutting volumes and is not drawn itself.
// - "SpeedStreaks" draws the streaks of StreakField, blended from "_Color" to "_Color2",
//   passing the threshold "_Fade" (1.5 hides them all, 0.2 shows most), moving with the
//   global "UnscaledTime". On a flat surface (a quad or grid) only the streaks' own
//   rectangles are drawn, not the whole surface.
// Every other name is lit as above.
//
// Meshes are uploaded once and again only when Mesh::Version() changes; buffers of meshes no
// renderer holds any more are released at the end of the frame. Needs a current GL context.
#pragma once

#include "platform/desktop/gl_program.h"
#include "platform/desktop/streak_field.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
    // Position at uv (0, 0) and the steps along u and v, when the mesh is flat in uv.
    std::optional<std::array<glm::vec3, 3>> uvPlane;
  };
  GpuMesh& Upload(const std::shared_ptr<engine::Mesh>& mesh);
  static void Release(GpuMesh& mesh);
  void DrawCamera(engine::World& world, engine::Camera& camera, SceneStats& stats);
  // Fills the streak buffer with the lit rectangles of [mesh]'s plane at threshold [fade];
  // returns the vertex count.
  std::size_t BuildStreaks(const GpuMesh& mesh, float fade);
  void DrawParticles(engine::World& world, const glm::mat4& view, const glm::mat4& viewProj,
                     std::uint32_t mask, SceneStats& stats);
  void ApplyValues(GlProgram& program, const engine::Material& material);
  static constexpr int kPrintableLayer = 8;
  // How a material draws: -1 not at all, 0 lit, 1 printed so far, 2 streaks (3 when the
  // surface is not flat, decided at upload).
  static int ModeOf(const engine::Material& material, int layer, engine::World& world);
  static bool IsPrintMaterial(const engine::Material& material);
  static float GlossOf(const engine::Material& material);
  // How fresh a print material looks: 1 - its "_FadeColor"; 0 for any other material.
  static float FreshOf(const engine::Material& material);
  void ApplyGlobals(GlProgram& program, engine::World& world);

  static constexpr int kModes = 4;
  std::unique_ptr<GlProgram> programs_[kModes];  // by mode
  std::unique_ptr<GlProgram> particle_;
  StreakField streaks_;
  GLuint streakVao_ = 0, streakVbo_ = 0;
  std::size_t streakCapacity_ = 0;
  std::map<const engine::Mesh*, GpuMesh> meshes_;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  std::size_t particleCapacity_ = 0;
};

}  // namespace desktop
