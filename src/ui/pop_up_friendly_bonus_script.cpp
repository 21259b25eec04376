/*
 * Runs a bonus offer from its first display to its reward. Create lays out two sibling screens
 * under one root, the offer panel and the confirmation; Show fills the panel and stores the
 * caller's action. Accepting goes through Collect, then through CloseConfirmation if a
 * confirmation was asked for, and ends in RunAfterPopUp; declining drops the action. Which of the
 * two screens is active decides what a press may do, so the handlers check that first and switch
 * screens before they run the action.
 */
#include "ui/pop_up_friendly_bonus_script.h"

#include "base/composite_format.h"
#include "platform/engine/world.h"
#include "platform/reachability.h"
#include "ui/close_button_appear.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

// The component sits on the outer object while PopUpRoot is only the inner panel. Collect can
// therefore hide the offer and show the confirmation in its place without hiding the popup as a
// whole.
PopUpFriendlyBonusScript* PopUpFriendlyBonusScript::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, "PopUpFriendlyBonus");
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  auto* p = o->AddComponent<PopUpFriendlyBonusScript>();
  engine::SceneObject* panel = UiBuilder::Stretched(*o, "PopUp");
  p->PopUpRoot = panel;
  AddPanel(*panel, {0, 80}, {960, 1500});
  p->Title = UiBuilder::Label(*panel, "Title", "", {0, 650}, {640, 120}, 72);
  p->Title->bestFit = true;
  engine::SceneObject* picture = UiBuilder::Element(*panel, "Picture", {0, 380}, {360, 360});
  p->Picture_ = UiBuilder::AddImage(*picture, "", engine::Color::White(), false);
  p->Message = UiBuilder::Label(*panel, "Message", "", {0, 140}, {900, 120});
  engine::SceneObject* bonusRoot = UiBuilder::Element(*panel, "BonusRoot", {0, 20}, {800, 120});
  p->BonusRoot = bonusRoot;
  p->Reward = UiBuilder::Label(*bonusRoot, "Reward", "", {40, 0}, {600, 120}, 80);
  engine::SceneObject* icon = UiBuilder::Element(*bonusRoot, "CurrencyIcon", {-300, 0}, {100, 100});
  p->CurrencyIcon = UiBuilder::AddImage(*icon, "", engine::Color::White(), false);
  p->Description = UiBuilder::Label(*panel, "Description", "", {0, -100}, {900, 100}, 36);
  AdButton* collect = MakeButton<AdButton>(*panel, "CollectButton", "", {-220, -300});
  p->CollectButton = collect;
  engine::SceneObject* adPicto =
      UiBuilder::Element(collect->Owner(), "AdImage", {-150, 0}, {60, 60});
  collect->AdImage = UiBuilder::AddImage(*adPicto, "video", engine::Color::White(), false);
  auto* hc = MakeButton<HCPurchaseButton>(*panel, "HCCollectButton", "", {220, -300});
  p->HCCollectButton = hc;
  p->HCCollectPrice = UiBuilder::Label(hc->Owner(), "Price", "", {0, -102}, {360, 60}, 36);
  hc->AmountText = p->HCCollectPrice;
  p->NoThanksButton = MakeButton<CustomButton>(*panel, "NoThanksButton", "No thanks", {0, -500});
  p->CloseButton = MakeButton<CustomButton>(*panel, "CloseButton", "X", {400, 760}, {140, 140});
  p->CloseButton->Owner().AddComponent<CloseButtonAppear>();
  p->VideoStatus = UiBuilder::Label(*panel, "VideoStatus", "", {0, -650}, {900, 80}, 36);
  // Takes the same position as the collect button and is added after it; Update switches it on
  // while the network is unreachable.
  engine::SceneObject* lock =
      UiBuilder::Element(*panel, "NoInternetLock", {-220, -300}, {360, 140});
  p->NoInternetLock = lock;
  UiBuilder::AddImage(*lock, "lock", engine::Color::White(), false);

  engine::SceneObject* confirmation = UiBuilder::Stretched(*o, "Confirmation");
  p->ConfirmationRoot = confirmation;
  AddPanel(*confirmation, {0, 100}, {960, 1000});
  p->ConfirmationTitle =
      UiBuilder::Label(*confirmation, "Title", "You Get", {0, 500}, {900, 120}, 72);
  p->ConfirmationMessage =
      UiBuilder::Label(*confirmation, "Message", "", {40, 100}, {600, 120}, 80);
  engine::SceneObject* cIcon =
      UiBuilder::Element(*confirmation, "CurrencyIcon", {-300, 100}, {100, 100});
  p->ConfirmationCurrencyIcon = UiBuilder::AddImage(*cIcon, "", engine::Color::White(), false);
  engine::SceneObject* cPicture =
      UiBuilder::Element(*confirmation, "Picture", {0, 300}, {300, 300});
  p->ConfirmationPicture = UiBuilder::AddImage(*cPicture, "", engine::Color::White(), false);
  p->ConfirmationCloseButton =
      MakeButton<CustomButton>(*confirmation, "CloseButton", "Ok", {0, -300});
  confirmation->SetActive(false);

  // Wired once: every press reaches one handler, which acts at most once per Show.
  engine::Handle<PopUpFriendlyBonusScript> self(p);
  collect->OnButtonClicked.AddListener([self] {
    if (auto* f = self.Get()) f->Collect();
  });
  hc->OnButtonClicked.AddListener([self] {
    if (auto* f = self.Get()) f->Collect();
  });
  p->NoThanksButton->OnButtonClicked.AddListener([self] {
    if (auto* f = self.Get()) f->NoThanks();
  });
  p->CloseButton->OnButtonClicked.AddListener([self] {
    if (auto* f = self.Get()) f->NoThanks();
  });
  p->ConfirmationCloseButton->OnButtonClicked.AddListener([self] {
    if (auto* f = self.Get()) f->CloseConfirmation();
  });
  o->SetActive(false);
  return p;
}

