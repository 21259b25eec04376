// Reading the UI model's own rectangles the way the window will draw them: canvas units of an
// element's screen rectangle, overlap and containment, and the elements a player sees.
#pragma once

#include "platform/engine/canvas.h"
#include "platform/engine/image.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"

#include <string>
#include <vector>

namespace layout_probe {

// Canvas units of an element's screen rectangle.
inline engine::Rect CanvasRect(const engine::SceneObject& o) {
  engine::Rect r = o.GetComponent<engine::RectTransform>()->ScreenRect();
  const float scale = o.GetComponentInParent<engine::Canvas>()->ScaleFactor();
  return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

// Strict overlap: rectangles that only touch along an edge do not overlap.
inline bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// [inner] inside [outer], give or take [slack] units for rounding.
inline bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

inline std::string Describe(const engine::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) +
         "×" + std::to_string(r.height);
}

// Whether [o] puts pixels on the screen: a shown element with a visible picture or a text.
inline bool Draws(const engine::SceneObject& o) {
  if (!o.ActiveInHierarchy() || o.GetComponent<engine::RectTransform>() == nullptr) return false;
  if (auto* text = o.GetComponent<engine::Text>())
    if (text->Enabled() && !text->text.empty() && text->color.a > 0) return true;
  if (auto* image = o.GetComponent<engine::Image>())
    if (image->Enabled() && image->color.a > 0) return true;
  return false;
}

// Every element under [root] (itself included) that draws. What a mask holds (a scrolling
// list's lines) is clipped to the mask, so the mask stands for it.
inline std::vector<engine::SceneObject*> Drawn(engine::SceneObject& root) {
  std::vector<engine::SceneObject*> out;
  std::vector<engine::SceneObject*> stack{&root};
  while (!stack.empty()) {
    engine::SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->ActiveInHierarchy()) continue;
    if (Draws(*o)) out.push_back(o);
    if (o->GetComponent<engine::RectMask>() != nullptr) continue;
    for (const auto& child : o->Children()) stack.push_back(child.get());
  }
  return out;
}

// One line of the game's font (DejaVu Sans: ascender + descender) at [fontSize], in units.
inline float LineHeight(int fontSize) {
  return 1.164f * static_cast<float>(fontSize);
}

}  // namespace layout_probe
