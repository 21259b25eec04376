// The palette: frozen colour numbers, lookup by id, the integration-test tint and the shipped
// palette file.
#include "ui/color_palette.h"

#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// These tests pin the numbers and names of the colour ids, then check that a palette maps each id
// to its own field, and last that palettes read from JSON are complete, readable and strict about
// errors. The ids run from None at 0 to 64, which gives the count of 65, so 65 is the first number
// without a name. Data refers to colours by these values, so renumbering an id breaks a row here.
// Lookup goes both ways, and an unknown number or name gives an empty result.
TEST(ColorId, NumbersAreFrozenAtTheirDataValues) {
  struct Case {
    ColorId id;
    int value;
    std::string_view name;
  };
  const Case cases[] = {
      {ColorId::None, 0, "None"},
      {ColorId::AdButtonActive, 3, "AdButtonActive"},
      {ColorId::PopupTitle, 7, "PopupTitle"},
      {ColorId::UIPicto, 12, "UIPicto"},
      {ColorId::ButtonInactive, 13, "ButtonInactive"},
      {ColorId::NeutralButton, 19, "NeutralButton"},
      {ColorId::ButtonTextActive, 23, "ButtonTextActive"},
      {ColorId::PoppingTextSimple, 25, "PoppingTextSimple"},
      {ColorId::HcPurchaseButtonBevel, 48, "HcPurchaseButtonBevel"},
      {ColorId::Reserved49, 49, "Reserved49"},
      {ColorId::FriendlyPopUpButton, 51, "FriendlyPopUpButton"},
      {ColorId::CircleBonusBG, 59, "CircleBonusBG"},
      {ColorId::PopTextUpgradeFeedback, 63, "PopTextUpgradeFeedback"},
      {ColorId::PopTextUpgradeFeedbackOutline, 64, "PopTextUpgradeFeedbackOutline"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.id), c.value) << c.name;
    EXPECT_EQ(ColorIdName(c.id), c.name);
    EXPECT_EQ(ColorIdFromName(c.name), c.id);
  }
  EXPECT_EQ(ColorIdCount, 65);
  EXPECT_EQ(ColorIdName(static_cast<ColorId>(65)), "");
  EXPECT_EQ(ColorIdFromName("NoSuchColour"), std::nullopt);
}

TEST(ColorPalette, EveryNamedColourHasItsOwnFieldDefaultingToWhite) {
  ColorPalette palette;
  // The loop starts at 1 because None has no field to point at.
  for (int v = 1; v < ColorIdCount; ++v) {
    auto id = static_cast<ColorId>(v);
    ASSERT_NE(palette.Field(id), nullptr) << v;
    // White must still be there before the write, which also shows that no earlier write landed in
    // this field.
    EXPECT_EQ(palette.GetColorFromEnum(id), engine::Color::White()) << v;
    // A distinct colour per field: writing one shows through its id only.
    *palette.Field(id) = engine::Color(v / 64.0f, 0, 0, 1);
  }
  // The second pass finds ids that share a field: if 5 and 6 did, 5 would now read 6/64. Dividing
  // by 64 is exact in a float, so plain equality works.
  for (int v = 1; v < ColorIdCount; ++v)
    EXPECT_EQ(palette.GetColorFromEnum(static_cast<ColorId>(v)).r, v / 64.0f) << v;
  // Ties the named member to its number: AdButtonActive is 3, so it holds 3/64.
  EXPECT_EQ(palette.AdButtonActive.r, 3 / 64.0f);
}

TEST(ColorPalette, NoneAndUnknownNumbersAreBlack) {
  ColorPalette palette;
  EXPECT_EQ(palette.Field(ColorId::None), nullptr);
  EXPECT_EQ(palette.GetColorFromEnum(ColorId::None), engine::Color::Black());
  // Numbers past the end and below zero both fall back to black, so a bad id in data does not
  // index outside the palette.
  EXPECT_EQ(palette.GetColorFromEnum(static_cast<ColorId>(99)), engine::Color::Black());
  EXPECT_EQ(palette.GetColor(static_cast<ColorId>(-1)), engine::Color::Black());
}

