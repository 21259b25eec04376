/*
 * Draws one frame, the scene first and the UI over it, and gathers the counts of both. Sprites,
 * text and UI share one atlas. The triangle count covers the scene alone, while drawCalls adds
 * both passes.
 */
#include "platform/desktop/renderer.h"

#include "platform/engine/world.h"

namespace desktop {

Renderer::Renderer(const RendererOptions& options)
    : atlas_(2048),
      sprites_(atlas_, options.iconDirectory, options.iconPixelsPerUnit),
      text_(atlas_),
      ui_(atlas_, sprites_, text_) {}

FrameStats Renderer::Render(engine::World& world, int width, int height) {
  FrameStats stats;
  SceneStats scene = scene_.Draw(world, width, height, kBackground);
  stats.sceneDrawCalls = scene.drawCalls;
  stats.triangles = scene.triangles;
  stats.particles = scene.particles;
  stats.uiDrawCalls = ui_.Draw(world, width, height);
  stats.uiVertices = ui_.VertexCount();
  stats.drawCalls = stats.sceneDrawCalls + stats.uiDrawCalls;
  return stats;
}

}  // namespace desktop
