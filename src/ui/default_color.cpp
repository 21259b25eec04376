/*
 * Looks up one palette entry for the Image and Text beside the component and a second for the
 * Shadow. Nothing is kept between calls, so calling again is enough to pick up an edited palette.
 */
#include "ui/default_color.h"

#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/shadow.h"
#include "platform/engine/text.h"
#include "ui/color_palette.h"

void DefaultColor::Refresh() {
  if (OwnerPtr() == nullptr) return;
  const ColorPalette& palette = ActivePalette();
  const engine::Color color =
      Color == ColorId::None ? engine::Color(1, 0.92f, 0.016f, 1) : palette.GetColor(Color);
  if (auto* image = Owner().GetComponent<engine::Image>()) image->color = color;
  if (auto* text = Owner().GetComponent<engine::Text>()) text->color = color;
  // Without a shadow colour the shadow keeps the one it has.
  if (ShadowColor != ColorId::None)
    if (auto* shadow = Owner().GetComponent<engine::Shadow>())
      shadow->effectColor = palette.GetColor(ShadowColor);
}
