// UI model: layout through the canvas scaler, hit testing, and pointer routing by finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/canvas.h"
#include "platform/engine/event_system.h"
#include "platform/engine/event_trigger.h"
#include "platform/engine/finger.h"
#include "platform/engine/image.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scroll_rect.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using engine::World;

// Compares field by field with a tolerance of 0.01, because the rectangles come out of float
// scaling. The checks do not stop at the first mismatch, so one bad layout reports each wrong
// field, labelled with [what].
void ExpectRect(Rect r, Rect want, const std::string& what) {
  EXPECT_NEAR(r.x, want.x, 1e-2) << what;
  EXPECT_NEAR(r.y, want.y, 1e-2) << what;
  EXPECT_NEAR(r.width, want.width, 1e-2) << what;
  EXPECT_NEAR(r.height, want.height, 1e-2) << what;
}

// Each test gets a fresh fixture and so its own World. Tests that never set the screen size use
// {540, 960} as its centre, which relies on a default screen of 1080×1920 at scale 1.
class EngineUi : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = world.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    scaler = canvas->AddComponent<engine::CanvasScaler>();
  }
  // An element under [parent] with an image that catches presses.
  SceneObject* Element(const std::string& name, SceneObject* parent, Vector2 anchorMin,
                       Vector2 anchorMax, Vector2 pivot, Vector2 pos, Vector2 size) {
    SceneObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    // Where the anchors coincide on an axis this is the size itself; where they lie apart it is
    // added to the span between them. Anchors {0, 1} to {1, 1} with {0, 200} give the parent's
    // full width and a height of 200.
    rt->sizeDelta = size;
    // The image is what makes the element show up in raycasts; the canvas object has only a
    // RectTransform and is never among the hits.
    o->AddComponent<engine::Image>();
    return o;
  }
  World world;
  SceneObject* canvas = nullptr;
  engine::CanvasScaler* scaler = nullptr;
};

TEST_F(EngineUi, ScaleFactorMatchesWidthOrHeight) {
  struct Case {
    int w, h;
    float match;
    float factor;
  };
  // The reference is 1080×1920. At 1080×2400 the width ratio is 1 and the height ratio 2400 / 1920
  // = 1.25, so match 0 gives 1 and match 1 gives 1.25. The last case has ratios 2 and 1: the blend
  // is geometric, so half way is 1.41421, where a plain average would give 1.5.
  const Case cases[] = {
      {1080, 1920, 0, 1},     {540, 960, 0, 0.5f},          {1080, 2400, 0, 1},
      {1080, 2400, 1, 1.25f}, {2160, 1920, 0.5f, 1.41421f},  // sqrt(2 × 1)
  };
  for (const Case& c : cases) {
    world.GetScreen().SetSize(c.w, c.h);
    scaler->matchWidthOrHeight = c.match;
    // Read without a Tick in between, so the factor must follow a new screen size or match at
    // once.
    EXPECT_NEAR(canvas->GetComponent<engine::Canvas>()->ScaleFactor(), c.factor, 1e-4)
        << c.w << "x" << c.h << " match " << c.match;
  }
}

