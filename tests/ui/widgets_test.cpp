// The game's buttons, the palette-driven colours, the floating gain texts and the desktop's
// house-video overlay.
#include "economy/bonus_offer.h"
#include "ui/ad_button.h"
#include "ui/color_palette.h"
#include "ui/custom_button.h"
#include "ui/default_color.h"
#include "ui/house_video_overlay.h"
#include "ui/pop_up_bonus.h"
#include "ui/pop_up_bonus_hc.h"
#include "ui/pop_up_fast_forward_bonus.h"
#include "ui/pop_up_more_hard_currency.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/pop_up_upgrades.h"
#include "ui/ui_builder.h"
#include "ui_fixture.h"

#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/canvas.h"
#include "platform/haptics.h"
#include "script/runtime/bind.h"
#include "script/runtime/script_event.h"

namespace {

// Palette colours chosen so every state is told apart; restored after each test.
class PaletteScope {
 public:
  PaletteScope() {
    // The local shared pointer is handed to the active palette, which keeps the object alive. The
    // raw pointer in the member lets a test read the colours and edit them live.
    auto palette = std::make_shared<ColorPalette>();
    palette->NeutralButton = {0, 0, 1, 1};
    palette->ButtonInactive = {0.5f, 0.5f, 0.5f, 1};
    palette->NeutralButtonBevel = {0, 0, 0.5f, 1};
    palette->ButtonBevelInactive = {0.2f, 0.2f, 0.2f, 1};
    palette->ButtonTextActive = {1, 1, 1, 1};
    palette->ButtonTextInactive = {0.7f, 0.7f, 0.7f, 1};
    palette->AdButtonActive = {0, 1, 0, 1};
    palette->AdButtonBevelActive = {0, 0.5f, 0, 1};
    palette->FriendlyPopUpButton = {1, 0.5f, 0, 1};
    palette->PoppingTextSimple = {1, 0, 0, 1};
    palette->PoppingTextSimpleBevel = {0.3f, 0, 0, 1};
    palette->LockIcon = {0.1f, 0.2f, 0.3f, 1};
    SetActivePalette(palette);
    // The local variable hides the member of the same name, so the member needs this->.
    this->palette = palette.get();
  }
  ~PaletteScope() { SetActivePalette(nullptr); }
  ColorPalette* palette;
};

class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() {
    canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
  }
  // Builds a button of the wanted kind and ticks once, so it has started and painted itself. A
  // test that must set fields before Start calls MakeButton itself and ticks later.
  template <class B>
  B* Make(const std::string& name) {
    B* b = MakeButton<B>(*canvas, name, "Press", {0, 0});
    world.Tick(1.0 / 60);  // Start
    return b;
  }
  engine::Color Background(CustomButton* b) { return b->BackgroundImage()->color; }

  // Declared first, so the test colours are active before any button is made and are dropped only
  // after the world is gone.
  PaletteScope colours;
  platform::ScopedService<platform::Haptics> haptics{std::make_shared<platform::Haptics>()};
  platform::ScopedService<platform::RewardedVideo> videoSlot{
      std::make_shared<platform::ScriptedRewardedVideo>()};
  platform::ScriptedRewardedVideo* video =
      static_cast<platform::ScriptedRewardedVideo*>(&*videoSlot);
  FakeEconomy economy;
  engine::World world;
  engine::Finger finger{world};
  engine::SceneObject* canvas = nullptr;
};

TEST_F(ButtonTest, APressWithoutListenersDoesNothingAtAll) {
  Make<CustomButton>("Button");
  // The tap reports success because it lands on the button; the zero counts show that without a
  // listener neither the haptic nor the save is reached.
  EXPECT_TRUE(finger.Tap("Canvas/Button"));
  EXPECT_EQ(economy.haptics, 0);
  EXPECT_EQ(economy.saves, 0);
}

TEST_F(ButtonTest, AClickGivesAHapticThenRaisesTheEventThenSaves) {
  CustomButton* b = Make<CustomButton>("Button");
  std::vector<std::string> seen;
  // The listener notes both counts at the moment it runs. One haptic and no save puts it between
  // the two, and the count after the tap shows the save came last.
  b->OnButtonClicked.AddListener([&] {
    seen.push_back("click haptics=" + std::to_string(economy.haptics) +
                   " saves=" + std::to_string(economy.saves));
  });
  ASSERT_TRUE(finger.Tap("Canvas/Button"));
  EXPECT_EQ(seen, std::vector<std::string>{"click haptics=1 saves=0"});
  EXPECT_EQ(economy.saves, 1);
}

