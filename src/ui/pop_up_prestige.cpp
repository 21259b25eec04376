/*
 * Shows what a restart would give and plays the fade in which the prestige happens. Show works out
 * NextPrestige and stores it; the captions and the diamond purchase both use that stored value, so
 * Show has to run before a purchase. The free button only opens the choice screen and closes this
 * popup, while the diamond button goes through BuyWithDiamonds to PrestigeFade, which calls
 * PrestigeUp between its two tweens. The callbacks hold engine handles instead of raw pointers and
 * do nothing once the popup is gone.
 */
#include "ui/pop_up_prestige.h"

#include "economy/idle_manager_base.h"
#include "platform/debug_console.h"
#include "platform/engine/world.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_more_prestige.h"
#include "ui/ui_builder.h"

#include <cmath>

namespace {
// fillAmount only crops an image of the Filled type, so the type is set along with the empty start
// value.
void FillImage(engine::Image* image) {
  image->type = engine::ImageType::Filled;
  image->fillAmount = 0;
}
}  // namespace

// For 1.3f the product is about 29.999995, which the added 0.0001 lifts over 30, while 1.299 gives
// 29.9 and still shows 29. A multiplier below 1 gives a negative percent.
int PopUpPrestige::Percent(float value) {
  // The multiplier is a float: 1.3f reads 1.29999995, so round the percent before flooring
  // the last float error away.
  return static_cast<int>(std::floor((static_cast<double>(value) - 1) * 100 + 1e-4));
}

PopUpPrestige* PopUpPrestige::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpPrestige", {900, 1300});
  auto* p = o->AddComponent<PopUpPrestige>();
  engine::SceneObject* root = UiBuilder::Stretched(*o, "Root");
  p->Root = root;
  p->Title = UiBuilder::Label(*root, "Title", "Prestige", {0, 540}, {800, 110}, 64);
  UiBuilder::Tint(p->Title->Owner(), ColorId::PopupTitle);
  engine::SceneObject* pic = UiBuilder::Element(*root, "Picture", {0, 320}, {300, 300});
  p->PopUpPrestigeImage = UiBuilder::AddImage(*pic, "", engine::Color::White(), false);
  p->Explanation = UiBuilder::Label(*root, "Explanation", "", {0, 100}, {800, 160}, 36);
  engine::SceneObject* buttons = UiBuilder::Stretched(*root, "ButtonsRoot");
  p->ButtonsRoot = buttons;
  p->GetButton = MakeButton<CustomButton>(*buttons, "GetButton", "", {0, -150}, {640, 170});
  auto* hc = MakeButton<HCPurchaseButton>(*buttons, "HCButton", "", {0, -360}, {640, 170});
  // The caption keeps left of the price and its diamond.
  auto* caption = UiBuilder::Rect(hc->LabelText->Owner());
  caption->anchoredPosition = {-94, 0};
  caption->sizeDelta = {432, 150};
  hc->LabelText->bestFit = true;
  hc->AmountText = UiBuilder::Label(hc->Owner(), "Price", "", {190, 0}, {120, 80}, 40);
  hc->AmountText->bestFit = true;
  hc->CurrencyImage =
      UiBuilder::AddImage(*UiBuilder::Element(hc->Owner(), "CurrencyImage", {290, 0}, {60, 60}), "",
                          engine::Color::White(), false);
  hc->TrackingID = "prestige";
  p->HCButton = hc;
  engine::SceneObject* bar = UiBuilder::Element(*root, "BarRoot", {0, -150}, {760, 70});
  UiBuilder::PaletteImage(*bar, "bar_bg", ColorId::FillBarBGColor, false);
  p->BarRoot = bar;
  p->BarFill2 = UiBuilder::PaletteImage(*UiBuilder::Element(*bar, "Fill2", {0, 0}, {740, 56}),
                                        "bar_fill", ColorId::FillBarColor2, false);
  p->BarFill = UiBuilder::PaletteImage(*UiBuilder::Element(*bar, "Fill", {0, 0}, {740, 56}),
                                       "bar_fill", ColorId::FillBarColor, false);
  FillImage(p->BarFill.Get());
  FillImage(p->BarFill2.Get());
  p->InactiveText = UiBuilder::Label(*root, "InactiveText", "", {0, -260}, {800, 80}, 40);
  p->CloseButton = p->AddCloseButton(*root, {360, 560});
  // The fade is a sibling of Root, not a child, so PrestigeFade can hide Root and still show the
  // fade.
  engine::SceneObject* fade = UiBuilder::Stretched(*o, "Fade");
  p->FadeImage = UiBuilder::AddImage(*fade, "", engine::Color(1, 1, 0, 0), false);
  fade->SetActive(false);

  engine::Handle<PopUpPrestige> self(p);
  p->GetButton->OnButtonClicked.AddListener([self] {
    PopUpPrestige* popup = self.Get();
    IdleUI* hud = IdleUI::Instance();
    if (popup == nullptr) return;
    if (hud != nullptr && hud->PopUpMorePrestige) hud->PopUpMorePrestige->Show();
    popup->Close();
  });
  hc->OnButtonClicked.AddListener([self] {
    if (PopUpPrestige* popup = self.Get()) popup->BuyWithDiamonds();
  });
  // The popup itself is the key of this registration; OnDestroy uses the same pointer to remove
  // it.
  platform::DebugConsole::Instance().Register(p, "Show", [self] {
    if (PopUpPrestige* popup = self.Get()) popup->Show();
  });
  return p;
}

