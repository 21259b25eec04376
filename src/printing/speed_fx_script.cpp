/*
 * Fades a mesh in and out by tweening one material value. The first colour change or activation
 * runs Init if nothing has yet; the object is switched on before the fade in and off only once the
 * fade out completes.
 */
#include "printing/speed_fx_script.h"

#include "platform/engine/mesh_renderer.h"
#include "platform/engine/world.h"

void SpeedFXScript::Init() {
  if (speedFXObject) {
    if (auto* renderer = speedFXObject->GetComponent<engine::MeshRenderer>()) {
      // The streaks fade their own copy, never a material other objects share.
      speedMAT = renderer->GetMaterial() ? renderer->GetMaterial()->Copy()
                                         : std::make_shared<engine::Material>("SpeedFX");
      renderer->SetMaterial(speedMAT);
    }
    speedFXObject->SetActive(false);
  }
  // Without an object or renderer the later calls still need a material to write to.
  if (!speedMAT) speedMAT = std::make_shared<engine::Material>("SpeedFX");
  isActive = false;
  speedMAT->SetFloat("_Fade", kHidden);
  _initialized = true;
}

void SpeedFXScript::ChangeSpeedFXColor(engine::Color c) {
  if (!_initialized) Init();
  speedMAT->SetColor("_Color2", c);
}

void SpeedFXScript::Activate(float timeToBeFull) {
  if (!_initialized) Init();
  if (isActive) return;
  isActive = true;
  if (speedFXObject) speedFXObject->SetActive(true);
  engine::TweenManager& tweens = GetWorld().Tweens();
  // A fade still running would write the same value, so it is stopped first.
  tweens.KillTweensOf(speedMAT.get());
  tweens.MaterialFloat(*speedMAT, "_Fade", kShown, timeToBeFull)
      .SetEase(engine::Ease::OutQuad)
      .SetUnscaled();
}

void SpeedFXScript::DeActivate(float timeToBeOut) {
  // Activate sets isActive only after Init, so this return also covers a speedMAT that is still
  // null.
  if (!isActive) return;
  engine::TweenManager& tweens = GetWorld().Tweens();
  tweens.KillTweensOf(speedMAT.get());
  engine::Handle<SpeedFXScript> self(this);
  tweens.MaterialFloat(*speedMAT, "_Fade", kHidden, timeToBeOut)
      .SetEase(engine::Ease::InQuad)
      .SetUnscaled()
      .OnComplete([self] {
        // The component may be destroyed before the fade ends; the handle then tests false.
        if (!self) return;
        if (self->speedFXObject) self->speedFXObject->SetActive(false);
        self->isActive = false;
      });
}
