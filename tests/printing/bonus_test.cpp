// The bonus objects around the printer: the flying bonus and its layer, the circular badge, the
// tap button's charge, the speed streaks, the fast-forward fade, the debug speed button, the
// animated cash value and the 2D/3D switch.
#include "printing_fixture.h"

#include "economy/ads_port.h"
#include "economy/tracking_port.h"
#include "platform/engine/camera.h"
#include "platform/engine/collider.h"
#include "printing/bonus_ab_test.h"
#include "printing/bonus_layer.h"
#include "printing/bonus_object.h"
#include "printing/cash_tween.h"
#include "printing/circle_bonus.h"
#include "printing/fast_forward_fx.h"
#include "printing/japanese_sun.h"
#include "printing/picto_ad.h"
#include "printing/print_layers.h"
#include "printing/speed_button.h"
#include "printing/speed_fx_script.h"

#include <algorithm>
#include <cmath>

namespace {

// Acts as the tracking port for as long as it lives and turns an event into one line: its name,
// then key=value pairs. Parameters that are not strings are left out, so expected lines list the
// text values alone.
class Tracker : public TrackingPort {
 public:
  Tracker() { SetInstance(this); }
  ~Tracker() override { Clear(this); }
  void LogAppEvent(std::string_view name, std::optional<float>, const TrackingParameters& p,
                   TrackingChannel) override {
    std::string line(name);
    for (const auto& [key, value] : p)
      if (const auto* text = std::get_if<std::string>(&value)) line += " " + key + "=" + *text;
    events.push_back(line);
  }
  std::vector<std::string> events;
};

// Answers within the call: ShowRewarded notes the placement and passes watch to the callback at
// once, so a test sees the whole flow without waiting. ready starts as false, so a test that wants
// a video has to turn it on.
class Ads : public AdsPort {
 public:
  Ads() { SetInstance(this); }
  ~Ads() override { Clear(this); }
  bool IsAdOnScreen() const override { return false; }
  bool IsRewardedAdAvailable() const override { return ready; }
  void ShowRewarded(std::string placement, std::function<void(bool)> callback) override {
    shown.push_back(placement);
    if (callback) callback(watch);
  }
  bool ready = false;
  bool watch = true;
  std::vector<std::string> shown;
};

// Becomes the tutorial port when it is constructed, so a test that declares it halfway runs its
// first part without one. The test sets running and target; steps counts the requests to move on.
class Tutorial : public TutorialPort {
 public:
  Tutorial() { SetInstance(this); }
  ~Tutorial() override { Clear(this); }
  bool IsStepOnScreen() const override { return running; }
  engine::SceneObject* CurrentButtonTarget() const override { return target; }
  void NextTutoStep() override { ++steps; }
  bool running = false;
  engine::SceneObject* target = nullptr;
  int steps = 0;
};

// Fields not set here keep their defaults. The popup picture's name turns up again in the ad popup
// calls that the tests expect.
BonusTemplate Bonus(std::string id, bool requireAd = true) {
  BonusTemplate t;
  t.BonusId = std::move(id);
  t.RequireAd = requireAd;
  t.PopupImage = "picture";
  t.CircleBonusImage = "badge";
  return t;
}

// Builds a bonus layer with its camera, badge and speed effect in code. The tracker and the ads
// are members, so they are registered before SetUp runs; a Tutorial is added by the tests that
// need one.
class BonusTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    AddModel("Block", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    BuildBonusLayer();
    Boot();
    // Tests pass these positions to SpawnBonus: 0 needs an ad, 1 does not, and 2 is the first
    // index out of range.
    gm->BonusPrefabs = {Bonus("CashBonus"), Bonus("SpeedBonus", false)};
  }

