// The UI canvas as drawn: each element's pixels where the UI model's own rectangles put it.
#include "desktop_fixture.h"

#include "platform/engine/log.h"
#include "platform/engine/rect_mask.h"
#include "platform/engine/shadow.h"

#include <cmath>

namespace {

using engine::Color;
using engine::Rect;
using engine::Vector2;

// Widens the rectangle by [by] pixels on each side, so both sizes grow by twice that and the
// centre stays put. The text test uses it to let ink touch the border of its box without counting
// as stray.
Rect Grow(const Rect& r, float by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Strips of [width] pixels just outside each side of [r], [gap] pixels away.
std::vector<Rect> Around(const Rect& r, float gap = 3, float width = 6) {
  // With the defaults the left strip runs from 9 to 3 pixels outside the edge; the gap leaves out
  // border pixels that may be partly covered. The strips are only as long as the sides, so the
  // corners are not looked at.
  return {{r.x - gap - width, r.y, width, r.height},
          {r.x + r.width + gap, r.y, width, r.height},
          {r.x, r.y - gap - width, r.width, width},
          {r.x, r.y + r.height + gap, r.width, width}};
}

// Gives the element's place in the shot's pixels, with y growing upwards, so it can be passed to
// Shot directly. The object must have a RectTransform.
Rect RectOf(engine::SceneObject* o) {
  return o->GetComponent<engine::RectTransform>()->ScreenRect();
}

}  // namespace

class UiRenderTest : public DesktopTest {};

TEST_F(UiRenderTest, EachElementIsDrawnOnItsRectangleAndNowhereElse) {
  auto* centre = Box("Centre", {0, 0}, {300, 200}, Color(0.9f, 0.2f, 0.2f));
  auto* corner = Box("TopLeft", {40, -40}, {200, 120}, Color(0.2f, 0.8f, 0.3f));
  auto* cornerRt = corner->GetComponent<engine::RectTransform>();
  // Anchor and pivot both sit at the top-left corner, so the position {40, -40} puts the box 40
  // units in from the left and 40 down from the top.
  cornerRt->anchorMin = cornerRt->anchorMax = {0, 1};
  cornerRt->pivot = {0, 1};
  auto* bar = Box("BottomBar", {0, 40}, {-80, 160}, Color(0.2f, 0.4f, 0.95f));
  auto* barRt = bar->GetComponent<engine::RectTransform>();
  // The anchors span the whole bottom edge, so the width of -80 is a difference from the canvas
  // width: the bar ends 40 units short of either side.
  barRt->anchorMin = {0, 0};
  barRt->anchorMax = {1, 0};
  barRt->pivot = {0.5f, 0};
  auto* holder = Box("Holder", {250, 500}, {200, 200}, Color(0.95f, 0.85f, 0.2f));
  holder->GetTransform().SetLocalScale({1.5f, 1.5f, 1});
  auto* child = Box("Child", {0, 0}, {100, 100}, Color(0.6f, 0.2f, 0.8f), holder);

  Shot shot = Take();
  struct Case {
    engine::SceneObject* element;
    Rgba outside;
    double covered;  // the share of the rectangle in the element's own colour
  };
  // The child's strips reach 9 pixels out from it, while its holder goes on for about 37, so they
  // must show the holder's colour and not the background.
  const Rgba yellow = ToRgba(Color(0.95f, 0.85f, 0.2f));
  // The child hides a quarter of its holder: 75 of 150 pixels each way.
  for (const Case& c : {Case{centre, Background(), 0.98}, Case{corner, Background(), 0.98},
                        Case{bar, Background(), 0.98}, Case{holder, Background(), 0.70},
                        Case{child, yellow, 0.98}}) {
    const Rect r = RectOf(c.element);
    SCOPED_TRACE(c.element->Name());
    ASSERT_GT(r.width, 10);
    const double own = shot.Fraction(r, ToRgba(c.element->GetComponent<engine::Image>()->color));
    EXPECT_GT(own, c.covered);
    // Only the holder gets an upper bound: its own colour must cover 0.70 to 0.76, around the
    // expected 1 - 75²/150² = 0.75. Without the bound, a holder drawn over its child would pass
    // this check.
    if (c.covered < 0.9) {
      EXPECT_LT(own, c.covered + 0.06);
    }
    for (const Rect& strip : Around(r)) EXPECT_GT(shot.Fraction(strip, c.outside, 12, 0), 0.98);
  }
  // The scale of the holder reaches its child: 100 units × 1.5 at half a pixel per unit.
  EXPECT_NEAR(RectOf(child).width, 75, 0.01);
  // All five boxes must go out in one draw call, so a change that splits the batch fails here even
  // when the pixels are right.
  EXPECT_EQ(lastStats.uiDrawCalls, 1);
}

TEST_F(UiRenderTest, ShadowFallsUnderItsGraphicByTheEffectDistance) {
  auto* box = Box("Button", {0, 0}, {300, 120}, Color(1, 0.55f, 0.2f));
  auto* shadow = box->AddComponent<engine::Shadow>();
  shadow->effectColor = Color(0, 0, 0, 1);
  shadow->effectDistance = {0, -24};  // 12 pixels down
  Shot shot = Take();
  const Rect r = RectOf(box);
  // The box is 60 pixels high and the shadow lies 12 lower, so they share 48 rows. Full orange
  // here means the graphic is drawn over its shadow.
  EXPECT_GT(shot.Fraction(r, ToRgba(Color(1, 0.55f, 0.2f))), 0.98);
  EXPECT_GT(shot.Fraction({r.x, r.y - 12, r.width, 12}, {0, 0, 0, 255}, 12, 1), 0.95);
  EXPECT_GT(shot.Fraction({r.x, r.y + r.height + 2, r.width, 10}, Background(), 12, 0), 0.98);
}

TEST_F(UiRenderTest, RectMaskClipsWhatLiesOutsideIt) {
  // Zero alpha keeps the viewport itself invisible, so what shows inside the mask comes from the
  // content.
  auto* viewport = Box("Viewport", {0, 300}, {200, 200}, Color(0, 0, 0, 0));
  viewport->AddComponent<engine::RectMask>();
  auto* content = Box("Content", {0, 0}, {600, 100}, Color(1, 0.5f, 0.1f), viewport);
  Shot shot = Take();
  const Rect mask = RectOf(viewport), inner = RectOf(content);
  // The content must stick out, or the side strips would have no width and prove nothing: it is
  // 300 pixels wide against a mask of 100.
  ASSERT_GT(inner.width, mask.width);
  const Rgba orange = ToRgba(Color(1, 0.5f, 0.1f));
  EXPECT_GT(shot.Fraction({mask.x, inner.y, mask.width, inner.height}, orange), 0.98);
  // 100 pixels stick out on each side and the one next to the mask is skipped, which leaves 99.
  // The content is centred on the mask, so the right strip can reuse this width and still end at
  // the content's edge.
  const Rect leftOfMask{inner.x, inner.y, mask.x - inner.x - 1, inner.height};
  const Rect rightOfMask{mask.x + mask.width + 1, inner.y, leftOfMask.width, inner.height};
  EXPECT_GT(shot.Fraction(leftOfMask, Background(), 12, 0), 0.99);
  EXPECT_GT(shot.Fraction(rightOfMask, Background(), 12, 0), 0.99);
}

TEST_F(UiRenderTest, RectMaskClipsARadialFillCutAcrossIt) {
  // A radial fill is drawn as a fan of triangles; the mask must cut those too.
  auto* viewport = Box("Viewport", {0, 300}, {200, 200}, Color(0, 0, 0, 0));
  viewport->AddComponent<engine::RectMask>();
  // The offset of 100 units is half the viewport's width, which puts the dial's centre on the
  // mask's right edge. The dial reaches 75 pixels from there, so both probes lie within it.
  auto* dial = Box("Dial", {100, 0}, {300, 300}, Color(0.2f, 0.8f, 0.3f), viewport);
  auto* image = dial->GetComponent<engine::Image>();
  image->type = engine::ImageType::Filled;
  image->fillMethod = engine::FillMethod::Radial360;
  // Nine tenths leave only a slice at the bottom right empty. Both probes are above the centre, on
  // filled ground, so a blank one can only be the mask's doing.
  image->fillAmount = 0.9f;
  Shot shot = Take();
  const Rect m = RectOf(viewport);
  const Rgba green = ToRgba(Color(0.2f, 0.8f, 0.3f));
  // Up and left of the dial's centre (the mask's right edge): filled, inside the mask.
  EXPECT_GT(
      shot.Fraction({m.x + 0.3f * m.width, m.y + 0.62f * m.height, 0.3f * m.width, 0.3f * m.height},
                    green),
      0.98);
  // Up and right of it: filled, but outside the mask.
  EXPECT_GT(
      shot.Fraction({m.x + m.width + 3, m.y + 0.55f * m.height, 0.5f * m.width, 0.4f * m.height},
                    Background(), 12, 0),
      0.99);
}

TEST_F(UiRenderTest, FilledImageShowsItsFraction) {
  struct Case {
    const char* name;
    engine::FillMethod method;
    int origin;
    float amount;
    std::vector<Vector2> filled, empty;  // probe points as fractions of the rectangle
  };
  // The probes stand close to the cut on both sides: a horizontal fill of 0.3 is checked at 0.27
  // and 0.33, 9 pixels either way on a gauge 300 pixels wide. The radial fill runs clockwise from
  // the bottom, so a quarter covers the lower left and three quarters leave only the lower right
  // empty.
  const std::vector<Case> cases = {
      {"horizontal from the left",
       engine::FillMethod::Horizontal,
       0,
       0.3f,
       {{0.05f, 0.5f}, {0.27f, 0.5f}},
       {{0.33f, 0.5f}, {0.9f, 0.5f}}},
      {"horizontal from the right",
       engine::FillMethod::Horizontal,
       1,
       0.5f,
       {{0.55f, 0.2f}, {0.95f, 0.8f}},
       {{0.45f, 0.5f}, {0.05f, 0.5f}}},
      {"vertical from the bottom",
       engine::FillMethod::Vertical,
       0,
       0.75f,
       {{0.5f, 0.05f}, {0.5f, 0.72f}},
       {{0.5f, 0.78f}, {0.5f, 0.95f}}},
      {"radial from the bottom, a quarter",
       engine::FillMethod::Radial360,
       0,
       0.25f,
       {{0.1f, 0.1f}, {0.3f, 0.4f}},
       {{0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}}},
      {"radial three quarters",
       engine::FillMethod::Radial360,
       0,
       0.75f,
       {{0.1f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}},
       {{0.9f, 0.1f}}},
      {"quarter circle from the bottom-left, half",
       engine::FillMethod::Radial90,
       0,
       0.5f,
       {{0.1f, 0.8f}, {0.3f, 0.6f}},
       {{0.8f, 0.1f}, {0.6f, 0.3f}}},
  };
  const Color green(0.2f, 0.85f, 0.45f);
  auto* gauge = Box("Gauge", {0, 0}, {600, 400}, green);
  auto* image = gauge->GetComponent<engine::Image>();
  image->type = engine::ImageType::Filled;
  // One gauge serves every case, so each pass sets method, origin and amount together before its
  // shot; none may carry over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    Shot shot = Take();
    const Rect r = RectOf(gauge);
    // A square of 6 pixels centred on the point. It reaches 3 pixels from its centre, less than
    // the 6 or more between any straight cut and its nearest probe.
    auto probe = [&](Vector2 f) {
      return Rect{r.x + f.x * r.width - 3, r.y + f.y * r.height - 3, 6, 6};
    };
    for (Vector2 f : c.filled) EXPECT_GT(shot.Fraction(probe(f), ToRgba(green), 12, 0), 0.99);
    for (Vector2 f : c.empty) EXPECT_GT(shot.Fraction(probe(f), Background(), 12, 0), 0.99);
  }
}

