/*
 * Turns taps into a decaying charge and shows it on the gauge. OnClick raises the charge and plays
 * a short scale pop, while Update settles visibility first, then draws the needle and lowers the
 * charge. Both write _tapFillRatio, which Value hands to readers outside.
 */
#include "printing/tap_button_script.h"

#include "economy/game_ports.h"
#include "platform/engine/world.h"
#include "printing/game_manager.h"

#include <algorithm>

namespace {

constexpr double kTutorialCash = 3100;

bool InTutorial() {
  // With no tutorial port the answer is false, so the button stays visible.
  TutorialPort* tutorial = TutorialPort::Instance();
  return tutorial != nullptr && tutorial->InTutorial();
}

}  // namespace

void TapButtonScript::Start() {
  _gm = GameManager::Current();
  if (FillImage) FillImage->fillAmount = 0;
}

void TapButtonScript::OnPointerDown(engine::PointerEventData& /*e*/) {
  OnClick();
}

void TapButtonScript::OnClick() {
  if (GameManager* gm = GameManager::Current()) gm->TriggerHaptics(HapticType::SelectionChange);
  // Four quick taps would reach 1.32 and are held at 1.25.
  _tapFillRatio = std::clamp(_tapFillRatio + kTapStep, 0.0f, kMaxCharge);
  if (FillImage) FillImage->fillAmount = _tapFillRatio;
  // Stops the pop of the previous tap, in either its growing or shrinking half, so two tweens
  // never drive the scale at once.
  _clickTween.Kill();
  engine::Handle<TapButtonScript> self(this);
  _clickTween = GetWorld()
                    .Tweens()
                    .Scale(Owner(), 1.15f, 0.1)
                    .SetEase(engine::Ease::OutQuad)
                    .SetUnscaled()
                    .OnComplete([self] {
                      if (!self) return;
                      self->_clickTween = self->GetWorld()
                                              .Tweens()
                                              .Scale(self->Owner(), 1.0f, 0.2)
                                              .SetEase(engine::Ease::OutQuad)
                                              .SetUnscaled();
                    });
}

bool TapButtonScript::IsTutoTarget() const {
  TutorialPort* tutorial = TutorialPort::Instance();
  // The match is by object identity: the address the tutorial names must be that of Target itself.
  return tutorial != nullptr && tutorial->InTutorial() && Target &&
         tutorial->ButtonTarget() == static_cast<const void*>(Target.Get());
}

void TapButtonScript::SetVisible(bool visible) {
  if (VisibleRoot) VisibleRoot->SetActive(visible);
  // Switched with the root so the image takes no pointer hits while the button is hidden.
  if (RaycastImage) RaycastImage->raycastTarget = visible;
}

void TapButtonScript::Update() {
  if (!InTutorial()) {
    SetVisible(true);
  } else if (IsTutoTarget()) {
    SetVisible(true);
    IdleManagerBase* manager = IdleManagerBase::Instance();
    IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
    IdleSceneSave* first = save ? save->GetSceneSave(0, false) : nullptr;
    // Tested every frame of the targeted step; a missing manager, save or scene save simply leaves
    // the step waiting.
    if (first != nullptr && first->currencyBalance >= HugeNumber(kTutorialCash))
      TutorialPort::Instance()->NextTutoStep();
  } else {
    SetVisible(false);
  }
  // Decay ends once the charge is negative. A charge of exactly 0 still takes one more step, which
  // is what brings it below.
  if (_tapFillRatio < 0) return;
  // The needle stops at 1 although the charge may be higher: from 1.25 it stays at its end for
  // about 0.6 seconds. At 0.5 it stands at -45 degrees.
  float t = std::clamp(_tapFillRatio, 0.0f, 1.0f);
  if (Needle) {
    Needle->GetTransform().SetLocalEulerAngles(engine::Vector3::Lerp(_startrot, _endrot, t));
    Needle->color = engine::Color::Lerp(engine::Color::White(), NeedleEndColor, t);
  }
  _tapFillRatio -= static_cast<float>(GetWorld().Time().unscaledDeltaTime) / kDecaySeconds;
  if (FillImage) FillImage->fillAmount = _tapFillRatio;
}

void TapButtonScript::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(FillImage);
  map.Remap(Needle);
  map.Remap(VisibleRoot);
  map.Remap(LoadingMask);
  map.Remap(Target);
  map.Remap(RaycastImage);
}
