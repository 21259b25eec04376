/*
 * Builds the HUD button that opens the ×2 popup and keeps it in step with the save. Create puts
 * two labels, a pin and a plus sign on one CustomButton and leaves the object inactive; Update
 * then swaps pin and timer according to IsMultiplierOn. The click looks the HUD up when it
 * happens, so Create needs neither the HUD nor the popup to exist yet.
 */
#include "ui/pop_up_multiplier_button.h"

#include "base/composite_format.h"
#include "economy/idle_manager_base.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_multiplier.h"
#include "ui/ui_builder.h"

PopUpMultiplierButton* PopUpMultiplierButton::Create(engine::SceneObject& parent,
                                                     engine::Vector2 position) {
  auto* button =
      MakeButton<CustomButton>(parent, "MultiplierPopUpButton", "", position, {280, 180});
  auto* rt = UiBuilder::Rect(button->Owner());
  // Anchor and pivot are both the top-left corner, so position runs from the parent's corner to
  // the button's own, with negative y going down.
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  engine::SceneObject& o = button->Owner();
  auto* self = o.AddComponent<PopUpMultiplierButton>();
  self->Button = button;
  button->LabelText->Owner().SetActive(false);
  self->StatusText = UiBuilder::Label(o, "Status", "Gain x2", {0, 40}, {260, 70}, 40);
  self->TimerText = UiBuilder::Label(o, "Timer", "", {0, -40}, {260, 70}, 40);
  engine::SceneObject* pin = UiBuilder::Element(o, "NotificationPin", {120, 70}, {50, 50});
  UiBuilder::PaletteImage(*pin, "sign_dot", ColorId::NewBuyable, false);
  self->NotificationPin = pin;
  engine::SceneObject* plus = UiBuilder::Element(o, "PlusSign", {120, -70}, {50, 50});
  UiBuilder::AddImage(*plus, "plus", engine::Color::White(), false);
  self->PlusSign = plus;
  button->OnButtonClicked.AddListener([] {
    if (IdleUI* hud = IdleUI::Instance())
      if (hud->PopUpMultiplier) hud->PopUpMultiplier->Show();
  });
  o.SetActive(false);
  return self;
}

void PopUpMultiplierButton::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  StatusText->text = "Gain x2";
  const bool running = save->IsMultiplierOn();
  NotificationPin->SetActive(!running);
  TimerText->Owner().SetActive(running);
  if (running) {
    const base::TimeSpan left = save->RemainingMultiplierTime();
    // With 1 hour, 2 minutes and 5 seconds left this reads "01:02:05".
    TimerText->text =
        base::Format("{0:00}:{1:00}:{2:00}", left.Hours(), left.Minutes(), left.Seconds());
  }
}
