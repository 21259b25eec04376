/*
 * Keeps one unscaled fade tween on FadeImage, with _playing as the latch between Play and Stop.
 */
#include "printing/fast_forward_fx.h"

#include "platform/engine/world.h"

void FastForwardFX::Awake() {
  _instance = this;
  if (FadeImage) FadeImage->Owner().SetActive(false);
}

void FastForwardFX::OnDestroy() {
  // A newer instance may already hold the pointer, so only its present holder clears it.
  if (_instance == this) _instance = nullptr;
}

void FastForwardFX::Play(float fadeTime, popUpDelegate callback) {
  if (_playing || !FadeImage) return;
  _playing = true;
  _fadeTime = fadeTime;
  FadeImage->Owner().SetActive(true);
  FadeImage->SetAlpha(0.5f);
  // A fade-out from Stop may still be running and would pull the alpha the other way.
  _fastForwardTween.Kill();
  _fastForwardTween = GetWorld()
                          .Tweens()
                          .Fade(*FadeImage, 1, fadeTime)
                          .SetEase(engine::Ease::InQuart)
                          .SetUnscaled()
                          .OnComplete([callback = std::move(callback)] {
                            if (callback) callback();
                          });
}

void FastForwardFX::Stop() {
  if (!FadeImage) return;
  _fastForwardTween.Kill();
  _fastForwardTween = GetWorld()
                          .Tweens()
                          .Fade(*FadeImage, 0, _fadeTime)
                          .SetEase(engine::Ease::OutQuart)
                          .SetUnscaled();
  // Cleared as the fade-out begins, not when it ends, so a Play during the fade-out is accepted.
  _playing = false;
}
