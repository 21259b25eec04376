/*
 * Shows the time left on the gain multiplier, lets a video extend it, and pays a diamond bonus on
 * a cooldown. Show wires the button and reads the extension steps once, then Refresh redraws the
 * screen from the save, on opening and again in each Update. FillRatio turns the remaining time
 * into a position among the _extensions steps; NextExtraMinutes uses it to size the next
 * extension, which AddTime grants. _fillTween keeps Refresh off the bars while they animate.
 */
#include "ui/pop_up_multiplier.h"

#include "base/composite_format.h"
#include "economy/game_ports.h"
#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "platform/engine/world.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_multiplier_button.h"
#include "ui/ui_builder.h"

#include <algorithm>
#include <cmath>

namespace {
IdleGameSaveBase* Save() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? manager->GetSave() : nullptr;
}
}  // namespace

PopUpMultiplier* PopUpMultiplier::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpMultiplier", {900, 1200});
  auto* p = o->AddComponent<PopUpMultiplier>();
  UiBuilder::Tint(UiBuilder::Label(*o, "Title", "Gain x2", {0, 500}, {800, 110}, 64)->Owner(),
                  ColorId::PopupTitle);
  engine::SceneObject* pic = UiBuilder::Element(*o, "Picture", {0, 300}, {260, 260});
  p->Picture_ = UiBuilder::AddImage(*pic, "", engine::Color::White(), false);
  p->RemainingTimeText = UiBuilder::Label(*o, "RemainingTime", "", {0, 120}, {600, 80}, 48);
  engine::SceneObject* bar = UiBuilder::Element(*o, "Bar", {0, 20}, {760, 70});
  UiBuilder::PaletteImage(*bar, "bar_bg", ColorId::FillBarBGColor, false);
  struct FillPart {
    const char* name;
    engine::Handle<engine::Image>* image;
    ColorId color;
  };
  // Two bars of the same size share one place. AddTime animates Fill2 alone, so it runs ahead of
  // Fill and shows the time just gained.
  for (auto [name, target, color] : {FillPart{"Fill2", &p->Fill2, ColorId::FillBarColor2},
                                     FillPart{"Fill", &p->Fill, ColorId::FillBarColor}}) {
    engine::SceneObject* f = UiBuilder::Element(*bar, name, {0, 0}, {740, 56});
    *target = UiBuilder::PaletteImage(*f, "bar_fill", color, false);
    (*target)->type = engine::ImageType::Filled;
    (*target)->fillAmount = 0;
  }
  p->ExtendText = UiBuilder::Label(*o, "ExtendText", "Extend your bonus", {0, -70}, {760, 70}, 40);
  p->AdBtn = MakeButton<AdButton>(*o, "AdBtn", "", {0, -200}, {420, 150});
  p->AdBtn->AdImage =
      UiBuilder::AddImage(*UiBuilder::Element(p->AdBtn->Owner(), "AdImage", {-170, 0}, {60, 60}),
                          "video", engine::Color::White(), false);
  p->ExplanationText = UiBuilder::Label(*o, "Explanation", "", {-120, -360}, {400, 70}, 40);
  engine::SceneObject* hc = UiBuilder::Element(*o, "HCPicture", {120, -360}, {70, 70});
  p->HCPicture = UiBuilder::AddImage(*hc, "diamond", engine::Color::White(), false);
  // Sits on the same spot as HCPicture; Refresh shows one and hides the other.
  engine::SceneObject* check = UiBuilder::Element(*o, "CheckPicture", {120, -360}, {70, 70});
  p->CheckPicture = UiBuilder::AddImage(*check, "check", engine::Color::White(), false);
  p->HCAmountText = UiBuilder::Label(*o, "HCAmount", "", {250, -360}, {160, 70}, 40);
  p->DescriptionText = UiBuilder::Label(*o, "Description", "", {0, -440}, {800, 60}, 30);
  p->VideoStatus = UiBuilder::Label(*o, "VideoStatus", "", {0, -520}, {800, 60}, 30);
  p->AddCloseButton(*o, {360, 510});

  engine::SceneObject* confirm = MakeFrame(*o, "Confirmation", {700, 600});
  UiBuilder::Tint(
      UiBuilder::Label(*confirm, "Title", "Bonus Diamonds!", {0, 200}, {640, 100}, 48)->Owner(),
      ColorId::PopupTitle);
  p->ConfirmationAmount = UiBuilder::Label(*confirm, "Amount", "", {0, 40}, {400, 100}, 64);
  auto* nice = MakeButton<CustomButton>(*confirm, "NiceButton", "Nice!", {0, -180});
  engine::Handle<engine::SceneObject> confirmHandle(confirm);
  nice->OnButtonClicked.AddListener([confirmHandle] {
    if (confirmHandle) confirmHandle->SetActive(false);
  });
  p->Confirmation = confirm;
  return p;
}

