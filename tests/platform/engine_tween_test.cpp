// Tweens: eases, durations and speeds, loops, delays, update modes, targets and callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/shadow.h"
#include "platform/engine/world.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Tween;
using engine::Vector3;
using engine::World;

// Midpoints are compared with a tolerance, the two ends exactly, so a finished tween lands on its
// target. The usual InExpo formula gives about 0.001 at t = 0, so such a curve needs its ends
// treated separately. The Back curves leave the range 0 to 1 on purpose.
TEST(EngineEase, MidpointsAndEnds) {
  struct Case {
    Ease ease;
    float mid;
  };
  // Values at t = 0.5 from the curves' definitions.
  const Case cases[] = {
      {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},     {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},   {Ease::OutCubic, 0.875f},
      {Ease::InQuart, 0.0625f},    {Ease::OutQuart, 0.9375f}, {Ease::InSine, 0.29289f},
      {Ease::OutSine, 0.70711f},   {Ease::InOutSine, 0.5f},   {Ease::InBack, -0.08770f},
      {Ease::OutBack, 1.08770f},   {Ease::InOutBack, 0.5f},   {Ease::OutBounce, 0.765625f},
      {Ease::InBounce, 0.234375f}, {Ease::InOutBounce, 0.5f}, {Ease::InExpo, 0.03125f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.mid, 1e-4) << engine::EaseName(c.ease);
    EXPECT_EQ(engine::Evaluate(c.ease, 0), 0) << engine::EaseName(c.ease);
    EXPECT_EQ(engine::Evaluate(c.ease, 1), 1) << engine::EaseName(c.ease);
  }
  // Several curves share the midpoint 0.5, so a quarter point checks the shape as well: 2 * 0.25 *
  // 0.25 = 0.125.
  EXPECT_NEAR(engine::Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
}

TEST(EngineEase, NamesInTheirUsualSpellings) {
  // Letter case, hyphens, spaces and a leading "ease" make no difference to the lookup.
  for (const char* name : {"OutQuad", "outQuad", "out-quad", "Ease Out Quad", "easeOutQuad"})
    EXPECT_EQ(engine::EaseFromName(name), Ease::OutQuad) << name;
  EXPECT_EQ(engine::EaseFromName("InOutBack"), Ease::InOutBack);
  EXPECT_FALSE(engine::EaseFromName("Wobble").has_value());
}

class EngineTween : public ::testing::Test {
 protected:
  // Must stay the first member: obj and tweens are initialised from it, and members are built in
  // the order of declaration.
  World world;
  SceneObject* obj = world.CreateObject("O");
  engine::TweenManager& tweens = world.Tweens();
  Vector3 Pos() { return obj->GetTransform().LocalPosition(); }
};

TEST_F(EngineTween, DurationEaseAndExactEnd) {
  bool done = false;
  tweens.MoveLocal(*obj, {10, 0, 0}, 1).SetEase(Ease::InQuad).OnComplete([&] { done = true; });
  world.Tick(0.5);
  // Halfway through, InQuad gives 0.5 * 0.5 = 0.25 of the 10 units.
  EXPECT_NEAR(Pos().x, 2.5f, 1e-4);
  world.Tick(0.3);
  EXPECT_FALSE(done);
  // The three ticks add up to 1.1 seconds for a tween of 1 second. The end is compared exactly, so
  // it must be the target value itself and not an extrapolated or rounded one.
  world.Tick(0.3);  // overshoots the end: lands exactly on it
  EXPECT_EQ(Pos().x, 10);
  EXPECT_TRUE(done);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(EngineTween, SpeedBasedDurationMeasuredFromTheStart) {
  obj->GetTransform().SetLocalPosition({0, 3, 4});
  // With SetSpeedBased the number 2 is units per second, not a duration, so the duration is
  // unknown until the start position is read.
  Tween t = tweens.MoveLocal(*obj, {0, 0, 0}, 2).SetSpeedBased().SetEase(Ease::Linear);
  // It starts after the delay, from where the object is then.
  t.SetDelay(0.5);
  world.Tick(0.25);
  // Moved during the delay on purpose: 10 units at 2 per second take 5 seconds, while a length
  // measured at creation (5 units) would give 2.5.
  obj->GetTransform().SetLocalPosition({0, 6, 8});  // 10 units away when it starts
  world.Tick(0.25);
  EXPECT_NEAR(t.Duration(), 5, 1e-6);
  // Half of the 5 seconds brings y from 6 to 3.
  world.Tick(2.5);
  EXPECT_NEAR(Pos().y, 3, 1e-4);
  world.Tick(2.5);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Pos(), (Vector3{0, 0, 0}));
}

TEST_F(EngineTween, DelayHandsItsLeftoverTimeToTheMotion) {
  tweens.MoveLocal(*obj, {1, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.25);
  // The delay takes 0.25 of this tick and the other 0.25 moves the object. Dropping the remainder
  // would make delayed tweens late by up to a frame.
  world.Tick(0.5);
  EXPECT_NEAR(Pos().x, 0.25f, 1e-5);
}

TEST_F(EngineTween, LoopsRestartYoyoAndEndless) {
  struct Case {
    LoopType type;
    int loops;
    double elapsed;
    float x;
    bool active;
  };
  // At 1.25 the second Yoyo loop is a quarter of the way back, so x = 0.75. Incremental starts a
  // loop where the last one ended, so 1.5 seconds give 1 + 0.5. The endless tween has done ten
  // loops at 10.25, an even number, so it is heading forward at 0.25.
  const Case cases[] = {
      {LoopType::Yoyo, 2, 1.25, 0.75f, true},  // on the way back
      {LoopType::Yoyo, 2, 2.5, 0.0f, false},   // there and back: ends at the start
      {LoopType::Yoyo, 3, 3.5, 1.0f, false},   // odd count ends at the end
      {LoopType::Restart, 2, 1.25, 0.25f, true},
      {LoopType::Restart, 2, 2.5, 1.0f, false},
      {LoopType::Incremental, 2, 1.5, 1.5f, true},
      {LoopType::Yoyo, -1, 10.25, 0.25f, true},  // endless
  };
  for (const Case& c : cases) {
    World w;
    SceneObject* o = w.CreateObject("O");
    Tween t =
        w.Tweens().MoveLocal(*o, {1, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    // Uneven frames, so loop ends fall inside frames.
    double left = c.elapsed;
    while (left > 1e-9) {
      double dt = std::min(left, 0.25);
      w.Tick(dt);
      left -= dt;
    }
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, c.x, 1e-4)
        << static_cast<int>(c.type) << " loops " << c.loops << " at " << c.elapsed;
    // A tween with a finite loop count becomes inactive once they have run; a count of -1 keeps it
    // active.
    EXPECT_EQ(t.IsActive(), c.active);
  }
}

TEST_F(EngineTween, OneLongFrameRunsSeveralLoopsAndCompletes) {
  int updates = 0;
  bool done = false;
  tweens.MoveLocal(*obj, {1, 0, 0}, 0.1)
      .SetLoops(4, LoopType::Yoyo)
      .OnUpdate([&] { ++updates; })
      .OnComplete([&] { done = true; });
  // The tick is longer than all four loops of 0.1 together. Each finished loop still gets its own
  // update, and the even Yoyo count puts the object back at its start.
  world.Tick(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(Pos().x, 0);
  EXPECT_EQ(updates, 4) << "each finished loop reports its end value";
}

TEST_F(EngineTween, UnscaledTweensRunAtTimeScaleZero) {
  SceneObject* other = world.CreateObject("Other");
  tweens.MoveLocal(*obj, {1, 0, 0}, 1).SetEase(Ease::Linear).SetUnscaled();
  tweens.MoveLocal(*other, {1, 0, 0}, 1).SetEase(Ease::Linear);
  world.SetTimeScale(0);
  world.Tick(0.5);
  EXPECT_NEAR(Pos().x, 0.5f, 1e-5);
  EXPECT_EQ(other->GetTransform().LocalPosition().x, 0);
  world.SetTimeScale(2);
  // At scale 2 this tick is 0.25 seconds for the unscaled tween (0.5 + 0.25 = 0.75) and 0.5 for
  // the scaled one, which stood still until now.
  world.Tick(0.25);
  EXPECT_NEAR(Pos().x, 0.75f, 1e-5);
  EXPECT_NEAR(other->GetTransform().LocalPosition().x, 0.5f, 1e-5);
}

TEST_F(EngineTween, FixedUpdateTweensStepInFixedSteps) {
  tweens.MoveLocal(*obj, {1, 0, 0}, 0.1).SetEase(Ease::Linear).SetUpdate(engine::UpdateMode::Fixed);
  world.Tick(0.03);  // one fixed step of 0.02
  // One step of 0.02 out of 0.1 gives 0.2. A tween driven by the frame time would already be at
  // 0.3.
  EXPECT_NEAR(Pos().x, 0.2f, 1e-5);
  world.Tick(0.01);  // 0.04 owed in all: the second step
  EXPECT_NEAR(Pos().x, 0.4f, 1e-5);
}

TEST_F(EngineTween, KillTweensOfTargetStopsOnlyItsTweens) {
  engine::Image* image = world.CreateObject("Img")->AddComponent<engine::Image>();
  bool completed = false, killed = false;
  Tween move =
      tweens.MoveLocal(*obj, {1, 0, 0}, 1).OnComplete([&] { completed = true; }).OnKill([&] {
        killed = true;
      });
  tweens.Scale(*obj, 2.0f, 1);
  Tween fade = tweens.Fade(*image, 0, 1);
  world.Tick(0.1);
  // Two tweens belong to obj, the move and the scale; the fade targets an image on another object
  // and goes on. A plain kill runs OnKill but not OnComplete.
  EXPECT_EQ(tweens.KillTweensOf(obj), 2);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_TRUE(killed);
  EXPECT_TRUE(fade.IsActive());
  // Remembers where the kill left the object, to show that the next tick no longer moves it.
  float x = Pos().x;
  world.Tick(0.5);
  EXPECT_EQ(Pos().x, x);
  EXPECT_LT(image->color.a, 1);

  // Killing with completion jumps to the end and runs the callback.
  EXPECT_EQ(tweens.KillTweensOf(image, true), 1);
  // The fade was still partway here, so an alpha of exactly 0 comes from the jump to the end.
  EXPECT_EQ(image->color.a, 0);
}

TEST_F(EngineTween, CompletionOrderIsCreationOrder) {
  std::vector<std::string> order;
  // All four are due within the single 0.5 tick, and the callbacks follow creation order, not due
  // time: this one, due at 0.2, comes before the one due at 0.05.
  tweens.DelayedCall(0.2, [&] { order.push_back("late call"); });
  tweens.MoveLocal(*obj, {1, 0, 0}, 0.1).OnComplete([&] { order.push_back("move"); });
  tweens.DelayedCall(0.05, [&] { order.push_back("early call"); });
  tweens.Value(0, 1, 0.1, [](float) {}).OnComplete([&] {
    order.push_back("value");
    // Made during the tween phase: it first steps next frame.
    tweens.DelayedCall(0, [&] { order.push_back("chained"); });
  });
  world.Tick(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"late call", "move", "early call", "value"}));
  world.Tick(0.01);
  EXPECT_EQ(order.back(), "chained");
}

TEST_F(EngineTween, DestroyedTargetStopsSilently) {
  bool done = false;
  Tween t = tweens.MoveLocal(*obj, {1, 0, 0}, 1).OnComplete([&] { done = true; });
  world.Tick(0.1);
  world.Destroy(obj);
  // The object is released at the end of this frame, so the tween must let go of it by then. The
  // next tick runs past the tween's full second, where OnComplete would otherwise have been
  // called.
  world.Tick(0.1);
  world.Tick(2);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(done);
}

TEST_F(EngineTween, RelativeRotationTurnsFully) {
  // Relative, because a turn of 360 degrees ends in the orientation it began with; an absolute
  // rotation taking the short way would have nothing to do. A quarter of it, -90 degrees about Y,
  // turns forward from +Z to -X.
  tweens.RotateLocal(*obj, {0, -360, 0}, 6).SetRelative().SetEase(Ease::Linear);
  world.Tick(1.5);  // a quarter of the turn
  Vector3 f = obj->GetTransform().Forward();
  EXPECT_NEAR(f.x, -1, 1e-4);
  EXPECT_NEAR(f.z, 0, 1e-4);
  // At 4.5 of 6 seconds the turn stands at -270 degrees, which points forward to +X.
  world.Tick(3);
  f = obj->GetTransform().Forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
  world.Tick(1.5);
  f = obj->GetTransform().Forward();
  EXPECT_NEAR(f.z, 1, 1e-4);
}

TEST_F(EngineTween, AbsoluteRotationTakesTheShortWay) {
  obj->GetTransform().SetLocalEulerAngles({0, 350, 0});
  tweens.RotateLocal(*obj, {0, 10, 0}, 1).SetEase(Ease::Linear);
  // The short way from 350 to 10 is 20 degrees through 0, so halfway is 0; the long way round
  // would be at 180.
  world.Tick(0.5);
  float y = obj->GetTransform().LocalEulerAngles().y;
  // Angles above 180 are folded to negative ones, so that 359.999 counts as close to 0.
  EXPECT_NEAR(y < 180 ? y : y - 360, 0, 1e-3);
}

TEST_F(EngineTween, CatmullRomPathPassesThroughWaypointsAtConstantSpeed) {
  // The first waypoint is where the object already is.
  std::vector<Vector3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  tweens.Path(*obj, points, 3, engine::PathSpace::Local, 10).SetEase(Ease::Linear);
  world.Tick(1);
  // Three sections of equal length in 3 seconds make one unit per second, so each whole second
  // falls on a waypoint.
  EXPECT_NEAR(Pos().x, 1, 1e-3);
  world.Tick(1);
  EXPECT_NEAR(Pos().x, 2, 1e-3);
  world.Tick(1);
  EXPECT_EQ(Pos(), (Vector3{3, 0, 0}));

  // A bent path still goes through its corner point.
  SceneObject* o2 = world.CreateObject("O2");
  bool passed = false;
  // This path does not list the object's own position, so the motion first runs from the origin to
  // the corner. About 10 units in one second is about 0.1 per tick of 0.01, fine enough for a
  // sample to fall within 0.3 of the corner.
  tweens.Path(*o2, {{0, 0, 5}, {5, 0, 5}}, 1, engine::PathSpace::World, 10)
      .SetEase(Ease::Linear)
      .OnUpdate([&] {
        if (Vector3::Distance(o2->GetTransform().Position(), {0, 0, 5}) < 0.3f) passed = true;
      });
  for (int i = 0; i < 100; ++i) world.Tick(0.01);
  EXPECT_TRUE(passed);
  EXPECT_EQ(o2->GetTransform().Position(), (Vector3{5, 0, 5}));
}

TEST_F(EngineTween, JumpHopsAndLandsOnTheTarget) {
  obj->GetTransform().SetLocalPosition({2, 0, 0});
  // Height 1 and three hops in 1.2 seconds, so one hop takes 0.4 and peaks at 0.2. The target
  // equals the start, which leaves just the vertical motion to check.
  tweens.JumpLocal(*obj, {2, 0, 0}, 1, 3, 1.2).SetEase(Ease::Linear);
  world.Tick(0.2);  // the top of the first hop
  EXPECT_NEAR(Pos().y, 1, 1e-4);
  world.Tick(0.2);  // landing between hops
  EXPECT_NEAR(Pos().y, 0, 1e-4);
  world.Tick(1);
  EXPECT_EQ(Pos(), (Vector3{2, 0, 0}));
}

TEST_F(EngineTween, UiMaterialAndValueTargets) {
  SceneObject* ui = world.CreateObject("Ui");
  auto* rt = ui->AddComponent<engine::RectTransform>();
  auto* image = ui->AddComponent<engine::Image>();
  auto material = std::make_shared<engine::Material>("Print");
  float value = 0;
  tweens.MoveAnchoredX(*rt, -447, 1).SetEase(Ease::Linear);
  tweens.FillAmount(*image, 0, 1).SetEase(Ease::Linear);
  // Runs for 4 seconds, so after 0.5 it is an eighth of the way from 0 to 1, giving 0.125.
  tweens.MaterialFloat(*material, "_FadeColor", 1, 4).SetEase(Ease::Linear);
  tweens.MaterialColor(*material, "_Color", engine::Color(1, 0, 0, 1), 1).SetEase(Ease::Linear);
  tweens.Value(10, 20, 1, [&](float v) { value = v; }).SetEase(Ease::Linear);
  auto* shadow = ui->AddComponent<engine::Shadow>();
  shadow->effectColor.a = 1;
  // The delay leaves 0.25 seconds of the tick for the fade, so alpha falls from 1 to 0.75.
  tweens.Fade(*shadow, 0, 1).SetEase(Ease::Linear).SetDelay(0.25);
  world.Tick(0.5);
  EXPECT_NEAR(rt->anchoredPosition.x, -223.5f, 1e-3);
  EXPECT_NEAR(image->fillAmount, 0.5f, 1e-5);
  EXPECT_NEAR(material->GetFloat("_FadeColor"), 0.125f, 1e-5);
  EXPECT_NEAR(material->GetColor("_Color").g, 0.5f, 1e-5);
  EXPECT_NEAR(value, 15, 1e-4);
  EXPECT_NEAR(shadow->effectColor.a, 0.75f, 1e-5);
  EXPECT_TRUE(tweens.IsTweening(ui)) << "anchored moves are tweens of the element's object";
  // The material is a target in its own right: the float and the colour tween are both found by
  // its address.
  EXPECT_EQ(tweens.KillTweensOf(material.get()), 2);
}

TEST_F(EngineTween, UnknownEaseNameIsLoggedAndIgnored) {
  engine::LogCapture capture;
  // The second call takes the ease by name. An unknown name leaves the earlier choice in place, so
  // the tween stays linear and is at 0.5 halfway.
  tweens.MoveLocal(*obj, {1, 0, 0}, 1).SetEase(Ease::Linear).SetEase("Wobble");
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Unknown ease \"Wobble\""}));
  world.Tick(0.5);
  EXPECT_NEAR(Pos().x, 0.5f, 1e-5);
}

}  // namespace