TEST_F(UiRenderTest, TextGlyphsAppearWhereTheAlignmentPutsThem) {
  struct Case {
    engine::TextAnchor anchor;
    int column, row;  // 0 left/top, 1 centre/middle, 2 right/bottom
  };
  auto* text = Label("Label", "Level 12", {0, 0}, {800, 300}, 64, Color::White());
  const Rect box = RectOf(&text->Owner());
  for (const Case& c :
       {Case{engine::TextAnchor::UpperLeft, 0, 0}, Case{engine::TextAnchor::MiddleCenter, 1, 1},
        Case{engine::TextAnchor::LowerRight, 2, 2}}) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    text->alignment = c.anchor;
    Shot shot = Take();
    // The ink: pixels clearly brighter than the background.
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    long ink = 0, stray = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        Rgba p = shot.At(x, y);
        if (p.r < 150) continue;
        // One pixel of slack lets a soft glyph edge touch the border. Anything further out is
        // stray and stays out of the ink's bounds.
        if (!Grow(box, 1).Contains({static_cast<float>(x), static_cast<float>(y)})) {
          ++stray;
          continue;
        }
        ++ink;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    EXPECT_EQ(stray, 0);
    // Without ink the bounds would keep their starting values, and the distances below would mean
    // nothing.
    ASSERT_GT(ink, 200);
    // 32 pixels high glyphs: about 120 pixels for the eight characters.
    EXPECT_GT(maxX - minX, 90);
    EXPECT_LT(maxX - minX, 200);
    const float left = minX - box.x, right = box.x + box.width - maxX;
    const float bottom = minY - box.y, top = box.y + box.height - maxY;
    // Left, centre, right within a few pixels; the line box reaches above the capitals and
    // below the baseline, so the ink sits a little inside it vertically.
    const float column[3] = {left, std::abs(left - right) / 2, right};
    // The middle entry is how far the ink's centre is off the box's centre: margins of 140 and 148
    // give 4. Each case reads only the entry for its own alignment.
    const float row[3] = {top, std::abs(top - bottom) / 2, bottom};
    EXPECT_LT(column[c.column], 6);
    EXPECT_LT(row[c.row], 14);
  }
}