TEST_F(ButtonTest, WithoutAGameTheHapticGoesStraightToThePlatform) {
  CustomButton* b = Make<CustomButton>("Button");
  int clicks = 0;
  b->OnButtonClicked.AddListener([&] { ++clicks; });
  // With the economy cleared, the button can't ask the game for its haptic and turns to the
  // platform service, while the click still reaches its listener.
  RewardEconomy::Clear(&economy);
  ASSERT_TRUE(finger.Tap("Canvas/Button"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(haptics->Played(), std::vector<platform::HapticKind>{platform::HapticKind::Selection});
}

TEST_F(ButtonTest, ANonClickableButtonIgnoresPressesAndShowsTheInactiveColours) {
  CustomButton* b = Make<CustomButton>("Button");
  int clicks = 0;
  b->OnButtonClicked.AddListener([&] { ++clicks; });
  EXPECT_EQ(Background(b), colours.palette->NeutralButton);
  EXPECT_EQ(b->LabelText->color, colours.palette->ButtonTextActive);
  EXPECT_EQ(b->Owner().GetComponent<engine::Shadow>()->effectColor,
            colours.palette->NeutralButtonBevel);

  // The new state is painted within this call; no frame passes before the colours are checked.
  b->SetIsClickable(false);
  EXPECT_EQ(Background(b), colours.palette->ButtonInactive);
  EXPECT_EQ(b->LabelText->color, colours.palette->ButtonTextInactive);
  EXPECT_EQ(b->Owner().GetComponent<engine::Shadow>()->effectColor,
            colours.palette->ButtonBevelInactive);
  // The trigger that takes presses is switched off too, so the button isn't merely painted grey.
  EXPECT_FALSE(b->Owner().GetComponent<engine::EventTrigger>()->Enabled());
  finger.Tap("Canvas/Button");
  EXPECT_EQ(clicks, 0);

  // Only the tap after this line may count, so a total of one also proves the earlier tap was
  // dropped.
  b->SetIsClickable(true);
  finger.Tap("Canvas/Button");
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ImagesToDeActivateTakeTheTextColour) {
  CustomButton* b = Make<CustomButton>("Button");
  engine::SceneObject* picto = UiBuilder::Element(b->Owner(), "Picto", {}, {50, 50});
  // The image starts out red, so the inactive text colour can only have come from the
  // SetIsClickable call. It has to be in the list before that call.
  b->imagesToDeActivate.push_back(UiBuilder::AddImage(*picto, "p", {1, 0, 0, 1}, false));
  b->SetIsClickable(false);
  EXPECT_EQ(b->imagesToDeActivate[0]->color, colours.palette->ButtonTextInactive);
}

TEST_F(ButtonTest, AnAdButtonWithoutAdIdIsAPlainButtonWithoutPictogram) {
  AdsManager* ads = world.CreateObject("Ads")->AddComponent<AdsManager>();
  (void)ads;
  AdButton* b = Make<AdButton>("Ad");
  engine::SceneObject* picto = UiBuilder::Element(b->Owner(), "AdImage", {}, {50, 50});
  // The pictogram is attached before Init because Init decides whether it is shown.
  b->AdImage = UiBuilder::AddImage(*picto, "video", engine::Color::White(), false);
  int clicks = 0;
  b->OnButtonClicked.AddListener([&] { ++clicks; });
  b->Init("Get", "");
  EXPECT_FALSE(b->RequireAd);
  EXPECT_FALSE(picto->ActiveSelf());
  // With no video ready, a button that requires an ad would turn unclickable in the next frame.
  // This one stays clickable, and its tap reaches the listener without showing a video.
  video->SetReady(false);
  world.Tick(1.0 / 60);
  EXPECT_TRUE(b->IsClickable());
  ASSERT_TRUE(finger.Tap("Canvas/Ad"));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(video->shownPlacements.empty());
}

TEST_F(ButtonTest, AnAdButtonIsClickableOnlyWhileAVideoIsReadyAndItsOwnerAllows) {
  world.CreateObject("Ads")->AddComponent<AdsManager>();
  AdButton* b = Make<AdButton>("Ad");
  engine::SceneObject* picto = UiBuilder::Element(b->Owner(), "AdImage", {}, {50, 50});
  b->AdImage = UiBuilder::AddImage(*picto, "video", engine::Color::White(), false);
  b->Init("Get x3", "LvlUp");
  EXPECT_TRUE(picto->ActiveSelf());
  struct Case {
    bool ready;
    bool active;
    bool clickable;
  };
  // A ready video and the owner's consent are both needed: taking away either one makes the button
  // unclickable.
  for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    video->SetReady(c.ready);
    b->active = c.active;
    // The frame lets the button take up the new video state and the owner's flag before it is
    // checked.
    world.Tick(1.0 / 60);
    // The two flags print side by side on failure: 01 is the case with no video but a willing
    // owner.
    EXPECT_EQ(b->IsClickable(), c.clickable) << c.ready << c.active;
  }
}

TEST_F(ButtonTest, AnAdButtonPaysItsListenersOnlyAfterAWatchedVideo) {
  world.CreateObject("Ads")->AddComponent<AdsManager>();
  AdButton* b = Make<AdButton>("Ad");
  b->Init("Get x3", "CashBonus");
  std::vector<std::string> seen;
  // The two events mark different moments: the first fires on the tap, whatever comes of the
  // video, and the second only once the video has been watched.
  b->OnAdTriggered.AddListener([&] { seen.push_back("triggered"); });
  b->OnButtonClicked.AddListener([&] { seen.push_back("paid"); });
  // Only the first showing is told to fail. The second has no queued result and counts as watched,
  // which is why one payment follows two triggers.
  video->QueueResult(platform::VideoResult::Failed);
  ASSERT_TRUE(finger.Tap("Canvas/Ad"));
  world.Tick(1.0 / 60);
  EXPECT_EQ(seen, std::vector<std::string>{"triggered"});
  ASSERT_TRUE(finger.Tap("Canvas/Ad"));
  world.Tick(1.0 / 60);
  EXPECT_EQ(seen, (std::vector<std::string>{"triggered", "triggered", "paid"}));
  // The video service is asked for its own placement name; the id given to Init doesn't appear
  // here.
  EXPECT_EQ(video->shownPlacements, (std::vector<std::string>{"rewardedVideo", "rewardedVideo"}));
}

TEST_F(ButtonTest, AnAdButtonTakesTheAdColoursAndItsOverrides) {
  world.CreateObject("Ads")->AddComponent<AdsManager>();
  AdButton* plain = Make<AdButton>("Plain");
  EXPECT_EQ(plain->ActiveColor(), ColorId::AdButtonActive);
  EXPECT_EQ(plain->ActiveBevelColor(), ColorId::AdButtonBevelActive);
  EXPECT_EQ(plain->UnactiveColor(), ColorId::ButtonInactive);
  EXPECT_EQ(Background(plain), colours.palette->AdButtonActive);

  // Made without the helper's tick, so the overrides are in place before the button starts and
  // paints itself.
  AdButton* custom = MakeButton<AdButton>(*canvas, "Custom", "", {0, 400});
  custom->OverrideDefaultColor = true;
  custom->OverridenColor = ColorId::FriendlyPopUpButton;
  custom->OverrideDefaultUnactiveColor = true;
  custom->OverridenUnactiveColor = ColorId::LockIcon;
  world.Tick(1.0 / 60);
  EXPECT_EQ(custom->ActiveColor(), ColorId::FriendlyPopUpButton);
  EXPECT_EQ(custom->UnactiveColor(), ColorId::LockIcon);
  // The override changes the face only. An ad button's inactive bevel stays the active ad bevel,
  // even with an inactive colour of its own.
  EXPECT_EQ(custom->UnactiveBevelColor(), ColorId::AdButtonBevelActive);
  EXPECT_EQ(Background(custom), colours.palette->FriendlyPopUpButton);
}

TEST_F(ButtonTest, DefaultColorPaintsFromThePaletteAndYellowForNone) {
  engine::SceneObject* o = UiBuilder::Element(*canvas, "Tinted", {}, {10, 10});
  auto* image = UiBuilder::AddImage(*o, "", engine::Color::White(), false);
  auto* shadow = o->AddComponent<engine::Shadow>();
  // No colour is chosen yet, so the first frame paints over the white image with the yellow that
  // marks a missing choice.
  auto* tint = o->AddComponent<DefaultColor>();
  world.Tick(1.0 / 60);
  EXPECT_FLOAT_EQ(image->color.r, 1);
  EXPECT_FLOAT_EQ(image->color.g, 0.92f);
  EXPECT_FLOAT_EQ(image->color.b, 0.016f);
  tint->Color = ColorId::NeutralButton;
  tint->ShadowColor = ColorId::NeutralButtonBevel;
  // Setting the fields alone doesn't repaint here; Refresh applies both at once, without a frame.
  tint->Refresh();
  EXPECT_EQ(image->color, colours.palette->NeutralButton);
  EXPECT_EQ(shadow->effectColor, colours.palette->NeutralButtonBevel);
  // The component holds the colour's id, not its value, so another Refresh picks up the edited
  // palette.
  colours.palette->NeutralButton = {0.25f, 0.5f, 0.75f, 1};  // a live palette edit
  tint->Refresh();
  EXPECT_EQ(image->color, colours.palette->NeutralButton);
}

// ---- floating gain texts ----

class PopPointsTest : public HudTest {
 protected:
  // Pooled texts wait as inactive children, so the first active one with this name is the text on
  // show. Null means nothing has popped.
  engine::SceneObject* ShownText() const {
    for (auto& child : hud->ParentPoppingTexts->Children())
      if (child->Name() == "PoppingText" && child->ActiveSelf()) return child.get();
    return nullptr;
  }
  // A derived member is built after HudTest has made the HUD, so the pops must look their colours
  // up when they are called, by the names passed in.
  PaletteScope colours;
};

TEST_F(PopPointsTest, ATextPopsFadesAndReturnsToItsPoolOnTime) {
  IdleUI::ObjectPool& texts = *hud->PoppingTextPool();
  IdleUI::ObjectPool& coins = *hud->PoppingCoinsPool();
  EXPECT_EQ(texts.Name(), "PoppingTexts");
  EXPECT_EQ(coins.Name(), "PoppingCoins");
  EXPECT_EQ(texts.Available(), 50u);
  // At a scale of 3, an animation on game time would finish in a third of the expected steps and
  // fail the checks below.
  world.SetTimeScale(3);  // real time drives it all; the coin stays time scale × 2 seconds
  hud->PopPoints(HugeNumber(1234.0), {0, 0, 0}, "PoppingTextSimple", "PoppingTextSimpleBevel");
  engine::SceneObject* o = ShownText();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(texts.Available(), 49u);
  EXPECT_EQ(coins.Available(), 49u);
  // The outer object carries the place and the scale, while its first child carries the text, the
  // bevel and the upward move.
  auto* text = o->GetChild(0)->GetComponent<engine::Text>();
  auto* shadow = o->GetChild(0)->GetComponent<engine::Shadow>();
  auto* inner = o->GetChild(0)->GetComponent<engine::RectTransform>();
  EXPECT_EQ(text->text, "1.2k");
  EXPECT_EQ(text->color, colours.palette->PoppingTextSimple);
  EXPECT_EQ(shadow->effectColor, colours.palette->PoppingTextSimpleBevel);
  // The screen centre without a camera, in canvas units.
  EXPECT_EQ(UiBuilder::Rect(*o)->anchoredPosition, engine::Vector2(540, 960));

  // At 0.3 s the text and its bevel are still opaque. The bevel fades first, between here and 0.4
  // s; the text follows from 0.4 to 0.5 s.
  Frame(0.3);
  EXPECT_FLOAT_EQ(shadow->effectColor.a, 1);
  EXPECT_FLOAT_EQ(text->color.a, 1);
  Frame(0.05);
  EXPECT_GT(shadow->effectColor.a, 0);
  EXPECT_LT(shadow->effectColor.a, 1);
  Frame(0.05);  // 0.4 s
  EXPECT_FLOAT_EQ(shadow->effectColor.a, 0);
  EXPECT_FLOAT_EQ(text->color.a, 1);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.3f, 1e-4);
  Frame(0.05);  // halfway through the in-quad fade
  // Half of the fade has passed, and in-quad squares that: 0.5 × 0.5 = 0.25 of the alpha is gone,
  // which leaves 0.75.
  EXPECT_NEAR(text->color.a, 0.75f, 1e-4);
  EXPECT_NEAR(inner->anchoredPosition.y, 50, 5);  // out-back overshoots on its way up
  Frame(0.06);                                    // past 0.5 s: faded out and back in the pool
  EXPECT_FALSE(o->ActiveSelf());
  EXPECT_EQ(texts.Available(), 50u);
  // The child is moved back to its start, so the next pop doesn't begin where this one ended.
  EXPECT_EQ(inner->anchoredPosition, engine::Vector2(0, 0));
  EXPECT_FLOAT_EQ(shadow->effectColor.a, 0);
  // The coin burst stays for time scale × 2 real seconds (6 here).
  Frame(5.3);
  // The steps so far add up to 5.81 s, just short of 6, so the coin is still out; the next 0.2 s
  // takes it to 6.01.
  EXPECT_EQ(coins.Available(), 49u);
  Frame(0.2);
  EXPECT_EQ(coins.Available(), 50u);
}

