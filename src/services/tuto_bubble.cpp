/*
 * Builds the tutorial bubble's elements and runs them for one step at a time. Show loads a step,
 * restarts the typing clock and hooks the step's button; Update then reveals the text from the
 * time elapsed. A tap on a background layer or a press of the hooked button ends in Next, which
 * closes the bubble before asking TutorialManager to advance. Close resets both the hook and the
 * typing clock, so a closed bubble neither types nor listens.
 */
#include "services/tuto_bubble.h"

#include "platform/engine/event_trigger.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/world.h"
#include "services/tutorial_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// The bubble's listener on a target button's trigger, recognisable by its type so that it can
// be taken off again (the trigger's callbacks have no other identity).
struct TutoButtonHook {
  // A handle rather than a pointer, as the listener sits on a button the bubble does not own: if
  // the bubble is gone, the press does nothing here.
  engine::Handle<TutoBubble> bubble;
  void operator()(engine::PointerEventData&) const {
    if (TutoBubble* b = bubble.Get()) b->TutoButton_OnClick();
  }
};

engine::SceneObject* Element(engine::SceneObject& parent, std::string name, engine::Vector2 pos,
                             engine::Vector2 size) {
  engine::SceneObject* o = parent.GetWorld().CreateObject(std::move(name), &parent);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return o;
}

engine::Image* FullScreenImage(engine::SceneObject& parent, std::string name, engine::Color c) {
  engine::SceneObject* o = parent.GetWorld().CreateObject(std::move(name), &parent);
  o->AddComponent<engine::RectTransform>()->Stretch();
  auto* image = o->AddComponent<engine::Image>();
  image->color = c;
  return image;
}

