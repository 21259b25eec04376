/*
 * Holds the shared palette, looks colours up in it and builds palettes from JSON. A lookup maps a
 * ColorId to its field by a switch generated from the colour list, and the same mapping lets the
 * parser write fields by name. A separate flag tells an installed palette from the white default,
 * so the default loader leaves an earlier install alone.
 */
#include "ui/color_palette.h"

#include "platform/engine/log.h"
#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <cctype>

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
  // A number cast to ColorId that matches no case also ends up here.
  return nullptr;
}

engine::Color ColorPalette::GetColorFromEnum(ColorId color) const {
  if (color == ColorId::None) return engine::Color::Black();
  // The cast only reuses the writable lookup; the field is read and never written through it.
  const engine::Color* field = const_cast<ColorPalette*>(this)->Field(color);
  return field ? *field : engine::Color::Black();
}

engine::Color ColorPalette::GetColor(ColorId color) const {
  engine::Color c = GetColorFromEnum(color);
  if (!TestIntegration) return c;
  constexpr engine::Color kMagenta(1, 0, 1, 1);
  // A fifth of the real colour remains: white (1, 1, 1) comes out as (1, 0.2, 1).
  return engine::Color::Lerp(kMagenta, c, 0.2f);
}

namespace {
// The slot never holds null, which ActivePalette relies on when it dereferences it.
std::shared_ptr<ColorPalette>& PaletteSlot() {
  static std::shared_ptr<ColorPalette> palette = std::make_shared<ColorPalette>();
  return palette;
}
bool& InstalledFlag() {
  static bool installed = false;
  return installed;
}

// "#RRGGBB" or "#RRGGBBAA" as a colour, or nothing.
std::optional<engine::Color> ParseHex(const std::string& text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  float parts[4] = {1, 1, 1, 1};
  // Reads two digits per channel: for "#FF8000", i = 1, 3, 5 fills parts 0 to 2 with 1, 128/255
  // and 0, and alpha keeps its initial 1.
  for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
    // Both digits are checked first because stoi throws on text without digits and would accept a
    // sign or a leading space.
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return std::nullopt;
    parts[k] = static_cast<float>(std::stoi(text.substr(i, 2), nullptr, 16)) / 255.0f;
  }
  return engine::Color(parts[0], parts[1], parts[2], parts[3]);
}
}  // namespace

std::shared_ptr<ColorPalette> ColorPalette::FromJson(std::string_view text, std::string& error) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = e.what();  // names the line and column
    return nullptr;
  }
  if (!doc.is_object()) {
    error = "the palette is not a JSON object";
    return nullptr;
  }
  // Filled apart from the active palette, so a fault halfway through leaves the colours in use
  // untouched.
  auto palette = std::make_shared<ColorPalette>();
  for (auto& [name, value] : doc.items()) {
    if (name == "TestIntegration") {
      if (!value.is_boolean()) {
        error = "\"TestIntegration\": expected true or false";
        return nullptr;
      }
      palette->TestIntegration = value.get<bool>();
      continue;
    }
    std::optional<ColorId> id = ColorIdFromName(name);
    engine::Color* field = id ? palette->Field(*id) : nullptr;
    if (field == nullptr) {
      error = "unknown colour \"" + name + "\"";
      return nullptr;
    }
    std::optional<engine::Color> colour =
        value.is_string() ? ParseHex(value.get<std::string>()) : std::nullopt;
    if (!colour) {
      error = "colour \"" + name + "\": expected \"#RRGGBB\" or \"#RRGGBBAA\"";
      return nullptr;
    }
    *field = *colour;
  }
  return palette;
}

// The reference is good only while the slot owns this palette, so fetch it again rather than keep
// it across an install.
ColorPalette& ActivePalette() {
  return *PaletteSlot();
}

void SetActivePalette(std::shared_ptr<ColorPalette> palette) {
  // The flag must be set before the next line moves the pointer away.
  InstalledFlag() = palette != nullptr;
  PaletteSlot() = palette ? std::move(palette) : std::make_shared<ColorPalette>();
}

bool HasInstalledPalette() {
  return InstalledFlag();
}

void InstallDefaultPalette() {
  if (HasInstalledPalette()) return;
  std::optional<std::string> text = platform::Files::Instance().LoadTextResource("palette");
  if (!text) return;
  std::string error;
  if (std::shared_ptr<ColorPalette> palette = ColorPalette::FromJson(*text, error))
    SetActivePalette(std::move(palette));
  else
    engine::Log::Error("palette.json: " + error);
}