TEST_F(PopPointsTest, AReusedTextPopsFromItsNormalSize) {
  hud->PopPoints(HugeNumber(1.0), {}, "PoppingTextSimple", "PoppingTextSimpleBevel");
  engine::SceneObject* first = ShownText();
  // Longer than the half second a text lives, so the first one is back in the pool before the
  // second pop.
  Frame(0.6);
  hud->PopPoints(HugeNumber(2.0), {}, "PoppingTextSimple", "PoppingTextSimpleBevel");
  EXPECT_EQ(ShownText(), first);  // the same object, back from the pool
  // The first pop grew the object to 1.3 and faded its text to nothing, so both must be reset
  // before it is shown again.
  EXPECT_FLOAT_EQ(first->GetTransform().LocalScale().x, 1);
  EXPECT_FLOAT_EQ(first->GetChild(0)->GetComponent<engine::Text>()->color.a, 1);
}

TEST_F(PopPointsTest, PoppingTurnedOffShowsNothing) {
  hud->TogglePopping(false);
  // With popping off, neither pool is touched: the text and the coin burst both stay where they
  // are.
  hud->PopPoints(HugeNumber(5.0), {}, "PoppingTextSimple", "PoppingTextSimpleBevel");
  EXPECT_EQ(ShownText(), nullptr);
  EXPECT_EQ(hud->PoppingTextPool()->Available(), 50u);
  EXPECT_EQ(hud->PoppingCoinsPool()->Available(), 50u);
}

