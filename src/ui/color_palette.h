// The one palette every interface colour comes from: a colour field per named colour (white
// until the scene data or a configuration patch sets it), looked up by ColorId, so a live change
// of the palette recolours the whole interface on the next refresh. Fields are public and named
// exactly after their ColorId because configuration patches address them by name.
#pragma once

#include "platform/engine/math.h"
#include "ui/color_id.h"

#include <memory>
#include <string>
#include <string_view>

class ColorPalette {
 public:
#define PI_COLOR_FIELD(name) engine::Color name = engine::Color::White();
  // One field per value from 1 to 64; `None` has no field (it reads as black).
  PI_PALETTE_COLOR_IDS(PI_COLOR_FIELD)
#undef PI_COLOR_FIELD
  // Shows at a glance which elements take their colour from the palette: every colour turns
  // mostly magenta.
  bool TestIntegration = false;

  // The field named after [color]; `None` and numbers outside the range give black.
  engine::Color GetColorFromEnum(ColorId color) const;
  // What the interface draws: GetColorFromEnum, blended from magenta by 0.2 when TestIntegration.
  engine::Color GetColor(ColorId color) const;

  // Writable access to the field of [color], or null for `None` and numbers outside the range.
  engine::Color* Field(ColorId color);

  // A palette from its JSON form: an object mapping colour names to "#RRGGBB" or "#RRGGBBAA"
  // (colours not named stay white) and "TestIntegration" to a boolean. Null, with [error] set
  // to what is wrong and where, for text that is not such an object.
  static std::shared_ptr<ColorPalette> FromJson(std::string_view text, std::string& error);
};

// The palette the interface draws with: the one the game installed, else a shared default
// (all white). The HUD installs the manager's palette at creation; a later install takes over
// at the next refresh of each element.
ColorPalette& ActivePalette();
void SetActivePalette(std::shared_ptr<ColorPalette> palette);
// True once a palette was installed (and not cleared with null since).
bool HasInstalledPalette();
// Installs the shipped palette, the text resource "palette", unless one is installed already.
// A resource that cannot be read is logged with its fault and the white default stays.
void InstallDefaultPalette();
