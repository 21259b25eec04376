// The desktop renderer of one engine world: the 3D scene, then the UI canvases on top, into
// whatever framebuffer is bound (the window's, or an off-screen target for a screenshot).
// It owns the atlas, the sprites and the text engine, so a frame's UI samples one texture.
// Needs a current GL 3.3 core context for its whole life.
#pragma once

#include "platform/desktop/atlas.h"
#include "platform/desktop/scene_renderer.h"
#include "platform/desktop/sprite_library.h"
#include "platform/desktop/text_engine.h"
#include "platform/desktop/ui_renderer.h"

#include <filesystem>
#include <memory>

namespace engine {
class World;
}

namespace desktop {

struct RendererOptions {
  std::filesystem::path iconDirectory = "assets/icons";
  // Atlas pixels per SVG unit (canvas unit); the window passes 1.5 × the canvas scale of its
  // screen, so icons are sharp at the sizes the HUD draws them.
  float iconPixelsPerUnit = 1.5f;
};

struct FrameStats {
  int drawCalls = 0;  // scene and UI together
  int sceneDrawCalls = 0;
  int uiDrawCalls = 0;
  int triangles = 0;
  int particles = 0;
  std::size_t uiVertices = 0;
};

// The background of a world without a camera: the deep blue of the style guide.
inline constexpr glm::vec4 kBackground{0.114f, 0.145f, 0.247f, 1.0f};

class Renderer {
 public:
  explicit Renderer(const RendererOptions& options);

  // Draws [world] on the bound framebuffer of [width] × [height] pixels.
  FrameStats Render(engine::World& world, int width, int height);

  TextEngine& Text() { return text_; }
  SpriteLibrary& Sprites() { return sprites_; }
  UiRenderer& Ui() { return ui_; }

 private:
  Atlas atlas_;
  SpriteLibrary sprites_;
  TextEngine text_;
  UiRenderer ui_;
  SceneRenderer scene_;
};

}  // namespace desktop