// ---- the desktop's house video ----

class HouseVideoTest : public HudTest {
 protected:
  // The HUD and the ads component were built by HudTest while the scripted video was in place. The
  // desktop service takes over afterwards, so the ads component has to look its service up at the
  // time of each request.
  HouseVideoTest() {
    desktop->Initialize("");
    overlay = HouseVideoOverlay::Create(world, desktop);
    Frame();
  }
  // Video time comes from this clock and moves only through AdvanceSeconds; the ticks in Frame
  // don't shorten the video. It is declared first because the desktop video below is constructed
  // with it.
  std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
  platform::ScopedService<platform::Clock> clockSlot{clock};
  std::shared_ptr<platform::DesktopRewardedVideo> desktop =
      std::make_shared<platform::DesktopRewardedVideo>(clock, 5.0);
  platform::ScopedService<platform::RewardedVideo> desktopSlot{desktop};
  HouseVideoOverlay* overlay = nullptr;
};

TEST(HouseVideoOverlayText, CountsWholeSecondsUp) {
  struct Case {
    double seconds;
    const char* text;
  };
  // The number is rounded up, so 4.01 still reads 5 and 0.2 reads 1; zero appears only when no
  // time is left. Negative time is held at 0.
  for (Case c :
       {Case{5, "5"}, Case{4.01, "5"}, Case{4, "4"}, Case{0.2, "1"}, Case{0, "0"}, Case{-1, "0"}})
    EXPECT_EQ(HouseVideoOverlay::CountdownText(c.seconds), c.text);
}

