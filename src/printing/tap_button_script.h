// The tap button: each tap adds 0.33 to a charge (at most 1.25) that decays by one unit every
// 2.5 seconds of real time; the printer game's manager speeds the head up by the charge. The
// gauge fill shows the charge and a needle turns and tints with it. During the tutorial the
// button shows only in the step that targets it, and that step moves on once the first
// printer holds 3100 cash.
//
// Repair: the decay reads real frame time ÷ 2.5 (dividing game time by the time scale made the
// charge NaN at a time scale of 0). The charge still comes to rest just below 0, one frame's
// decay at most; the manager reads it through max(0, charge).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/pointer_handlers.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/tween.h"

class GameManager;

class TapButtonScript : public engine::Component, public engine::PointerDownHandler {
 public:
  float TapFillValue = 1;  // not read
  engine::Handle<engine::Image> FillImage;
  engine::Handle<engine::Image> Needle;
  float TimeFill = 2.5f;  // not read: the decay constant is fixed
  engine::Handle<engine::SceneObject> VisibleRoot;
  engine::Handle<engine::SceneObject> LoadingMask;  // not read
  engine::Handle<engine::SceneObject> Target;       // the object a tutorial step names to target it
  engine::Color NeedleEndColor{1, 0.25f, 0.2f, 1};
  float _tapFillRatio = 0;
  bool _inFire = false;  // not read
  engine::Handle<engine::Image> RaycastImage;
  GameManager* _gm = nullptr;
  engine::Tween _clickTween;
  engine::Vector3 _startrot{0, 0, 45};
  engine::Vector3 _endrot{0, 0, -135};

  static constexpr float kTapStep = 0.33f;
  static constexpr float kMaxCharge = 1.25f;
  static constexpr float kDecaySeconds = 2.5f;

  std::string_view TypeName() const override { return "TapButtonScript"; }
  // The charge, 0 to 1.25 (a hair below 0 at rest).
  float Value() const { return _tapFillRatio; }
  void OnClick();
  bool IsTutoTarget() const;
  void OnPointerDown(engine::PointerEventData& e) override;
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void SetVisible(bool visible);
};
