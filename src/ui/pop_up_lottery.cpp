/*
 * Builds the card lottery popup and runs one round of it. Create lays out the hidden screen, Init
 * makes the cards and sets the currency icons, and Show clears the previous round and deals the
 * prizes. _rewardAmountInCache carries the picked prize: Show zeroes it, SetRewardAmountInCache
 * stores and displays it, and OnButtonOKClicked pays it. _collected blocks a second payment until
 * the next Show. The order of _lotteryButtons decides which card gets which amount.
 */
#include "ui/pop_up_lottery.h"

#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "platform/clock.h"
#include "platform/engine/world.h"
#include "platform/random.h"
#include "services/ads_manager.h"
#include "ui/ui_builder.h"

#include <algorithm>
#include <utility>

namespace {

std::optional<base::DateTime> TrustedNow() {
  TrustedTimePort* trusted = TrustedTimePort::Instance();
  return trusted != nullptr ? trusted->Now() : std::nullopt;
}

bool ShownSelf(const engine::SceneObject* o) {
  return o != nullptr && o->ActiveSelf();
}

}  // namespace

PopUpLottery::PopUpLottery() {
  LotteryPort::SetInstance(this);
}

PopUpLottery::~PopUpLottery() {
  LotteryPort::Clear(this);
}

PopUpLottery* PopUpLottery::Create(engine::SceneObject& parent) {
  engine::SceneObject* root = UiBuilder::Stretched(parent, "PopUpLottery");
  UiBuilder::AddImage(*root, "", engine::Color{0, 0, 0, 0.6f}, true);
  engine::SceneObject* panel = UiBuilder::Element(*root, "Panel", {0, 0}, {960, 1600});
  UiBuilder::AddImage(*panel, "panel", engine::Color::White(), true);
  UiBuilder::Label(*panel, "Title", "Lottery", {0, 700}, {800, 120}, 64);
  auto* popup = root->AddComponent<PopUpLottery>();
  popup->DescriptionText = UiBuilder::Label(*panel, "DescriptionText", "", {-40, 580}, {300, 100});
  engine::SceneObject* hc = UiBuilder::Element(*panel, "HCImage", {140, 580}, {90, 90});
  popup->HCImage = UiBuilder::AddImage(*hc, "diamond", engine::Color::White(), false);
  popup->ScrollContent = UiBuilder::Element(*panel, "ScrollContent", {0, 60}, {800, 960});
  popup->LotteryButtonPrefab = LotteryButton::Create(*parent.GetWorld().TemplateRoot(), "Card");
  engine::SceneObject* prize = UiBuilder::Element(*panel, "CashPrizeLayout", {0, -500}, {500, 110});
  popup->CashPrizeLayout = prize;
  popup->CashPrizeText = UiBuilder::Label(*prize, "CashPrizeText", "0", {-50, 0}, {300, 110});
  engine::SceneObject* prizeIcon =
      UiBuilder::Element(*prize, "CashPrizeHCImage", {150, 0}, {90, 90});
  popup->CashPrizeHCImage =
      UiBuilder::AddImage(*prizeIcon, "diamond", engine::Color::White(), false);
  popup->RetryButton = MakeButton<AdButton>(*panel, "RetryButton", "Retry", {-220, -660});
  popup->OkButton = &MakeButton<CustomButton>(*panel, "OkButton", "Collect", {220, -660})->Owner();
  popup->InternetNeededText =
      UiBuilder::Label(*panel, "InternetNeededText", "", {0, -760}, {800, 80}, 36);
  root->SetActive(false);
  return popup;
}

const std::vector<int>& PopUpLottery::Amounts() {
  // The static empty list gives the reference something to bind to when there is no manager, so
  // callers see zero cards and need no null check.
  static const std::vector<int> none;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager != nullptr ? manager->EconomySettings.LotteryButtonsAmountHC : none;
}

