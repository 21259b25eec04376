/*
 * Runs the circular badge through one offer at a time. Show stores the bonus and starts the fill
 * that serves as its countdown; a click takes the bonus, a full circle lets it lapse, and both end
 * in Close. All timing is unscaled, so game speed does not shorten the offer.
 */
#include "printing/circle_bonus.h"

#include "economy/idle_manager_base.h"
#include "platform/engine/world.h"
#include "printing/bonus_object.h"

void CircleBonus::KillAnimations() {
  engine::TweenManager& tweens = GetWorld().Tweens();
  if (Root) tweens.KillTweensOf(Root.Get());
  if (ImageFill) tweens.KillTweensOf(ImageFill.Get());
}

bool CircleBonus::Show(const BonusTemplate& bonus) {
  if (IsShown()) return false;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  bool newPicto = manager == nullptr || manager->UseNewAdPictoOnCircleBonus;
  bool friendly = manager != nullptr && manager->UseFriendlyPopUps;
  if (AdPictoImage) AdPictoImage->sprite = newPicto ? NewAdSprite : ClassicAdSprite;
  // The ad mark matches the rule in BonusObject::Take: a bonus that needs an ad is still granted
  // directly when friendly popups are on, so no mark is shown then.
  if (AdPictoRoot) AdPictoRoot->SetActive(bonus.RequireAd && !friendly);
  _thisBonus = bonus;
  if (BonusPicto) BonusPicto->sprite = bonus.CircleBonusImage;
  if (ImageFill) ImageFill->fillAmount = 0;
  // Tweens left from an earlier offer would otherwise go on changing the scale and the fill.
  KillAnimations();
  engine::TweenManager& tweens = GetWorld().Tweens();
  if (Root) {
    Root->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    Root->SetActive(true);
    tweens.Scale(*Root, 1.2f, 0.2).SetEase(engine::Ease::OutBack).SetUnscaled();
  }
  if (ImageFill) {
    engine::Handle<CircleBonus> self(this);
    tweens.FillAmount(*ImageFill, 1, manager ? manager->TakeBonusDuration : 25)
        .SetEase(engine::Ease::Linear)
        .SetUnscaled()
        .OnComplete([self] {
          if (self) self->Close();
        });
  }
  if (HotZone) HotZone->raycastTarget = true;
  _rotation = 0;
  return true;
}

void CircleBonus::Close() {
  if (Root) Root->SetActive(false);
  // Stops the countdown, so that it cannot close a later offer early.
  KillAnimations();
  _thisBonus.reset();
  if (HotZone) HotZone->raycastTarget = false;
}

void CircleBonus::ClickDown() {
  if (!_thisBonus) return;
  // Close empties _thisBonus, so Take works on a copy.
  BonusTemplate bonus = *_thisBonus;
  BonusObject::Take(bonus, "circle");
  Close();
}

void CircleBonus::OnPointerDown(engine::PointerEventData& /*e*/) {
  ClickDown();
}

void CircleBonus::Update() {
  // At a speed of 90, half a second adds 45 degrees.
  _rotation += SunRotationSpeed * static_cast<float>(GetWorld().Time().unscaledDeltaTime);
  if (JapaneseSunRoot) JapaneseSunRoot->GetTransform().SetEulerAngles({0, 0, _rotation});
}

void CircleBonus::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(ImageBG);
  map.Remap(ImageFill);
  map.Remap(BonusPicto);
  map.Remap(HotZone);
  map.Remap(AdPictoImage);
  map.Remap(JapaneseSunRoot);
  map.Remap(Root);
  map.Remap(AdPictoRoot);
}
