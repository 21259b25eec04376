// The small layout widgets: the two-state picture, nested scrolling, the fixed-width camera,
// the image outline and the appear and pulse animations.
#include "platform/engine/camera.h"
#include "platform/engine/canvas.h"
#include "platform/engine/finger.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/world.h"
#include "ui/fixed_scroll_rect.h"
#include "ui/fixed_with_ortho.h"
#include "ui/toggle_button.h"
#include "ui/tween_appear.h"
#include "ui/tween_scale_back_and_forth.h"
#include "ui/ui_builder.h"
#include "ui/ui_outline.h"

#include <gtest/gtest.h>

namespace {

// Each test builds one widget under a bare canvas in its own world, ticks that world by hand at 60
// frames a second and reads back sizes, scales or visibility. Fields are set before the first tick
// when the widget picks them up there, as the camera and the outline do, while the toggle and the
// tweens respond at once to a direct call or to being shown and hidden. No real time passes, so
// the animation checks depend only on how many frames were run.
class LayoutWidgetsTest : public ::testing::Test {
 protected:
  LayoutWidgetsTest() {
    root = world.CreateObject("UI");
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::RectTransform>()->sizeDelta = {1080, 1920};
    world.Tick(1.0 / 60);
  }
  void Run(double seconds) {
    // The small slack absorbs the rounding of repeated additions, which could otherwise add a
    // frame: 0.25 seconds is 15 ticks. A time that is not a whole number of frames rounds up, so
    // 0.175 seconds gives 11.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) world.Tick(1.0 / 60);
  }
  float ScaleX(engine::SceneObject& o) { return o.GetTransform().LocalScale().x; }

