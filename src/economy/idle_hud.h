// What the idle economy asks of the head-up display and its popups. The economy sits below the
// user interface, so it cannot name the HUD controller or a popup class; it calls this
// interface instead, and the HUD controller implements it and installs itself with
// IdleHud::SetInstance at creation (IdleHud::Clear when destroyed).
//
// Every operation has a do-nothing default so the interface can grow without breaking its
// implementer; the economy treats a missing HUD (no instance installed, as in a headless run
// without interface) as "no popup open, nothing shown". Amounts are the game's cash amounts;
// pictures are sprite resource names (economy/picture.h); colours are palette colour names
// ("PoppingTextSimple", "PoppingTextDoubleBevel", ...). Popups that script event slots receive
// are handed back as script values (null when the HUD has no script form for them).
// Main thread only.
#pragma once

#include "bignum/huge_number.h"
#include "economy/alternative_upgrade_display.h"
#include "economy/picture.h"
#include "economy/port_slot.h"
#include "platform/engine/math.h"
#include "script/runtime/script_value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The shape class of the screen, which picks the 3D camera's field of view.
enum class DeviceType { iPhone = 0, iPhoneX = 1, iPad = 2 };

// The confirmation ("friendly") popup opened in front of a flying bonus.
struct FriendlyBonusRequest {
  // Cash announced before the prestige factor (the popup multiplies it by the save's
  // PrestigeMultiplier when it shows it); none for a bonus that pays no cash.
  std::optional<HugeNumber> amount;
  std::string title;
  Picture image;
  std::string description;  // already formatted ("{0}" replaced)
  Picture iconCurrency;
  std::string trackingID;
  bool confirmationStep = false;           // show "You Get" and the amount once collected
  std::string buttonText;                  // "Collect"
  std::function<void()> actionAfterPopUp;  // run once the player has collected
};

class IdleHud {
 public:
  virtual ~IdleHud() = default;

  // The installed HUD, or null.
  static IdleHud* Instance() { return PortSlot<IdleHud>::Get(); }
  static void SetInstance(IdleHud* hud) { PortSlot<IdleHud>::Set(hud); }
  static void Clear(IdleHud* hud) { PortSlot<IdleHud>::Clear(hud); }

  // --- State the manager reads ---
  virtual DeviceType GetDeviceType() const { return DeviceType::iPhone; }
  // True while any popup is registered as open.
  virtual bool IsPopupOpened() const { return false; }
  // True when the pointer is over a HUD element (or a popup is open).
  virtual bool IsPointerOverUIObject() const { return false; }
  // True while the diamonds popup is open (the away gain waits for it to close).
  virtual bool IsHardCurrencyPopupOpen() const { return false; }
  // True while an upgrades popup is open.
  virtual bool IsUpgradesPopupOpen() const { return false; }
  // The scene whose early unlock the player refused, -1 for none.
  virtual int RefusedSkipSceneIndex() const { return -1; }
  // True once Initialize() ran.
  virtual bool IsInitialized() const { return false; }

  // --- Start-up ---
  // Colours the loading background, shows [splash] when not empty, shows the background and
  // the loading text.
  virtual void ShowLoadingScreen(engine::Color /*background*/, const Picture& /*splash*/) {}
  virtual void HideLoadingScreen() {}
  virtual void Initialize() {}
  // The current scene changed: refresh the currency pictures.
  virtual void OnSceneChanged() {}

  // --- Feedback ---
  // Moves the tap particle burst to [position], scales it uniformly by [scale] and plays it.
  virtual void PlayTapParticles(engine::Vector3 /*position*/, float /*scale*/) {}
  // A floating gain text at a 3D world position.
  virtual void PopPoints(HugeNumber /*points*/, engine::Vector3 /*worldPosition*/,
                         const std::string& /*color*/, const std::string& /*bevelColor*/) {}
  virtual void MakeItRainFX() {}
  // Shows or hides the gain estimator (a diagnostic of average gains).
  virtual void ShowGainEstimator(bool /*show*/) {}
  // The estimator's two labels ("Nominal: 1.2k", "Actual: 2.4k"), every frame while shown.
  virtual void SetGainEstimatorTexts(const std::string& /*nominal*/,
                                     const std::string& /*actual*/) {}
  // The game runs without saving, for [reason] (an unreadable save that could not be moved
  // aside): the HUD keeps this visible so the player knows progress is not kept.
  virtual void ShowSavingDisabled(const std::string& /*reason*/) {}

  // --- Popups ---
  // A message box; the decline button only when [declineButton] is not empty; [callback]
  // receives whether the player accepted (it may be empty).
  virtual void ShowMessage(const std::string& /*title*/, const std::string& /*description*/,
                           const std::string& /*acceptButton*/,
                           const std::string& /*declineButton*/, const Picture& /*image*/,
                           std::function<void(bool)> /*callback*/) {}
  // A cash bonus popup (level-up, cash bonus). The HUD applies the early-game factor and the
  // least bonus before it shows the amount; closing pays it, the ad pays it × [multiplier].
  virtual void GiveBonus(HugeNumber /*bonus*/, const std::string& /*title*/,
                         const Picture& /*image*/, const std::string& /*message*/,
                         const Picture& /*iconCurrency*/, const std::string& /*buttonText*/,
                         const std::string& /*trackingID*/, int /*multiplier*/) {}
  // The fast-forward bonus popup for a gain of [time] seconds of production; the popup pays.
  virtual void GiveFastForwardBonus(HugeNumber /*bonus*/, int /*time*/,
                                    const Picture& /*iconCurrency*/, int /*multiplier*/) {}
  // The welcome-back popup paying [gain] (before the prestige factor). Returns the popup as a
  // script value for the ScriptDisplayAwayBonus slot.
  virtual qob::ScriptValue ShowWelcomeBack(HugeNumber /*gain*/, const Picture& /*iconCurrency*/,
                                           int /*multiplier*/) {
    return {};
  }
  virtual void ShowFriendlyBonus(const FriendlyBonusRequest& /*request*/) {}
  // Adds [gain] to the welcome-back popup when one is open and unclaimed (a second resume
  // while it shows); returns false when none is open, and the manager opens a new one.
  virtual bool AddToOpenWelcomeBack(HugeNumber /*gain*/) { return false; }
  // The upgrades popup of a tappable scene area.
  virtual void OpenUpgradesPopup(const std::vector<int>& /*upgrades*/,
                                 const std::vector<AlternativeUpgradeDisplay>& /*alternatives*/,
                                 const std::string& /*title*/) {}
  // The daily login bonus popup; [afterWelcomeBack] picks the form opened after the
  // welcome-back popup.
  virtual void OpenLogInBonusPopup(bool /*afterWelcomeBack*/) {}
  // A rewarded-video offer under [trackingID] (its placement); [callback] hears whether the
  // player watched it. The default refuses at once.
  virtual void ShowAdPopup(const Picture& /*picture*/, const std::string& /*trackingID*/,
                           std::function<void(bool)> callback) {
    if (callback) callback(false);
  }
  // The completion popup of a printed model paying [bonus] (before the prestige factor).
  virtual void ShowCompletePopUp(HugeNumber /*bonus*/, const Picture& /*iconCurrency*/,
                                 const std::string& /*trackingID*/) {}
};