TEST_F(HouseVideoTest, OnlyTheDesktopStandInGetsAnOverlay) {
  EXPECT_NE(overlay, nullptr);
  // For another kind of video service Create makes nothing and returns null, so a caller has to
  // allow for that.
  EXPECT_EQ(HouseVideoOverlay::Create(world, std::make_shared<platform::ScriptedRewardedVideo>()),
            nullptr);
}

TEST_F(HouseVideoTest, ThePlayedVideoCountsDownAndPaysWhenItEnds) {
  EXPECT_FALSE(Shown("HouseVideo/Panel"));
  std::vector<bool> answers;
  ads->ShowRewarded("LvlUp", [&](bool ok) { answers.push_back(ok); });
  // The overlay follows the video's state in its frame update, so a frame is needed after starting
  // the video and after each move of the clock.
  Frame();
  EXPECT_TRUE(Shown("HouseVideo/Panel"));
  EXPECT_EQ(TextAt("HouseVideo/Panel/Countdown"), "5");
  // Of the 5 seconds 2.5 are left, which rounds up to 3.
  clock->AdvanceSeconds(2.5);
  Frame();
  EXPECT_EQ(TextAt("HouseVideo/Panel/Countdown"), "3");
  clock->AdvanceSeconds(2.5);
  Frame();
  // Comparing the whole list also proves that the callback ran exactly once.
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(Shown("HouseVideo/Panel"));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"RVWatched"});
}

