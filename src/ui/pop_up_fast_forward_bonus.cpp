/*
 * Plays a gain from skipped time as a three-second count-up, then pays it on a press. Show resets
 * the popup and starts three tween chains: a white flash, a speed-up of the world's time scale,
 * and the counter, which drives SetProgress. When the counter ends, a bounce of the message leads
 * to ShowCollectButton, which alone wires Collect. The tweens run unscaled because the popup
 * itself changes the time scale they would otherwise follow.
 */
#include "ui/pop_up_fast_forward_bonus.h"

#include "base/composite_format.h"
#include "platform/engine/world.h"
#include "services/tracking_manager.h"
#include "ui/color_palette.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

#include <cmath>

PopUpFastForwardBonus* PopUpFastForwardBonus::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, "PopUpFastForwardBonus");
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  auto* p = o->AddComponent<PopUpFastForwardBonus>();
  AddPanel(*o, {0, 130}, {960, 1200});
  engine::SceneObject* fade = UiBuilder::Stretched(*o, "FadeBackground");
  p->FadeBackground = UiBuilder::AddImage(*fade, "", engine::Color(1, 1, 1, 0), false);
  p->Title = UiBuilder::Label(*o, "Title", "Fast Forward!", {0, 650}, {900, 120}, 72);
  engine::SceneObject* picture = UiBuilder::Element(*o, "Picture", {0, 380}, {360, 360});
  p->Picture_ = UiBuilder::AddImage(*picture, "fast_forward", engine::Color::White(), false);
  engine::SceneObject* messageRoot = UiBuilder::Element(*o, "MessageRoot", {0, 100}, {900, 140});
  p->Message = UiBuilder::Label(*messageRoot, "Message", "", {40, 0}, {700, 140}, 80);
  engine::SceneObject* icon =
      UiBuilder::Element(*messageRoot, "CurrencyIcon", {-360, 0}, {100, 100});
  p->CurrencyIcon = UiBuilder::AddImage(*icon, "", engine::Color::White(), false);
  p->TimeCounterGlow = UiBuilder::Label(*o, "TimeCounterGlow", "", {0, -100}, {600, 120}, 72);
  p->TimeCounter = UiBuilder::Label(*o, "TimeCounter", "", {0, -100}, {600, 120}, 72);
  p->CollectButton = MakeButton<CustomButton>(*o, "CollectButton", "Collect", {0, -350});
  o->SetActive(false);
  return p;
}

