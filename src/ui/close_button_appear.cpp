/*
 * Hides and disarms the button on enable, then a delayed call brings it back with a fade and a
 * growth from half size. Each enable restarts the wait and a disable cancels it, so a popup closed
 * early leaves no call pending.
 */
#include "ui/close_button_appear.h"

#include "platform/engine/event_trigger.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

void CloseButtonAppear::OnEnable() {
  if (_delayTween.Valid()) _delayTween.Kill();
  appeared_ = false;
  if (auto* image = Owner().GetComponent<engine::Image>()) image->SetEnabled(false);
  if (auto* trigger = Owner().GetComponentInChildren<engine::EventTrigger>())
    trigger->SetEnabled(false);
  engine::Handle<CloseButtonAppear> self(this);
  _delayTween = GetWorld()
                    .Tweens()
                    .DelayedCall(kDelaySeconds,
                                 [self] {
                                   if (CloseButtonAppear* c = self.Get()) c->Appear();
                                 })
                    .SetUnscaled()
                    .SetTarget(this);
}

void CloseButtonAppear::OnDisable() {
  if (_delayTween.Valid()) _delayTween.Kill();
}

void CloseButtonAppear::Appear() {
  appeared_ = true;
  engine::TweenManager& tweens = GetWorld().Tweens();
  // The trigger is enabled before the 0.2 second animations start, so the button can be pressed
  // while it is still fading in.
  if (auto* trigger = Owner().GetComponentInChildren<engine::EventTrigger>())
    trigger->SetEnabled(true);
  if (auto* image = Owner().GetComponent<engine::Image>()) {
    image->SetEnabled(true);
    // Drops a fade left from an earlier opening, which could otherwise go on writing the alpha
    // reset here.
    tweens.KillTweensOf(image);
    image->SetAlpha(0);
    tweens.Fade(*image, 1, 0.2).SetEase(engine::Ease::OutQuad).SetUnscaled();
  }
  tweens.KillTweensOf(&Owner());
  Owner().GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  tweens.Scale(Owner(), {1, 1, 1}, 0.2).SetEase(engine::Ease::OutQuad).SetUnscaled();
}
