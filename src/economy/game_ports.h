// The other components the idle manager talks to that live above the economy or land later:
// configuration delivery, the tutorial, local notifications, trusted time, the flying-bonus
// layer, cloud sync, sound, and the reload of the game scene. Each is an interface with a
// sensible do-nothing default and a PortSlot; the component installs itself at creation.
// With nothing installed the economy behaves as on a fresh device without those features:
// the configuration counts as loaded at once with no panel, no tutorial runs, trusted time is
// unknown, no flying bonus spawns. Main thread only.
#pragma once

#include "base/date_time.h"
#include "bignum/huge_number.h"
#include "economy/notification_texts.h"
#include "economy/port_slot.h"
#include "platform/engine/math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

// The live configuration (its manager): whether the download/cache attempt has finished, the
// panel to use and applying it.
class ConfigurationPort {
 public:
  virtual ~ConfigurationPort() = default;
  // True once a configuration attempt finished (downloaded, cached or none).
  virtual bool IsLoaded() const { return true; }
  // The panel to use given the previously used one ("NotSet" for none).
  virtual std::string DecidePanel(const std::string& previousPanel) { return previousPanel; }
  // Applies the panel's patches to the live objects.
  virtual void ApplyPanel(const std::string& /*panel*/) {}
  // The configuration dump of the DumpConfig console command.
  virtual void Dump(bool /*allPanels*/) {}

  static ConfigurationPort* Instance() { return PortSlot<ConfigurationPort>::Get(); }
  static void SetInstance(ConfigurationPort* p) { PortSlot<ConfigurationPort>::Set(p); }
  static void Clear(ConfigurationPort* p) { PortSlot<ConfigurationPort>::Clear(p); }
};

// The tutorial. Whether a tutorial runs is read from the save (CurrentTutorial >= 0); this
// port only carries what the tutorial itself must hear.
class TutorialPort {
 public:
  virtual ~TutorialPort() = default;
  // An upgrade was applied; the tutorial advances when its current step targets it.
  virtual void OnUpgrade(int /*upgradeIdx*/) {}
  // A scene became current: collect its upgradables.
  virtual void OnSceneSet() {}
  // Moves the tutorial to its next step.
  virtual void NextTutoStep() {}
  // What the current step points at, for the interface's gating (null / -1 for none, and
  // always while no tutorial runs): the scene object of its area target or path, the button it
  // asks to press, the upgrade it asks to buy, and the running tutorial's index.
  virtual engine::SceneObject* CurrentTargetObject() const { return nullptr; }
  virtual engine::SceneObject* CurrentButtonTarget() const { return nullptr; }
  virtual int CurrentTargetUpgrade() const { return -1; }
  virtual int CurrentTutorialIndex() const { return -1; }
  // A tap on the scene area whose tutorial name is [areaName]; the tutorial advances when its
  // current step targets that area and no upgrade.
  virtual void OnAreaTapped(const std::string& /*areaName*/) {}
  // True when a running tutorial's step targets the area named [areaName] (only that area
  // opens during a tutorial).
  virtual bool IsAreaTargeted(const std::string& /*areaName*/) const { return false; }
  // True while a tutorial step is on screen.
  virtual bool IsStepOnScreen() const { return false; }

  static TutorialPort* Instance() { return PortSlot<TutorialPort>::Get(); }
  static void SetInstance(TutorialPort* p) { PortSlot<TutorialPort>::Set(p); }
  static void Clear(TutorialPort* p) { PortSlot<TutorialPort>::Clear(p); }
};

// What the tutorial asks of the HUD beyond IdleHud: the printers button, the "a new printer
// can be bought" flag and the buttons its hand points at. Objects are the buttons' scene
// objects; null when the HUD has no such button (then the hand finds nothing).
class TutorialHudPort {
 public:
  virtual ~TutorialHudPort() = default;
  // Shows or hides the printers button (it hides while a tutorial is started).
  virtual void RefreshMultiSceneButton() {}
  // The HUD's world-is-buyable flag: a new printer can be bought.
  virtual bool IsWorldBuyable() const { return false; }
  // True while the printers popup is open.
  virtual bool IsMultiScenePopupOpen() const { return false; }
  // The unlock button of the printers popup's first unlockable line.
  virtual engine::SceneObject* FirstUnlockButton() const { return nullptr; }
  // The HUD's upgrade purchase buttons, in order.
  virtual std::vector<engine::SceneObject*> UpgradeButtons() const { return {}; }
  // The open upgrades popup's purchase button for [upgradeIdx] (any line when -1: the first
  // whose button is active and clickable).
  virtual engine::SceneObject* UpgradesPopupButton(int /*upgradeIdx*/) const { return nullptr; }
  // Destroys the open upgrades popup.
  virtual void DestroyUpgradesPopup() {}