void PopUpLottery::MakeCards() {
  // Old cards go first, so a second call replaces the set instead of adding to it. If the template
  // or the content is gone, the list stays empty and Show offers Collect at once.
  for (auto& card : _lotteryButtons)
    if (LotteryButton* c = card.Get()) GetWorld().Destroy(&c->Owner());
  _lotteryButtons.clear();
  LotteryButton* prefab = LotteryButtonPrefab.Get();
  engine::SceneObject* content = ScrollContent.Get();
  if (prefab == nullptr || content == nullptr) return;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  const std::vector<int>& amounts = Amounts();
  const int columns = 3;
  for (size_t i = 0; i < amounts.size(); ++i) {
    LotteryButton* card = GetWorld().Instantiate(*prefab, content);
    card->Owner().SetName("Card" + std::to_string(i + 1));
    if (auto* rt = card->Owner().GetComponent<engine::RectTransform>()) {
      // Three cards per row, counted from the top left: i = 4 gives col 1, row 1 and so position
      // (0, 0); i = 8 gives (260, -320).
      int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
      rt->anchoredPosition = {-260.0f + 260.0f * static_cast<float>(col),
                              320.0f - 320.0f * static_cast<float>(row)};
    }
    if (manager != nullptr)
      if (engine::Image* icon = card->CurrencyImage.Get()) icon->sprite = manager->HardCurrencyIcon;
    card->PopUpLottery = this;
    if (engine::SceneObject* open = card->OpenGO.Get()) {
      if (auto* trigger = open->GetComponent<engine::EventTrigger>()) {
        // Cleared first so that the listener added below is the only one and a tap counts once.
        trigger->Clear();
        trigger->AddListener(engine::EventTriggerType::PointerClick,
                             [card](engine::PointerEventData&) { card->OnLotteryButtonClicked(); });
      }
    }
    _lotteryButtons.push_back(card);
  }
}

void PopUpLottery::Init() {
  MakeCards();
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) {
    if (engine::Image* i = HCImage.Get()) i->sprite = manager->HardCurrencyIcon;
    if (engine::Image* i = CashPrizeHCImage.Get()) i->sprite = manager->HardCurrencyIcon;
  }
}

void PopUpLottery::Start() {
  if (AdButton* retry = RetryButton.Get())
    retry->OnAdTriggered.AddListener([this] { OnButtonRetryClicked(); });
  if (engine::SceneObject* ok = OkButton.Get())
    if (auto* button = ok->GetComponent<CustomButton>())
      button->OnButtonClicked.AddListener([this] { OnButtonOKClicked(); });
  TrackingPort::Log("LotteryBonusRetry");
}

void PopUpLottery::Show(base::DateTime cachedInternetTime) {
  _cachedIT = cachedInternetTime;
  // The configuration may have resized the list since the cards were made.
  if (_lotteryButtons.size() != Amounts().size()) MakeCards();
  ShowPopUp();
  _collected = false;
  // The order matters: ResetLottery drops the old selections, Shuffle deals the amounts, and
  // HighestReward below reads the dealt cards.
  ResetLottery();
  Shuffle();
  UpdateEventTriggerRemainingButtons(true);
  ShowRetryOkButtons(false);
  if (engine::SceneObject* prize = CashPrizeLayout.Get()) prize->SetActive(false);
  _rewardAmountInCache = 0;
  if (engine::Text* d = DescriptionText.Get()) d->text = std::to_string(HighestReward());
  // Nothing to turn: offer the collect button at once, or the lottery could not be left.
  if (_lotteryButtons.empty()) ShowRetryOkButtons(true);
}

void PopUpLottery::ResetLottery() {
  for (auto& handle : _lotteryButtons) {
    if (LotteryButton* card = handle.Get()) {
      card->IsSelected = false;
      card->SetTappable(true);
    }
  }
  UpdateCrossGOButtons();
}

// Fisher-Yates shuffle of the handles, after which amounts[i] goes to the card now at index i. The
// cards keep their places on screen while the prizes move: with amounts {10, 50, 100} and an order
// of third, first, second card, the third card holds 10.
void PopUpLottery::Shuffle() {
  platform::Random& random = platform::Random::Shared();
  for (size_t n = _lotteryButtons.size(); n >= 2; --n) {
    // k must lie in 0..n-1, so this relies on Range leaving out its upper bound; on the first pass
    // k = n would index past the end. k = n - 1 leaves the card where it is.
    size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(n)));
    std::swap(_lotteryButtons[k], _lotteryButtons[n - 1]);
  }
  const std::vector<int>& amounts = Amounts();
  for (size_t i = 0; i < _lotteryButtons.size() && i < amounts.size(); ++i) {
    if (LotteryButton* card = _lotteryButtons[i].Get()) {
      card->ShowBack(true);
      card->SetReward(amounts[i]);
    }
  }
}

void PopUpLottery::UpdateEventTriggerRemainingButtons(bool enable) {
  for (auto& handle : _lotteryButtons)
    if (LotteryButton* card = handle.Get()) card->SetTappable(enable);
}

void PopUpLottery::UpdateCrossGOButtons() {
  for (auto& handle : _lotteryButtons)
    if (LotteryButton* card = handle.Get())
      if (engine::SceneObject* cross = card->CrossGO.Get()) cross->SetActive(card->IsSelected);
}