  engine::World world;
  engine::SceneObject* root = nullptr;
};

TEST_F(LayoutWidgetsTest, AToggleShowsOneOfItsTwoPictures) {
  auto* toggle = root->AddComponent<ToggleButton>();
  toggle->OnImage = UiBuilder::Element(*root, "On", {}, {10, 10});
  toggle->OffImage = UiBuilder::Element(*root, "Off", {}, {10, 10});
  // The third step returns to the first state, so a picture that is switched off but never on
  // again is caught.
  for (bool state : {true, false, true}) {
    toggle->SetState(state);
    EXPECT_EQ(toggle->OnImage->ActiveSelf(), state);
    EXPECT_EQ(toggle->OffImage->ActiveSelf(), !state);
  }
}

TEST_F(LayoutWidgetsTest, ADragOnANestedListScrollsTheContainer) {
  engine::SceneObject* outer = UiBuilder::Element(*root, "Outer", {0, 0}, {800, 800});
  UiBuilder::AddImage(*outer, "", engine::Color::White(), true);
  outer->AddComponent<engine::RectMask>();
  auto* scroll = outer->AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  // Without clamping, the content may move past its ends, so the drag is not cut short by the
  // list's bounds.
  scroll->clamped = false;
  engine::SceneObject* content = UiBuilder::Element(*outer, "Content", {0, 0}, {800, 2000});
  scroll->content = UiBuilder::Rect(*content);
  engine::SceneObject* inner = UiBuilder::Element(*content, "Inner", {0, 0}, {600, 300});
  UiBuilder::AddImage(*inner, "", engine::Color::White(), true);
  // A list that scrolls nowhere itself: without forwarding it would keep the drag.
  auto* fixed = inner->AddComponent<FixedScrollRect>();
  fixed->vertical = false;
  fixed->horizontal = false;
  world.Tick(1.0 / 60);
  // The test never sets the outer scroll itself; the inner list has to find it among its parents
  // by the end of the tick.
  ASSERT_EQ(fixed->MainScroll.Get(), scroll);

  engine::Finger finger(world);
  const engine::Vector2 at = *finger.CenterOf("UI/Outer/Content/Inner");
  finger.Drag(at, {at.x, at.y + 200});
  // The finger moves 200 up, but only more than 100 is required, so a part of the drag may go
  // unused before scrolling starts.
  EXPECT_GT(UiBuilder::Rect(*content)->anchoredPosition.y, 100);
}

TEST_F(LayoutWidgetsTest, TheOrthographicCameraKeepsItsWidthAndIgnoresAZeroWidthScreen) {
  auto* cam = world.CreateObject("Cam")->AddComponent<engine::Camera>();
  cam->orthographic = true;
  auto* fixed = cam->Owner().AddComponent<FixedWithOrtho>();
  fixed->OthographicWidth = 10;
  world.Tick(1.0 / 60);
  // The size is height over width times the wanted width: 1920 / 1080 * 10 is about 17.78, and the
  // taller screen below gives about 21.65.
  EXPECT_NEAR(cam->orthographicSize, 1920.0f / 1080 * 10, 1e-4);
  world.GetScreen().SetSize(1125, 2436);
  fixed->UpdateSize();
  EXPECT_NEAR(cam->orthographicSize, 2436.0f / 1125 * 10, 1e-4);
  world.GetScreen().SetSize(0, 2436);
  fixed->UpdateSize();
  // A width of zero would mean dividing by zero, so the update must leave the previous size in
  // place.
  EXPECT_NEAR(cam->orthographicSize, 2436.0f / 1125 * 10, 1e-4);
}

TEST_F(LayoutWidgetsTest, AnOutlineIsALargerCopyBehindTheImage) {
  struct Case {
    engine::Vector2 size;
    bool symetric;
    bool made;
    engine::Vector2 outlineSize;
    // The first row grows by 2.5 in width and 5 in height, the square one by 5 both ways and half
    // a unit down, from 40 to 39.5. An image without width gets no outline.
    float dy;
  } cases[] = {
      {{200, 100}, true, true, {202.5f, 105}, 0},
      {{100, 100}, false, true, {105, 105}, -0.5f},
      {{0, 100}, true, false, {}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    engine::SceneObject* parent =
        UiBuilder::Element(*root, "P" + std::to_string(n++), {}, {500, 500});
    // This earlier sibling tells the very first place among the children apart from the place just
    // before the image; the outline must take the first, behind both.
    UiBuilder::Element(*parent, "Before", {}, {10, 10});
    engine::SceneObject* o = UiBuilder::Element(*parent, "Image", {30, 40}, c.size);
    UiBuilder::AddImage(*o, "badge", engine::Color::White(), false);
    auto* outline = o->AddComponent<UIOutline>();
    outline->Symetric = c.symetric;
    outline->OutlineColor = {1, 0, 0, 1};
    outline->UIOutlineMAT = std::make_shared<engine::Material>("UI/Outline");
    world.Tick(1.0 / 60);
    ASSERT_EQ(outline->Outline() != nullptr, c.made);
    if (!c.made) {
      EXPECT_EQ(parent->ChildCount(), 2);
      continue;
    }
    engine::SceneObject& made = outline->Outline()->Owner();
    EXPECT_EQ(made.Name(), "Outline");
    EXPECT_EQ(parent->GetChild(0), &made);
    EXPECT_EQ(outline->Outline()->sprite, "badge");
    EXPECT_EQ(UiBuilder::Rect(made)->sizeDelta, c.outlineSize);
    EXPECT_EQ(UiBuilder::Rect(made)->anchoredPosition, (engine::Vector2{30, 40 + c.dy}));
    EXPECT_EQ(outline->OutlineMaterial()->GetColor("_Color"), (engine::Color{1, 0, 0, 1}));
    outline->DeleteOutline();
    // The count is read after a tick, which gives the removal time to take effect; the parent is
    // then back to its two original children.
    world.Tick(1.0 / 60);
    EXPECT_EQ(parent->ChildCount(), 2);
  }
}

TEST_F(LayoutWidgetsTest, AppearGrowsFromItsStartingScaleEachTimeItIsShown) {
  engine::SceneObject* o = UiBuilder::Element(*root, "Panel", {}, {100, 100});
  // The object is hidden before the component is added, so the first showing is the explicit one
  // in the loop.
  o->SetActive(false);
  o->AddComponent<TweenAppear>();
  for (int shown = 0; shown < 2; ++shown) {
    o->SetActive(true);
    EXPECT_FLOAT_EQ(ScaleX(*o), 0.6f);
    Run(0.25);
    EXPECT_FLOAT_EQ(ScaleX(*o), 1);
    o->SetActive(false);
    // Hiding puts the starting scale back, so the next showing begins small from its very first
    // frame instead of flashing at full size.
    EXPECT_FLOAT_EQ(ScaleX(*o), 0.6f);
  }
}

TEST_F(LayoutWidgetsTest, APulseGoesBackAndForthUntilHidden) {
  engine::SceneObject* o = UiBuilder::Element(*root, "Pulse", {}, {100, 100});
  o->SetActive(false);
  o->AddComponent<TweenScaleBackAndForth>();
  o->SetActive(true);
  EXPECT_FLOAT_EQ(ScaleX(*o), 1);
  Run(0.35);
  // One leg takes 0.35 seconds, or 21 ticks: up to 1.1 and then back to 1.
  EXPECT_NEAR(ScaleX(*o), 1.1f, 0.01);
  Run(0.35);
  EXPECT_NEAR(ScaleX(*o), 1.0f, 0.01);
  Run(0.175);
  // About half a leg later the scale is rising again, which shows that the pulse repeats; the
  // loose bound does not depend on the exact curve.
  EXPECT_GT(ScaleX(*o), 1.02f);
  o->SetActive(false);
  EXPECT_FLOAT_EQ(ScaleX(*o), 1);
  Run(0.2);
  // The scale must also stay at 1 while time goes on, so hiding has to stop the pulse and not just
  // reset it.
  EXPECT_FLOAT_EQ(ScaleX(*o), 1);
}

}  // namespace
