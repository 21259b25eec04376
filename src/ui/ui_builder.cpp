/*
 * Builds interface elements as scene objects and fills in their components. Element and Stretched
 * create an object with its RectTransform; the other helpers build on Element or work on an object
 * they are given. No state is kept here, so a call depends only on what is passed in.
 */
#include "ui/ui_builder.h"

#include "platform/engine/rect_mask.h"
#include "platform/engine/scroll_rect.h"
#include "platform/engine/world.h"
#include "ui/default_color.h"

engine::SceneObject* UiBuilder::Element(engine::SceneObject& parent, std::string name,
                                        engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject* o = parent.GetWorld().CreateObject(std::move(name), &parent);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

engine::SceneObject* UiBuilder::Stretched(engine::SceneObject& parent, std::string name) {
  engine::SceneObject* o = parent.GetWorld().CreateObject(std::move(name), &parent);
  o->AddComponent<engine::RectTransform>()->Stretch();
  return o;
}

engine::Image* UiBuilder::AddImage(engine::SceneObject& o, std::string sprite, engine::Color color,
                                   bool raycast) {
  auto* image = o.AddComponent<engine::Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

engine::Text* UiBuilder::Label(engine::SceneObject& parent, std::string name, std::string text,
                               engine::Vector2 position, engine::Vector2 size, int fontSize) {
  engine::SceneObject* o = Element(parent, std::move(name), position, size);
  auto* t = o->AddComponent<engine::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->raycastTarget = false;
  return t;
}

engine::RectTransform* UiBuilder::Rect(engine::SceneObject& o) {
  return o.GetComponent<engine::RectTransform>();
}

// The view carries the mask and the scrolling, and the content is a ListLine of it, so it is
// pinned to the view's top edge. The content starts with height 0, and nothing here grows it as
// lines are added.
engine::SceneObject* UiBuilder::VerticalList(engine::SceneObject& parent, std::string name,
                                             engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject* view = Element(parent, std::move(name), position, size);
  // Alpha 0 keeps the image unseen while it still catches drags that begin between the lines.
  AddImage(*view, "", engine::Color(1, 1, 1, 0), true);
  view->AddComponent<engine::RectMask>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  engine::SceneObject* content = ListLine(*view, "Content", 0, {size.x, 0});
  scroll->content = Rect(*content);
  return content;
}

engine::SceneObject* UiBuilder::ListLine(engine::SceneObject& content, std::string name, float y,
                                         engine::Vector2 size) {
  engine::SceneObject* o = Element(content, std::move(name), {0, y}, size);
  auto* rt = Rect(*o);
  // With anchor and pivot both on the top edge, y runs from the content's top to the line's own
  // top: a second line below one 220 high goes at y = -220.
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  return o;
}

engine::Image* UiBuilder::PaletteImage(engine::SceneObject& o, std::string sprite, ColorId color,
                                       bool raycast) {
  engine::Image* image = AddImage(o, std::move(sprite), engine::Color::White(), raycast);
  Tint(o, color);
  return image;
}

void UiBuilder::SetPicture(engine::Image& image, const std::string& sprite) {
  image.sprite = sprite;
  // Switches the whole object, so its children hide too; a later non-empty sprite shows it again.
  image.Owner().SetActive(!sprite.empty());
}

void UiBuilder::Tint(engine::SceneObject& o, ColorId color) {
  auto* tint = o.GetComponent<DefaultColor>();
  // Reusing the component lets a second Tint change the colour instead of stacking another
  // DefaultColor.
  if (tint == nullptr) tint = o.AddComponent<DefaultColor>();
  tint->Color = color;
  tint->Refresh();
}
