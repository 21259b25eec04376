// The button that buys something with cash or diamonds: it shows a price, is clickable only
// while the balance it pays from covers the price (and the thing is not at its maximum level and
// still Purchasable), and a purchase takes the price first and then runs the click listeners,
// which deliver what was bought.
//
// Upgrade buttons may repeat while held (the manager's HoldForMultiplePurchase): the press buys
// at once, then after HoldForMultiplePurchaseTime seconds of real time once every 0.2 s while
// the finger stays down, stopping at the first purchase that fails. The release of a press
// made that way only ends the repetition: it buys nothing more. Otherwise a purchase happens
// on release (a click).
//
// Decision: a cash purchase checks the balance of the scene it pays from (SceneCurrency, or
// the current scene for -1), the same balance clickability reads, so an unlock paid in another
// printer's cash can never drive that balance below zero.
#pragma once

#include "bignum/huge_number.h"
#include "ui/custom_button.h"

#include <string>

class PurchaseButton : public CustomButton {
 public:
  static constexpr double kRepeatSeconds = 0.2;

  bool PurchaseWithHC = false;
  int SceneCurrency = -1;  // the scene whose cash pays; -1: the current scene
  bool Purchasable = true;
  bool IsUpgrade = false;
  std::string TrackingID;
  // The active background and bevel come from the DefaultColor of the object.
  bool UseOverridenColors = false;
  engine::Handle<engine::Text> AmountText;
  engine::Handle<engine::Image> CurrencyImage;

  const HugeNumber& Price() const { return price_; }
  // Normalises [price] and writes it, short form, into AmountText.
  void SetPrice(HugeNumber price);
  bool ReachedMaxLevel() const { return reachedMaxLevel_; }
  void SetReachedMaxLevel(bool reached) { reachedMaxLevel_ = reached; }

  // Takes the price and runs the click listeners; false (nothing taken) when not affordable.
  bool Purchase();
  // Whether the price can be paid now (clickability without the frame's delay).
  bool CanAfford() const;
  bool IsRepeating() const { return repeating_; }
  // The press feedback of a purchase: up to 1.1 over 0.1 s and back over 0.2 s, in real time.
  void PlayPressPulse();

  void OnClick() override;
  void OnButtonDown() override;
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void PickColours();
  void RefreshClickable();
  HugeNumber Balance() const;

  HugeNumber price_;
  bool reachedMaxLevel_ = false;
  // The current press started in hold mode: its release buys nothing.
  bool pressedForHold_ = false;
  bool repeating_ = false;
  double nextRepeatAt_ = 0;  // unscaled seconds
};