  void BuildBonusLayer() {
    engine::SceneObject* o = world->CreateObject("BonusLayer");
    // The layer sits 100 units above the printed model and has a camera of its own, 30 units away
    // from it along z.
    o->GetTransform().SetPosition({0, 100, 0});
    engine::SceneObject* content = world->CreateObject("Layer", o);
    engine::SceneObject* camera = world->CreateObject("BonusCamera", o);
    camera->GetTransform().SetLocalPosition({0, 0, -30});
    // Kept under the template root and not in the layer, because spawned bonuses are copies of it.
    // The sphere collider gives the copies something that a tap can hit.
    engine::SceneObject* visual = world->CreateObject("FlyingBonus", world->TemplateRoot());
    visual->SetLayer(print_layers::kBonus);
    visual->AddComponent<engine::SphereCollider>()->SetRadius(1.5f);
    engine::SceneObject* fx = world->CreateObject("SpeedFX", o);
    fx->AddComponent<engine::MeshRenderer>()->SetMaterial(
        std::make_shared<engine::Material>("Streaks"));
    engine::SceneObject* badge = world->CreateObject("CircleBonus", o);
    engine::SceneObject* badgeRoot = world->CreateObject("Root", badge);
    engine::SceneObject* picto = world->CreateObject("AdPicto", badgeRoot);
    circle = badge->AddComponent<CircleBonus>();
    circle->Root = badgeRoot;
    circle->AdPictoRoot = picto;
    circle->AdPictoImage = picto->AddComponent<engine::Image>();
    circle->ImageFill = badgeRoot->AddComponent<engine::Image>();
    circle->HotZone = world->CreateObject("HotZone", badgeRoot)->AddComponent<engine::Image>();
    layer = o->AddComponent<BonusLayer>();
    layer->Layer = content;
    layer->BonusCamera = camera->AddComponent<engine::Camera>();
    layer->FlyingBonusVisual = visual;
    layer->CircleBonus = circle;
    speedFx = o->AddComponent<SpeedFXScript>();
    speedFx->speedFXObject = fx;
    layer->SpeedFX = speedFx;
  }

  // Presses the screen where the flying bonus is, for one frame.
  void TapOn(engine::Vector3 world_) {
    // Pointer input is in screen coordinates, so the point is projected through the bonus camera.
    // The frame after the release leaves the pointer up for the next tap.
    engine::Vector3 screen = layer->BonusCamera->WorldToScreenPoint(world_);
    world->GetInput().FeedPointerDown({screen.x, screen.y});
    Frame();
    world->GetInput().FeedPointerUp({screen.x, screen.y});
    Frame();
  }

  BonusLayer* layer = nullptr;
  CircleBonus* circle = nullptr;
  SpeedFXScript* speedFx = nullptr;
  Tracker tracker;
  Ads ads;
};

TEST_F(BonusTest, ALayerHoldsOneFlyingBonusAndNoneDuringTheTutorial) {
  engine::LogCapture log;
  // The second argument picks the form: false spawns the flying bonus, true offers the badge.
  EXPECT_TRUE(layer->SpawnBonus(0, false));
  EXPECT_TRUE(layer->Layer->ActiveSelf());
  EXPECT_EQ(tracker.events, (std::vector<std::string>{"bonus_displayed bonus=CashBonus"}));
  EXPECT_FALSE(layer->SpawnBonus(1, false));
  EXPECT_TRUE(log.Contains("Arleady a bonus on layer, aborting spawning another one"));
  EXPECT_FALSE(layer->SpawnBonus(2, false));  // no such template
  EXPECT_FALSE(layer->SpawnBonus(-1, true));

  // Taking the bonus empties the layer, so the refusals below come from the tutorial and not from
  // a bonus that is still in the way.
  layer->FlyingBonus()->OnTapped();
  Frame();
  Tutorial tutorial;
  tutorial.running = true;
  EXPECT_FALSE(layer->SpawnBonus(0, false));
  EXPECT_FALSE(layer->SpawnBonus(0, true));
  EXPECT_EQ(layer->FlyingBonus(), nullptr);
}