  static TutorialHudPort* Instance() { return PortSlot<TutorialHudPort>::Get(); }
  static void SetInstance(TutorialHudPort* p) { PortSlot<TutorialHudPort>::Set(p); }
  static void Clear(TutorialHudPort* p) { PortSlot<TutorialHudPort>::Clear(p); }
};

// Local notifications: cancel and plan again after progress changed.
class NotificationPort {
 public:
  virtual ~NotificationPort() = default;
  virtual void Reschedule() {}

  static NotificationPort* Instance() { return PortSlot<NotificationPort>::Get(); }
  static void SetInstance(NotificationPort* p) { PortSlot<NotificationPort>::Set(p); }
  static void Clear(NotificationPort* p) { PortSlot<NotificationPort>::Clear(p); }
};

// Trusted (server-measured) time.
class TrustedTimePort {
 public:
  virtual ~TrustedTimePort() = default;
  // The trusted now (a local-time value), or nullopt while it is not known.
  virtual std::optional<base::DateTime> Now() const { return std::nullopt; }

  static TrustedTimePort* Instance() { return PortSlot<TrustedTimePort>::Get(); }
  static void SetInstance(TrustedTimePort* p) { PortSlot<TrustedTimePort>::Set(p); }
  static void Clear(TrustedTimePort* p) { PortSlot<TrustedTimePort>::Clear(p); }
};

// The flying-bonus layer and the speed effect.
class BonusLayerPort {
 public:
  virtual ~BonusLayerPort() = default;
  // Spawns the bonus template at [templateIndex] of the manager's BonusPrefabs, as a circle
  // bonus when [asCircle]. Returns whether something was spawned.
  virtual bool SpawnBonus(int /*templateIndex*/, bool /*asCircle*/) { return false; }
  // Switches the speed visual effect on or off.
  virtual void SetSpeedEffect(bool /*on*/) {}
  // Shows or hides the layer's own camera (a console command).
  virtual void SetCameraActive(bool /*on*/) {}

  static BonusLayerPort* Instance() { return PortSlot<BonusLayerPort>::Get(); }
  static void SetInstance(BonusLayerPort* p) { PortSlot<BonusLayerPort>::Set(p); }
  static void Clear(BonusLayerPort* p) { PortSlot<BonusLayerPort>::Clear(p); }
};

// Cloud sync of the permanent bonuses.
class CloudSyncPort {
 public:
  virtual ~CloudSyncPort() = default;
  virtual void RequestSave() {}
  // What the settings popup offers: login (the callback runs when the attempt ends, whatever
  // its outcome), logout, whether the player is signed in, and a push or a restore whose
  // callback receives (success, changed). The defaults answer as a game without cloud sync.
  virtual void Login(std::function<void()> done) {
    if (done) done();
  }
  virtual void Logout() {}
  virtual bool IsPlayerSignedIn() const { return false; }
  virtual void SyncSave(bool /*restore*/, std::function<void(bool, bool)> done) {
    if (done) done(false, false);
  }
  // The settings popup's view of the same service, in terms of the calls above: whether sync is
  // installed and switched on (its sign-in section shows only then), the signed-in player's id,
  // and sign-in, sign-out and restore whose answers arrive later, on the main thread.
  virtual bool Enabled() const { return false; }
  virtual bool IsSignedIn() const { return IsPlayerSignedIn(); }
  virtual std::string UserId() const { return ""; }
  virtual void SignIn(std::function<void(bool ok)> done) {
    Login([this, done] {
      if (done) done(IsPlayerSignedIn());
    });
  }
  virtual void SignOut() { Logout(); }
  enum class RestoreResult { Failed, Restored, NothingMore };
  virtual void Restore(std::function<void(RestoreResult)> done) {
    SyncSave(true, [done](bool ok, bool changed) {
      if (done)
        done(!ok ? RestoreResult::Failed
                 : (changed ? RestoreResult::Restored : RestoreResult::NothingMore));
    });
  }

  static CloudSyncPort* Instance() { return PortSlot<CloudSyncPort>::Get(); }
  static void SetInstance(CloudSyncPort* p) { PortSlot<CloudSyncPort>::Set(p); }
  static void Clear(CloudSyncPort* p) { PortSlot<CloudSyncPort>::Clear(p); }
};

