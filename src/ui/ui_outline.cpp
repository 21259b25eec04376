/*
 * Builds the outline as a separate sibling object, copying the owner's layout, scale and sprite at
 * the moment CreateOutline runs. Later changes to the owner do not reach it until CreateOutline
 * runs again and replaces the old outline.
 */
#include "ui/ui_outline.h"

#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

void UIOutline::CreateOutline() {
  _imageToOutline = Owner().GetComponent<engine::Image>();
  engine::Image* image = _imageToOutline.Get();
  auto* rt = Owner().GetComponent<engine::RectTransform>();
  if (image == nullptr || rt == nullptr || Owner().Parent() == nullptr) return;
  const engine::Vector2 size = rt->Size();
  if (size.x == 0) return;
  _cashedSpriteToOutline = image->sprite;
  DeleteOutline();
  engine::SceneObject* o = GetWorld().CreateObject("Outline", Owner().Parent());
  o->SetAsFirstSibling();
  auto* ort = o->AddComponent<engine::RectTransform>();
  ort->anchorMin = rt->anchorMin;
  ort->anchorMax = rt->anchorMax;
  ort->pivot = rt->pivot;
  // A 200 by 100 image with Size 5 gets an outline of 202.5 by 105.
  ort->sizeDelta = {size.x + Size * size.y / size.x, size.y + Size};
  ort->anchoredPosition = rt->anchoredPosition;
  if (!Symetric) ort->anchoredPosition.y -= Size / 10;
  o->GetTransform().SetLocalScale(Owner().GetTransform().LocalScale());
  auto* outline = o->AddComponent<engine::Image>();
  outline->sprite = _cashedSpriteToOutline;
  outline->raycastTarget = false;
  outline->color = OutlineColor;
  if (UIOutlineMAT) {
    // A copy, so that setting the colour leaves UIOutlineMAT, which other components may share,
    // unchanged.
    _material = std::make_shared<engine::Material>(*UIOutlineMAT);
    _material->SetColor("_Color", OutlineColor);
  }
  _outline = outline;
}

void UIOutline::DeleteOutline() {
  if (engine::Image* outline = _outline.Get()) outline->Owner().Destroy();
  _outline = nullptr;
}
