// One card of the free-diamond lottery: face down it shows its back; a tap on its OpenGO (the
// card's tap trigger) turns it and shows the diamonds it hides. Only the owning popup decides
// which cards can be tapped.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event_trigger.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"

class PopUpLottery;

class LotteryButton : public engine::Component {
 public:
  engine::Handle<engine::Image> CurrencyImage;
  engine::Handle<engine::Text> AmountText;
  engine::Handle<engine::Image> NotSelectedImage;
  bool IsSelected = false;
  engine::Handle<engine::SceneObject> OpenGO;
  engine::Handle<engine::SceneObject> CrossGO;
  int RewardAmount = 0;
  ::PopUpLottery* PopUpLottery = nullptr;  // the owning popup

  // Turns the card (bound to the tap trigger).
  void OnLotteryButtonClicked();
  // Enables or disables the tap trigger.
  void SetTappable(bool tappable);
  bool IsTappable() const;
  // Face down again, showing [amount] once turned.
  void SetReward(int amount);
  void ShowBack(bool show);

  // A card: back, amount and diamond, cross, and the tap trigger, under [parent].
  static LotteryButton* Create(engine::SceneObject& parent, const std::string& name);

  void RemapReferences(const engine::ReferenceMap& map) override;
};
