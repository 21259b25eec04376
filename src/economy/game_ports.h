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
  // True while a tutorial step is running (the default: no tutorial).
  virtual bool InTutorial() const { return false; }
  // The object of the button the current step points at, or null.
  virtual const void* ButtonTarget() const { return nullptr; }
  // Moves the tutorial to its next step.
  virtual void NextTutoStep() {}
  // What the current step points at, for the interface's gating (null / -1 for none, and
  // always while no tutorial runs): the scene object of its area target or path, the button it
  // asks to press, the upgrade it asks to buy, and the running tutorial's index.
  virtual engine::SceneObject* CurrentTargetObject() const { return nullptr; }
  virtual engine::SceneObject* CurrentButtonTarget() const { return nullptr; }
  virtual int CurrentTargetUpgrade() const { return -1; }
  virtual int CurrentTutorialIndex() const { return -1; }

  static TutorialPort* Instance() { return PortSlot<TutorialPort>::Get(); }
  static void SetInstance(TutorialPort* p) { PortSlot<TutorialPort>::Set(p); }
  static void Clear(TutorialPort* p) { PortSlot<TutorialPort>::Clear(p); }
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
  // Whether the sync service is installed and switched on; the settings' sign-in section shows
  // only then.
  virtual bool Enabled() const { return false; }
  virtual bool IsSignedIn() const { return false; }
  // The signed-in player's id ("" when signed out).
  virtual std::string UserId() const { return ""; }
  // Answers arrive later, on the main thread; [done] hears whether it worked.
  virtual void SignIn(std::function<void(bool ok)> done) {
    if (done) done(false);
  }
  virtual void SignOut() {}
  // Restores the permanent bonuses from the server; [done] hears the outcome.
  enum class RestoreResult { Failed, Restored, NothingMore };
  virtual void Restore(std::function<void(RestoreResult)> done) {
    if (done) done(RestoreResult::Failed);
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

// The texts of the local notifications, each "title|body" (a text without "|" is a body under
// the product name). The notification scheduler reads Current() at every planning; a game
// writes its own texts there at creation.
struct NotificationTexts {
  std::string CanUnlockNewWorld = "Factory Unlocked! \U0001F525|You can now unlock the {0} factory! \U0001F4AA";
  std::string CanLevelUp = "\u2B50 You can level up!|Come claim your bonus. \U0001F911";
  std::string BonusMultiplierComplete =
      "\U0001F605 Your bonus has expired.|Don't miss out on your gains X2.";
  std::string FreeDiamondsLottery = "Your free \U0001F48E lottery is ready.|Come test your luck. \U0001F3B0";
  std::string AwayBonusComplete = "\U0001F4B0 Your factory's stash is full.|Come collect your \U0001F4B5.";
  std::string promoMessage = "\U0001F525 Diamonds sales! \U0001F48E|Up to +{0}\\%, Limited time only!";
  std::vector<std::string> RandomNotifications = {
      "Your \U0001F48E daily login bonus is ready. \U0001F62E",
      "\U0001F52A\U0001F349\U0001F349\U0001F349 Your factory is waiting for you.",
      "\U0001F600 Many new upgrades are available. Come check it out."};

  static NotificationTexts& Current() {
    static NotificationTexts texts;
    return texts;
  }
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

// The card lottery, opened after the free-diamond claim with the time the claim counts from.
class LotteryPort {
 public:
  virtual ~LotteryPort() = default;
  virtual void Open(const base::DateTime& /*time*/) {}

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