TEST_F(HouseVideoTest, SkippingEndsTheVideoWithoutPay) {
  std::vector<bool> answers;
  ads->ShowRewarded("LvlUp", [&](bool ok) { answers.push_back(ok); });
  Frame();
  // The clock hasn't moved, so the full 5 seconds are still to run when the video is skipped.
  ASSERT_TRUE(Tap("HouseVideo/Panel/SkipButton"));
  Frame();
  EXPECT_FALSE(Shown("HouseVideo/Panel"));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"RVFailed"});
  EXPECT_EQ(TextAt("HUD/PopUpRoot/PopUpInfo/Description"),
            "You must watch the video until the end to claim your bonus.");
  // The player gets an explanation first, and the refusal is checked once that message has been
  // accepted.
  ASSERT_TRUE(Tap("HUD/PopUpRoot/PopUpInfo/AcceptButton"));
  EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace

namespace {

// ---- script slots and console commands of the HUD ----

struct RecordingCallable : qob::ICallable {
  // Only the number of arguments is kept, one entry per call, and an empty value is returned to
  // the caller.
  qob::ScriptValue Call(qob::ScriptContext&, const std::vector<qob::ScriptValue>& args) override {
    calls.push_back(args.size());
    return {};
  }
  std::vector<size_t> calls;
};

TEST_F(HudTest, BonusAndFastForwardSlotsFireAfterTheirPopupsOpen) {
  // One callable serves all three slots, so its list shows how many calls came and with how many
  // arguments, but not from which slot.
  auto callable = std::make_shared<RecordingCallable>();
  hud->ScriptGiveBonus = std::make_shared<qob::ScriptEvent>();
  hud->ScriptGiveBonus->SetCallback(callable);
  hud->ScriptGiveFastForwardBonus = std::make_shared<qob::ScriptEvent>();
  hud->ScriptGiveFastForwardBonus->SetCallback(callable);
  hud->ScriptOnUIInitialized = std::make_shared<qob::ScriptEvent>();
  hud->ScriptOnUIInitialized->SetCallback(callable);
  hud->GiveBonus(HugeNumber(100.0), "Cash Bonus!", "", "", "cash", "Get X3", "CashBonus", 3);
  hud->GiveFastForwardBonus(HugeNumber(100.0), 60, "cash", 3);
  hud->Initialize();
  EXPECT_EQ(callable->calls, (std::vector<size_t>{1, 1, 1}));  // each with one argument
  EXPECT_TRUE(hud->IsInitialized());
}

// The bonus slot receives what the popup offers, as it shows it: the least bonus lifts 10 to 50.
TEST_F(HudTest, TheBonusSlotReceivesTheOfferTheBonusPopupShows) {
  // Unlike RecordingCallable, this keeps the arguments themselves, and each call replaces those of
  // the one before.
  struct Keep : qob::ICallable {
    qob::ScriptValue Call(qob::ScriptContext&, const std::vector<qob::ScriptValue>& args) override {
      received = args;
      return {};
    }
    std::vector<qob::ScriptValue> received;
  };
  auto keep = std::make_shared<Keep>();
  hud->ScriptGiveBonus = std::make_shared<qob::ScriptEvent>();
  hud->ScriptGiveBonus->SetCallback(keep);
  hud->GiveBonus(HugeNumber(10.0), "Level Up!", "levelup", "World level increased!", "cash",
                 "Get X3", "LvlUp", 3);
  ASSERT_EQ(keep->received.size(), 1u);
  // The script value is turned back into the shared offer; the assertion below guards the field
  // checks against a value of another type.
  auto offer = qob::bind::Marshal<std::shared_ptr<BonusOffer>>::FromScript(keep->received[0]);
  ASSERT_TRUE(offer);
  // The offer carries the bonus before multiplication: 50 with the multiplier 3 beside it, not
  // 150.
  EXPECT_EQ(offer->Bonus, HugeNumber(50.0));
  EXPECT_EQ(offer->Title, "Level Up!");
  EXPECT_EQ(offer->Image, "levelup");
  EXPECT_EQ(offer->Message, "World level increased!");
  EXPECT_EQ(offer->CurrencyIcon, "cash");
  EXPECT_EQ(offer->ButtonText, "Get X3");
  EXPECT_EQ(offer->TrackingID, "LvlUp");
  EXPECT_EQ(offer->Multiplier, 3);
}

// The popups with no offer record reach their slots as their own scene objects, and the HUD's
// slot as the HUD's, so a configuration script can work on what just opened.
TEST_F(HudTest, PopupSlotsReceiveThePopupsSceneObject) {
  struct Keep : qob::ICallable {
    qob::ScriptValue Call(qob::ScriptContext&, const std::vector<qob::ScriptValue>& args) override {
      received = args;
      return {};
    }
    std::vector<qob::ScriptValue> received;
  };
  struct Case {
    const char* slot;
    // A pointer to member lets one loop set any of the slots on the same HUD.
    qob::ScriptEventSlot IdleUI::*field;
    // The popup opens only when this is called, which must be after the slot has its callback, or
    // the event would go unheard.
    std::function<engine::SceneObject*()> open;  // opens the popup, returns what should arrive
  };
  const Case cases[] = {
      {"ScriptGiveHCBonus", &IdleUI::ScriptGiveHCBonus,
       [&] {
         hud->GiveHCBonus(5, 2, "Diamonds!", "", "Collect", "LogInBonus", "diamond", false);
         return &hud->PopUpBonusHC->Owner();
       }},
      {"ScriptGiveFastForwardBonus", &IdleUI::ScriptGiveFastForwardBonus,
       [&] {
         hud->GiveFastForwardBonus(HugeNumber(100.0), 60, "cash", 3);
         return &hud->PopUpFastForwardBonus->Owner();
       }},
      {"ScriptOnMoreHardCurrencyButtonClicked", &IdleUI::ScriptOnMoreHardCurrencyButtonClicked,
       [&] {
         hud->OpenMoreHardCurrency();
         return &hud->PopUpMoreHardCurrency->Owner();
       }},
      {"ScriptOnMultiSceneButtonClicked", &IdleUI::ScriptOnMultiSceneButtonClicked,
       [&] {
         // The button's event is raised directly, so the case doesn't depend on the button being
         // within a finger's reach.
         hud->PopUpMultiSceneButton->OnButtonClicked.Invoke();
         return &hud->PopUpMultiScene->Owner();
       }},
      {"ScriptOnPopUpUpgradesButtonClicked", &IdleUI::ScriptOnPopUpUpgradesButtonClicked,
       [&] {
         return &hud->OnPopUpUpgradesButtonClicked({0, 1}, {}, "Upgrades")->Owner();
       }},
      {"ScriptOnUIInitialized", &IdleUI::ScriptOnUIInitialized,
       [&] {
         hud->Initialize();
         return &hud->Owner();
       }},
  };
  for (const Case& c : cases) {
    // A fresh recorder for each case, so an object received earlier can't pass for this one.
    auto keep = std::make_shared<Keep>();
    (hud->*c.field) = std::make_shared<qob::ScriptEvent>();
    (hud->*c.field)->SetCallback(keep);
    engine::SceneObject* expected = c.open();
    ASSERT_EQ(keep->received.size(), 1u) << c.slot;
    // The pointers are compared, so the script must receive the very object on screen and not a
    // copy.
    EXPECT_EQ(qob::bind::Marshal<engine::SceneObject*>::FromScript(keep->received[0]), expected)
        << c.slot;
  }
}

TEST_F(HudTest, TogglePoppingIsAConsoleCommand) {
  auto& console = platform::DebugConsole::Instance();
  // The command works on the same switch as the method: the text pool stays at 50 while popping is
  // off and drops to 49 after the first pop once it is on again.
  ASSERT_TRUE(console.Execute("TogglePopping false").ok);
  hud->PopPoints(HugeNumber(5.0), {}, "PoppingTextSimple", "PoppingTextSimpleBevel");
  EXPECT_EQ(hud->PoppingTextPool()->Available(), 50u);
  ASSERT_TRUE(console.Execute("TogglePopping true").ok);
  hud->PopPoints(HugeNumber(5.0), {}, "PoppingTextSimple", "PoppingTextSimpleBevel");
  EXPECT_EQ(hud->PoppingTextPool()->Available(), 49u);
  // The removal is complete after the next frame: the HUD takes its console command with it and is
  // no longer the shared instance. The fixture's hud pointer must not be used from here on.
  hud->Owner().Destroy();
  Frame();
  EXPECT_FALSE(console.Has("TogglePopping"));
  EXPECT_EQ(IdleHud::Instance(), nullptr);
}

}  // namespace