TEST_F(EngineUi, LayoutThroughAnchorsPivotsScalesAndTheScaler) {
  world.GetScreen().SetSize(540, 960);  // half the reference: one canvas unit = 0.5 pixel
  // A top bar stretched across the top, 200 units high.
  SceneObject* top = Element("Top", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
  // A 100×50 button at the bar's bottom-right corner, 10 units in.
  SceneObject* button = Element("Button", top, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50});
  // Screen y grows upwards. The bar is 1080×200 units, so 540×100 pixels, and hangs from the top
  // edge: 960 - 100 = 860.
  ExpectRect(top->GetComponent<RectTransform>()->ScreenRect(), {0, 860, 540, 100}, "top bar");
  // The bar's bottom-right corner is at (540, 860). The offset {-10, 10} is (-5, 5) pixels, which
  // puts the button's own bottom-right pivot at (535, 865); its width of 50 pixels then starts it
  // at x 485.
  ExpectRect(button->GetComponent<RectTransform>()->ScreenRect(), {485, 865, 50, 25}, "button");
  // Size is in canvas units, so it stays 1080 although the bar covers 540 pixels.
  EXPECT_NEAR(top->GetComponent<RectTransform>()->Size().x, 1080, 1e-3);

  // A screen point in the bar's own units, from its pivot (top centre).
  Vector2 local = top->GetComponent<RectTransform>()->ScreenToLocal({270 + 50, 960 - 25});
  // The point is 50 pixels right of the pivot and 25 below it; dividing by the factor 0.5 gives
  // (100, -50).
  EXPECT_NEAR(local.x, 100, 1e-3);
  EXPECT_NEAR(local.y, -50, 1e-3);

  // Scaling the bar scales the button about the bar's pivot.
  top->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  // The pivot at (270, 960) stays put while the size halves, so the bar now runs from x 135 to 405
  // and from y 910 to 960.
  ExpectRect(top->GetComponent<RectTransform>()->ScreenRect(), {135, 910, 270, 50}, "scaled bar");
  // The button's corner was (215, -95) from the bar's pivot. Halved, that is (107.5, -47.5), which
  // lands at (377.5, 912.5).
  ExpectRect(button->GetComponent<RectTransform>()->ScreenRect(), {377.5f, 912.5f, 25, 12.5f},
             "button in scaled bar");

  // A plain object between passes its parent's rectangle through.
  SceneObject* group = world.CreateObject("Group", canvas);
  SceneObject* centred =
      Element("Centred", group, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  // The group has no RectTransform, so the anchors resolve against the canvas: centre (270, 480),
  // less half of 100 pixels each way.
  ExpectRect(centred->GetComponent<RectTransform>()->ScreenRect(), {220, 430, 100, 100}, "centred");
}

TEST_F(EngineUi, RaycastReturnsTopMostFirst) {
  SceneObject* back = Element("Back", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  SceneObject* button =
      Element("Button", back, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
  SceneObject* label = world.CreateObject("Label", button);
  label->AddComponent<RectTransform>()->Stretch();
  // The label fills the button and lies on top of it, so without this it would be the first hit.
  label->AddComponent<engine::Text>()->raycastTarget = false;

  auto hits = world.Events().Raycast({540, 960});
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, button);
  EXPECT_EQ(hits[1].object, back);
  // The button spans y 910 to 1010, so at 1100 only the full-screen back is left.
  EXPECT_EQ(world.Events().Raycast({540, 1100}).size(), 1u);

  // A later canvas with a higher sorting order covers the first.
  SceneObject* popup = world.CreateObject("Popup");
  popup->AddComponent<RectTransform>();
  popup->AddComponent<engine::Canvas>()->sortingOrder = 10;
  SceneObject* shade = Element("Shade", popup, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  hits = world.Events().Raycast({540, 960});
  // A covering element does not end the raycast: the shade comes first and the button and back
  // still follow.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object, shade);

  shade->SetActive(false);
  EXPECT_EQ(world.Events().Raycast({540, 960})[0].object, button);
  button->GetComponent<engine::Image>()->raycastTarget = false;
  EXPECT_EQ(world.Events().Raycast({540, 960})[0].object, back);

  // A mask clips what lies under it: a wide item in a narrow viewport is hit only inside it.
  SceneObject* viewport =
      Element("Viewport", back, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {200, 200});
  viewport->AddComponent<engine::RectMask>();
  SceneObject* item =
      Element("Item", viewport, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 100});
  // The viewport is centred on (540, 460) and spans x 440 to 640. The item reaches from x 40 to
  // 1040, so x 900 below is on the item but outside the viewport.
  EXPECT_EQ(world.Events().Raycast({540, 460})[0].object, item);
  EXPECT_EQ(world.Events().Raycast({900, 460})[0].object, back);
  // Disabling just the mask component lifts the clipping; the viewport itself stays active.
  viewport->GetComponent<engine::RectMask>()->SetEnabled(false);
  EXPECT_EQ(world.Events().Raycast({900, 460})[0].object, item);
}

TEST_F(EngineUi, FingerTapsDeliverDownUpAndClickThroughParents) {
  std::vector<std::string> events;
  SceneObject* button =
      Element("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {300, 100});
  SceneObject* label = world.CreateObject("Label", button);
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<engine::Text>();  // catches rays; the button's trigger still takes them
  auto* trigger = button->AddComponent<engine::EventTrigger>();
  using T = engine::EventTriggerType;
  trigger->AddListener(T::PointerDown,
                       [&](engine::PointerEventData&) { events.push_back("down"); });
  trigger->AddListener(T::PointerUp, [&](engine::PointerEventData&) { events.push_back("up"); });
  trigger->AddListener(T::PointerClick,
                       [&](engine::PointerEventData&) { events.push_back("click"); });

  engine::Finger finger(world);
  // The topmost element at the button's centre is the label, so a hit on a child counts as
  // reaching the named element.
  EXPECT_TRUE(finger.Tap("Canvas/Button"));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));

  // Disabled trigger: the press reaches nothing.
  events.clear();
  trigger->SetEnabled(false);
  // The result tells whether the press landed on the named element, not whether a handler took it:
  // it is true here although no listener runs.
  EXPECT_TRUE(finger.Tap("Canvas/Button/Label"));
  EXPECT_TRUE(events.empty());
  // With the trigger still off, the empty list in the next step would prove nothing about the
  // cover.
  trigger->SetEnabled(true);

  // Covered by a popup: the finger presses the popup instead.
  SceneObject* cover = Element("Cover", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  EXPECT_FALSE(finger.Tap("Canvas/Button"));
  EXPECT_TRUE(events.empty());
  // The cover has to go first, or it would also explain the failed tap on the hidden button.
  cover->SetActive(false);
  EXPECT_FALSE(finger.Tap("Canvas/Missing"));
  button->SetActive(false);
  EXPECT_FALSE(finger.Tap("Canvas/Button")) << "hidden elements cannot be pressed";
}

TEST_F(EngineUi, ReleasingElsewhereIsNoClick) {
  int clicks = 0, ups = 0;
  SceneObject* button =
      Element("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
  auto* trigger = button->AddComponent<engine::EventTrigger>();
  trigger->AddListener(engine::EventTriggerType::PointerClick, [&](auto&) { ++clicks; });
  trigger->AddListener(engine::EventTriggerType::PointerUp, [&](auto&) { ++ups; });
  auto& input = world.GetInput();
  input.FeedPointerDown({540, 960});
  // Fed events take effect in Tick; the pressed and released flags below describe the frame it
  // just processed.
  world.Tick(0.016);
  EXPECT_TRUE(input.PointerDown());
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_EQ(input.TouchCount(), 1);
  // The button spans y 910 to 1010, so this release is far outside it.
  input.FeedPointerUp({540, 100});
  world.Tick(0.016);
  EXPECT_TRUE(input.PointerUp());
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_EQ(ups, 1) << "the pressed element always hears the release";
  EXPECT_EQ(clicks, 0);

  // Down and up between two frames still make a click.
  input.FeedPointerDown({540, 960});
  input.FeedPointerUp({540, 960});
  world.Tick(0.016);
  // Both flags are set in the same frame, so code that looks at only one of them per frame would
  // miss half of a quick tap.
  EXPECT_TRUE(input.PointerDown());
  EXPECT_TRUE(input.PointerUp());
  EXPECT_EQ(clicks, 1);
}

TEST_F(EngineUi, DragScrollsTheContainerAndCancelsTheButtonClick) {
  SceneObject* view = Element("View", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  SceneObject* content = world.CreateObject("Content", view);
  auto* contentRt = content->AddComponent<RectTransform>();
  contentRt->anchorMin = {0, 1};
  contentRt->anchorMax = {1, 1};
  contentRt->pivot = {0.5f, 1};
  // The content hangs from the view's top edge, so a larger y in anchoredPosition means scrolled
  // further down the list. At 4000 units against a view of 1920 there is ample room for the 200
  // units dragged below.
  contentRt->sizeDelta = {0, 4000};
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->content = contentRt;
  scroll->horizontal = false;
  SceneObject* item =
      Element("Item", content, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {600, 200});
  int clicks = 0;
  item->AddComponent<engine::EventTrigger>()->AddListener(engine::EventTriggerType::PointerClick,
                                                          [&](auto&) { ++clicks; });
  // The item's trigger takes drags too, so forward them as a nested list would.
  class Forward : public engine::Component,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler {
   public:
    // Must be set before the first drag, since the handlers use it unchecked.
    engine::ScrollRect* to = nullptr;
    void OnBeginDrag(engine::PointerEventData& e) override { to->OnBeginDrag(e); }
    void OnDrag(engine::PointerEventData& e) override { to->OnDrag(e); }
    void OnEndDrag(engine::PointerEventData& e) override { to->OnEndDrag(e); }
  };
  // Set before the centre is taken, because finger positions are in pixels. At this size one pixel
  // is two canvas units.
  world.GetScreen().SetSize(540, 960);
  engine::Finger finger(world);
  // Taken once and used for each drag. The item's middle is 200 units below the top, so this is
  // (270, 860).
  Vector2 center = *finger.CenterOf("Canvas/View/Content/Item");
  finger.Drag(center, center + Vector2{0, 100}, 4);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(contentRt->anchoredPosition.y, 0, 1e-3) << "the trigger swallowed the drag";

  // A disabled trigger no longer takes the drag, which leaves it to the Forward component added to
  // the same object.
  item->GetComponent<engine::EventTrigger>()->SetEnabled(false);
  item->AddComponent<Forward>()->to = scroll;
  finger.Drag(center, center + Vector2{0, 100}, 4);
  EXPECT_NEAR(contentRt->anchoredPosition.y, 200, 1e-2) << "100 pixels are 200 canvas units";
  // Clamped: dragging down past the top brings it back to the start.
  finger.Drag(center, center - Vector2{0, 400}, 4);
  // The content has moved up 100 pixels, so the item now spans y 910 to 1010 and this drag starts
  // on the view itself. 400 pixels down would be 800 units, from 200 to -600, and the clamp stops
  // it at 0.
  EXPECT_NEAR(contentRt->anchoredPosition.y, 0, 1e-2);
}

}  // namespace
