// The shipped icons: every SVG under assets/icons becomes a sprite of its own and draws a
// picture (not the placeholder, not nothing); sliced panels keep round corners when stretched.
#include "desktop_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::vector<std::string> ShippedIcons() {
  std::vector<std::string> names;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(PI_SOURCE_DIR) + "/assets/icons"))
    if (e.path().extension() == ".svg") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class IconsTest : public DesktopTest {};

TEST_F(IconsTest, EveryShippedIconDrawsAPictureOfItsOwn) {
  const std::vector<std::string> names = ShippedIcons();
  ASSERT_FALSE(names.empty());
  std::vector<engine::SceneObject*> cells;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Eight a row, so the whole set (up to 96 icons) stays on the reference screen.
    const float x = -455 + static_cast<float>(i % 8) * 130,
                y = 820 - static_cast<float>(i / 8) * 145;
    cells.push_back(Box(names[i], {x, y}, {120, 120}, engine::Color::White(), nullptr, names[i]));
  }
  Shot shot = Take();
  // PI_KEEP_SHOTS=DIR keeps the picture, for a person to look at the icons.
  if (const char* keep = std::getenv("PI_KEEP_SHOTS")) shot.Save(std::string(keep) + "/icons.png");
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(renderer->Sprites().Has(names[i]));
    const engine::Rect r = cells[i]->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GT(shot.Differs(r, Background(), 24, 0), 0.15);
    EXPECT_LT(shot.Fraction(r, {255, 0, 255, 255}, 8, 0), 0.01);
  }
}

TEST_F(IconsTest, ASlicedPanelKeepsItsCornerRadiusWhenStretched) {
  const engine::Color orange(1, 0.54f, 0.24f);
  auto* wide = Box("Wide", {0, 0}, {900, 140}, orange, nullptr, "button");
  Shot shot = Take();
  const engine::Rect r = wide->GetComponent<engine::RectTransform>()->ScreenRect();
  // The corner pixel is outside the rounding; a point one radius in is inside it.
  EXPECT_GT(shot.Fraction({r.x, r.y + r.height - 3, 3, 3}, Background(), 20, 0), 0.99);
  EXPECT_GT(
      shot.Fraction({r.x + r.width / 2 - 10, r.y + r.height / 2 - 4, 20, 8}, ToRgba(orange), 30, 0),
      0.99);
  // 30 units of corner at half a pixel per unit: 15 pixels, the same at both ends.
  const Rgba left = shot.At(static_cast<int>(r.x + 2), static_cast<int>(r.y + r.height - 6));
  const Rgba right =
      shot.At(static_cast<int>(r.x + r.width - 3), static_cast<int>(r.y + r.height - 6));
  EXPECT_NEAR(left.r, right.r, 40);
  EXPECT_NEAR(left.g, right.g, 40);
}
