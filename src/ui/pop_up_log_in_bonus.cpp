/*
 * Shows the daily bonus cycle and pays the day that is open. Init matches the lines to the
 * configured amounts and must come before Show, because only lines with an index and an amount can
 * be picked. CheckReset compares the saved dates with trusted time, restarts the cycle if needed
 * and calls UpdateCollectible, which stores the open day in the _collectable fields. The texts and
 * the claim read those fields, and the claim writes the dates that close the day again.
 */
#include "ui/pop_up_log_in_bonus.h"

#include "economy/game_ports.h"
#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "platform/engine/world.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_bonus_hc.h"
#include "ui/ui_builder.h"

namespace {

void SetActive(engine::SceneObject* o, bool active) {
  if (o != nullptr) o->SetActive(active);
}

// One day line: a button with its day number, its amount and diamond, the check mark and the
// click blocker.
LogInBonus* MakeLine(engine::SceneObject& parent, int i) {
  // Lines are 170 apart and 150 high, which leaves a gap of 20: the first sits at 520, the seventh
  // at 520 - 170 * 6 = -500.
  engine::Vector2 position{0, 520.0f - 170.0f * static_cast<float>(i)};
  auto* button =
      MakeButton<CustomButton>(parent, "Day" + std::to_string(i + 1), "", position, {760, 150});
  engine::SceneObject& o = button->Owner();
  auto* line = o.AddComponent<LogInBonus>();
  line->DayNumberText = UiBuilder::Label(o, "DayNumberText", "", {-230, 0}, {260, 120});
  engine::SceneObject* layout = UiBuilder::Element(o, "LayoutBonus", {170, 0}, {360, 120});
  line->LayoutBonus = layout;
  line->BonusAmountText = UiBuilder::Label(*layout, "BonusAmountText", "", {-40, 0}, {220, 120});
  engine::SceneObject* icon = UiBuilder::Element(*layout, "HCIcon", {120, 0}, {100, 100});
  line->HCIcon = UiBuilder::AddImage(*icon, "diamond", engine::Color::White(), false);
  engine::SceneObject* check = UiBuilder::Element(o, "CheckImage", {170, 0}, {120, 120});
  line->CheckImage = UiBuilder::AddImage(*check, "check", engine::Color::White(), false);
  // Catches the presses of a day that is not open, so they never reach the button.
  engine::SceneObject* block = UiBuilder::Stretched(o, "ClickBlock");
  UiBuilder::AddImage(*block, "", engine::Color{0, 0, 0, 0.35f}, true);
  line->ClickBlockGO = block;
  return line;
}

}  // namespace

// Registers the popup as the port through which others open it. The default offer handler looks up
// the HUD at each call, not here, and drops the offer when the HUD or its popup is missing.
PopUpLogInBonus::PopUpLogInBonus() {
  LogInBonusPort::SetInstance(this);
  ShowBonusHC = [](const BonusHCRequest& r) {
    IdleUI* hud = IdleUI::Instance();
    if (hud == nullptr || hud->PopUpBonusHC.Get() == nullptr) return;
    hud->PopUpBonusHC->Show(r.bonus, static_cast<float>(r.multiplier), r.title, r.message,
                            r.buttonText, r.trackingID, r.picture, r.closeToCollect);
  };
}

PopUpLogInBonus::~PopUpLogInBonus() {
  LogInBonusPort::Clear(this);
}

void PopUpLogInBonus::OpenPopup(bool afterWelcomeBack) {
  Init();
  Show(afterWelcomeBack);
}

// The description and the claim button share one position, as Show activates just one of them. The
// X has a parent of its own because Show switches that parent, not the button.
PopUpLogInBonus* PopUpLogInBonus::Create(engine::SceneObject& parent, int lines) {
  engine::SceneObject* root = UiBuilder::Stretched(parent, "PopUpLogInBonus");
  UiBuilder::AddImage(*root, "", engine::Color{0, 0, 0, 0.6f}, true);
  engine::SceneObject* panel = UiBuilder::Element(*root, "Panel", {0, 0}, {900, 1600});
  UiBuilder::AddImage(*panel, "panel", engine::Color::White(), true);
  UiBuilder::Label(*panel, "Title", "Daily Bonus", {0, 700}, {800, 120}, 64);
  engine::SceneObject* list = UiBuilder::Element(*panel, "Lines", {0, 0}, {800, 1200});
  auto* popup = root->AddComponent<PopUpLogInBonus>();
  for (int i = 0; i < lines; ++i) popup->Lines.push_back(MakeLine(*list, i));
  popup->DescriptionText =
      UiBuilder::Label(*panel, "DescriptionText", "", {0, -640}, {800, 140}, 40);
  popup->ClaimButton = MakeButton<CustomButton>(*panel, "ClaimButton", "Claim", {0, -640});
  engine::SceneObject* closeParent =
      UiBuilder::Element(*panel, "CloseButtonParent", {380, 720}, {140, 140});
  popup->CloseButton =
      MakeButton<CustomButton>(*closeParent, "CloseButton", "X", {0, 0}, {120, 120});
  root->SetActive(false);
  return popup;
}

