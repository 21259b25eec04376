// The tutorial's speech bubble: portrait, text typed out over one second, and for dialog steps
// a full-screen background that catches the tap moving on (with the next arrow shown). For a
// step with a button target the bubble listens to that button's press instead.
//
// Invariant: the bubble listens to at most one button, and only while the step that asked for
// it is shown: every Show and every Close unhooks the previous button first, so a step left
// another way (an upgrade bought) leaves no listener that would skip a later step.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"
#include "services/tutorial_step.h"

#include <memory>
#include <string>

class TutoBubble : public engine::Component {
 public:
  static constexpr double kTypingSeconds = 1.0;

  engine::Handle<engine::Image> BGLayer;
  engine::Handle<engine::Image> BGLayer2;
  engine::Handle<engine::SceneObject> Bubble;
  engine::Handle<engine::Image> Portrait;
  engine::Handle<engine::SceneObject> NextArrow;
  engine::Handle<engine::Text> DialogText;
  std::shared_ptr<TutorialStep> CurrentStep;

  // Builds the bubble's elements under [parent] (a stretched element of a canvas):
  // "TutoBubble" with "BGLayer", "BGLayer2" and "Bubble" ("Portrait", "DialogText", "NextArrow").
  static TutoBubble* Create(engine::SceneObject& parent);

  void Show(std::shared_ptr<TutorialStep> tutoStep);
  // The background tap: Close() and advance the tutorial.
  void Next();
  void Close();
  void TutoButton_OnClick();

  bool IsShown() const;
  // The text as typed so far.
  const std::string& ShownText() const;

  std::string_view TypeName() const override { return "TutoBubble"; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void HookButton(engine::SceneObject* button);
  void UnhookButton();

  float _defaultTutoAnchorY = 0;
  engine::Handle<engine::SceneObject> _prevTutoButton;
  std::string fullText_;
  double typingStart_ = -1;  // unscaled time; -1 when not typing
};
