/*
 * Asks the player to restart with the plain prestige bonus or with a larger one for a video. Show
 * works out both values and writes them on the buttons, and a click or the back key hands one to
 * Choose, which closes the screen and starts the fade in PopUpPrestige. NoValue and YesValue keep
 * the numbers between Show and the choice.
 */
#include "ui/pop_up_more_prestige.h"

#include "economy/idle_manager_base.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_prestige.h"
#include "ui/ui_builder.h"

PopUpMorePrestige* PopUpMorePrestige::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpMorePrestige", {900, 1200});
  auto* p = o->AddComponent<PopUpMorePrestige>();
  engine::SceneObject* root = UiBuilder::Stretched(*o, "Root");
  p->Root = root;
  p->Picture_ = UiBuilder::AddImage(*UiBuilder::Element(*root, "Picture", {0, 320}, {300, 300}), "",
                                    engine::Color::White(), false);
  p->Explanation = UiBuilder::Label(*root, "Explanation", "", {0, 80}, {800, 180}, 40);
  p->YesButton = MakeButton<AdButton>(*root, "YesButton", "", {0, -180}, {640, 170});
  p->YesButton->AdImage = UiBuilder::AddImage(
      *UiBuilder::Element(p->YesButton->Owner(), "AdImage", {-270, 0}, {60, 60}), "video",
      engine::Color::White(), false);
  p->NoButton = MakeButton<CustomButton>(*root, "NoButton", "", {0, -400}, {640, 170});
  engine::Handle<PopUpMorePrestige> self(p);
  // YesValue is read at the click, not captured here, since Show sets it later and anew each time.
  p->YesButton->OnButtonClicked.AddListener([self] {
    if (PopUpMorePrestige* m = self.Get()) m->Choose(m->YesValue);
  });
  p->NoButton->OnButtonClicked.AddListener([self] {
    if (PopUpMorePrestige* m = self.Get()) m->Choose(m->NoValue);
  });
  return p;
}

void PopUpMorePrestige::Show() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  UiBuilder::SetPicture(*Picture_, manager->MorePrestigePopUpImage);
  Explanation->text = manager->MorePopUpExplicationText;
  // The video bonus is added after the multiplication: multiplier 2, bonus 0.5 and PrestigeRVValue
  // 0.25 give 1.0 for No and 1.25 for Yes.
  NoValue = save->PrestigeMultiplier * manager->GetPotentialPrestigeBonus();
  YesValue = NoValue + manager->PrestigeRVValue;
  NoButton->Init("Restart with +" + std::to_string(PopUpPrestige::Percent(NoValue)) +
                 "%\nOn all gains");
  YesButton->Init("Restart with +" + std::to_string(PopUpPrestige::Percent(YesValue)) + "%",
                  "MorePrestige");
  Root->SetActive(true);
  ShowPopUp();
}

// Back counts as No, not as cancel: the player restarts with the plain bonus.
void PopUpMorePrestige::CloseWithBackButton() {
  if (Root->ActiveSelf()) Choose(NoValue);
}

void PopUpMorePrestige::Choose(float value) {
  HidePopUp();
  if (IdleUI* hud = IdleUI::Instance())
    if (hud->PopUpPrestige) hud->PopUpPrestige->PrestigeFade(value);
}