TEST_F(BonusTest, ARefusedSpawnIsLoggedOncePerFlyingBonus) {
  const std::string refused = "Arleady a bonus on layer, aborting spawning another one";
  auto refusals = [&](const engine::LogCapture& log) {
    // Counts the lines that equal the message exactly, so other log output does not disturb the
    // result.
    auto texts = log.Texts();
    return std::count(texts.begin(), texts.end(), refused);
  };
  engine::LogCapture log;
  ASSERT_TRUE(layer->SpawnBonus(0, false));
  // Five refused spawns leave one line: the report belongs to the bonus that blocks the layer, not
  // to the single attempt.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(layer->SpawnBonus(0, false));
  EXPECT_EQ(refusals(log), 1);
  // The next bonus that blocks the layer is reported again.
  layer->FlyingBonus()->OnTapped();
  Frame();
  ASSERT_EQ(layer->FlyingBonus(), nullptr);
  ASSERT_TRUE(layer->SpawnBonus(0, false));
  EXPECT_FALSE(layer->SpawnBonus(0, false));
  EXPECT_FALSE(layer->SpawnBonus(0, false));
  EXPECT_EQ(refusals(log), 2);
}

TEST_F(BonusTest, AFlyingBonusCrossesInTakeBonusDurationOfRealTimeAndIsLost) {
  world->SetTimeScale(4);  // a speed bonus does not hurry it
  ASSERT_TRUE(layer->SpawnBonus(0, false));
  Frame();
  engine::Vector3 start = layer->FlyingBonus()->GetTransform().LocalPosition();
  // The bonus may enter from either side, hence the absolute value. The tolerance leaves room for
  // the way it covers in its first frame.
  EXPECT_NEAR(std::fabs(start.x), 13, 0.5f);
  EXPECT_NEAR(start.z, 4, 1e-3);
  // One second before the end it is still there, and 0.1 s past the end it is gone. If it followed
  // the time scale of 4, it would have left after a quarter of the duration.
  RunFor(gm->TakeBonusDuration - 1);
  EXPECT_NE(layer->FlyingBonus(), nullptr);
  RunFor(1.1);
  EXPECT_EQ(layer->FlyingBonus(), nullptr);
  EXPECT_FALSE(layer->Layer->ActiveSelf());
  EXPECT_TRUE(hud.calls.empty());  // lost, nothing granted
}

TEST_F(BonusTest, ATapThroughTheBonusCameraTakesTheFlyingBonus) {
  ads.ready = true;
  ASSERT_TRUE(layer->SpawnBonus(0, false));
  Frame();
  engine::Vector3 at = layer->FlyingBonus()->GetTransform().Position();
  hud.pointerOverUi = true;  // over the HUD: ignored
  TapOn(at);
  ASSERT_NE(layer->FlyingBonus(), nullptr);
  hud.pointerOverUi = false;
  // The bonus flew on during the two frames of the ignored tap, so its position is read again.
  TapOn(layer->FlyingBonus()->GetTransform().Position());
  EXPECT_EQ(layer->FlyingBonus(), nullptr);
  EXPECT_EQ(tracker.events.back(), "BonusClicked id=CashBonus mode=flying");
  EXPECT_EQ(ads.shown, std::vector<std::string>{"CashBonus"});  // the video's placement
  EXPECT_EQ(hud.calls.back().rfind("GiveBonus CashBonus", 0), 0u) << hud.calls.back();
}