void PopUpMultiplier::Show() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // Guards the listener: attached again at each Show, it would make one click call AddTime several
  // times.
  if (!_initialized) {
    _initialized = true;
    engine::Handle<PopUpMultiplier> self(this);
    AdBtn->OnButtonClicked.AddListener([self] {
      if (PopUpMultiplier* p = self.Get()) p->AddTime();
    });
    if (manager != nullptr) _extensions = manager->TimeExtensions;
  }
  if (manager != nullptr) UiBuilder::SetPicture(*Picture_, manager->PopUpMultiplierImage);
  Refresh();
  ShowPopUp();
}

// Counts how many extension steps the remaining seconds cover, plus the fraction of the step in
// progress. With steps of 600, 1200 and 1800 s, 1200 s left gives 1.5: the first step is full and
// 600 of the next 1200 are used. 3600 s or more returns 3; no time, no save or no steps return 0.
float PopUpMultiplier::FillRatio() const {
  IdleGameSaveBase* save = Save();
  if (save == nullptr || _extensions.empty()) return 0;
  const double remaining = save->RemainingMultiplierTime().TotalSeconds();
  if (remaining <= 0) return 0;
  double before = 0;
  for (size_t i = 0; i < _extensions.size(); ++i) {
    const double step = _extensions[i];
    // The step > 0 test keeps a zero-length step from dividing by zero.
    if (remaining < before + step && step > 0)
      return static_cast<float>(static_cast<double>(i) + (remaining - before) / step);
    before += step;
  }
  return static_cast<float>(_extensions.size());
}

// Picks the step after the one in progress, in whole minutes rounded down. With steps of 600, 1200
// and 1800 s, a ratio of 0 gives 10, 0.5 gives 20 and 1.5 gives 30; beyond that the last step
// repeats. An empty list gives -1.
int PopUpMultiplier::NextExtraMinutes() const {
  if (_extensions.empty()) return -1;
  const float r = FillRatio();
  const int count = static_cast<int>(_extensions.size());
  const int current = r == 0 ? -1 : std::min(static_cast<int>(std::floor(r)), count);
  const int next = std::min(current + 1, count - 1);
  return static_cast<int>(std::floor(_extensions[static_cast<size_t>(next)] / 60.0));
}

bool PopUpMultiplier::HCBonusDue() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = Save();
  if (manager == nullptr || save == nullptr) return false;
  // Both times are taken as UTC before subtracting; a wait of exactly the cooldown already counts
  // as due.
  return (EconomyUtcNow() - AsUtc(save->LastTimeHCBonusClaimed)).TotalHours() >=
         manager->multiplierCooldownHours;
}