namespace {

TEST(IdleUIScreen, ShapesAreClassifiedByHeightOverWidth) {
  struct Case {
    float w, h;
    DeviceType type;
  };
  // The rows sit on both sides of each border: iPad ends somewhere between 1.334 and 1.778, and
  // iPhone between 2.044 and 2.165. The ratio alone decides, so both iPad sizes give the same
  // answer.
  const Case cases[] = {
      {1024, 1366, DeviceType::iPad},     // r = 1.334
      {1536, 2048, DeviceType::iPad},     // r = 1.333
      {1080, 1920, DeviceType::iPhone},   // r = 1.778
      {1000, 2044, DeviceType::iPhone},   // r = 2.044
      {1125, 2436, DeviceType::iPhoneX},  // r = 2.165
  };
  for (const Case& c : cases)
    EXPECT_EQ(IdleUI::ClassifyScreen(c.w, c.h), c.type) << c.w << "x" << c.h;
}

TEST_F(HudTest, TheHudReportsTheShapeOfTheDefaultScreen) {
  EXPECT_EQ(hud->GetDeviceType(), DeviceType::iPhone);
  // Creating the HUD also registers it as the shared instance, so code that asks for it gets the
  // fixture's own object.
  EXPECT_EQ(IdleHud::Instance(), hud);
}

}  // namespace

namespace {

TEST_F(HudTest, APaletteEditRecoloursHiddenElementsToo) {
  // The HUD was built before this palette became active, so its buttons can't already have these
  // colours.
  PaletteScope colours;
  engine::SceneObject* o = UiBuilder::Element(*hud->PopUpRoot, "Tinted", {}, {10, 10});
  auto* image = UiBuilder::AddImage(*o, "", engine::Color::White(), false);
  o->AddComponent<DefaultColor>()->Color = ColorId::UIBG;
  // Hidden before any frame has run, so the white image hasn't been painted yet and only the call
  // below can colour it.
  o->SetActive(false);
  colours.palette->UIBG = {0.1f, 0.2f, 0.3f, 1};
  colours.palette->NeutralButton = {0.9f, 0.8f, 0.7f, 1};
  // Editing the palette repaints nothing by itself. This call goes through the elements, and it
  // must reach inactive ones too, or a popup would open later in its old colours.
  hud->OnPaletteEdited();
  EXPECT_EQ(image->color, colours.palette->UIBG);
  // The bonus popup is hidden; its close button follows the palette all the same.
  EXPECT_EQ(hud->PopUpBonus->CloseButton->BackgroundImage()->color, colours.palette->NeutralButton);
}

}  // namespace