void PopUpPrestige::Init() {
  if (IdleManagerBase* manager = IdleManagerBase::Instance())
    UiBuilder::SetPicture(*PopUpPrestigeImage, manager->PrestigePopUpImage);
}

void PopUpPrestige::Show() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  const float potential = manager->GetPotentialPrestigeBonus();
  // The potential bonus multiplies the prestige already held: 1.5 held and a potential of 1.2 give
  // 1.8, shown as 80%.
  NextPrestige = save->PrestigeMultiplier * potential;
  Explanation->text = manager->PrestigeExplicationPopUpText;
  Explanation->Owner().SetActive(!manager->PrestigeExplicationPopUpText.empty());
  GetButton->Init("Restart with +" + std::to_string(Percent(NextPrestige)) + "%\nOn all gains");
  HCButton->SetPrice(manager->PrestigeHCCost);
  // The diamond offer adds PrestigeHCValue to the multiplier instead of multiplying by it: 1.8
  // with a value of 0.5 gives 2.3, shown as 130%.
  HCButton->Init("Restart with +" +
                 std::to_string(Percent(NextPrestige + manager->PrestigeHCValue)) + "%");
  const bool ready = manager->CanPrestigeUp();
  ButtonsRoot->SetActive(ready);
  BarRoot->SetActive(!ready);
  InactiveText->Owner().SetActive(!ready);
  if (!ready) {
    InactiveText->text = "Current prestige: " + std::to_string(Percent(NextPrestige)) + "%";
    // Maps a potential of 0.9 to an empty bar and 1.2 to a full one, so 1.05 fills half. BarFill
    // jumps to the target at once, and BarFill2 grows to it from 0 over TweenTime.
    const float target = (potential - 0.9f) / 0.3f;
    BarFill2->fillAmount = 0;
    GetWorld().Tweens().FillAmount(*BarFill2, target, TweenTime).SetUnscaled();
    BarFill->fillAmount = target;
  }
  // Close and PrestigeFade leave Root inactive, so it has to be switched on again for each
  // opening.
  Root->SetActive(true);
  ShowPopUp();
}

void PopUpPrestige::Close() {
  if (!CanBeClosed()) return;
  HidePopUp();
  Root->SetActive(false);
  FadeImage->Owner().SetActive(false);
}

// The close button sits under Root, which PrestigeFade hides, so the back button cannot close the
// popup in the middle of the fade.
void PopUpPrestige::CloseWithBackButton() {
  if (CloseButton && CloseButton->Owner().ActiveInHierarchy()) Close();
}

void PopUpPrestige::BuyWithDiamonds() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || manager->GetSave() == nullptr) return;
  manager->GetSave()->prestigeBoughtWithHCThisRun = false;
  // Uses the NextPrestige stored by Show, the same sum as in the button's caption.
  PrestigeFade(NextPrestige + manager->PrestigeHCValue);
}

void PopUpPrestige::PrestigeFade(float value) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || manager->GetSave() == nullptr) return;
  // The choice screen can start the fade after this popup has closed, so the popup is shown again
  // first; the fade image could not be seen under a hidden popup.
  ShowPopUp();
  Root->SetActive(false);
  manager->GetSave()->prestigeBoughtWithHCThisRun = false;
  engine::Image& fade = *FadeImage;
  const engine::Color start(1, 1, 0, 0);
  fade.color = start;
  fade.Owner().SetActive(true);
  engine::TweenManager& tweens = GetWorld().Tweens();
  engine::Handle<PopUpPrestige> self(this);
  tweens.Color(fade, engine::Color(1, 1, 1, 0.8f), 1)
      .SetEase(engine::Ease::OutQuad)
      .SetUnscaled()
      .OnComplete([self, value, start] {
        // One second in, the screen is at its whitest (alpha 0.8) and the prestige is applied
        // behind it. If the manager is gone, the fade back still runs, so the white does not stay
        // on screen. If the popup is gone, PrestigeUp is not called.
        PopUpPrestige* popup = self.Get();
        IdleManagerBase* m = IdleManagerBase::Instance();
        if (popup == nullptr) return;
        if (m != nullptr) m->PrestigeUp(value);
        popup->GetWorld()
            .Tweens()
            .Color(*popup->FadeImage, start, 1)
            .SetEase(engine::Ease::InQuad)
            .SetUnscaled()
            .OnComplete([self] {
              if (PopUpPrestige* p = self.Get()) {
                // The popup may be hidden only now, because the fade image belongs to it. Root
                // stays inactive until the next Show.
                p->FadeImage->Owner().SetActive(false);
                p->HidePopUp();
              }
            });
      });
}

void PopUpPrestige::OnDestroy() {
  platform::DebugConsole::Instance().Unregister(this);
}