// Overwrites the earlier pick instead of adding to it: after 50 and then 10, Collect pays 10.
void PopUpLottery::SetRewardAmountInCache(int amount) {
  _rewardAmountInCache = amount;
  if (engine::SceneObject* prize = CashPrizeLayout.Get()) prize->SetActive(true);
  if (engine::Text* text = CashPrizeText.Get()) text->text = std::to_string(amount);
}

void PopUpLottery::ShowRetryOkButtons(bool show) {
  if (AdButton* retry = RetryButton.Get()) retry->Owner().SetActive(show);
  if (engine::SceneObject* ok = OkButton.Get()) ok->SetActive(show);
  if (engine::SceneObject* prize = CashPrizeLayout.Get()) prize->SetActive(show);
  // Has to come last, since it overrides the show flag for Retry alone. Another video is pointless
  // when no closed card is left or the best prize is already held: with cards of 10, 50 and 100, a
  // pick of 100 leaves just Collect.
  if (AllButtonsAreOpened() || _rewardAmountInCache == HighestReward())
    if (AdButton* retry = RetryButton.Get()) retry->Owner().SetActive(false);
}

// _rewardAmountInCache is left alone, so the earlier prize stays on record until a new pick
// replaces it, though its layout is hidden. Hiding Collect also makes the back key idle meanwhile.
void PopUpLottery::OnButtonRetryClicked() {
  UpdateEventTriggerRemainingButtons(true);
  ShowRetryOkButtons(false);
  UpdateCrossGOButtons();
}

void PopUpLottery::OnButtonOKClicked() {
  if (_collected) return;
  // Set before anything is paid, so a second click or back key press cannot pay again.
  _collected = true;
  // The cooldown must start even when no time was ever measured.
  base::DateTime t = TrustedNow().value_or(
      _cachedIT != base::DateTime::MinValue() ? _cachedIT : platform::Clock::Instance().Now());
  IdleManagerBase* manager = IdleManagerBase::Instance();
  int prize = _rewardAmountInCache;
  // Prize and claim date are both written before SaveGame, so one save carries the two. Without a
  // manager nothing is paid, yet the popup still closes.
  if (manager != nullptr) {
    manager->GainHardCurrency(prize, "Lottery");
    if (IdleGameSaveBase* save = manager->GetSave()) save->LastClaimHardCurrencyDate = t;
    manager->SaveGame();
  }
  TrackingPort::Log("LotteryBonusCollected", static_cast<float>(prize));
  if (NotificationPort* notifications = NotificationPort::Instance()) notifications->Reschedule();
  if (PlayDiamondBurst)
    if (engine::SceneObject* ok = OkButton.Get()) PlayDiamondBurst(*ok, 3);
  HidePopUp();
}

// The back key takes the same path as Collect, so the prize is paid rather than dropped; a missing
// button counts as hidden.
void PopUpLottery::CloseWithBackButton() {
  if (ShownSelf(OkButton.Get())) OnButtonOKClicked();
}

void PopUpLottery::RefreshInternetStatus() {
  engine::Text* text = InternetNeededText.Get();
  if (text == nullptr) return;
  AdButton* retry = RetryButton.Get();
  if (retry == nullptr || !retry->Owner().ActiveSelf())
    text->text.clear();
  else
    text->text = VideoStatusText();
}

void PopUpLottery::Update() {
  RefreshInternetStatus();
}

bool PopUpLottery::AllButtonsAreOpened() const {
  // A destroyed card counts as opened and an empty list gives true, so Retry is not offered for
  // cards that cannot be turned.
  return std::all_of(_lotteryButtons.begin(), _lotteryButtons.end(),
                     [](const auto& h) { return h.Get() == nullptr || h->IsSelected; });
}

int PopUpLottery::HighestReward() const {
  // Also the result when there are no cards. Opened cards count too, so the value holds for the
  // whole round.
  int best = 0;
  for (const auto& h : _lotteryButtons)
    if (const LotteryButton* card = h.Get()) best = std::max(best, card->RewardAmount);
  return best;
}

// Covers each handle field that PopUpLottery declares; a new one needs its own line here, or it
// would go on pointing at the old object.
void PopUpLottery::RemapReferences(const engine::ReferenceMap& map) {
  for (auto& card : _lotteryButtons) map.Remap(card);
  map.Remap(LotteryButtonPrefab);
  map.Remap(ScrollContent);
  map.Remap(RetryButton);
  map.Remap(OkButton);
  map.Remap(DescriptionText);
  map.Remap(InternetNeededText);
  map.Remap(HCImage);
  map.Remap(CashPrizeHCImage);
  map.Remap(CashPrizeLayout);
  map.Remap(CashPrizeText);
}