TEST_F(UiRenderTest, ASpriteWithoutAnAssetIsMagentaAndWarnedOnce) {
  engine::LogCapture log;
  auto* box = Box("Unknown", {0, 0}, {200, 200}, Color::White(), nullptr, "no_such_sprite");
  Take();
  // The second frame meets the missing sprite again, which is what makes the count of one warning
  // below worth checking.
  Shot shot = Take();
  EXPECT_GT(shot.Fraction(RectOf(box), {255, 0, 255, 255}, 8), 0.98);
  int warnings = 0;
  for (const auto& line : log.Lines())
    if (line.text.find("\"no_such_sprite\"") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

TEST_F(UiRenderTest, AnInactiveOrTransparentElementDrawsNothing) {
  auto* hidden = Box("Hidden", {0, 200}, {200, 200}, Color(1, 0, 0));
  hidden->SetActive(false);
  auto* clear = Box("Clear", {0, -200}, {200, 200}, Color(1, 0, 0, 0));
  auto* halfAlpha = Box("Half", {0, 600}, {200, 200}, Color(1, 1, 1, 0.5f));
  Shot shot = Take();
  EXPECT_GT(shot.Fraction(RectOf(hidden), Background(), 4), 0.99);
  EXPECT_GT(shot.Fraction(RectOf(clear), Background(), 4), 0.99);
  const Rgba bg = Background();
  // Half alpha gives the mean of white and the background in each channel: a background value of
  // 30 becomes (255 + 30) / 2 = 142.
  const Rgba blend{(255 + bg.r) / 2, (255 + bg.g) / 2, (255 + bg.b) / 2, 255};
  EXPECT_GT(shot.Fraction(RectOf(halfAlpha), blend, 4), 0.98);
}
