/*
 * Runs a price button: it works out whether the price can be paid, takes the payment and repeats
 * the purchase while an upgrade button is held. CanAfford() decides everything; Update() refreshes
 * clickability from it each frame, and Purchase() asks again just before paying. Presses arrive
 * through OnButtonDown() and OnClick(), which share pressedForHold_ so that one press is not
 * charged a second time on release.
 */
#include "ui/purchase_button.h"

#include "economy/idle_manager_base.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "ui/color_palette.h"
#include "ui/default_color.h"

#include <cmath>

void PurchaseButton::Awake() {
  PickColours();
  CustomButton::Awake();
}

void PurchaseButton::Start() {
  // UseOverridenColors may be set after the button was made.
  PickColours();
  Refresh();
}

// Sets all six colours before applying the override, so repeated calls give the same result. An
// object without a DefaultColor keeps the standard active pair, and the inactive and text colours
// are never overridden.
void PurchaseButton::PickColours() {
  _activeColor = ColorId::UpgradeButtonActive;
  _activeBevelColor = ColorId::UpgradeButtonBevelActive;
  _unactiveColor = ColorId::ButtonInactive;
  _unactiveBevelColor = ColorId::ButtonBevelInactive;
  _activeTextColor = ColorId::PurchaseButtonTextActive;
  _unactiveTextColor = ColorId::PurchaseButtonTextInactive;
  if (UseOverridenColors) {
    if (auto* own = Owner().GetComponent<DefaultColor>()) {
      _activeColor = own->Color;
      _activeBevelColor = own->ShadowColor;
    }
  }
}

// Reduces its own copy, so the number charged later is the one shown. Without an AmountText the
// price is still stored.
void PurchaseButton::SetPrice(HugeNumber price) {
  price.Reduce();
  price_ = price;
  if (engine::Text* text = AmountText.Get()) text->text = price_.ToString();
}

HugeNumber PurchaseButton::Balance() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return HugeNumber();
  IdleGameSaveBase* save = manager->GetSave();
  if (PurchaseWithHC) return HugeNumber(save ? static_cast<double>(save->HardCurrencyBalance) : 0);
  IdleSceneSave* scene = SceneCurrency < 0 ? manager->CurrentSceneSave()
                         : save            ? save->GetSceneSave(SceneCurrency, false)
                                           : nullptr;
  return scene ? scene->currencyBalance : HugeNumber();
}

bool PurchaseButton::CanAfford() const {
  if (!Purchasable || reachedMaxLevel_ || IdleManagerBase::Instance() == nullptr) return false;
  if (PurchaseWithHC) {
    IdleGameSaveBase* save = IdleManagerBase::Instance()->GetSave();
    // The price is rounded down here exactly as Purchase() does when spending: a price of 24.9
    // needs, and takes, 24 diamonds. Change both together.
    return save != nullptr &&
           static_cast<double>(save->HardCurrencyBalance) >= std::floor(price_.ToLossyDouble());
  }
  return price_ <= Balance();
}

void PurchaseButton::RefreshClickable() {
  SetIsClickable(CanAfford());
  if (engine::Image* image = CurrencyImage.Get()) {
    IdleManagerBase* manager = IdleManagerBase::Instance();
    if (PurchaseWithHC) {
      image->sprite = manager ? manager->HardCurrencyIcon : "";
    } else if (manager != nullptr) {
      const IdleScene* scene = manager->CurrentScene();
      // An index outside the scene list leaves the current scene's icon in place.
      if (SceneCurrency >= 0 && SceneCurrency < static_cast<int>(manager->Scenes.size()))
        scene = manager->Scenes[static_cast<size_t>(SceneCurrency)].get();
      if (scene != nullptr) image->sprite = scene->CurrencyIcon;
    }
  }
}

bool PurchaseButton::Purchase() {
  // Clickability dates from the last Update(), and the balance may have changed since, so it is
  // recomputed before paying. CanAfford() also refuses without a manager, which is why the pointer
  // below is used unchecked.
  RefreshClickable();
  if (!IsClickable()) return false;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (PurchaseWithHC)
    manager->SpendHardCurrency(static_cast<int64_t>(std::floor(price_.ToLossyDouble())),
                               TrackingID);
  else
    manager->SpendCurrency(price_, SceneCurrency);
  PlainClick();
  return true;
}

void PurchaseButton::PlayPressPulse() {
  engine::SceneObject& o = Owner();
  engine::TweenManager& tweens = GetWorld().Tweens();
  tweens.KillTweensOf(&o);
  // A pulse cut short leaves the object at an in-between scale, so each new one restarts from 1.
  o.GetTransform().SetLocalScale({1, 1, 1});
  tweens.Scale(o, 1.1f, 0.1).SetEase(engine::Ease::OutQuad).SetUnscaled();
  tweens.Scale(o, 1.0f, 0.2).SetDelay(0.1).SetEase(engine::Ease::InQuad).SetUnscaled();
}

void PurchaseButton::OnButtonDown() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (!IsUpgrade || manager == nullptr || !manager->HoldForMultiplePurchase) return;
  // Set even if the purchase below fails, so the release of a refused press does not try again.
  pressedForHold_ = true;
  repeating_ = Purchase();
  nextRepeatAt_ = GetWorld().Time().unscaledTime + manager->HoldForMultiplePurchaseTime;
}

void PurchaseButton::OnClick() {
  if (pressedForHold_) {
    pressedForHold_ = false;
    repeating_ = false;
    return;
  }
  Purchase();
}

void PurchaseButton::Update() {
  if (!IdleManagerBase::IsGameInitialized()) return;
  if (repeating_) {
    engine::World& world = GetWorld();
    // A release over another element never reaches this button: the held state ends it too.
    if (!world.GetInput().PointerHeld()) {
      repeating_ = false;
      pressedForHold_ = false;
    } else if (world.Time().unscaledTime + 1e-9 >= nextRepeatAt_) {
      // Advances from the planned time, not from now, so late frames do not stretch the rhythm: a
      // first repeat due at 10.5 s is followed by 10.7 and 10.9. At most one purchase happens per
      // frame.
      nextRepeatAt_ += kRepeatSeconds;
      repeating_ = Purchase();
    }
  }
  RefreshClickable();
}

// Without this reset, a button disabled in mid-press could resume buying or swallow a click once
// enabled again.
void PurchaseButton::OnDisable() {
  repeating_ = false;
  pressedForHold_ = false;
}

void PurchaseButton::RemapReferences(const engine::ReferenceMap& map) {
  CustomButton::RemapReferences(map);
  map.Remap(AmountText);
  map.Remap(CurrencyImage);
}
