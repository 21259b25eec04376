// The full-screen fade of a fast-forward: Play fades the image in from half to full opacity and
// then calls back; Stop fades it out. A Play while a fade-in runs or stays is ignored until the
// next Stop. Real time.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"

#include <functional>

class FastForwardFX : public engine::Component {
 public:
  using popUpDelegate = std::function<void()>;

  engine::Handle<engine::Image> FadeImage;
  engine::Tween _fastForwardTween;
  float _fadeTime = 0;

  static FastForwardFX* Instance() { return _instance; }
  std::string_view TypeName() const override { return "FastForwardFX"; }
  void Play(float fadeTime, popUpDelegate callback);
  void Stop();
  bool IsPlaying() const { return _playing; }
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(FadeImage); }
  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline FastForwardFX* _instance = nullptr;
  bool _playing = false;  // from Play until Stop
};