TEST_F(BonusTest, TakingABonusGoesThroughTheAdAsTheTemplateSays) {
  struct Case {
    const char* what;
    BonusTemplate bonus;
    bool friendly, videoReady;
    const char* call;  // what the player is shown first
    int videos;
  };
  // Asks for the popup although a video is ready, so no video has been shown when Take returns.
  BonusTemplate confirm = Bonus("CashBonus");
  confirm.AlwaysShowConfirmPopup = true;
  // Take starts a video directly in the last row alone. In the others either no ad is needed or a
  // popup comes first, so the expected number of videos is 0.
  const Case cases[] = {
      {"no ad needed", Bonus("CashBonus", false), false, true, "GiveBonus", 0},
      {"friendly popups", Bonus("CashBonus"), true, true, "ShowFriendlyBonus", 0},
      {"no video ready", Bonus("CashBonus"), false, false, "ShowAdPopup picture CashBonusPopup", 0},
      {"always confirm", confirm, false, true, "ShowAdPopup picture CashBonusPopup", 0},
      {"video", Bonus("CashBonus"), false, true, "GiveBonus", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hud.calls.clear();
    ads.shown.clear();
    gm->UseFriendlyPopUps = c.friendly;
    ads.ready = c.videoReady;
    BonusObject::Take(c.bonus, "circle");
    EXPECT_EQ(ads.shown.size(), static_cast<size_t>(c.videos));
    if (!c.friendly) {
      ASSERT_FALSE(hud.calls.empty());
      EXPECT_EQ(hud.calls[0].rfind(c.call, 0), 0u) << hud.calls[0];
    }
  }
  // Accepting the ad popup grants the bonus; refusing grants nothing.
  gm->UseFriendlyPopUps = false;
  ads.ready = false;
  hud.calls.clear();
  BonusObject::Take(Bonus("CashBonus"), "flying");
  // The same stored answer is called twice. Refusing leaves the one recorded call, the popup
  // itself; accepting adds the grant, which makes two.
  hud.adPopupAnswer(false);
  EXPECT_EQ(hud.calls.size(), 1u);
  hud.adPopupAnswer(true);
  EXPECT_EQ(hud.calls.size(), 2u);
}

TEST_F(BonusTest, TheBadgeOffersOneBonusAtATime) {
  gm->UseFriendlyPopUps = true;  // no pictogram: the bonus is granted without a video
  EXPECT_TRUE(layer->SpawnBonus(0, true));
  EXPECT_TRUE(circle->Root->ActiveSelf());
  EXPECT_FALSE(circle->AdPictoRoot->ActiveSelf());
  EXPECT_TRUE(circle->HotZone->raycastTarget);
  EXPECT_FALSE(layer->SpawnBonus(1, true));  // ignored while shown
  // The badge still holds the first template, so the refused offer did not replace it.
  EXPECT_EQ(circle->_thisBonus->BonusId, "CashBonus");
  RunFor(0.3);
  EXPECT_NEAR(circle->Root->GetTransform().LocalScale().x, 1.2f, 1e-3);

  circle->ClickDown();
  // The click closes the offer at once: no frame has run before these checks. The hot zone stops
  // taking presses too, so a closed badge does not block what lies behind it.
  EXPECT_FALSE(circle->IsShown());
  EXPECT_FALSE(circle->HotZone->raycastTarget);
  EXPECT_EQ(tracker.events.back(), "BonusClicked id=CashBonus mode=circle");

  gm->UseFriendlyPopUps = false;
  // The same template now shows its pictogram, because with friendly popups off it leads to a
  // video.
  EXPECT_TRUE(layer->SpawnBonus(0, true));
  EXPECT_TRUE(circle->AdPictoRoot->ActiveSelf());
  EXPECT_EQ(circle->AdPictoImage->sprite, circle->NewAdSprite);
  RunFor(gm->TakeBonusDuration + 0.1);  // the fill runs out: the offer closes
  EXPECT_FALSE(circle->IsShown());
  EXPECT_FALSE(circle->Root->ActiveSelf());
}

TEST_F(BonusTest, TheSpeedEffectFadesInOverOneSecondAndOutOverTwo) {
  layer->SetSpeedEffect(true);
  EXPECT_TRUE(speedFx->isActive);
  EXPECT_TRUE(speedFx->speedFXObject->ActiveSelf());
  // The extra 0.05 s lets the last step of the fade land before the value is read.
  RunFor(1.05);
  EXPECT_NEAR(speedFx->speedMAT->GetFloat("_Fade"), SpeedFXScript::kShown, 1e-4);
  layer->SetSpeedEffect(false);
  RunFor(1);
  // Switching off only starts the fade: the streaks stay active for its two seconds, or they would
  // vanish at once.
  EXPECT_TRUE(speedFx->isActive);  // still fading out
  RunFor(1.05);
  EXPECT_FALSE(speedFx->isActive);
  EXPECT_FALSE(speedFx->speedFXObject->ActiveSelf());
  EXPECT_NEAR(speedFx->speedMAT->GetFloat("_Fade"), SpeedFXScript::kHidden, 1e-4);
  speedFx->ChangeSpeedFXColor({1, 0, 0, 1});
  EXPECT_EQ(speedFx->speedMAT->GetColor("_Color2").g, 0);
}

// Builds a tap button by hand and hands it to the game manager after Boot. The button's own object
// is its Target, which the tutorial test uses as the target of its step.
class TapButtonTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    AddModel("Block", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    engine::SceneObject* o = world->CreateObject("TapButton");
    tap = o->AddComponent<TapButtonScript>();
    tap->VisibleRoot = world->CreateObject("Visible", o);
    tap->FillImage = tap->VisibleRoot->AddComponent<engine::Image>();
    // The image that takes presses is separate from the gauge, so a test can check on its own that
    // a hidden button cannot be pressed.
    tap->RaycastImage =
        world->CreateObject("Hot", tap->VisibleRoot.Get())->AddComponent<engine::Image>();
    tap->Target = o;
    Boot();
    gm->TapButton = tap;
  }
  TapButtonScript* tap = nullptr;
};

