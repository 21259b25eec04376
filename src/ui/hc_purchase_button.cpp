#include "ui/hc_purchase_button.h"

#include "economy/idle_manager_base.h"
#include "ui/idle_ui.h"

void HCPurchaseButton::Awake() {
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
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  return save != nullptr && price_ <= save->HardCurrencyBalance && !reachedMaxLevel_ && Purchasable;
}

void HCPurchaseButton::Update() {
  // Drawn active whatever the balance: the press is what tells the player it falls short.
  if (!IsClickable()) SetIsClickable(true);
  if (engine::Image* image = CurrencyImage.Get())
    if (IdleManagerBase* manager = IdleManagerBase::Instance())
      image->sprite = manager->HardCurrencyIcon;
}

void HCPurchaseButton::OnClick() {
  if (!IsActive()) {
    if (IdleUI* hud = IdleUI::Instance()) hud->OpenMoreHardCurrency();
    return;
  }
  IdleManagerBase::Instance()->SpendHardCurrency(price_, TrackingID);
  PlainClick();
}

void HCPurchaseButton::RemapReferences(const engine::ReferenceMap& map) {
  CustomButton::RemapReferences(map);
  map.Remap(AmountText);
  map.Remap(CurrencyImage);
}
