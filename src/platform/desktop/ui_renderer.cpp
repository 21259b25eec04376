/*
 * Turns a world's UI tree into one list of textured, coloured triangles in screen pixels and hands
 * it to OpenGL. Draw calls Build, which empties the list, picks the outermost enabled canvases and
 * walks each with Visit. Visit carries a frame (rectangle, origin, scale) and a clip rectangle
 * down the tree and passes images and texts to DrawImage and DrawText. Their shapes go through
 * Quad or Triangle, which cut them to the clip, and end in Vertex. With no depth test, the order
 * of the walk alone decides what lies on top.
 */
#include "platform/desktop/ui_renderer.h"

#include "platform/engine/canvas.h"
#include "platform/engine/image.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/shadow.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace desktop {

namespace {

// Positions arrive in pixels with y up: on a screen 800 wide, x = 200 gives 200 / 800 * 2 - 1 =
// -0.5. The location numbers must match the attribute setup in the constructor.
const char* kVertex = R"(#version 330 core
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

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() {
  outColor = texture(uAtlas, vUv) * vColor;
}
)";

constexpr float kPi = 3.14159265358979f;

std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Clips are (x0, y0, x1, y1). Two that do not overlap give an inverted one, e.g. x0 = 150 with x1
// = 100, which Visit and Quad treat as empty; intersecting it further keeps it inverted.
glm::vec4 Intersect(glm::vec4 a, glm::vec4 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// Scales alpha alone, so a shadow fades with its graphic: 0.5 under a text at 0.4 gives 0.2.
engine::Color Multiply(engine::Color c, float alpha) {
  c.a *= alpha;
  return c;
}

// Where the ray from [c] at [angle] (radians) leaves [r].
engine::Vector2 Boundary(engine::Vector2 c, float angle, const engine::Rect& r) {
  const float dx = std::cos(angle), dy = std::sin(angle);
  // [c] must lie in [r] or on its edge, so that the distances are not negative and the nearest
  // side wins.
  float t = 1e30f;
  // The margin matters when [c] is on an edge: the sine of 180 degrees comes out as a tiny
  // non-zero float, and without the margin a ray along the bottom edge would be stopped at t = 0
  // by that same edge.
  if (dx > 1e-6f) t = std::min(t, (r.x + r.width - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.y + r.height - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
  if (t > 1e29f) t = 0;
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

UiRenderer::UiRenderer(Atlas& atlas, SpriteLibrary& sprites, TextEngine& text)
    : atlas_(atlas), sprites_(sprites), text_(text) {
  program_ = std::make_unique<GlProgram>(kVertex, kFragment, "ui");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  // The vertex array records the buffer bound at each glVertexAttribPointer call, so vbo_ has to
  // be bound before the attributes are described.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
}

// Must run while the context that made these objects is still current.
UiRenderer::~UiRenderer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiRenderer::Build(engine::World& world) {
  vertices_.clear();
  std::vector<engine::Canvas*> canvases;
  for (engine::Canvas* c : world.FindObjectsOfType<engine::Canvas>()) {
    engine::SceneObject* parent = c->Owner().Parent();
    // A canvas below another one is left out, since Visit reaches its object as a child of the
    // outer canvas; listing it as well would draw it twice.
    if (c->Enabled() &&
        (parent == nullptr || parent->GetComponentInParent<engine::Canvas>() == nullptr))
      canvases.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the order they were found in.
  std::stable_sort(canvases.begin(), canvases.end(), [](engine::Canvas* a, engine::Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  const engine::Vector2 screen = world.GetScreen().Size();
  const glm::vec4 all{0, 0, screen.x, screen.y};
  for (engine::Canvas* c : canvases) {
    const float f = c->ScaleFactor();
    Frame frame{c->CanvasRect(), {0, 0}, {f, f}};
    Visit(c->Owner(), frame, all, true);
  }
  // Ages the text cache once per Build, so a Build without a Draw counts as a frame too.
  text_.EndFrame();
}

int UiRenderer::Draw(engine::World& world, int width, int height) {
  Build(world);
  if (vertices_.empty()) return 0;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices_.size() * sizeof(UiVertex);
  // Grows to at least double, so a slowly growing UI does not reallocate each frame: 12000 bytes
  // needed with 10000 in place allocates 20000.
  if (bytes > vboCapacity_) {
    vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  program_->Use();
  // glUniform acts on the program in use, so Use comes first. [width] and [height] must equal the
  // screen size Build worked with, or the UI is stretched.
  glUniform2f(program_->Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_->Uniform("uAtlas"), 0);
  atlas_.Bind();
  // All vertices share one depth, so the scene's depth buffer could hide them. Culling must be off
  // because Quad winds its triangles counter-clockwise and the radial fan clockwise. Neither state
  // is restored, so a later pass has to enable what it needs.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that a translucent element leaves an opaque target opaque: 0.5
  // over 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  return 1;
}

// [clip] is a copy, so a mask narrows it for this object and its descendants but not for siblings.
// An inactive object hides its whole subtree; one without a RectTransform, unless it is the
// canvas, draws nothing itself and hands the parent's frame on unchanged.
void UiRenderer::Visit(engine::SceneObject& o, const Frame& parent, glm::vec4 clip, bool isCanvas) {
  if (o.IsDestroyed() || !o.ActiveSelf()) return;
  Frame f = parent;
  // The same mapping as RectTransform::ScreenRect, carried down the tree instead of walked up.
  auto* rt = isCanvas ? nullptr : o.GetComponent<engine::RectTransform>();
  if (rt != nullptr) {
    const engine::Rect& pr = parent.rect;
    engine::Vector2 aMin =
        pr.Min() + engine::Vector2{pr.width * rt->anchorMin.x, pr.height * rt->anchorMin.y};
    engine::Vector2 aMax =
        pr.Min() + engine::Vector2{pr.width * rt->anchorMax.x, pr.height * rt->anchorMax.y};
    engine::Vector2 box = aMax - aMin;
    // In an 800 by 600 parent with its corner at (0, 0), anchors and pivot at 0.5 and a sizeDelta
    // of (200, 100) give an empty box, size (200, 100), pivotPos (400, 300) when anchoredPosition
    // is zero, and the rect (-100, -50, 200, 100).
    engine::Vector2 size = box + rt->sizeDelta;
    engine::Vector2 pivotPos =
        aMin + engine::Vector2{box.x * rt->pivot.x, box.y * rt->pivot.y} + rt->anchoredPosition;
    engine::Vector3 s = o.GetTransform().LocalScale();
    f.rect = engine::Rect(-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y);
    // pivotPos is measured from the parent's pivot, which sits at parent.origin, so the parent's
    // scale applies to it and this object's own does not.
    f.origin =
        parent.origin + engine::Vector2{parent.scale.x * pivotPos.x, parent.scale.y * pivotPos.y};
    f.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  }
  const float x0 = f.origin.x + f.scale.x * f.rect.x;
  const float x1 = f.origin.x + f.scale.x * (f.rect.x + f.rect.width);
  const float y0 = f.origin.y + f.scale.y * f.rect.y;
  const float y1 = f.origin.y + f.scale.y * (f.rect.y + f.rect.height);
  // A negative scale swaps the two ends; the smaller end and the absolute size keep width and
  // height from going negative.
  const engine::Rect screen(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
                            std::abs(y1 - y0));
  // Done before the drawing below, so a mask also cuts the graphics of its own object.
  if (auto* mask = o.GetComponent<engine::RectMask>(); mask && mask->Enabled() && rt)
    clip = Intersect(clip, {screen.x, screen.y, screen.x + screen.width, screen.y + screen.height});

  const bool drawn = isCanvas || rt != nullptr;
  const engine::Vector2 scale{std::abs(f.scale.x), std::abs(f.scale.y)};
  if (drawn && clip.z > clip.x && clip.w > clip.y) {
    auto* shadow = o.GetComponent<engine::Shadow>();
    if (shadow != nullptr && !shadow->Enabled()) shadow = nullptr;
    // A shadow is the same element again, offset and in the shadow's colour, drawn first.
    auto shadowRect = [&] {
      // The distance is in the element's units with y up: (2, -2) at scale 1.5 puts the copy 3
      // pixels right and 3 down.
      engine::Rect r = screen;
      r.x += shadow->effectDistance.x * scale.x;
      r.y += shadow->effectDistance.y * scale.y;
      return r;
    };
    for (const auto& c : o.Components()) {
      if (!c->Enabled()) continue;
      if (auto* image = dynamic_cast<engine::Image*>(c.get())) {
        if (image->color.a <= 0) continue;
        if (shadow)
          DrawImage(*image, shadowRect(), scale, Multiply(shadow->effectColor, image->color.a),
                    clip);
        DrawImage(*image, screen, scale, image->color, clip);
      } else if (auto* text = dynamic_cast<engine::Text*>(c.get())) {
        if (text->color.a <= 0 || text->text.empty()) continue;
        if (shadow)
          DrawText(*text, shadowRect(), scale, Multiply(shadow->effectColor, text->color.a), clip);
        DrawText(*text, screen, scale, text->color, clip);
      }
    }
  }
  const auto& children = o.Children();
  for (std::size_t i = 0; i < children.size(); ++i) Visit(*children[i], f, clip, false);
}

void UiRenderer::DrawImage(const engine::Image& image, const engine::Rect& rect,
                           engine::Vector2 scale, engine::Color color, glm::vec4 clip) {
  const Sprite& sprite = sprites_.Get(image.sprite);
  engine::Rect r = rect;
  const glm::vec4 uv = sprite.region.uv;
  // Linear fills cut the drawn shape, so a rounded bar keeps its corners while it fills; a
  // radial fill maps the sprite over its rectangle as a whole.
  const bool radial = image.type == engine::ImageType::Filled &&
                      image.fillMethod != engine::FillMethod::Horizontal &&
                      image.fillMethod != engine::FillMethod::Vertical;
  const bool sliced = sprite.slice > 0 && !radial;
  if (image.preserveAspect && !sliced && !sprite.solid && sprite.region.height > 0 &&
      r.height > 0) {
    // Shrinks the box about its centre: a 200 by 100 sprite (aspect 2) in a 300 by 100 box (3)
    // gets width 200 and moves right by 50. The fills below then work on the shrunk box.
    const float aspect = static_cast<float>(sprite.region.width) / sprite.region.height;
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }

  if (image.type == engine::ImageType::Filled) {
    const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    switch (image.fillMethod) {
      case engine::FillMethod::Horizontal:
        // Linear fills narrow the local clip and go on to the normal drawing. With x = 100, width
        // 200 and amount 0.25, origin 1 keeps 250 to 300 and other origins keep 100 to 150.
        if (image.fillOrigin == 1)
          clip.x = std::max(clip.x, r.x + r.width * (1 - amount));
        else
          clip.z = std::min(clip.z, r.x + r.width * amount);
        break;
      case engine::FillMethod::Vertical:
        if (image.fillOrigin == 1)
          clip.y = std::max(clip.y, r.y + r.height * (1 - amount));
        else
          clip.w = std::min(clip.w, r.y + r.height * amount);
        break;
      default: {
        // A fan from the fill's centre, clockwise from the origin side; the rectangle's corners
        // are break points, so each triangle's outer edge lies on one side of the rectangle.
        float start = 0, range = 360;
        engine::Vector2 c = r.Center();
        // The remainder of a negative number is negative in C++, so 4 is added before the second
        // one: -1 becomes 3, a valid index into the tables below.
        const int origin = ((image.fillOrigin % 4) + 4) % 4;
        if (image.fillMethod == engine::FillMethod::Radial360) {
          static const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
          start = starts[origin];
        } else if (image.fillMethod == engine::FillMethod::Radial180) {
          range = 180;
          static const float starts[4] = {180, 90, 0, -90};  // bottom, left, top, right
          // The centre is the middle of the origin side and start points along that side: from the
          // bottom, the sweep goes from left (180) over the top to right (0).
          const engine::Vector2 centres[4] = {{r.Center().x, r.y},
                                              {r.x, r.Center().y},
                                              {r.Center().x, r.y + r.height},
                                              {r.x + r.width, r.Center().y}};
          start = starts[origin];
          c = centres[origin];
        } else {
          range = 90;
          static const float starts[4] = {90, 0, -90, 180};  // BL, TL, TR, BR corners
          const engine::Vector2 centres[4] = {{r.x, r.y},
                                              {r.x, r.y + r.height},
                                              {r.x + r.width, r.y + r.height},
                                              {r.x + r.width, r.y}};
          start = starts[origin];
          c = centres[origin];
        }
        const float total = range * amount;
        std::vector<float> steps{0, total};
        const engine::Vector2 corners[4] = {
            r.Min(), {r.x + r.width, r.y}, r.Max(), {r.x, r.y + r.height}};
        for (const auto& k : corners) {
          // In a quarter fill the centre is itself a corner and has no direction from there.
          if (std::abs(k.x - c.x) < 1e-3f && std::abs(k.y - c.y) < 1e-3f) continue;
          float phi = std::atan2(k.y - c.y, k.x - c.x) * 180 / kPi;
          // Clockwise degrees from start to the corner; 720 keeps the operand positive. For a
          // square filled from the top (start 90) by 0.25, total is 90: the top right corner at 45
          // gives 45 and is kept, the bottom right at -45 gives 135 and is not. Steps 0, 45, 90
          // make two triangles.
          float t = std::fmod(start - phi + 720.0f, 360.0f);
          if (t > 1e-3f && t < total - 1e-3f) steps.push_back(t);
        }
        std::sort(steps.begin(), steps.end());
        auto toUv = [&](engine::Vector2 p, float& u, float& v) {
          // A side of zero length maps to the region's start instead of dividing by zero.
          u = uv.x + (r.width > 0 ? (p.x - r.x) / r.width : 0) * (uv.z - uv.x);
          v = uv.y + (r.height > 0 ? (r.y + r.height - p.y) / r.height : 0) * (uv.w - uv.y);
        };
        float cu, cv;
        toUv(c, cu, cv);
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
          engine::Vector2 a = Boundary(c, (start - steps[i]) * kPi / 180, r);
          engine::Vector2 b = Boundary(c, (start - steps[i + 1]) * kPi / 180, r);
          float au, av, bu, bv;
          toUv(a, au, av);
          toUv(b, bu, bv);
          Triangle({Corner{c.x, c.y, cu, cv}, Corner{a.x, a.y, au, av}, Corner{b.x, b.y, bu, bv}},
                   color, clip);
        }
        return;
      }
    }
  }

  if (!sliced) {
    Quad(r.x, r.y, r.x + r.width, r.y + r.height, uv, color, clip);
    return;
  }
  // Nine slices: corners keep their size in canvas units, edges and centre stretch.
  float border = sprite.slice * std::min(scale.x, scale.y);
  // Keeps opposite corners from overlapping: in a box 40 wide and taller than that, a border of 30
  // becomes 20, and the loop skips the middle column, which has no width left.
  border = std::min({border, r.width / 2, r.height / 2});
  // Does not shrink with border, so squeezed corners still show the sprite's whole corner.
  const float du = sprite.slicePixels / atlas_.Size();
  const float xs[4] = {r.x, r.x + border, r.x + r.width - border, r.x + r.width};
  const float ys[4] = {r.y, r.y + border, r.y + r.height - border, r.y + r.height};
  const float us[4] = {uv.x, uv.x + du, uv.z - du, uv.z};
  const float vs[4] = {uv.w, uv.w - du, uv.y + du, uv.y};  // bottom to top
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      // ys runs upwards while Quad takes the top v first, hence vs[j + 1] before vs[j].
      Quad(xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j + 1], us[i + 1], vs[j]}, color, clip);
    }
}

void UiRenderer::DrawText(const engine::Text& text, const engine::Rect& r, engine::Vector2 scale,
                          engine::Color color, glm::vec4 clip) {
  TextRequest request;
  request.text = text.text;
  request.font = text.font;
  // The vertical scale alone sets the size: fontSize 20 at 1.5 asks for 30 pixels.
  request.pixelSize = static_cast<float>(text.fontSize) * scale.y;
  request.boxWidth = r.width;
  request.boxHeight = r.height;
  request.alignment = text.alignment;
  request.bestFit = text.bestFit;
  if (request.pixelSize < 1) return;
  // A shadow asks for the same layout, so it shares the label's cache entry.
  const TextLayout& layout = text_.Layout(&text, request);
  for (const GlyphQuad& g : layout.quads)
    Quad(r.x + g.x0, r.y + g.y0, r.x + g.x1, r.y + g.y1, g.uv, color, clip);
}

void UiRenderer::Quad(float x0, float y0, float x1, float y1, glm::vec4 uv, engine::Color c,
                      glm::vec4 clip) {
  // uv.y is the top row, uv.w the bottom. Clipped here, texture coordinates and all, so the
  // fragments outside the clip are never rasterised.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(uv.x, uv.z);
  }
  if (y1 < y0) {
    std::swap(y0, y1);
    std::swap(uv.y, uv.w);
  }
  const float cx0 = std::max(x0, clip.x), cx1 = std::min(x1, clip.z);
  const float cy0 = std::max(y0, clip.y), cy1 = std::min(y1, clip.w);
  // Passing this test also means x1 > x0 and y1 > y0, so the divisions below are never by zero.
  if (cx1 <= cx0 || cy1 <= cy0) return;
  // Cutting a quad from x 0 to 100 with u 0.2 to 0.6 at x = 25 gives u = 0.3 there, so the picture
  // is cropped and not squeezed.
  auto u = [&](float x) { return uv.x + (uv.z - uv.x) * (x - x0) / (x1 - x0); };
  auto v = [&](float y) { return uv.w + (uv.y - uv.w) * (y - y0) / (y1 - y0); };
  const float u0 = u(cx0), u1 = u(cx1), v0 = v(cy0), v1 = v(cy1);
  Vertex(cx0, cy0, u0, v0, c);
  Vertex(cx1, cy0, u1, v0, c);
  Vertex(cx1, cy1, u1, v1, c);
  Vertex(cx0, cy0, u0, v0, c);
  Vertex(cx1, cy1, u1, v1, c);
  Vertex(cx0, cy1, u0, v1, c);
}

void UiRenderer::Triangle(const std::array<Corner, 3>& corners, engine::Color c, glm::vec4 clip) {
  // Sutherland-Hodgman against the clip's four sides; texture coordinates are affine on the
  // screen, so they interpolate along the cut edges exactly.
  std::vector<Corner> poly(corners.begin(), corners.end()), next;
  // Walks the edges a to b: an inside corner is copied, and an edge that changes sides adds its
  // crossing point. An empty polygon stays empty.
  auto cut = [&](auto inside, auto crossing) {
    next.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Corner& a = poly[i];
      const Corner& b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(crossing(a, b));
    }
    poly.swap(next);
  };
  auto lerp = [](const Corner& a, const Corner& b, float t) {
    return Corner{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                  a.v + (b.v - a.v) * t};
  };
  auto atX = [&](float x) {
    // x is copied because the parameter is gone when the lambda runs. The divisor is not zero,
    // since crossing is called only for corners on different sides of the line.
    return [&lerp, x](const Corner& a, const Corner& b) {
      return lerp(a, b, (x - a.x) / (b.x - a.x));
    };
  };
  auto atY = [&](float y) {
    return [&lerp, y](const Corner& a, const Corner& b) {
      return lerp(a, b, (y - a.y) / (b.y - a.y));
    };
  };
  cut([&](const Corner& p) { return p.x >= clip.x; }, atX(clip.x));
  cut([&](const Corner& p) { return p.x <= clip.z; }, atX(clip.z));
  cut([&](const Corner& p) { return p.y >= clip.y; }, atY(clip.y));
  cut([&](const Corner& p) { return p.y <= clip.w; }, atY(clip.w));
  // The polygon is convex, so a fan from its first corner covers it: 5 corners give 3 triangles.
  // Writing i + 1 on the left avoids size() - 1, which would wrap round for an empty polygon.
  for (std::size_t i = 1; i + 1 < poly.size(); ++i)
    for (const Corner* k : {&poly[0], &poly[i], &poly[i + 1]}) Vertex(k->x, k->y, k->u, k->v, c);
}

// Callers add vertices in threes, as Draw reads the list as separate triangles.
void UiRenderer::Vertex(float x, float y, float u, float v, engine::Color c) {
  vertices_.push_back({x, y, u, v, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)});
}

}  // namespace desktop