TEST_F(TapButtonTest, FourTapsFillTheGaugeToItsTop) {
  // No frame runs between the taps, so nothing drains and the gauge reaches its limit exactly.
  for (int i = 0; i < 4; ++i) tap->OnClick();
  EXPECT_NEAR(tap->Value(), 1.25f, 1e-6);  // 4 × 0.33 = 1.32, clamped
  EXPECT_NEAR(tap->FillImage->fillAmount, 1.25f, 1e-6);
  RunFor(0.35);
  EXPECT_NEAR(tap->Owner().GetTransform().LocalScale().x, 1, 1e-4);  // the press bounced back
}

TEST_F(TapButtonTest, AFullChargeDrainsInTwoAndAHalfRealSecondsAtAnyTimeScale) {
  // Scale 0 halts game time and 8 hurries it; the drain has to be the same in each case, since it
  // counts real seconds.
  for (double scale : {1.0, 0.0, 8.0}) {
    SCOPED_TRACE(scale);
    world->SetTimeScale(scale);
    tap->_tapFillRatio = 1;
    RunFor(1.25);
    // After 1.25 of the 2.5 seconds half of the charge is left.
    EXPECT_NEAR(tap->Value(), 0.5f, 0.01f);
    RunFor(1.3);
    EXPECT_LT(tap->Value(), 0);
    EXPECT_GT(tap->Value(), -0.01f);  // at rest one frame's decay below 0
    // The line speed depends on the charge, so a value slightly below 0 must still give a number;
    // a fractional power of a negative value, for example, would be NaN.
    EXPECT_FALSE(std::isnan(gm->GetHeadPrintLineSpeed()));
    RunFor(1);
    EXPECT_GT(tap->Value(), -0.01f);  // and stays there
  }
}

TEST_F(TapButtonTest, InTheTutorialOnlyItsOwnStepShowsItAnd3100CashMovesOn) {
  Tutorial tutorial;
  tutorial.running = true;
  Frame();
  EXPECT_FALSE(tap->VisibleRoot->ActiveSelf());
  EXPECT_FALSE(tap->RaycastImage->raycastTarget);
  // The button shows during a tutorial once the current step points at it, that is, at its Target.
  tutorial.target = tap->Target.Get();
  Frame();
  EXPECT_TRUE(tap->VisibleRoot->ActiveSelf());
  // Being shown does not end the step; that waits for the balance set below.
  EXPECT_EQ(tutorial.steps, 0);
  // The save writes nothing during a tutorial, so the cash is set directly.
  gm->GetSave()->GetSceneSave(0, false)->currencyBalance = HugeNumber(3100);
  Frame();
  EXPECT_EQ(tutorial.steps, 1);
}

