#include "ui/ui_builder.h"

#include "platform/engine/world.h"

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
