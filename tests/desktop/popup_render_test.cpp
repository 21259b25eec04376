// The game's own HUD as drawn: a message box opened through the HUD shows its panel, its
// buttons and its labels on the rectangles the UI model gives them, over a dimmed game.
#include "desktop_fixture.h"

#include "platform/reachability.h"
#include "platform/rewarded_video.h"
#include "platform/social.h"
#include "ui/color_palette.h"
#include "ui/custom_button.h"
#include "ui/idle_ui.h"
#include "ui/pop_up.h"

namespace {

using engine::Color;

}  // namespace

class PopupRenderTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    auto palette = std::make_shared<ColorPalette>();
    palette->NeutralButton = button;
    palette->ButtonTextActive = Color::White();
    palette->NeutralButtonBevel = Color(0.79f, 0.35f, 0.12f);
    SetActivePalette(palette);
    hud = IdleUI::Create(*world);
  }
  void TearDown() override {
    SetActivePalette(nullptr);
    DesktopTest::TearDown();
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) world->Tick(1.0 / 60);
  }

  const Color button{1, 0.54f, 0.24f};
  platform::ScopedService<platform::RewardedVideo> videoSlot{
      std::make_shared<platform::ScriptedRewardedVideo>()};
  platform::ScopedService<platform::SocialSdk> socialSlot{
      std::make_shared<platform::ScriptedSocial>()};
  platform::ScopedService<platform::Reachability> reachSlot{
      std::make_shared<platform::Reachability>()};
  IdleUI* hud = nullptr;
};

TEST_F(PopupRenderTest, AnOpenMessageBoxShowsEachButtonAndLabelOnItsRectangle) {
  hud->ShowMessage("Bonus!!", "This is a bonus", "It is", "It's not", "", [](bool) {});
  Run(2.0);  // the appear animation and the late close button are over
  ASSERT_EQ(hud->OpenedPopUps().size(), 1u);
  engine::SceneObject& popup = hud->OpenedPopUps().front()->Owner();
  Shot shot = Take();

  int buttons = 0, labels = 0;
  for (CustomButton* b : popup.GetComponentsInChildren<CustomButton>()) {
    auto* image = b->Owner().GetComponent<engine::Image>();
    if (image == nullptr || !b->Owner().ActiveInHierarchy()) continue;
    SCOPED_TRACE(b->Owner().Name());
    const engine::Rect r = b->Owner().GetComponent<engine::RectTransform>()->ScreenRect();
    // The button's own colour covers most of it; its caption takes some of the middle.
    EXPECT_GT(shot.Fraction(r, ToRgba(image->color), 30, 6), 0.6);
    ++buttons;
  }
  for (engine::Text* t : popup.GetComponentsInChildren<engine::Text>()) {
    if (t->text.empty() || !t->Owner().ActiveInHierarchy()) continue;
    SCOPED_TRACE(t->text);
    const engine::Rect r = t->Owner().GetComponent<engine::RectTransform>()->ScreenRect();
    // Glyph pixels of the label's colour are present inside its rectangle.
    EXPECT_GT(shot.Fraction(r, ToRgba(t->color), 40, 0), 0.005);
    ++labels;
  }
  EXPECT_GE(buttons, 2);  // accept and decline at least
  EXPECT_GE(labels, 4);   // title, description, two captions
  // Outside the panel the game is dimmed, not hidden.
  const Rgba corner = shot.At(3, 3), bg = Background();
  EXPECT_LT(corner.r + corner.g + corner.b, bg.r + bg.g + bg.b);
  EXPECT_GT(corner.b, 0);
  if (const char* keep = std::getenv("PI_KEEP_SHOTS")) shot.Save(std::string(keep) + "/popup.png");
}
