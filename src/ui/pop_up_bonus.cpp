/*
 * Pays a reward plain or multiplied. Create wires the video button and the diamond button to the
 * same CollectMultiplied, and the close control to CollectAndClose. Show stores the amount,
 * multiplier, tracking name and currency, which the collects read back when a button is pressed.
 * Each collect pays through RewardEconomy, saves, logs its event, hides the popup and only then
 * runs AfterReward.
 */
#include "ui/pop_up_bonus.h"

#include "platform/engine/world.h"
#include "services/tracking_manager.h"
#include "ui/close_button_appear.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

#include <cmath>

std::string GetCaption(int multiplier) {
  return multiplier < 2 ? "Get" : "Get x" + std::to_string(multiplier);
}

// Rounds down, so 7.9 gives 7. Show and both collects go through it, which keeps the diamonds
// written on the popup equal to those a plain collect pays.
int64_t WholeDiamonds(HugeNumber amount) {
  return static_cast<int64_t>(std::floor(amount.ToLossyDouble()));
}

PopUpBonus* PopUpBonus::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, "PopUpBonus");
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  auto* p = o->AddComponent<PopUpBonus>();
  AddPanel(*o, {0, 130}, {960, 1300});
  // The title keeps clear of the close control in the panel's corner.
  p->Title = UiBuilder::Label(*o, "Title", "", {0, 650}, {640, 120}, 72);
  p->Title->bestFit = true;
  engine::SceneObject* picture = UiBuilder::Element(*o, "Picture", {0, 380}, {360, 360});
  p->Picture_ = UiBuilder::AddImage(*picture, "", engine::Color::White(), false);
  p->Message = UiBuilder::Label(*o, "Message", "", {0, 140}, {900, 120});
  p->Amount = UiBuilder::Label(*o, "Amount", "", {40, 20}, {600, 120}, 80);
  engine::SceneObject* icon = UiBuilder::Element(*o, "CurrencyIcon", {-300, 20}, {100, 100});
  p->CurrencyIcon = UiBuilder::AddImage(*icon, "", engine::Color::White(), false);
  p->Description = UiBuilder::Label(*o, "Description", "", {0, -100}, {900, 100}, 36);

  AdButton* video = MakeButton<AdButton>(*o, "MultiplyCollectButton", "", {-220, -300});
  p->MultiplyCollectButton = video;
  p->MultiplyCollectCaption =
      UiBuilder::Label(video->Owner(), "Caption", "", {0, -102}, {360, 60}, 36);
  engine::SceneObject* adPicto = UiBuilder::Element(video->Owner(), "AdImage", {-150, 0}, {60, 60});
  video->AdImage = UiBuilder::AddImage(*adPicto, "video", engine::Color::White(), false);

  auto* hc = MakeButton<HCPurchaseButton>(*o, "HCButton", "", {220, -300});
  p->HCButton = hc;
  // The button's own label serves as the caption, so Show writes "Get x3" there while the price
  // sits in a separate label below it.
  p->HCButtonCaption = hc->LabelText;
  p->HCButtonPrice = UiBuilder::Label(hc->Owner(), "Price", "", {0, -102}, {360, 60}, 36);
  hc->AmountText = p->HCButtonPrice;

  p->CloseButton = MakeButton<CustomButton>(*o, "CloseButton", "X", {400, 700}, {140, 140});
  p->CloseButton->Owner().AddComponent<CloseButtonAppear>();
  p->VideoStatus = UiBuilder::Label(*o, "VideoStatus", "", {0, -450}, {900, 80}, 36);

  // The listeners hold a handle, not a pointer: a press that arrives after the popup is gone finds
  // null and does nothing.
  engine::Handle<PopUpBonus> self(p);
  video->OnButtonClicked.AddListener([self] {
    if (PopUpBonus* b = self.Get()) b->CollectMultiplied();
  });
  hc->OnButtonClicked.AddListener([self] {
    if (PopUpBonus* b = self.Get()) b->CollectMultiplied();
  });
  p->CloseButton->OnButtonClicked.AddListener([self] {
    if (PopUpBonus* b = self.Get()) b->CollectAndClose();
  });
  o->SetActive(false);
  return p;
}

void PopUpBonus::Show(HugeNumber bonus, const std::string& title, const Picture& image,
                      const std::string& message, const Picture& iconCurrency,
                      const std::string& buttonText, const std::string& trackingID, int multiplier,
                      bool hardCurrency) {
  // An equal or larger amount takes over the open popup and overwrites the stored one, which is
  // then not paid: with 100 open, 50 is dropped and 200 replaces it.
  if (IsShown() && _bonus > bonus) return;
  RewardEconomy* economy = RewardEconomy::Instance();
  // Without an economy the default settings stand in, so the popup can still be filled and shown.
  const RewardSettings settings = economy ? economy->Settings() : RewardSettings{};
  _bonus = bonus;
  _multiplier = multiplier;
  _trackingID = trackingID;
  _hardCurrency = hardCurrency;

  Title->text = title;
  UiBuilder::SetPicture(*Picture_, image);
  Message->text = message;
  CurrencyIcon->sprite = iconCurrency;
  // The amount is paid as it is shown: a cash bonus from a gain rate already holds prestige.
  Amount->text = hardCurrency ? std::to_string(WholeDiamonds(bonus)) : bonus.ToString();
  MultiplyCollectButton->Init(buttonText, trackingID);
  MultiplyCollectCaption->text = GetCaption(multiplier);
  HCButtonCaption->text = GetCaption(multiplier);
  HCButton->SetPrice(settings.PopUpBonusHCCost);
  HCButton->TrackingID = trackingID;
  HCButton->Owner().SetActive(settings.UseHCInPopUpBonus);
  // CollectAndClose refuses while this control is inactive, so each Show switches it on again.
  CloseButton->Owner().SetActive(true);
  ShowPopUp();
}

void PopUpBonus::CollectMultiplied() {
  // Checked before paying: a tutorial step that keeps the popup open also keeps the reward unpaid.
  if (!IsShown() || !CanBeClosed()) return;
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy != nullptr) {
    // Diamonds are rounded down before they are multiplied: 2.5 at a multiplier of 3 pays 6, not
    // 7. Cash is multiplied unrounded.
    if (_hardCurrency)
      economy->GainHardCurrency(WholeDiamonds(_bonus) * _multiplier, _trackingID + "Mul");
    else
      economy->GainCurrency(_bonus * HugeNumber(static_cast<double>(_multiplier)));
  }
  if (IdleUI* hud = IdleUI::Instance()) hud->RainAfterDelay(_hardCurrency);
  if (economy != nullptr) economy->SaveGame();
  TrackingManager::LogAppEvent(_trackingID + "Mul");
  HidePopUp();
  // With both flags false the rating question may still follow, but no interstitial.
  AfterReward(_trackingID, false, false);
}

void PopUpBonus::CollectAndClose() {
  // The back key comes through here too, so while the close control is inactive it neither pays
  // nor closes.
  if (!IsShown() || !CloseButton || !CloseButton->Owner().ActiveInHierarchy() || !CanBeClosed())
    return;
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy != nullptr) {
    if (_hardCurrency) {
      economy->GainHardCurrency(WholeDiamonds(_bonus), _trackingID + "Closed");
    } else {
      economy->GainCurrency(_bonus);
      if (IdleUI* hud = IdleUI::Instance())
        hud->SpawnFX("PopMoneyBigFX", Amount->GetRectTransform(), false, 2);
    }
    economy->SaveGame();
  }
  TrackingManager::LogAppEvent(_trackingID + "Closed");
  HidePopUp();
  AfterReward(_trackingID, true, true);
}
