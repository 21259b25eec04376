/*
 * Sells for hard currency: SetPrice stores and shows the price, Update keeps the button clickable,
 * and OnClick lets IsActive choose between paying and opening the popup that offers more.
 */
#include "ui/hc_purchase_button.h"

#include "ui/idle_ui.h"
#include "ui/reward_economy.h"

void HCPurchaseButton::Awake() {
  // The colours are in place before the base Awake runs.
  _activeColor = ColorId::HcPurchaseButton;
  _activeBevelColor = ColorId::HcPurchaseButtonBevel;
  _activeTextColor = ColorId::PurchaseButtonTextActive;
  _unactiveTextColor = ColorId::PurchaseButtonTextInactive;
  CustomButton::Awake();
}

void HCPurchaseButton::SetPrice(int64_t price) {
  price_ = price;
  if (engine::Text* text = AmountText.Get()) text->text = std::to_string(price);
}

bool HCPurchaseButton::IsActive() const {
  RewardEconomy* economy = RewardEconomy::Instance();
  // A balance equal to the price is enough. Without an economy the answer is false.
  return economy != nullptr && price_ <= economy->HardCurrencyBalance() && !reachedMaxLevel_ &&
         Purchasable;
}

void HCPurchaseButton::Update() {
  // Drawn active whatever the balance: the press is what tells the player it falls short.
  if (!IsClickable()) SetIsClickable(true);
  if (engine::Image* image = CurrencyImage.Get())
    if (RewardEconomy* economy = RewardEconomy::Instance())
      image->sprite = economy->Settings().HardCurrencyIcon;
}

void HCPurchaseButton::OnClick() {
  if (!IsActive()) {
    if (IdleUI* hud = IdleUI::Instance()) hud->OpenMoreHardCurrency();
    return;
  }
  // IsActive has just returned true, so the economy exists and needs no null check here.
  RewardEconomy::Instance()->SpendHardCurrency(price_, TrackingID);
  PlainClick();
}

void HCPurchaseButton::RemapReferences(const engine::ReferenceMap& map) {
  CustomButton::RemapReferences(map);
  map.Remap(AmountText);
  map.Remap(CurrencyImage);
}