// The host of the game scene: sound, and reloading the whole game scene (console commands that
// reset or load a save), which destroys the manager and creates a new one.
class GameHostPort {
 public:
  virtual ~GameHostPort() = default;
  virtual void SetSoundMuted(bool /*muted*/) {}
  // Asks for a reload at the end of the frame.
  virtual void ReloadGameScene() {}
  // The screen settings the manager asks for before the first frame: the frame-rate cap, the
  // screen never sleeping, and multi-touch input.
  virtual void SetTargetFrameRate(int /*framesPerSecond*/) {}
  virtual void SetNeverSleep(bool /*neverSleep*/) {}
  virtual void SetMultiTouchEnabled(bool /*enabled*/) {}

  static GameHostPort* Instance() { return PortSlot<GameHostPort>::Get(); }
  static void SetInstance(GameHostPort* p) { PortSlot<GameHostPort>::Set(p); }
  static void Clear(GameHostPort* p) { PortSlot<GameHostPort>::Clear(p); }
};

// Taps on the 3D scene: whether the primary pointer went down this frame, and the ray from the
// scene camera through the pointer. With none installed no tap ever happens.
class SceneInputPort {
 public:
  virtual ~SceneInputPort() = default;
  virtual bool PointerWentDown() const { return false; }
  // The hit point of a ray of at most [maxDistance] units against every layer not in
  // [ignoredLayers] (a mask, 1 << layer), or nullopt when nothing is hit.
  virtual std::optional<engine::Vector3> RaycastFromPointer(float /*maxDistance*/,
                                                            int /*ignoredLayers*/) {
    return std::nullopt;
  }

  static SceneInputPort* Instance() { return PortSlot<SceneInputPort>::Get(); }
  static void SetInstance(SceneInputPort* p) { PortSlot<SceneInputPort>::Set(p); }
  static void Clear(SceneInputPort* p) { PortSlot<SceneInputPort>::Clear(p); }
};

// The completion popup of a printed model, as the printer game's manager opens it.
class CompletePopUpPort {
 public:
  virtual ~CompletePopUpPort() = default;
  // Shows [bonus] (before the prestige factor) with the currency [icon]; ignored while shown.
  virtual void ShowComplete(HugeNumber bonus, const std::string& icon,
                            const std::string& trackingID) = 0;
};

// What the completion popup asks of the printer game's manager: the video multiplier, the count
// of printed models, and moving on to the next model.
class PrinterGamePort {
 public:
  virtual ~PrinterGamePort() = default;
  virtual int CompleteAdMultiplier() const { return 3; }
  // Adds one to the current scene's printed-objects count and returns the new count.
  virtual int CountPrintedObject() { return 0; }
  virtual void NextLevel() {}

  static PrinterGamePort* Instance() { return PortSlot<PrinterGamePort>::Get(); }
  static void SetInstance(PrinterGamePort* p) { PortSlot<PrinterGamePort>::Set(p); }
  static void Clear(PrinterGamePort* p) { PortSlot<PrinterGamePort>::Clear(p); }
};

// The free-diamond lottery popup, opened by the diamonds popup after its claim video with the
// trusted time of that moment (or the one cached when the video started).
class LotteryPort {
 public:
  virtual ~LotteryPort() = default;
  virtual void Show(base::DateTime /*cachedInternetTime*/) {}
  void Open(const base::DateTime& time) { Show(time); }

  static LotteryPort* Instance() { return PortSlot<LotteryPort>::Get(); }
  static void SetInstance(LotteryPort* p) { PortSlot<LotteryPort>::Set(p); }
  static void Clear(LotteryPort* p) { PortSlot<LotteryPort>::Clear(p); }
};

// The daily login bonus popup, which its service builds; the HUD's button opens it through here.
class LogInBonusPort {
 public:
  virtual ~LogInBonusPort() = default;
  // [afterWelcomeBack] picks the form opened after the welcome-back popup.
  virtual void OpenPopup(bool /*afterWelcomeBack*/) {}

  static LogInBonusPort* Instance() { return PortSlot<LogInBonusPort>::Get(); }
  static void SetInstance(LogInBonusPort* p) { PortSlot<LogInBonusPort>::Set(p); }
  static void Clear(LogInBonusPort* p) { PortSlot<LogInBonusPort>::Clear(p); }
};