// The first [count] bytes of [text] cut back to a whole UTF-8 character.
std::string Prefix(const std::string& text, size_t count) {
  count = std::min(count, text.size());
  // A byte of the form 10xxxxxx continues a UTF-8 character, so a cut landing on one moves back to
  // the character's first byte. For "aé" (61 C3 A9) a count of 2 lands on A9 and steps back to 1,
  // giving "a". A count equal to the size has no byte to test and keeps the whole text.
  while (count > 0 && count < text.size() &&
         (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
    --count;
  return text.substr(0, count);
}

}  // namespace

TutoBubble* TutoBubble::Create(engine::SceneObject& parent) {
  engine::SceneObject* root = parent.GetWorld().CreateObject("TutoBubble", &parent);
  root->AddComponent<engine::RectTransform>()->Stretch();
  auto* bubble = root->AddComponent<TutoBubble>();
  bubble->BGLayer = FullScreenImage(*root, "BGLayer", {0, 0, 0, 0.35f});
  bubble->BGLayer2 = FullScreenImage(*root, "BGLayer2", {0, 0, 0, 0});
  engine::SceneObject* node = Element(*root, "Bubble", {0, -560}, {980, 420});
  auto* back = node->AddComponent<engine::Image>();
  back->sprite = "bubble";
  // The bubble's picture, portrait, text and arrow all ignore raycasts, so that a tap on them
  // reaches the background layers.
  back->raycastTarget = false;
  bubble->Bubble = node;
  engine::SceneObject* portrait = Element(*node, "Portrait", {-360, 0}, {220, 220});
  auto* image = portrait->AddComponent<engine::Image>();
  image->raycastTarget = false;
  bubble->Portrait = image;
  auto* text = Element(*node, "DialogText", {110, 0}, {700, 360})->AddComponent<engine::Text>();
  text->raycastTarget = false;
  text->fontSize = 40;
  bubble->DialogText = text;
  engine::SceneObject* arrow = Element(*node, "NextArrow", {440, -160}, {60, 60});
  auto* arrowImage = arrow->AddComponent<engine::Image>();
  arrowImage->sprite = "next_arrow";
  arrowImage->raycastTarget = false;
  bubble->NextArrow = arrow;
  // These listeners stay for the bubble's whole life; Show switches taps on and off through the
  // layers' raycastTarget instead.
  for (const auto& layer : {bubble->BGLayer, bubble->BGLayer2}) {
    auto* trigger = layer->Owner().AddComponent<engine::EventTrigger>();
    engine::Handle<TutoBubble> self(bubble);
    trigger->AddListener(engine::EventTriggerType::PointerClick, [self](engine::PointerEventData&) {
      if (TutoBubble* b = self.Get()) b->Next();
    });
  }
  // Awake finds no height to read while Bubble is unset, so the resting height (-560 as built
  // above) is taken again once the element exists.
  bubble->_defaultTutoAnchorY = node->GetComponent<engine::RectTransform>()->anchoredPosition.y;
  root->SetActive(false);
  return bubble;
}

void TutoBubble::Awake() {
  if (Bubble)
    if (auto* rt = Bubble->GetComponent<engine::RectTransform>())
      _defaultTutoAnchorY = rt->anchoredPosition.y;
}

void TutoBubble::Show(std::shared_ptr<TutorialStep> tutoStep) {
  CurrentStep = std::move(tutoStep);
  // Done before the null test, so that even a null step drops the previous button's listener.
  UnhookButton();
  if (!CurrentStep) return;
  const bool dialog = CurrentStep->IsDialog();
  fullText_ = CurrentStep->DisplayText();
  if (DialogText) DialogText->text.clear();
  // Unscaled time keeps the typing speed the same when game time is slowed or paused.
  typingStart_ = GetWorld().Time().unscaledTime;
  if (Portrait) Portrait->sprite = CurrentStep->Portrait;
  // Outside dialog steps the layers must let presses through, or they would cover the button or
  // area the step asks for.
  for (const auto& layer : {BGLayer, BGLayer2})
    if (layer) layer->raycastTarget = dialog;
  if (NextArrow) NextArrow->SetActive(dialog);
  Owner().SetActive(true);
  if (engine::SceneObject* button = CurrentStep->ButtonTarget.Get()) HookButton(button);
  // An AnchorY within 0.001 of zero counts as not set: 300 moves the bubble to 300, 0 returns it
  // to the resting height. Without that fallback a step would inherit the height of the one
  // before.
  if (Bubble)
    if (auto* rt = Bubble->GetComponent<engine::RectTransform>())
      rt->anchoredPosition.y =
          std::abs(CurrentStep->AnchorY) > 0.001f ? CurrentStep->AnchorY : _defaultTutoAnchorY;
}

void TutoBubble::Update() {
  if (typingStart_ < 0 || !DialogText) return;
  // The share of the typing time that has passed, so long and short texts take equally long. With
  // 40 bytes of text, half a second gives 0.5 and shows the first 20 bytes, or slightly fewer if
  // that splits a character.
  const double t = (GetWorld().Time().unscaledTime - typingStart_) / kTypingSeconds;
  if (t >= 1) {
    DialogText->text = fullText_;
    typingStart_ = -1;
    return;
  }
  DialogText->text = Prefix(fullText_, static_cast<size_t>(std::floor(t * fullText_.size())));
}

void TutoBubble::Next() {
  // Closing comes first because the following step is not shown from here: the manager's
  // LateUpdate notices the new step and its Show turns the bubble on again.
  Close();
  if (TutorialManager* manager = TutorialManager::Instance()) manager->NextTutoStep();
}

void TutoBubble::Close() {
  UnhookButton();
  typingStart_ = -1;
  Owner().SetActive(false);
}

void TutoBubble::TutoButton_OnClick() {
  UnhookButton();
  Next();
}

bool TutoBubble::IsShown() const {
  return Owner().ActiveInHierarchy();
}

const std::string& TutoBubble::ShownText() const {
  // Static, so the returned reference stays valid when there is no text element.
  static const std::string kEmpty;
  return DialogText ? DialogText->text : kEmpty;
}

void TutoBubble::HookButton(engine::SceneObject* button) {
  auto* trigger = button->GetComponent<engine::EventTrigger>();
  if (trigger == nullptr) return;  // not a button: nothing to press
  trigger->AddListener(engine::EventTriggerType::PointerUp,
                       TutoButtonHook{engine::Handle<TutoBubble>(this)});
  _prevTutoButton = engine::Handle<engine::SceneObject>(button);
}

void TutoBubble::UnhookButton() {
  engine::SceneObject* button = _prevTutoButton.Get();
  // Cleared before the early returns, so a destroyed button or one without a trigger is forgotten
  // too.
  _prevTutoButton = {};
  if (button == nullptr) return;
  auto* trigger = button->GetComponent<engine::EventTrigger>();
  if (trigger == nullptr) return;
  for (auto& entry : trigger->triggers) {
    // target() is non-null just for callbacks holding a TutoButtonHook, which leaves the button's
    // other listeners in place.
    std::erase_if(entry.callbacks, [](const engine::EventTrigger::Callback& c) {
      return c.target<TutoButtonHook>() != nullptr;
    });
  }
}