TEST_F(PrintingTest, SpeedButtonDoublesToThirtyTwoAndHalvesToOne) {
  AddModel("Block", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
  Boot();
  engine::SceneObject* o = world->CreateObject("SpeedButton");
  auto* button = o->AddComponent<SpeedButton>();
  button->Label = o->AddComponent<engine::Text>();
  Frame();
  EXPECT_EQ(button->Label->text, "Speed X1");
  button->OnSlowDownClick();
  // Speed 1 is the lower limit, so slowing down from there changes nothing.
  EXPECT_EQ(button->speed, 1);
  std::vector<int> speeds;
  for (int i = 0; i < 6; ++i) {
    button->OnClick();
    speeds.push_back(button->speed);
  }
  // Five doublings lead from 1 to 32, and the sixth click is held there. The world's time scale
  // follows the button.
  EXPECT_EQ(speeds, (std::vector<int>{2, 4, 8, 16, 32, 32}));
  EXPECT_EQ(world->Time().timeScale, 32);
  EXPECT_EQ(button->Label->text, "Speed X32");
  button->OnSlowDownClick();
  EXPECT_EQ(button->speed, 16);
}

TEST_F(PrintingTest, CashTweenAnimatesRisesAndJumpsOnFalls) {
  CashTween cash;
  std::vector<double> seen;
  cash.OnCashUpdate = [&](const HugeNumber& v) { seen.push_back(v.ToLossyDouble()); };
  // With true the value is shown within the call, so one update has arrived before any frame runs.
  cash.SetValue(HugeNumber(100), true);
  EXPECT_EQ(seen, std::vector<double>{100});
  cash.SetValue(HugeNumber(200), false);
  // After 0.1 s the animation is between the two amounts, and 0.2 s later it has ended on the
  // target itself.
  RunFor(0.1);
  EXPECT_GT(cash._currentValue.ToLossyDouble(), 100);
  EXPECT_LT(cash._currentValue.ToLossyDouble(), 200);
  RunFor(0.2);
  EXPECT_DOUBLE_EQ(cash._currentValue.ToLossyDouble(), 200);
  std::size_t updates = seen.size();
  // Comparing the number of updates shows that no new animation was started, which the unchanged
  // value alone would not prove.
  cash.SetValue(HugeNumber(200), false);  // the same target: nothing
  RunFor(0.3);
  EXPECT_EQ(seen.size(), updates);
  cash.SetValue(HugeNumber(50), false);  // a fall shows at once
  EXPECT_EQ(seen.back(), 50);
  cash.Refresh();
  EXPECT_EQ(seen.back(), 50);
}

TEST_F(PrintingTest, FastForwardFadeIgnoresASecondPlayUntilStopped) {
  engine::SceneObject* o = world->CreateObject("FastForwardFX");
  engine::SceneObject* fade = world->CreateObject("Fade", o);
  auto* image = fade->AddComponent<engine::Image>();
  auto* fx = o->AddComponent<FastForwardFX>();  // at creation: hides the fade
  fx->FadeImage = image;
  // The image was assigned after the component had been created, so the fade is hidden here by
  // hand.
  fade->SetActive(false);
  int called = 0;
  fx->Play(1, [&] { ++called; });
  EXPECT_TRUE(fade->ActiveSelf());
  // Play sets the fade to half opacity within the call; it reaches full opacity as the second
  // passes.
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);
  // The callbacks add 1, 10 and 100, so the total tells which of them ran: 1 means that this one
  // was dropped, and 101 at the end that the last one was accepted.
  fx->Play(1, [&] { called += 10; });
  RunFor(1.1);
  EXPECT_EQ(called, 1);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  // Stop fades the image back to clear and lets the next Play through again.
  fx->Stop();
  RunFor(1.1);
  EXPECT_FLOAT_EQ(image->color.a, 0);
  fx->Play(0.5, [&] { called += 100; });
  RunFor(0.6);
  EXPECT_EQ(called, 101);
  EXPECT_EQ(FastForwardFX::Instance(), fx);
}