void PopUpFriendlyBonusScript::Show(std::optional<HugeNumber> bonus, const std::string& title,
                                    const Picture& image, const std::string& message,
                                    const Picture& iconCurrency, const std::string& trackingID,
                                    std::function<void()> afterPopUp, bool hasConfirmationPopUp,
                                    const std::string& buttonText) {
  // A missing bonus counts as zero from here on; _hasBonus remembers the difference.
  const HugeNumber amount = bonus.value_or(HugeNumber());
  // An open offer with a larger cash bonus stays, and the new one is dropped together with its
  // action: with 500 on screen, 200 is ignored, while 500 or 800 replaces it. If either offer has
  // no cash, the new one is shown.
  if (IsShown() && PopUpRoot->ActiveSelf() && _hasBonus && bonus && _bonus > amount) return;
  RewardEconomy* economy = RewardEconomy::Instance();
  const RewardSettings settings = economy ? economy->Settings() : RewardSettings{};
  _bonus = amount;
  _hasBonus = bonus.has_value();
  _trackingID = trackingID;
  _currencyIcon = iconCurrency;
  _picto = image;
  _hasConfirmationPopUp = hasConfirmationPopUp;
  _afterPopUp = std::move(afterPopUp);

  const std::string shown = amount.ToString();  // paid as shown: it already holds prestige
  Title->text = title;
  UiBuilder::SetPicture(*Picture_, image);
  try {
    Message->text = base::Format(message, shown);
  } catch (const base::FormatError&) {
    Message->text = message;  // braces that are not a format item: show the text as written
  }
  // The reward row needs a bonus above zero; an offer without cash is described by its message and
  // picture alone.
  BonusRoot->SetActive(_hasBonus && amount > HugeNumber(0.0));
  Reward->text = shown;
  CurrencyIcon->sprite = iconCurrency;
  CollectButton->Init(buttonText, trackingID);
  HCCollectButton->Init(buttonText);
  HCCollectButton->SetPrice(settings.PopUpBonusHCCost);
  HCCollectButton->TrackingID = trackingID;
  // The setting picks one of two layouts: diamond button with the X, or the "No thanks" button.
  // One way to decline is thus on screen in both.
  CloseButton->Owner().SetActive(settings.UseHCInPopUpBonus);
  HCCollectButton->Owner().SetActive(settings.UseHCInPopUpBonus);
  NoThanksButton->Owner().SetActive(!settings.UseHCInPopUpBonus);
  // An earlier Collect leaves the panel inactive, so both screens are put back to the offer state
  // before the popup opens.
  ConfirmationRoot->SetActive(false);
  PopUpRoot->SetActive(true);
  ShowPopUp();
  // Sets the video status and the network lock now, so they do not show old values until the next
  // update.
  Update();
}

void PopUpFriendlyBonusScript::Update() {
  WriteVideoStatus(VideoStatus);
  NoInternetLock->SetActive(!platform::Reachability::Instance().IsReachable());
}

// Declining clears the action, so nothing is paid. The check on the panel keeps a late press from
// discarding a reward that was accepted and is waiting behind the confirmation.
void PopUpFriendlyBonusScript::NoThanks() {
  if (!IsShown() || !PopUpRoot->ActiveSelf()) return;
  _afterPopUp = nullptr;
  HidePopUp();
}

// Needs an open panel and an armed action; an offer shown with an empty action can only be
// declined.
void PopUpFriendlyBonusScript::Collect() {
  if (!IsShown() || !PopUpRoot->ActiveSelf() || !_afterPopUp) return;
  // Hiding the panel is what makes a second press fail the check above, because with a
  // confirmation the action stays armed until that screen closes.
  PopUpRoot->SetActive(false);
  if (_hasConfirmationPopUp) {
    ConfirmationTitle->text = "You Get";
    ConfirmationMessage->text = _bonus.ToString();
    ConfirmationCurrencyIcon->sprite = _currencyIcon;
    UiBuilder::SetPicture(*ConfirmationPicture, _picto);
    ConfirmationRoot->SetActive(true);
    return;
  }
  HidePopUp();
  RunAfterPopUp();
}

// Pays the reward that Collect left waiting. The active flag of the confirmation is its guard: it
// is cleared before the action runs, so a repeated press ends at the first line.
void PopUpFriendlyBonusScript::CloseConfirmation() {
  if (!ConfirmationRoot->ActiveSelf()) return;
  ConfirmationRoot->SetActive(false);
  HidePopUp();
  RunAfterPopUp();
}

void PopUpFriendlyBonusScript::RunAfterPopUp() {
  // The action is moved out and the field cleared before the call. An action that opens this popup
  // again can then arm a new one without having it wiped afterwards.
  auto action = std::move(_afterPopUp);
  _afterPopUp = nullptr;
  if (action) action();
  AfterReward(_trackingID, false, false);
}

// Back on the confirmation pays, since the player has already accepted; back on the offer
// declines.
void PopUpFriendlyBonusScript::CloseWithBackButton() {
  if (ConfirmationRoot->ActiveSelf())
    CloseConfirmation();
  else
    NoThanks();
}
