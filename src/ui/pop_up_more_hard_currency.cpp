/*
 * Offers the video claim that leads to the lottery, or a countdown while the claim is cooling
 * down. Create puts both buttons on the same spot and wires the ad events, Update picks the one to
 * show from the manager's claim state, and Claim closes the screen and opens the LotteryPort. The
 * cooldown is not started here: PopUpLottery::OnButtonOKClicked stamps the date when the prize is
 * collected.
 */
#include "ui/pop_up_more_hard_currency.h"

#include "base/composite_format.h"
#include "economy/game_ports.h"
#include "economy/idle_manager_base.h"
#include "platform/clock.h"
#include "ui/ui_builder.h"

#include <algorithm>

PopUpMoreHardCurrency* PopUpMoreHardCurrency::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpMoreHardCurrency", {900, 1100});
  auto* p = o->AddComponent<PopUpMoreHardCurrency>();
  UiBuilder::Tint(UiBuilder::Label(*o, "Title", "Diamonds", {0, 470}, {700, 110}, 64)->Owner(),
                  ColorId::PopupTitle);
  p->AddCloseButton(*o, {360, 460});
  p->Picture_ = UiBuilder::AddImage(*UiBuilder::Element(*o, "Picture", {0, 200}, {300, 300}),
                                    "diamond_chest", engine::Color::White(), false);
  p->Message = UiBuilder::Label(*o, "Message", "", {0, -20}, {800, 100}, 40);
  p->ClaimButton = MakeButton<AdButton>(*o, "ClaimButton", "Claim", {0, -220}, {420, 150});
  p->ClaimButton->AdImage = UiBuilder::AddImage(
      *UiBuilder::Element(p->ClaimButton->Owner(), "AdImage", {-170, 0}, {60, 60}), "video",
      engine::Color::White(), false);
  p->ClaimButton->AdName = "FreeHC";
  p->LockedButton = UiBuilder::Element(*o, "LockedButton", {0, -220}, {420, 150});
  UiBuilder::PaletteImage(*p->LockedButton, "button_locked", ColorId::ButtonInactive, false);
  engine::Handle<PopUpMoreHardCurrency> self(p);
  // This device time is the fallback for Claim, so OnAdTriggered has to fire before
  // OnButtonClicked for it to belong to the current claim.
  p->ClaimButton->OnAdTriggered.AddListener([self] {
    if (PopUpMoreHardCurrency* m = self.Get())
      m->videoStartTime_ = platform::Clock::Instance().Now();
  });
  p->ClaimButton->OnButtonClicked.AddListener([self] {
    if (PopUpMoreHardCurrency* m = self.Get()) m->Claim();
  });
  return p;
}

std::string PopUpMoreHardCurrency::OfferText() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  int most = 0;
  if (manager != nullptr)
    for (int amount : manager->EconomySettings.LotteryButtonsAmountHC)
      most = std::max(most, amount);
  return "Get up to " + std::to_string(most) + " free Diamonds!";
}

void PopUpMoreHardCurrency::Show() {
  Message->text = OfferText();
  ShowPopUp();
}

void PopUpMoreHardCurrency::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  const bool available = manager->IsClaimHardCurrencyAvailable();
  ClaimButton->Owner().SetActive(available);
  // The claim leads to the lottery: without that service there is nothing to claim into.
  ClaimButton->active = LotteryPort::Instance() != nullptr;
  LockedButton->SetActive(!available);
  if (available) {
    Message->text = OfferText();
  } else {
    // Hours come from the total, so a wait of more than a day does not wrap: 26 h 5 min 9 s shows
    // as 26:05:09.
    const base::TimeSpan left = manager->RemainingClaimHardCurrencyTime();
    Message->text =
        base::Format("Next in {0:00}:{1:00}:{2:00}", static_cast<int64_t>(left.TotalHours()),
                     left.Minutes(), left.Seconds());
  }
}

void PopUpMoreHardCurrency::Claim() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager != nullptr) manager->SaveGame();
  // Closes first, so the lottery does not open over this screen.
  HidePopUp();
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  // The lottery is handed trusted time if there is a reading, else the moment the video was
  // triggered.
  std::optional<base::DateTime> now = trusted ? trusted->Now() : std::nullopt;
  if (LotteryPort* lottery = LotteryPort::Instance()) lottery->Open(now ? *now : videoStartTime_);
}
