/*
 * Builds a lottery card from layered UI elements and handles the tap that turns it. A tap hides
 * the back, then tells the popup to lock the other cards, take the reward and offer its buttons.
 * The amount must therefore be set with SetReward before the card can be tapped.
 */
#include "ui/lottery_button.h"

#include "platform/engine/world.h"
#include "ui/pop_up_lottery.h"
#include "ui/ui_builder.h"

LotteryButton* LotteryButton::Create(engine::SceneObject& parent, const std::string& name) {
  engine::SceneObject* o = UiBuilder::Element(parent, name, {0, 0}, {240, 300});
  UiBuilder::AddImage(*o, "card_front", engine::Color::White(), false);
  auto* card = o->AddComponent<LotteryButton>();
  card->AmountText = UiBuilder::Label(*o, "AmountText", "", {0, -40}, {220, 100}, 48);
  engine::SceneObject* icon = UiBuilder::Element(*o, "CurrencyImage", {0, 60}, {110, 110});
  card->CurrencyImage = UiBuilder::AddImage(*icon, "diamond", engine::Color::White(), false);
  engine::SceneObject* back = UiBuilder::Stretched(*o, "NotSelectedImage");
  card->NotSelectedImage = UiBuilder::AddImage(*back, "card_back", engine::Color::White(), false);
  engine::SceneObject* cross = UiBuilder::Stretched(*o, "CrossGO");
  UiBuilder::AddImage(*cross, "cross", engine::Color::White(), false);
  // The cross starts hidden; turning the card does not show it.
  cross->SetActive(false);
  card->CrossGO = cross;
  // On top of everything, so a tap anywhere on the card turns it.
  engine::SceneObject* open = UiBuilder::Stretched(*o, "OpenGO");
  UiBuilder::AddImage(*open, "", engine::Color::Clear(), true);
  open->AddComponent<engine::EventTrigger>();
  card->OpenGO = open;
  return card;
}

void LotteryButton::OnLotteryButtonClicked() {
  IsSelected = true;
  // The card's own trigger goes off first, so a second tap cannot claim again. This and the turn
  // happen even without a popup.
  SetTappable(false);
  ShowBack(false);
  if (PopUpLottery == nullptr) return;
  if (PopUpLottery->PlayDiamondBurst) PopUpLottery->PlayDiamondBurst(Owner(), 3);
  PopUpLottery->UpdateEventTriggerRemainingButtons(false);
  // The reward is handed over before the retry and OK buttons appear, so it is in place when
  // either is pressed.
  PopUpLottery->SetRewardAmountInCache(RewardAmount);
  PopUpLottery->ShowRetryOkButtons(true);
}

void LotteryButton::SetTappable(bool tappable) {
  if (engine::SceneObject* open = OpenGO.Get())
    if (auto* trigger = open->GetComponent<engine::EventTrigger>()) trigger->SetEnabled(tappable);
}

// A card without an OpenGO or trigger counts as not tappable.
bool LotteryButton::IsTappable() const {
  engine::SceneObject* open = OpenGO.Get();
  auto* trigger = open ? open->GetComponent<engine::EventTrigger>() : nullptr;
  return trigger != nullptr && trigger->Enabled();
}

// Changes only the amount and its label; which side is up is left to ShowBack.
void LotteryButton::SetReward(int amount) {
  RewardAmount = amount;
  if (engine::Text* text = AmountText.Get()) text->text = std::to_string(amount);
}

void LotteryButton::ShowBack(bool show) {
  if (engine::Image* back = NotSelectedImage.Get()) back->Owner().SetActive(show);
}

void LotteryButton::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(CurrencyImage);
  map.Remap(AmountText);
  map.Remap(NotSelectedImage);
  map.Remap(OpenGO);
  map.Remap(CrossGO);
  map.Remap(PopUpLottery);
}