TEST(ColorPalette, IntegrationTestTintsTowardsMagenta) {
  ColorPalette palette;
  palette.UIBG = engine::Color(0, 1, 0, 1);
  // With the flag off the colour comes back unchanged.
  EXPECT_EQ(palette.GetColor(ColorId::UIBG), engine::Color(0, 1, 0, 1));
  palette.TestIntegration = true;
  // 0.8 magenta + 0.2 of the colour.
  engine::Color white = palette.GetColor(ColorId::NeutralButton);
  // Magenta is (1, 0, 1), so white gives red 0.8 + 0.2 = 1 and green 0 + 0.2 = 0.2.
  EXPECT_FLOAT_EQ(white.r, 1.0f);
  EXPECT_FLOAT_EQ(white.g, 0.2f);
  EXPECT_FLOAT_EQ(white.b, 1.0f);
  EXPECT_FLOAT_EQ(white.a, 1.0f);
  engine::Color green = palette.GetColor(ColorId::UIBG);
  // Green (0, 1, 0) gives red and blue 0.8 from the magenta alone, and green 0.2 from its own
  // share.
  EXPECT_FLOAT_EQ(green.r, 0.8f);
  EXPECT_FLOAT_EQ(green.g, 0.2f);
  EXPECT_FLOAT_EQ(green.b, 0.8f);
}

}  // namespace

namespace {

TEST(PaletteFileTest, TheShippedPaletteNamesEveryColourAndKeepsTextsReadable) {
  const std::string text = platform::Files::ReadFile(PI_SOURCE_DIR "/assets/palette.json");
  std::string error;
  std::shared_ptr<ColorPalette> palette = ColorPalette::FromJson(text, error);
  ASSERT_NE(palette, nullptr) << error;
  // The raw document is searched because FromJson leaves an omitted colour white, so the finished
  // palette cannot show that a name is missing.
  const nlohmann::json doc = nlohmann::json::parse(text);
  for (int32_t i = 1; i < ColorIdCount; ++i)
    EXPECT_TRUE(doc.contains(std::string(ColorIdName(static_cast<ColorId>(i)))))
        << ColorIdName(static_cast<ColorId>(i));
  // Relative luminance contrast of a button's text on its background (at least 3:1).
  auto luminance = [](engine::Color c) {
    // Undoes the sRGB curve, which is a straight line near black and a power above it: 0.5 becomes
    // about 0.214.
    auto lin = [](float v) {
      return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    // The weights add up to 1, so white has luminance 1 and black 0. Alpha plays no part.
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  auto contrast = [&](ColorId a, ColorId b) {
    float la = luminance(palette->GetColor(a)), lb = luminance(palette->GetColor(b));
    // Dividing the lighter by the darker makes the argument order irrelevant, and the 0.05 keeps
    // the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  };
  // Text first, background second. Only the pairs listed are checked, so a new combination on
  // screen needs its own row.
  const std::pair<ColorId, ColorId> pairs[] = {
      {ColorId::ButtonTextActive, ColorId::NeutralButton},
      {ColorId::ButtonTextActive, ColorId::AdButtonActive},
      {ColorId::PurchaseButtonTextActive, ColorId::UpgradeButtonActive},
      {ColorId::PurchaseButtonTextActive, ColorId::HcPurchaseButton},
      {ColorId::ClassicText, ColorId::UIBG},
      {ColorId::ClassicText, ColorId::ContainerBG},
      {ColorId::ClassicText, ColorId::LevelBar},
      {ColorId::ClassicText, ColorId::LevelBarBG},
      {ColorId::PopupTitle, ColorId::UIBG},
      {ColorId::LevelUpButtonText, ColorId::LevelUpButtonActive},
      {ColorId::ButtonTextActive, ColorId::FriendlyPopUpButton},
      {ColorId::ButtonTextActive, ColorId::MultiplierPopUpButton},
      {ColorId::ButtonTextActive, ColorId::CloseBoxColor},
      {ColorId::ButtonTextInactive, ColorId::ButtonInactive},
      {ColorId::PurchaseButtonTextInactive, ColorId::ButtonInactive},
      {ColorId::PoppingTextSimple, ColorId::PoppingTextSimpleBevel},
      {ColorId::PoppingTextDouble, ColorId::PoppingTextDoubleBevel},
  };
  for (auto [text, background] : pairs)
    EXPECT_GE(contrast(text, background), 3.0f)
        << ColorIdName(text) << " on " << ColorIdName(background);
}

TEST(PaletteFileTest, ABrokenPaletteSaysWhatAndWhere) {
  // The error is a fragment searched for in the message, so the wording around it may change. The
  // last row puts its mistake after a line break to show that the reported line is counted.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"NeutralButton\": \"#12\"}", "colour \"NeutralButton\": expected"},
      {"{\"Sky\": \"#123456\"}", "unknown colour \"Sky\""},
      {"{\"TestIntegration\": 1}", "\"TestIntegration\": expected true or false"},
      {"[1]", "not a JSON object"},
      {"{\n\"NeutralButton\": }", "line 2"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ColorPalette::FromJson(c.text, error), nullptr) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  // Eight digits carry alpha in the last pair: hex 80 is 128, so alpha is 128/255, about 0.5.
  auto palette = ColorPalette::FromJson("{\"NeutralButton\": \"#FF000080\"}", error);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->NeutralButton, (engine::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(palette->UIBG, engine::Color::White());
}

}  // namespace