void PopUpMultiplier::Refresh() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = Save();
  if (manager == nullptr || save == nullptr) return;
  const bool running = save->IsMultiplierOn();
  RemainingTimeText->Owner().SetActive(running);
  if (running) {
    const base::TimeSpan left = save->RemainingMultiplierTime();
    RemainingTimeText->text =
        base::Format("{0:00}:{1:00}:{2:00}", left.Hours(), left.Minutes(), left.Seconds());
  }
  const int minutes = NextExtraMinutes();
  AdBtn->Init(minutes < 0 ? std::string("Max Time") : "+ " + std::to_string(minutes) + " min",
              AdBtn->AdName);
  const float steps = static_cast<float>(_extensions.size());
  // Steps get equal widths whatever their length: a ratio of 1.5 over three steps fills half the
  // bar.
  const float ratio = steps > 0 ? FillRatio() / steps : 0;
  // Writing the bars during the tween would undo the animation, so Fill keeps its old value until
  // the tween ends and then jumps to join Fill2.
  if (!(_fillTween.Valid() && _fillTween.IsActive())) {
    Fill->fillAmount = ratio;
    Fill2->fillAmount = ratio;
  }
  const bool canAdd = !_extensions.empty() && CanAddMore();
  AdBtn->active = canAdd;
  if (AdBtn->AdImage) AdBtn->AdImage->sprite = canAdd ? "video" : "check";
  ExtendText->Owner().SetActive(canAdd);
  if (IdleUI* hud = IdleUI::Instance())
    if (hud->MultiplierPopUpButton && hud->MultiplierPopUpButton->PlusSign)
      hud->MultiplierPopUpButton->PlusSign->SetActive(canAdd);

  if (HCBonusDue()) {
    ExplanationText->text = "Bonus";
    HCPicture->Owner().SetActive(true);
    CheckPicture->Owner().SetActive(false);
    HCAmountText->text = std::to_string(manager->multiplierHCbonus);
  } else {
    // Time until the next bonus: claimed 2.5 h ago with a 24 h cooldown leaves 21.5 h, shown as
    // 21:30.
    const base::TimeSpan left = AsUtc(save->LastTimeHCBonusClaimed) +
                                base::TimeSpan::FromHours(manager->multiplierCooldownHours) -
                                EconomyUtcNow();
    ExplanationText->text =
        base::Format("Next in {0:00}:{1:00}", static_cast<int64_t>(std::floor(left.TotalHours())),
                     left.Minutes());
    HCPicture->Owner().SetActive(false);
    CheckPicture->Owner().SetActive(true);
  }
  VideoStatus->text = canAdd ? VideoStatusText() : std::string();
  // The bonus is paid as soon as no more time can be added, without a click of its own.
  if (!canAdd) GrantHCBonusWhenDue();
}

void PopUpMultiplier::GrantHCBonusWhenDue() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = Save();
  if (manager == nullptr || save == nullptr || !HCBonusDue()) return;
  // Stamped before the payment, because Refresh comes by here in each Update: with a cooldown
  // above zero, HCBonusDue is now false and the bonus is not paid twice.
  save->LastTimeHCBonusClaimed = EconomyUtcNow();
  ConfirmationAmount->text = std::to_string(manager->multiplierHCbonus);
  Confirmation->SetActive(true);
  if (IdleUI* hud = IdleUI::Instance())
    hud->SpawnFX("popHCSmallFX", UiBuilder::Rect(*Confirmation), false, 2);
  TrackingPort::Log("x2_hc_claimed");
  manager->GainHardCurrency(manager->multiplierHCbonus, "timeMultiplierHCBonus");
}

void PopUpMultiplier::AddTime() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = Save();
  // Taken before AddMultiplierTime, since the added time moves the ratio and with it the choice of
  // step.
  const int minutes = NextExtraMinutes();
  if (manager == nullptr || save == nullptr || minutes < 0) return;
  save->AddMultiplierTime(static_cast<float>(minutes));
  // Cannot be zero here, as an empty list would have given -1 minutes and returned above.
  const float steps = static_cast<float>(_extensions.size());
  engine::Handle<PopUpMultiplier> self(this);
  // The target uses FillRatio after the addition. Clearing _fillTween at the end lets Refresh
  // write the bars again.
  _fillTween = GetWorld()
                   .Tweens()
                   .FillAmount(*Fill2, FillRatio() / steps, 0.5)
                   .SetUpdate(engine::UpdateMode::Fixed)
                   .OnComplete([self] {
                     if (PopUpMultiplier* p = self.Get()) p->_fillTween = engine::Tween();
                   });
  manager->SaveGame();
  if (NotificationPort* notifications = NotificationPort::Instance()) notifications->Reschedule();
}

void PopUpMultiplier::Update() {
  Refresh();
}
