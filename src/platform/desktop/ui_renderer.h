// Draws every UI canvas of a world over the 3D scene: canvases by sortingOrder (then scene
// order), inside a canvas parents before children and earlier siblings first, the order the UI
// raycast takes as "drawn later is on top".
//
// What it draws: Image (simple, nine-sliced, filled horizontally, vertically or radially, the
// aspect kept when asked), Text, a Shadow under the graphic of its object, RectMask clipping
// of everything below the mask's object. Alpha is the graphic's colour alpha.
//
// One texture (the atlas) and one shader serve the whole canvas, so a frame's UI is one draw
// call. Clipping (RectMask, filled images) cuts the geometry itself on the CPU, a scissor that
// does not break the batch and leaves no fragment to discard. A sprite with slices (a rounded
// panel) is nine-sliced whether the image says Simple or Sliced, since stretching its corners is
// never what the layout wants. Needs a current GL context.
#pragma once

#include "platform/desktop/gl_program.h"
#include "platform/desktop/sprite_library.h"
#include "platform/desktop/text_engine.h"
#include "platform/engine/math.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class World;
class SceneObject;
class Image;
class Text;
class Shadow;
}  // namespace engine

namespace desktop {

struct UiVertex {
  float x, y;
  float u, v;
  std::uint8_t r, g, b, a;
};

class UiRenderer {
 public:
  UiRenderer(Atlas& atlas, SpriteLibrary& sprites, TextEngine& text);
  ~UiRenderer();

  // Builds the frame's geometry for [world] on a [width] × [height] pixel target (the world's
  // screen size) and draws it. Returns the draw calls issued.
  int Draw(engine::World& world, int width, int height);
  // Builds the geometry only (no GL); used by Draw and by the benchmark.
  void Build(engine::World& world);
  std::size_t VertexCount() const { return vertices_.size(); }

 private:
  struct Frame {
    engine::Rect rect;       // in the element's units, relative to its pivot
    engine::Vector2 origin;  // screen position of the element's (0, 0)
    engine::Vector2 scale;   // screen pixels per unit
  };
  void Visit(engine::SceneObject& o, const Frame& parent, glm::vec4 clip, bool isCanvas);
  void DrawImage(const engine::Image& image, const engine::Rect& r, engine::Vector2 scale,
                 engine::Color color, glm::vec4 clip);
  void DrawText(const engine::Text& text, const engine::Rect& r, engine::Vector2 scale,
                engine::Color color, glm::vec4 clip);
  void Quad(float x0, float y0, float x1, float y1, glm::vec4 uv, engine::Color c, glm::vec4 clip);
  struct Corner {
    float x, y, u, v;
  };
  // A triangle, cut to [clip] (screen pixels x0, y0, x1, y1).
  void Triangle(const std::array<Corner, 3>& corners, engine::Color c, glm::vec4 clip);
  void Vertex(float x, float y, float u, float v, engine::Color c);

  Atlas& atlas_;
  SpriteLibrary& sprites_;
  TextEngine& text_;
  std::unique_ptr<GlProgram> program_;
  GLuint vao_ = 0, vbo_ = 0;
  std::size_t vboCapacity_ = 0;
  std::vector<UiVertex> vertices_;
};

}  // namespace desktop
