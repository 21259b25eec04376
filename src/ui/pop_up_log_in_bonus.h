// The daily login bonus popup: a cycle of days, one diamond amount each (the economy's
// LogInBonusAmountHC). Day 1 is open when no cycle runs; day k + 1 opens on the calendar day
// after day k was claimed; a missed calendar day, the end of the cycle, or a cycle date more
// than one day ahead of trusted today (a clock set back after claiming) starts again at day 1.
//
// Two forms: opened from the HUD (Show(false)) the player taps the day that is open; opened
// after the welcome-back popup (Show(true)) a claim button claims it. A claim pays exactly the
// day that is open at that moment, once: with nothing open it pays nothing, and in the
// after-welcome form the popup closes after the claim, so neither a second press nor the back
// key pays again.
//
// The popup reaches the manager through IdleManagerBase::Instance() and trusted time through
// TrustedTimePort; without either nothing is collectable. The doubling offer goes to the HUD's
// diamond bonus popup (ShowBonusHC, which tests replace); the diamond burst is the HUD's too
// (PlayDiamondBurst, skipped when unset). Installed as the economy's LogInBonusPort while it
// lives: the HUD's button and the welcome-back popup open it through there.
#pragma once

#include "base/date_time.h"
#include "economy/game_ports.h"
#include "economy/picture.h"
#include "platform/engine/text.h"
#include "ui/custom_button.h"
#include "ui/log_in_bonus.h"
#include "ui/pop_up.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the login popup asks of the diamond bonus popup (the doubling offer).
struct BonusHCRequest {
  int bonus = 0;
  int multiplier = 1;
  std::string title;
  std::string message;
  std::string buttonText;
  std::string trackingID;
  Picture picture;
  bool closeToCollect = false;
};

class PopUpLogInBonus : public PopUp, public LogInBonusPort {
 public:
  std::vector<engine::Handle<LogInBonus>> Lines;
  Picture PopUpPicto;
  engine::Handle<CustomButton> ClaimButton;
  engine::Handle<CustomButton> CloseButton;
  engine::Handle<engine::Text> DescriptionText;

  std::function<void(const BonusHCRequest&)> ShowBonusHC;
  std::function<void(engine::SceneObject& at, int pieces)> PlayDiamondBurst;

  PopUpLogInBonus();
  ~PopUpLogInBonus() override;

  // Builds the popup with [lines] day lines (hidden until shown) under [parent].
  static PopUpLogInBonus* Create(engine::SceneObject& parent, int lines = 7);

  void Init();
  void Show(bool afterWelcomeMode);
  void CheckReset();
  void UpdateCollectible();
  void UpdateDescriptionText();
  void OnClaimButtonClicked();
  void OnCloseButtonClicked();
  void CloseWithBackButton() override;
  // LogInBonusPort: the lines follow the cycle as configured now, then Show.
  void OpenPopup(bool afterWelcomeBack) override;

  int CollectableIndex() const { return _collectableIndex; }
  int CollectableBonus() const { return _collectableBonus; }
  bool IsAfterWelcomeBack() const { return _isAfterWelcomeBack; }

  // Trusted local now, when known.
  static std::optional<base::DateTime> TrustedNow();

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  int DaysCount() const;

  int _collectableBonus = 0;
  int _collectableIndex = -1;
  bool _collectableIsFirstDay = false;
  bool _isAfterWelcomeBack = false;
};
