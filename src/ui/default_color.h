// Colours the image and the text of its object from the palette, so a palette change recolours
// them. `None` shows yellow: an element nobody gave a colour stands out.
#pragma once

#include "platform/engine/component.h"
#include "ui/color_id.h"

class DefaultColor : public engine::Component {
 public:
  ColorId Color = ColorId::None;
  ColorId ShadowColor = ColorId::None;

  // Runs before the first frame and whenever the palette is edited.
  void Refresh();

 protected:
  void Start() override { Refresh(); }
};