TEST_F(PrintingTest, SunsTurnInRealTimeAndTheBonusFormFollowsBonus3D) {
  AddModel("Block", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
  Boot();
  auto* sun = world->CreateObject("Sun")->AddComponent<JapaneseSun>();
  // With game time halted, the turn of 10 in two seconds can only come from real time.
  world->SetTimeScale(0);
  RunFor(2);
  EXPECT_NEAR(sun->currentRot, 10, 0.1);
  world->SetTimeScale(1);

  for (bool threeD : {false, true}) {
    // Set before the object is made, so the component finds the value from its start; a new object
    // is built for each of the two forms.
    gm->Bonus3D = threeD;
    engine::SceneObject* o = world->CreateObject("BonusAB");
    auto* ab = o->AddComponent<BonusABTest>();
    ab->Root2D = world->CreateObject("Root2D", o);
    ab->Root3D = world->CreateObject("Root3D", o);
    Frame();
    EXPECT_EQ(ab->Root2D->ActiveSelf(), !threeD);
    EXPECT_EQ(ab->Root3D->ActiveSelf(), threeD);
  }
}

}  // namespace

namespace {

// The video pictogram of the 3D flying bonus: which picture, and whether it shows at all.
TEST_F(BonusTest, ThePictogramOfA3DBonusShowsOnlyForAnAdBonusWhenAskedAndPicksItsPicture) {
  // Attached to the model and not to a spawned bonus, so the copies made by SpawnBonus bring the
  // pictogram along.
  PictoAd* model = PictoAd::AttachTo(*layer->FlyingBonusVisual);
  ASSERT_EQ(model->PictoRenderers.size(), 2u);
  struct Case {
    bool show, alternative, requireAd;
  };
  // The pictogram may show only in the second and third case, where it is both asked for and the
  // bonus needs an ad. The two combinations left out have neither.
  for (Case c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, true},
                 Case{true, false, false}, Case{true, true, false}, Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "show " << c.show << " alternative " << c.alternative
                                    << " requireAd " << c.requireAd);
    gm->ShowPictoAdOn3DBonus = c.show;
    gm->UseAlternativePictoAd = c.alternative;
    gm->BonusPrefabs = {Bonus("CashBonus", c.requireAd)};
    ASSERT_TRUE(layer->SpawnBonus(0, false));
    Frame();
    BonusObject* bonus = layer->FlyingBonus();
    ASSERT_NE(bonus, nullptr);
    // Looked up through the spawned bonus, so this is the copy's component. Its renderer
    // references must point into the copy as well, or changes would land on the model.
    auto* picto = bonus->Owner().Find("PictoAd")->GetComponent<PictoAd>();
    ASSERT_NE(picto, nullptr);
    ASSERT_EQ(picto->PictoRenderers.size(), 2u);
    for (const auto& renderer : picto->PictoRenderers) {
      ASSERT_TRUE(renderer);
      // The copy's renderers, not the model's.
      EXPECT_TRUE(renderer->Owner().IsChildOf(bonus->Owner()));
      EXPECT_EQ(renderer->Enabled(), c.show && c.requireAd);
    }
    // The picture is checked even when the pictogram is hidden, because the choice depends on the
    // alternative switch alone.
    EXPECT_EQ(picto->PictoRenderers[1]->GetMaterial()->GetTexture(PictoAd::kSpriteTexture),
              c.alternative ? "video_new" : "video");
    // A layer holds one flying bonus, so this one has to be gone before the next case can spawn
    // its own.
    world->Destroy(&bonus->Owner());
    Frame();
  }
  // Each copy picked its picture on a material of its own: the model still shows the classic.
  EXPECT_EQ(model->PictoRenderers[1]->GetMaterial()->GetTexture(PictoAd::kSpriteTexture), "video");
}

}  // namespace