// 3725 seconds give 01:02:05. Hours are not wrapped into days, so 90000 seconds give 25:00:00.
std::string PopUpFastForwardBonus::ClockText(int seconds) {
  return base::Format("{0:D2}:{1:D2}:{2:D2}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

// Takes f from 0 to 1 and draws that share of both the bonus and the time: at 0.5, an hour reads
// 00:30:00. It only draws; what Collect pays is the full _bonus.
void PopUpFastForwardBonus::SetProgress(float f) {
  Message->text = (_bonus * HugeNumber(static_cast<double>(f))).ToString();
  const std::string clock = ClockText(static_cast<int>(_time * f));
  TimeCounter->text = clock;
  TimeCounterGlow->text = clock;
  // Blinks the picture in fifths of the count: shown for f below 0.2, hidden up to 0.4, and so on.
  // At f = 1 the step is 5, which is odd, so the picture ends up hidden.
  Picture_->Owner().SetActive(static_cast<int>(std::floor(f * 5)) % 2 == 0);
}

void PopUpFastForwardBonus::Show(HugeNumber bonus, int time, const Picture& iconCurrency,
                                 int multiplier) {
  (void)multiplier;
  engine::World& world = GetWorld();
  engine::TweenManager& tweens = world.Tweens();
  // A show over a running one restarts it; the game must not stay fast-forwarded.
  if (tweens.KillTweensOf(this) > 0) world.SetTimeScale(1);
  // The flash is not targeted at this popup as the other tweens are, so it has to be stopped
  // through its image.
  tweens.KillTweensOf(FadeBackground.Get());
  _bonus = bonus;
  _time = time;
  _iconCurrency = iconCurrency;
  const ColorPalette& palette = ActivePalette();
  Picture_->color = palette.GetColor(ColorId::UIPicto);
  Title->color = palette.GetColor(ColorId::PopupTitle);
  CurrencyIcon->sprite = iconCurrency;
  // A listener left from an earlier show would let the new bonus be collected before its count has
  // run.
  CollectButton->OnButtonClicked.RemoveAllListeners();
  collectWired_ = false;
  CollectButton->Owner().SetActive(false);
  ShowPopUp();
  FadeBackground->Owner().SetActive(true);
  FadeBackground->color = engine::Color(1, 1, 1, 0);
  // Draws the zero state before the first tween step, so the last show's figures do not appear. It
  // needs _bonus and _time, set above.
  SetProgress(0);

  engine::Handle<PopUpFastForwardBonus> self(this);
  engine::Handle<engine::Image> fade = FadeBackground;
  // The white flash: in, then out 1.2 s after it is full.
  tweens.Color(*FadeBackground, engine::Color(1, 1, 1, 0.8f), 1.5)
      .SetEase(engine::Ease::OutQuad)
      .SetUnscaled()
      .OnComplete([fade, &tweens] {
        // The popup may be destroyed while the flash runs, so the image is checked at each stage.
        if (!fade) return;
        tweens.Fade(*fade, 0, 2)
            .SetDelay(1.2)
            .SetEase(engine::Ease::InQuad)
            .SetUnscaled()
            .OnComplete([fade] {
              if (fade) fade->Owner().SetActive(false);
            });
      });
  // The skipped time plays fast for a moment.
  engine::World* w = &world;
  // Speed climbs to 20 over 1.5 s, holds for 2 s and falls back over 0.5 s, so the scale is 1
  // again about 4 s after Show. Targeting this popup is what lets a restart find and kill the
  // ramp.
  tweens.Value(1, 20, 1.5, [w](float s) { w->SetTimeScale(s); })
      .SetEase(engine::Ease::Linear)
      .SetUnscaled()
      .SetTarget(this)
      .OnComplete([w, &tweens, self] {
        tweens.Value(20, 1, 0.5, [w](float s) { w->SetTimeScale(s); })
            .SetEase(engine::Ease::Linear)
            .SetDelay(2)
            .SetUnscaled()
            .SetTarget(self.Raw());
      });
  // The counter.
  tweens
      .Value(0, 1, 3,
             [self](float f) {
               if (PopUpFastForwardBonus* p = self.Get()) p->SetProgress(f);
             })
      .SetEase(engine::Ease::Linear)
      .SetUnscaled()
      .SetTarget(this)
      .OnComplete([self, &tweens] {
        PopUpFastForwardBonus* p = self.Get();
        if (p == nullptr) return;
        // Pins the end values, the whole bonus and the whole time, whatever the last step drew.
        p->SetProgress(1);
        // SetProgress(1) has just hidden the picture, so it is switched on again for good.
        p->Picture_->Owner().SetActive(true);
        if (IdleUI* hud = IdleUI::Instance())
          hud->SpawnFX("PopMoneyBigFX", p->TimeCounter->GetRectTransform(), false, 2);
        engine::SceneObject& messageRoot = *p->Message->Owner().Parent();
        engine::Handle<engine::SceneObject> root(&messageRoot);
        // The message swells to 1.1 and settles back, 0.4 s in all, and only then does the collect
        // button appear, about 3.4 s after Show.
        tweens.Scale(messageRoot, 1.1f, 0.15)
            .SetEase(engine::Ease::InBounce)
            .SetUnscaled()
            .OnComplete([root, self, &tweens] {
              if (!root) return;
              tweens.Scale(*root, 1.0f, 0.25)
                  .SetEase(engine::Ease::OutBounce)
                  .SetUnscaled()
                  .OnComplete([self] {
                    if (PopUpFastForwardBonus* q = self.Get()) q->ShowCollectButton();
                  });
            });
      });
}

void PopUpFastForwardBonus::ShowCollectButton() {
  engine::SceneObject& button = CollectButton->Owner();
  button.SetActive(true);
  // Starts from nothing and grows to full size in 0.15 s; z stays 1 because only the flat size is
  // animated from zero.
  button.GetTransform().SetLocalScale({0, 0, 1});
  GetWorld().Tweens().Scale(button, 1.0f, 0.15).SetUnscaled();
  engine::Handle<PopUpFastForwardBonus> self(this);
  // Cleared before adding, so exactly one listener is left on the button.
  CollectButton->OnButtonClicked.RemoveAllListeners();
  CollectButton->OnButtonClicked.AddListener([self] {
    if (PopUpFastForwardBonus* p = self.Get()) p->Collect();
  });
  collectWired_ = true;
}

void PopUpFastForwardBonus::Collect() {
  // Covers calls that do not come from the button: before the count has ended, after a collect, or
  // on a hidden popup, nothing is paid.
  if (!collectWired_ || !IsShown()) return;
  // Unwired first: the reward is paid once, whatever presses follow.
  collectWired_ = false;
  CollectButton->OnButtonClicked.RemoveAllListeners();
  if (RewardEconomy* economy = RewardEconomy::Instance()) {
    economy->AddFastForwardGain(_bonus);
    economy->SaveGame();
  }
  TrackingManager::LogAppEvent(_trackingID);
  if (IdleUI* hud = IdleUI::Instance()) hud->RainAfterDelay(false);
  HidePopUp();
}

void PopUpFastForwardBonus::CloseWithBackButton() {
  // The back key counts as the collect press once the button is up. Before that it is ignored, so
  // the popup cannot be left with its bonus unpaid.
  if (collectWired_ && CollectButton->Owner().ActiveSelf()) Collect();
}