// Empty both when no time source is installed and when the source does not know the time; callers
// then change no dates and pay nothing.
std::optional<base::DateTime> PopUpLogInBonus::TrustedNow() {
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  return trusted != nullptr ? trusted->Now() : std::nullopt;
}

int PopUpLogInBonus::DaysCount() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager != nullptr ? static_cast<int>(manager->EconomySettings.LogInBonusAmountHC.size())
                            : 0;
}

void PopUpLogInBonus::Init() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  const std::vector<int>& amounts = manager->EconomySettings.LogInBonusAmountHC;
  // A cycle longer than the lines made at design time gets lines copied from the first one;
  // a day without a line could never be claimed and would stall the cycle.
  while (!Lines.empty() && Lines.size() < amounts.size() && Lines.front().Get() != nullptr) {
    // With 7 lines and 10 amounts this adds Day8, Day9 and Day10. Each pass adds one line, so the
    // loop ends when the counts match.
    engine::SceneObject& first = Lines.front()->Owner();
    LogInBonus* copy = GetWorld().Instantiate(*Lines.front().Get(), first.Parent());
    copy->Owner().SetName("Day" + std::to_string(Lines.size() + 1));
    Lines.push_back(copy);
  }
  for (size_t i = 0; i < Lines.size(); ++i) {
    LogInBonus* line = Lines[i].Get();
    if (line == nullptr) continue;
    // Lines beyond the configured days are switched off, and UpdateCollectible skips inactive
    // lines, so they cannot be picked.
    bool used = i < amounts.size();
    line->Owner().SetActive(used);
    if (!used) continue;
    line->IsFirstDay = i == 0;
    if (engine::Text* t = line->DayNumberText.Get()) t->text = "Day " + std::to_string(i + 1);
    if (engine::Text* t = line->BonusAmountText.Get()) t->text = "x" + std::to_string(amounts[i]);
    line->BonusAmount = amounts[i];
    if (engine::Image* icon = line->HCIcon.Get()) icon->sprite = manager->HardCurrencyIcon;
    line->Index = static_cast<int>(i);
    line->PopUpLogInBonus = this;
    if (auto* button = line->Owner().GetComponent<CustomButton>()) {
      // Init runs at every OpenPopup; without clearing first, each opening would add one more
      // listener and a single tap would be handled several times.
      button->OnButtonClicked.RemoveAllListeners();
      button->OnButtonClicked.AddListener([line] { line->OnLogInBonusButtonClicked(); });
    }
  }
  CheckReset();
}

// These two buttons are wired here and not in Init, so opening the popup again does not add
// listeners to them.
void PopUpLogInBonus::Start() {
  if (CustomButton* close = CloseButton.Get())
    close->OnButtonClicked.AddListener([this] { OnCloseButtonClicked(); });
  if (CustomButton* claim = ClaimButton.Get())
    claim->OnButtonClicked.AddListener([this] { OnClaimButtonClicked(); });
}

// The welcome form shows only the claim button; the other form shows the X and the description
// instead. The open day is worked out before the description is written, since the text depends on
// it.
void PopUpLogInBonus::Show(bool afterWelcomeMode) {
  _isAfterWelcomeBack = afterWelcomeMode;
  ShowPopUp();
  CheckReset();
  if (CustomButton* claim = ClaimButton.Get()) claim->Owner().SetActive(afterWelcomeMode);
  if (CustomButton* close = CloseButton.Get())
    SetActive(close->Owner().Parent(), !afterWelcomeMode);
  if (engine::Text* text = DescriptionText.Get()) text->Owner().SetActive(!afterWelcomeMode);
  if (!afterWelcomeMode) UpdateDescriptionText();
}

void PopUpLogInBonus::CheckReset() {
  std::optional<base::DateTime> now = TrustedNow();
  IdleGameSaveBase* save = LogInBonus::CycleSave();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // Without trusted time, a save or a manager, the cycle is left as it stands rather than
  // restarted on a guess.
  if (!now || save == nullptr || manager == nullptr) return;
  if (LogInBonus::IsSet(save->LastCollectLogInBonus)) {
    int64_t today = LogInBonus::CalendarDay(*now);
    int64_t last = LogInBonus::CalendarDay(save->LastCollectLogInBonus);
    int64_t first = LogInBonus::CalendarDay(save->FirstDayCollectLogInBonus);
    // Claimed on day 10: on day 11 the difference is 1 and the cycle goes on, on day 12 it is 2
    // and a day was missed.
    bool missedADay = today - last >= 2;
    // Counted from the first claim: with 7 days begun on day 10, day 16 gives 6 and still belongs
    // to the cycle, day 17 gives 7 and ends it.
    bool complete = today - first >= DaysCount();
    // Dates ahead of today come from a clock set back after claiming; waiting for them would
    // lock the bonus for as long as the clock was moved.
    bool ahead = last - today > 1 || first - today > 1;
    // A last claim without a first date also restarts, as the length of such a cycle cannot be
    // measured. The open day is looked up after this, so it reflects the new cycle.
    if (missedADay || !LogInBonus::IsSet(save->FirstDayCollectLogInBonus) || complete || ahead)
      manager->ResetLogInBonus();
  }
  UpdateCollectible();
}

