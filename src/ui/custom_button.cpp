/*
 * Wires an event trigger to the button's virtual handlers at creation and repaints from the active
 * palette whenever Refresh runs. The clickable flag drives both the colours and the trigger, so
 * changes go through SetIsClickable, which refreshes only on a real change. A release reaches
 * OnClick, which a subclass may override and still finish through PlainClick.
 */
#include "ui/custom_button.h"

#include "platform/engine/scene_object.h"
#include "platform/haptics.h"
#include "ui/color_palette.h"
#include "ui/reward_economy.h"

void CustomButton::Awake() {
  _bgImage = ButtonImage ? ButtonImage
                         : engine::Handle<engine::Image>(Owner().GetComponent<engine::Image>());
  auto* trigger = Owner().GetComponent<engine::EventTrigger>();
  if (trigger == nullptr) trigger = Owner().AddComponent<engine::EventTrigger>();
  _eventTrigger = trigger;
  // Entries already on the trigger are dropped, so one release does not run older listeners as
  // well.
  trigger->Clear();
  // The listeners live in the trigger, which may outlast this component, hence the handle.
  engine::Handle<CustomButton> self(this);
  trigger->AddListener(engine::EventTriggerType::PointerUp, [self](engine::PointerEventData&) {
    if (CustomButton* b = self.Get()) b->OnClick();
  });
  trigger->AddListener(engine::EventTriggerType::PointerDown, [self](engine::PointerEventData&) {
    if (CustomButton* b = self.Get()) b->OnButtonDown();
  });
  Refresh();
}

void CustomButton::SetIsClickable(bool clickable) {
  if (clickable == _IsClickable) return;
  _IsClickable = clickable;
  Refresh();
}

void CustomButton::Init(const std::string& label) {
  if (engine::Text* text = LabelText.Get()) text->text = label;
}

void CustomButton::Refresh() {
  const ColorPalette& palette = ActivePalette();
  const engine::Color textColor =
      palette.GetColor(_IsClickable ? _activeTextColor : _unactiveTextColor);
  for (auto& image : imagesToDeActivate)
    if (engine::Image* i = image.Get()) i->color = textColor;
  if (engine::Text* text = LabelText.Get()) text->color = textColor;
  if (engine::Image* bg = _bgImage.Get())
    bg->color = palette.GetColor(_IsClickable ? _activeColor : _unactiveColor);
  // The shadow is looked up on the owner, so this part is skipped while there is none; the parts
  // above go through handles.
  if (OwnerPtr() != nullptr) {
    if (auto* shadow = Owner().GetComponent<engine::Shadow>())
      shadow->effectColor =
          palette.GetColor(_IsClickable ? _activeBevelColor : _unactiveBevelColor);
  }
  UpdateTrigger();
}

void CustomButton::UpdateTrigger() {
  if (engine::EventTrigger* trigger = _eventTrigger.Get()) trigger->SetEnabled(_IsClickable);
}

void CustomButton::OnClick() {
  PlainClick();
}

void CustomButton::PlainClick() {
  if (!OnButtonClicked.HasListeners()) return;
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy != nullptr)
    economy->SelectionHaptic();
  else
    platform::Haptics::Instance().Selection();
  OnButtonClicked.Invoke();
  // The economy is looked up again because a listener may have changed or removed it, and the save
  // comes last so that it follows whatever the listeners granted.
  if (RewardEconomy* after = RewardEconomy::Instance()) after->SaveGame();
}

void CustomButton::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(LabelText);
  map.Remap(imagesToDeActivate);
  map.Remap(ButtonImage);
  map.Remap(_bgImage);
  map.Remap(_eventTrigger);
}
