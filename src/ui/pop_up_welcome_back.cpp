/*
 * Pays out what the player earned while away, at most once per opening, and offers more open hours
 * for diamonds. Show stores the amount in _gain, and AddGain can raise it while the popup is open.
 * The close, video and diamond buttons and the back button all end in Collect, which pays, saves,
 * starts the follow-up chain and hides the popup. BuyTime stands apart: it leaves the popup open,
 * and Update rewrites the hours and price from the economy.
 */
#include "ui/pop_up_welcome_back.h"

#include "base/composite_format.h"
#include "base/rounding.h"
#include "economy/game_ports.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "services/ads_manager.h"
#include "services/tracking_manager.h"
#include "ui/close_button_appear.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_bonus.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

#include <cmath>

namespace {

// Hours and minutes, with the seconds cut off: 5430 seconds read "01:30". Hours are not wrapped
// into days, so 90000 seconds read "25:00".
std::string AwayClock(int seconds) {
  return base::Format("{0:00}:{1:00}", seconds / 3600, (seconds / 60) % 60);
}

// Designers write line breaks in settings as the two characters backslash and n.
std::string WithLineBreaks(std::string text) {
  // The two characters become one, so the search goes on right after the inserted line break and
  // also finds a second mark that follows directly.
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  return text;
}

}  // namespace

PopUpWelcomeBack* PopUpWelcomeBack::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, "PopUpWelcomeBack");
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  auto* p = o->AddComponent<PopUpWelcomeBack>();
  AddPanel(*o, {0, 80}, {960, 1500});
  engine::SceneObject* picture = UiBuilder::Element(*o, "AwayPicture", {0, 600}, {300, 300});
  p->AwayPicture = UiBuilder::AddImage(*picture, "", engine::Color::White(), false);
  p->AwayText = UiBuilder::Label(*o, "AwayText", "", {0, 400}, {900, 100});
  p->AmountText = UiBuilder::Label(*o, "Amount", "", {40, 280}, {600, 120}, 80);
  engine::SceneObject* icon = UiBuilder::Element(*o, "CurrencyIcon", {-300, 280}, {100, 100});
  p->CurrencyIcon = UiBuilder::AddImage(*icon, "", engine::Color::White(), false);
  p->AwayTimeText = UiBuilder::Label(*o, "AwayTime", "", {0, 170}, {600, 80}, 40);

  engine::SceneObject* section = UiBuilder::Element(*o, "TimeSection", {0, -120}, {1000, 300});
  p->TimeSection = section;
  p->MoreTimeText = UiBuilder::Label(*section, "MoreTime", "", {0, 100}, {900, 100}, 36);
  p->OpenHoursText = UiBuilder::Label(*section, "OpenHours", "", {-300, -40}, {300, 120}, 36);
  p->NextOpenHoursText = UiBuilder::Label(*section, "NextOpenHours", "", {0, -40}, {300, 120}, 36);
  p->BuyTimeButton =
      MakeButton<CustomButton>(*section, "BuyTimeButton", "", {330, -40}, {260, 120});
  p->BuyTimePrice = p->BuyTimeButton->LabelText;

  AdButton* video = MakeButton<AdButton>(*o, "VideoCollectButton", "", {-220, -450});
  p->VideoCollectButton = video;
  engine::SceneObject* adPicto = UiBuilder::Element(video->Owner(), "AdImage", {-150, 0}, {60, 60});
  video->AdImage = UiBuilder::AddImage(*adPicto, "video", engine::Color::White(), false);
  CustomButton* hc = MakeButton<CustomButton>(*o, "HCCollectButton", "", {220, -450});
  p->HCCollectButton = hc;
  p->HCCollectPrice = UiBuilder::Label(hc->Owner(), "Price", "", {0, -102}, {360, 60}, 36);
  p->CloseButton = MakeButton<CustomButton>(*o, "CloseButton", "X", {400, 760}, {140, 140});
  p->CloseButton->Owner().AddComponent<CloseButtonAppear>();
  p->VideoStatus = UiBuilder::Label(*o, "VideoStatus", "", {0, -600}, {900, 80}, 36);

  engine::Handle<PopUpWelcomeBack> self(p);
  p->CloseButton->OnButtonClicked.AddListener([self] {
    if (PopUpWelcomeBack* w = self.Get()) w->Collect(1, "Simple");
  });
  video->OnButtonClicked.AddListener([self] {
    // The multiplier is read at the click. Without an economy 3 is passed on, but Collect then
    // pays nothing and only the effect and the log entry use it.
    RewardEconomy* economy = RewardEconomy::Instance();
    if (PopUpWelcomeBack* w = self.Get())
      w->Collect(economy ? economy->Settings().MultiplierValue : 3, "Ads");
  });
  hc->OnButtonClicked.AddListener([self] {
    if (PopUpWelcomeBack* w = self.Get()) w->PayWithDiamonds();
  });
  p->BuyTimeButton->OnButtonClicked.AddListener([self] {
    if (PopUpWelcomeBack* w = self.Get()) w->BuyTime();
  });
  o->SetActive(false);
  return p;
}

