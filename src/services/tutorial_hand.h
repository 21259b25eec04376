// The pointing hand of tutorials and hints: it sits on its target and taps. A target in world
// space (a scene object) is followed through the scene camera; a screen-space target must be a
// HUD element, whose rectangle's centre it points at. A target that cannot be placed (none, no
// camera, no rectangle in the HUD) hides the hand. Near the bottom of the screen the hand is
// flipped to point up from below, so it never leaves the screen.
//
// The hand's images never catch presses: what it points at stays pressable.
#pragma once

#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"

#include <optional>
#include <vector>

class TutorialHand : public engine::Component {
 public:
  // Taps per second of the hand's animation.
  float TapFrequency = 1;

  // Points at [target] (null hides the hand). Called every frame while a target is wanted.
  void SetTarget(engine::SceneObject* target, bool worldSpace);
  void ShowTutorialHand(bool show);
  // Flips the hand vertically (scale y -1) when [handPos] (screen pixels) is in the bottom
  // fifth of the screen, else straightens it.
  void RotateHand(engine::Vector2 handPos);
  // True when [handPos] is below the screen height divided by 5 (in whole pixels).
  bool BottomOfScreen(engine::Vector2 handPos) const;

  bool IsShown() const { return _shown; }
  engine::SceneObject* Target() const { return _target.Get(); }
  // Where the hand points, in screen pixels, while it is shown.
  std::optional<engine::Vector2> ScreenPosition() const;

  std::string_view TypeName() const override { return "TutorialHand"; }

 protected:
  void Start() override;

 private:
  void PlaceAt(engine::Vector2 screen);

  std::vector<engine::Handle<engine::Image>> _handImages;
  engine::Handle<engine::SceneObject> _target;
  engine::Handle<engine::Animator> _animator;
  bool _shown = false;
  engine::Vector2 _screenPos;
};
