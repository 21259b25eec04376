/*
 * Converts between colour numbers and names through a table built from the same macro list as the
 * enum, so a name's position equals its colour's number.
 */
#include "ui/color_id.h"

#include <array>

namespace {

constexpr std::array<std::string_view, ColorIdCount> kNames = {
#define PI_COLOR_NAME(name) #name,
    PI_COLOR_IDS(PI_COLOR_NAME)
#undef PI_COLOR_NAME
};

}  // namespace

std::string_view ColorIdName(ColorId id) {
  auto index = static_cast<int32_t>(id);
  if (index < 0 || index >= ColorIdCount) return {};
  return kNames[static_cast<size_t>(index)];
}

std::optional<ColorId> ColorIdFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<ColorId>(i);
  return std::nullopt;
}