void PopUpWelcomeBack::Show(HugeNumber cashBonus, const Picture& currencyIcon,
                            int cashBonusMultiplier) {
  (void)cashBonusMultiplier;
  RewardEconomy* economy = RewardEconomy::Instance();
  const RewardSettings settings = economy ? economy->Settings() : RewardSettings{};
  // Overwrites the amount of an earlier opening, so nothing left from it can be paid again.
  _gain = cashBonus;
  _awaySeconds = economy ? economy->AwaySeconds() : 0;
  _dailyBonusPopUpWillOpen = false;
  // The level has to be above the threshold: with a threshold of 3 the section is hidden at level
  // 3 and appears at level 4. Without an economy the level counts as 1.
  TimeSection->SetActive(settings.TimePopUpThreshold < (economy ? economy->Level() : 1));
  UiBuilder::SetPicture(*AwayPicture, settings.WelcomeBackPopUpPicto);
  CurrencyIcon->sprite = currencyIcon;
  const std::string caption = "Get x" + std::to_string(settings.MultiplierValue);
  VideoCollectButton->Init(caption, std::string(kPlacement));
  HCCollectButton->Init(caption);
  AwayText->text = settings.WelcomeBackMessage;
  AmountText->text = cashBonus.ToString();
  HCCollectPrice->text = std::to_string(settings.AwayBonusHCPrice);
  AwayTimeText->text = AwayClock(_awaySeconds);
  CloseButton->Owner().SetActive(true);
  ShowPopUp();
  // Update writes the video status, hours and prices, so it is called once here to have them right
  // as the popup opens.
  Update();
}

void PopUpWelcomeBack::Update() {
  // Comes before the economy check, so the video status is kept up to date even without an
  // economy.
  WriteVideoStatus(VideoStatus);
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy == nullptr) return;
  const RewardSettings settings = economy->Settings();
  const float openHours = economy->OpenHours();
  const float nextHours = economy->GetNextOpenHours(openHours);
  // In the message, {0} stands for the time away as hours and minutes and {1} for the current open
  // hours.
  try {
    MoreTimeText->text =
        base::Format(WithLineBreaks(settings.MoreTimeMessage), AwayClock(_awaySeconds), openHours);
  } catch (const base::FormatError&) {
    // A configuration typo in the text must not stop the popup; show it unformatted.
    MoreTimeText->text = WithLineBreaks(settings.MoreTimeMessage);
  }
  // Rounded the way the game rounds displayed values: halves to even.
  OpenHoursText->text = "Open for\n" +
                        std::to_string(static_cast<int64_t>(base::RoundHalfEven(openHours))) +
                        " hours";
  // The next value is printed unrounded, so 2.5 stays 2.5 here, while a current value of 2.5 is
  // shown as 2 above.
  NextOpenHoursText->text = "Open for\n" + base::Format("{0}", nextHours) + " hours";
  BuyTimePrice->text = std::to_string(economy->GetNextOpenHoursPrice(openHours));
}

// Returns false when the popup is hidden, which tells the caller that the gain was not taken and
// will not be paid here.
bool PopUpWelcomeBack::AddGain(HugeNumber gain) {
  if (!IsShown()) return false;
  _gain += gain;
  AmountText->text = _gain.ToString();
  return true;
}

// Too low a balance leaves the popup open and changes nothing. A balance equal to the price is
// enough.
void PopUpWelcomeBack::PayWithDiamonds() {
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy == nullptr || !IsShown()) return;
  const RewardSettings settings = economy->Settings();
  if (economy->HardCurrencyBalance() < settings.AwayBonusHCPrice) return;
  economy->SpendHardCurrency(settings.AwayBonusHCPrice, std::string(kPlacement));
  Collect(settings.MultiplierValue, "HC");
}

// IsShown is what keeps the payout to one: Collect hides the popup at its end, so a late second
// click or video answer stops at this check.
void PopUpWelcomeBack::Collect(int multiplier, const std::string& source) {
  if (!IsShown() || !CanBeClosed()) return;
  if (RewardEconomy* economy = RewardEconomy::Instance()) {
    // A gain of 500 with a multiplier of 3 pays 1500. The save follows at once, before the effect
    // and the follow-up chain.
    economy->GainCurrency(_gain * HugeNumber(static_cast<double>(multiplier)));
    economy->SaveGame();
  }
  if (IdleUI* hud = IdleUI::Instance())
    hud->SpawnFX("PopMoneyBigFX", AmountText->GetRectTransform(), false, 2);
  TrackingManager::LogAppEvent("WelcomBackBonus > " + source, std::nullopt,
                               {{"Multiplier", static_cast<int64_t>(multiplier)}});
  RunChain();
  HidePopUp();
}

// Starts at most one follow-up, in the order daily bonus, push question, rating, interstitial.
// Each step returns once it has something to show, so the ad is asked for only when the others had
// nothing. While a tutorial runs nothing follows.
void PopUpWelcomeBack::RunChain() {
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy == nullptr || economy->IsTutorialRunning()) return;
  _dailyBonusPopUpWillOpen = economy->TryOpenDailyRewardBonus();
  if (_dailyBonusPopUpWillOpen) return;
  if (economy->TryAskPushNotifications()) return;
  if (economy->TryShowingRating()) return;
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->ShowInterstitial(std::string(kPlacement), [](bool result) {
      engine::Log::Info("Callback: {}", result ? "True" : "False");
    });
  }
}

// Price and next hours both come from the one openHours read at the start. Reading the hours again
// after SetOpenHours would give the price of the following step.
void PopUpWelcomeBack::BuyTime() {
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy == nullptr) return;
  const float openHours = economy->OpenHours();
  const int64_t price = economy->GetNextOpenHoursPrice(openHours);
  if (economy->HardCurrencyBalance() < price) return;
  economy->SpendHardCurrency(price, "OpenHours");
  economy->SetOpenHours(economy->GetNextOpenHours(openHours));
  economy->CelebrateAwayTimeExtended();
  economy->SaveGame();
  if (CloudSyncPort* cloud = CloudSyncPort::Instance()) cloud->RequestSave();
}

// Going back counts as pressing the close button, so the plain gain is still paid. While that
// button is not visible, going back does nothing.
void PopUpWelcomeBack::CloseWithBackButton() {
  if (CloseButton->Owner().ActiveInHierarchy()) Collect(1, "Simple");
}
