/*
 * Runs the end of a print. Show fills the popup and turns the HUD off, then one of the two
 * collects pays and hands over to Finish, which logs, saves, closes, restores the HUD and starts
 * the next model. The _collected flag ties them together: Show clears it and the first collect
 * sets it.
 */
#include "ui/pop_up_complete.h"

#include "services/tracking_manager.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

PopUpComplete* PopUpComplete::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, "PopUpComplete");
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  auto* p = o->AddComponent<PopUpComplete>();
  AddPanel(*o, {0, 120}, {960, 1300});
  UiBuilder::Label(*o, "Title", "Print complete!", {0, 650}, {900, 120}, 72)->bestFit = true;
  p->Amount = UiBuilder::Label(*o, "Amount", "", {40, 120}, {600, 120}, 80);
  engine::SceneObject* icon = UiBuilder::Element(*o, "CurrencyIcon", {-300, 120}, {100, 100});
  p->CurrencyIcon = UiBuilder::AddImage(*icon, "", engine::Color::White(), false);

  AdButton* video = MakeButton<AdButton>(*o, "GetX3Button", "", {-220, -300});
  p->GetX3Button = video;
  p->GetX3Caption = video->LabelText;
  engine::SceneObject* adPicto = UiBuilder::Element(video->Owner(), "AdImage", {-150, 0}, {60, 60});
  video->AdImage = UiBuilder::AddImage(*adPicto, "video", engine::Color::White(), false);
  p->GetButton = MakeButton<CustomButton>(*o, "GetButton", p->ButtonCaption, {220, -300});
  p->VideoStatus = UiBuilder::Label(*o, "VideoStatus", "", {0, -450}, {900, 80}, 36);

  engine::Handle<PopUpComplete> self(p);
  video->OnButtonClicked.AddListener([self] {
    if (PopUpComplete* c = self.Get()) c->CollectMultiplied();
  });
  p->GetButton->OnButtonClicked.AddListener([self] {
    if (PopUpComplete* c = self.Get()) c->Collect();
  });
  o->SetActive(false);
  return p;
}

void PopUpComplete::Show(HugeNumber bonus, const Picture& iconCurrency,
                         const std::string& trackingID) {
  // A second Show on a visible popup would clear _collected and replace the bonus in the middle of
  // a collect, so it is dropped.
  if (IsShown()) return;
  RewardEconomy* economy = RewardEconomy::Instance();
  PrinterGamePort* game = PrinterGamePort::Instance();
  _bonus = bonus;
  _trackingID = trackingID;
  _collected = false;
  const float prestige = economy ? economy->PrestigeMultiplier() : 1.0f;
  // Prestige enters the label only; _bonus stays without it and is what the collects hand to
  // GainCurrency. A bonus of 100 at prestige 1.5 reads 150, while 100 is passed on.
  Amount->text = (bonus * HugeNumber(prestige)).ToString();
  CurrencyIcon->sprite = iconCurrency;
  GetButton->Init(ButtonCaption);
  // CollectMultiplied asks for the multiplier again with the same fallback of 3; keep the two
  // alike, or the button promises something other than what is paid.
  const int multiplier = game ? game->CompleteAdMultiplier() : 3;
  GetX3Button->Init(ButtonCaption + " X" + std::to_string(multiplier), trackingID);
  if (IdleUI* hud = IdleUI::Instance()) {
    // Finish undoes both of these settings. Hiding the popup by a path that skips Finish would
    // leave the HUD off and level-ups held back.
    hud->ToggleUI(false, false);
    hud->DisableLevelUp = true;
  }
  ShowPopUp();
}

void PopUpComplete::Collect() {
  if (!IsShown() || _collected) return;
  _collected = true;
  if (RewardEconomy* economy = RewardEconomy::Instance()) {
    economy->GainCurrency(_bonus);
    if (IdleUI* hud = IdleUI::Instance())
      hud->SpawnFX("PopMoneyBigFX", Amount->GetRectTransform(), false, 2);
  }
  Finish(true);
}

void PopUpComplete::CollectMultiplied() {
  if (!IsShown() || _collected) return;
  _collected = true;
  PrinterGamePort* game = PrinterGamePort::Instance();
  const int multiplier = game ? game->CompleteAdMultiplier() : 3;
  if (RewardEconomy* economy = RewardEconomy::Instance())
    economy->GainCurrency(_bonus * HugeNumber(static_cast<double>(multiplier)));
  if (IdleUI* hud = IdleUI::Instance()) hud->RainAfterDelay(false);
  Finish(false);
}

void PopUpComplete::Finish(bool plain) {
  PrinterGamePort* game = PrinterGamePort::Instance();
  // Read before NextLevel(), so the event reports the count as it stands before the next model
  // starts.
  const int count = game ? game->CountPrintedObject() : 0;
  TrackingManager::LogAppEvent("ObjectCompleted", static_cast<float>(count));
  if (RewardEconomy* economy = RewardEconomy::Instance()) economy->SaveGame();
  // A refused close does not stop the steps below: the HUD comes back and the next model starts
  // either way.
  Close();
  if (IdleUI* hud = IdleUI::Instance()) {
    hud->DisableLevelUp = false;
    hud->ToggleUI(true, false);
  }
  if (game) game->NextLevel();
  // The interstitial is always allowed here, but AfterReward shows one only for a plain close, so
  // a video collect gets none.
  AfterReward(_trackingID, plain, true);
}
