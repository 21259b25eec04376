// Small helpers that make the interface's elements in code: every element is a named scene
// object with a RectTransform, so tests and tools find it by path ("HUD/PopUpRoot/PopUpBonus/
// CloseButton"). The look is plain on purpose; the layout values are canvas units of the
// 1080×1920 reference screen.
#pragma once

#include "platform/engine/image.h"
#include "platform/engine/math.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"
#include "ui/color_id.h"

#include <string>

struct UiBuilder {
  // How far below its shape a button's and a panel's bevel shows, in canvas units.
  static constexpr engine::Vector2 kButtonBevel{0, -10};
  static constexpr engine::Vector2 kPanelBevel{0, -14};

  // A new element named [name] under [parent], centred on [position] (relative to the parent's
  // centre) with [size].
  static engine::SceneObject* Element(engine::SceneObject& parent, std::string name,
                                      engine::Vector2 position, engine::Vector2 size);
  // A new element covering the whole of [parent].
  static engine::SceneObject* Stretched(engine::SceneObject& parent, std::string name);
  // An image on [o]; [raycast] decides whether it catches presses.
  static engine::Image* AddImage(engine::SceneObject& o, std::string sprite, engine::Color color,
                                 bool raycast);
  // An image on [o] drawn in the palette colour [color] (kept up to date on palette edits).
  static engine::Image* PaletteImage(engine::SceneObject& o, std::string sprite, ColorId color,
                                     bool raycast);
  // Shows [sprite] in [image], hiding the element when there is no sprite: a picture the
  // settings leave empty would otherwise draw as a blank square.
  static void SetPicture(engine::Image& image, const std::string& sprite);
  // Keeps the image and text of [o] in the palette colour [color].
  static void Tint(engine::SceneObject& o, ColorId color);
  // A text element (not catching presses, so the element under it takes them).
  static engine::Text* Label(engine::SceneObject& parent, std::string name, std::string text,
                             engine::Vector2 position, engine::Vector2 size, int fontSize = 48);
  static engine::RectTransform* Rect(engine::SceneObject& o);
  // A vertical scroll view [name] under [parent] (masked, catching drags) and its content,
  // which grows downwards from the view's top; returns the content.
  static engine::SceneObject* VerticalList(engine::SceneObject& parent, std::string name,
                                           engine::Vector2 position, engine::Vector2 size);
  // A line of a list's content, hung from the content's top at [y] (0 or below).
  static engine::SceneObject* ListLine(engine::SceneObject& content, std::string name, float y,
                                       engine::Vector2 size);
};

#include "platform/engine/shadow.h"

// A button of type B (a CustomButton) named [name] with a background, a bevel and a "Label"
// text child wired as its label.
template <class B>
B* MakeButton(engine::SceneObject& parent, std::string name, std::string label,
              engine::Vector2 position, engine::Vector2 size = {360, 140}) {
  engine::SceneObject* o = UiBuilder::Element(parent, std::move(name), position, size);
  UiBuilder::AddImage(*o, "button", engine::Color::White(), true);
  o->AddComponent<engine::Shadow>()->effectDistance = UiBuilder::kButtonBevel;
  engine::Text* text = UiBuilder::Label(*o, "Label", std::move(label), {0, 0}, size);
  B* button = o->AddComponent<B>();
  button->LabelText = text;
  button->Refresh();
  return button;
}
