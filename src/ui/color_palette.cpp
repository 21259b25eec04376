#include "ui/color_palette.h"

engine::Color* ColorPalette::Field(ColorId color) {
  switch (color) {
#define PI_COLOR_CASE(name) \
  case ColorId::name:       \
    return &name;
    PI_PALETTE_COLOR_IDS(PI_COLOR_CASE)
#undef PI_COLOR_CASE
    case ColorId::None:
      break;
  }
  return nullptr;
}

engine::Color ColorPalette::GetColorFromEnum(ColorId color) const {
  if (color == ColorId::None) return engine::Color::Black();
  const engine::Color* field = const_cast<ColorPalette*>(this)->Field(color);
  return field ? *field : engine::Color::Black();
}

engine::Color ColorPalette::GetColor(ColorId color) const {
  engine::Color c = GetColorFromEnum(color);
  if (!TestIntegration) return c;
  constexpr engine::Color kMagenta(1, 0, 1, 1);
  return engine::Color::Lerp(kMagenta, c, 0.2f);
}

namespace {
std::shared_ptr<ColorPalette>& PaletteSlot() {
  static std::shared_ptr<ColorPalette> palette = std::make_shared<ColorPalette>();
  return palette;
}
}  // namespace

ColorPalette& ActivePalette() {
  return *PaletteSlot();
}

void SetActivePalette(std::shared_ptr<ColorPalette> palette) {
  PaletteSlot() = palette ? std::move(palette) : std::make_shared<ColorPalette>();
}
