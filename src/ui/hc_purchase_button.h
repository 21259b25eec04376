// The diamond button of the reward and management popups. It always looks active, so a player
// short of diamonds still presses it, and that press opens the more-diamonds popup instead of
// buying: the shop is one tap away from the offer. With enough diamonds a click spends the
// price and then runs the click listeners.
#pragma once

#include "ui/custom_button.h"

#include <cstdint>
#include <string>

class HCPurchaseButton : public CustomButton {
 public:
  bool Purchasable = true;
  std::string TrackingID;
  engine::Handle<engine::Text> AmountText;
  engine::Handle<engine::Image> CurrencyImage;

  int64_t Price() const { return price_; }
  // Writes [price] in decimal into AmountText.
  void SetPrice(int64_t price);
  bool ReachedMaxLevel() const { return reachedMaxLevel_; }
  void SetReachedMaxLevel(bool reached) { reachedMaxLevel_ = reached; }
  // Price covered, not at maximum, Purchasable.
  bool IsActive() const;

  void OnClick() override;
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  int64_t price_ = 0;
  bool reachedMaxLevel_ = false;
};
