/*
 * Puts the hand on a target and keeps it the right way up. SetTarget turns the target into a
 * screen point, through the first camera for world targets or the rectangle's centre for HUD ones;
 * with a point it moves, shows and turns the hand, without one it hides it. Hiding disables the
 * images and leaves the object active, so a later SetTarget can bring the hand back.
 */
#include "services/tutorial_hand.h"

#include "platform/engine/camera.h"
#include "platform/engine/canvas.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/world.h"

#include <cmath>

namespace {

void CollectImages(engine::SceneObject& o, std::vector<engine::Handle<engine::Image>>& out) {
  for (auto& c : o.Components())
    if (auto* image = dynamic_cast<engine::Image*>(c.get())) out.emplace_back(image);
  for (auto& child : o.Children()) CollectImages(*child, out);
}

}  // namespace

void TutorialHand::Start() {
  _handImages.clear();
  CollectImages(Owner(), _handImages);
  for (auto& image : _handImages) image->raycastTarget = false;
  _animator = engine::Handle<engine::Animator>(Owner().GetComponent<engine::Animator>());
  // SetTarget may have run before Start, so the wanted state is applied again to the images and
  // the animator just found.
  ShowTutorialHand(_shown);
}

void TutorialHand::ShowTutorialHand(bool show) {
  _shown = show;
  if (_handImages.empty()) CollectImages(Owner(), _handImages);
  for (auto& image : _handImages)
    if (image) image->SetEnabled(show);
  // Written on each call, so a changed TapFrequency takes effect the next time the hand is shown
  // or hidden.
  if (engine::Animator* animator = _animator.Get()) animator->speed = TapFrequency;
}

void TutorialHand::SetTarget(engine::SceneObject* target, bool worldSpace) {
  _target = engine::Handle<engine::SceneObject>(target);
  std::optional<engine::Vector2> screen;
  if (target != nullptr && target->ActiveInHierarchy()) {
    if (worldSpace) {
      auto cameras = GetWorld().FindObjectsOfType<engine::Camera>();
      if (!cameras.empty()) {
        engine::Vector3 p = cameras.front()->WorldToScreenPoint(target->GetTransform().Position());
        // A point behind the camera still yields x and y, so the depth has to be positive before
        // they mean anything.
        if (p.z > 0) screen = engine::Vector2{p.x, p.y};
      }
    } else if (auto* rect = target->GetComponent<engine::RectTransform>();
               rect != nullptr && rect->GetCanvas() != nullptr) {
      screen = rect->ScreenRect().Center();
    }
  }
  if (!screen) {
    ShowTutorialHand(false);
    return;
  }
  PlaceAt(*screen);
  ShowTutorialHand(true);
  RotateHand(*screen);
}

void TutorialHand::PlaceAt(engine::Vector2 screen) {
  _screenPos = screen;
  auto* rect = Owner().GetComponent<engine::RectTransform>();
  engine::SceneObject* parent = Owner().Parent();
  auto* parentRect = parent != nullptr ? parent->GetComponent<engine::RectTransform>() : nullptr;
  if (rect == nullptr || parentRect == nullptr) return;
  // Local coordinates start at the parent's pivot, except on a canvas, whose local space starts
  // at its lower-left corner: anchor the hand at that same point.
  const bool onCanvas = parent->GetComponent<engine::Canvas>() != nullptr;
  rect->anchorMin = rect->anchorMax = onCanvas ? engine::Vector2{0, 0} : parentRect->pivot;
  rect->anchoredPosition = parentRect->ScreenToLocal(screen);
}

bool TutorialHand::BottomOfScreen(engine::Vector2 handPos) const {
  // On a screen 1920 pixels high the limit is 384: a hand at 383 is flipped, one at 384 is not.
  return handPos.y < static_cast<float>(GetWorld().GetScreen().height / 5);
}

void TutorialHand::RotateHand(engine::Vector2 handPos) {
  engine::Transform& t = Owner().GetTransform();
  engine::Vector3 scale = t.LocalScale();
  // Set from the absolute value instead of negated, because this runs on every placement: plain
  // negation would flip the hand back and forth each frame.
  scale.y = BottomOfScreen(handPos) ? -std::abs(scale.y) : std::abs(scale.y);
  t.SetLocalScale(scale);
}

std::optional<engine::Vector2> TutorialHand::ScreenPosition() const {
  if (!_shown) return std::nullopt;
  return _screenPos;
}