void PopUpLogInBonus::UpdateCollectible() {
  // Reset first, so -1 means that nothing is open. The other two fields then keep their old values
  // and may be read only after checking the index. If several lines were collectable, the last one
  // would win.
  _collectableIndex = -1;
  for (const auto& handle : Lines) {
    LogInBonus* line = handle.Get();
    if (line == nullptr || !line->Owner().ActiveSelf() || !line->IsCollectable()) continue;
    _collectableBonus = line->BonusAmount;
    _collectableIndex = line->Index;
    _collectableIsFirstDay = line->IsFirstDay;
  }
}

void PopUpLogInBonus::UpdateDescriptionText() {
  engine::Text* text = DescriptionText.Get();
  if (text == nullptr) return;
  if (!TrustedNow())
    text->text = "Internet needed to collect your bonus.";
  else if (_collectableIndex >= 0)
    text->text = "Collect your daily bonus!";
  else
    text->text = "Bonus collected! \n Come back tomorrow!";
}

// Checking at every update lets a day open while the popup is on screen, for instance at midnight
// or once trusted time arrives. The welcome form skips this; its claim looks up the open day
// itself.
void PopUpLogInBonus::Update() {
  if (_isAfterWelcomeBack) return;
  CheckReset();
  UpdateDescriptionText();
}

void PopUpLogInBonus::OnClaimButtonClicked() {
  std::optional<base::DateTime> now = TrustedNow();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = LogInBonus::CycleSave();
  if (!now || manager == nullptr || save == nullptr) return;
  // Pay what is open now, not what was open when the popup was shown.
  UpdateCollectible();
  if (_collectableIndex >= 0) {
    int bonus = _collectableBonus;
    manager->GainHardCurrency(bonus, "DailyBonus");
    if (PlayDiamondBurst) PlayDiamondBurst(Owner(), 3);
    // The index counts from 0 and the logged day from 1, so index 0 is reported as "1".
    TrackingPort::Log("daily_reward_collected", std::nullopt,
                      {{"reward", std::to_string(_collectableIndex + 1)}});
    // This date closes the day just paid; it must be written before UpdateCollectible and SaveGame
    // below, or the same day could be found open again.
    save->LastCollectLogInBonus = now->Date();
    if (NotificationPort* notifications = NotificationPort::Instance()) notifications->Reschedule();
    // Set by the first claim of a cycle and then left alone, because CheckReset measures the
    // cycle's length from it.
    if (!LogInBonus::IsSet(save->FirstDayCollectLogInBonus))
      save->FirstDayCollectLogInBonus = now->Date();
    UpdateCollectible();
    UpdateDescriptionText();
    manager->SaveGame();
    // The claim is already paid and saved here, so the offer concerns only an extra: a day of 5 is
    // offered as 5 with multiplier 1.
    if (manager->UseRVDailyBonus && ShowBonusHC) {
      BonusHCRequest request;
      request.bonus = bonus;
      request.multiplier = 1;
      request.title = "Daily Bonus";
      request.message = "Come back tomorrow!";
      request.buttonText = "Double";
      request.trackingID = "daily_reward_";
      request.picture = PopUpPicto;
      request.closeToCollect = false;
      ShowBonusHC(request);
    }
  }
  if (_isAfterWelcomeBack) HidePopUp();
}

void PopUpLogInBonus::OnCloseButtonClicked() {
  HidePopUp();
}

// Back acts as the claim button while that button is visible, so leaving the welcome form this way
// does not lose the day's bonus.
void PopUpLogInBonus::CloseWithBackButton() {
  CustomButton* claim = ClaimButton.Get();
  if (claim != nullptr && claim->Owner().ActiveInHierarchy())
    OnClaimButtonClicked();
  else
    Close();
}

// Covers each handle the class holds; a new handle field needs its own line here, or it would keep
// its old target after a remap.
void PopUpLogInBonus::RemapReferences(const engine::ReferenceMap& map) {
  for (auto& line : Lines) map.Remap(line);
  map.Remap(ClaimButton);
  map.Remap(CloseButton);
  map.Remap(DescriptionText);
}
