// The head-up display as far as the economy calls it: the popup registry (which popups are
// open, which one the back key closes), the message box, the reward popups (bonus,
// fast-forward, welcome back, friendly bonus), the floating gain texts and the coin and rain
// effects. It implements the economy's HUD port and installs itself as IdleHud::Instance() and
// IdleUI::Instance() at creation.
//
// Layout: the HUD object carries a canvas; under it, in drawing order, "FXBack",
// "ParentPoppingTexts", "PopUpRoot" (every popup) and "FXFront". Every element has a name, so a
// path such as "HUD/PopUpRoot/PopUpBonus/CloseButton" finds it.
//
// Animations run in real time (unscaled), so a speed bonus does not speed up the HUD.
// Main thread only.
#pragma once

#include "economy/idle_hud.h"
#include "platform/engine/component.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "script/runtime/script_event.h"
#include "ui/pool.h"

#include <memory>
#include <string>
#include <vector>

class PopUp;
class PopUpBonus;
class PopUpFastForwardBonus;
class PopUpWelcomeBack;
class PopUpFriendlyBonusScript;
class PopUpInfo;

namespace engine {
class World;
class Text;
}  // namespace engine

class IdleUI : public engine::Component, public IdleHud {
 public:
  using ObjectPool = Pool<engine::Handle<engine::SceneObject>>;

  IdleUI();
  ~IdleUI() override;

  static IdleUI* Instance() { return _instance; }
  // Builds the whole HUD tree on a new root object named [name] of [world] and returns its
  // controller. The pools are filled and the popups made (hidden) before this returns.
  static IdleUI* Create(engine::World& world, std::string name = "HUD");

  // --- The popup registry ---
  void RegisterPopup(PopUp* popup);
  void UnRegisterPopup(PopUp* popup);
  bool IsPopupOpened() const override;
  // The open popups, oldest first (destroyed ones left out).
  std::vector<PopUp*> OpenedPopUps() const;
  bool IsPointerOverUIObject() const override;
  bool IsInitialized() const override { return _initialized; }
  // The screen's shape class, decided at creation from height ÷ width: up to 1.3433334 a
  // tablet, above 2.0444443 a tall notched phone, otherwise a phone.
  DeviceType GetDeviceType() const override { return _deviceType; }
  static DeviceType ClassifyScreen(float width, float height);
  // Marks the HUD initialised and fires ScriptOnUIInitialized.
  void Initialize() override;

  // --- What the economy asks for ---
  void ShowMessage(const std::string& title, const std::string& description,
                   const std::string& acceptButton, const std::string& declineButton,
                   const Picture& image, std::function<void(bool)> callback) override;
  void GiveBonus(HugeNumber bonus, const std::string& title, const Picture& image,
                 const std::string& message, const Picture& iconCurrency,
                 const std::string& buttonText, const std::string& trackingID,
                 int multiplier) override;
  void GiveFastForwardBonus(HugeNumber bonus, int time, const Picture& iconCurrency,
                            int multiplier) override;
  qob::ScriptValue ShowWelcomeBack(HugeNumber gain, const Picture& iconCurrency,
                                   int multiplier) override;
  void ShowFriendlyBonus(const FriendlyBonusRequest& request) override;
  // A floating gain text at a 3D world position; colours are palette colour names.
  void PopPoints(HugeNumber points, engine::Vector3 worldPosition, const std::string& color,
                 const std::string& bevelColor) override;
  void MakeItRainFX() override;
  void MakeItRainHCFX();
  // The cash rain (or, with [hardCurrency], the diamond rain) 0.1 s of real time from now.
  void RainAfterDelay(bool hardCurrency);
  // A copy of the effect [fxName] at the HUD element [at], behind the HUD or in front, destroyed
  // after [timeToAutodestruct] seconds of real time when above 0. Returns the effect object.
  engine::SceneObject* SpawnFX(const std::string& fxName, engine::RectTransform* at,
                               bool displayedInBack, float timeToAutodestruct);
  // After a live edit of the palette: every DefaultColor and button under the HUD, hidden ones
  // included, takes its colours again.
  void OnPaletteEdited();
  // Console command: floating texts on or off (gains still count).
  void TogglePopping(bool on) { _PoppingObjectsShouldPop = on; }
  // Console command. [force]: the whole HUD canvas on or off. Otherwise the top-right layout and
  // the bottom bar, and the multiplier's popup button (with UseTimeMultiplierPopUp) or its
  // layout (without); the HUD elements it names are its direct children, absent ones skipped.
  void ToggleUI(bool on, bool force);

  // --- Elements ---
  engine::Handle<engine::SceneObject> PopUpRoot;
  engine::Handle<engine::SceneObject> ParentPoppingTexts;
  engine::Handle<engine::SceneObject> FXBack;
  engine::Handle<engine::SceneObject> FXFront;
  engine::Handle<::PopUpBonus> PopUpBonus;
  engine::Handle<::PopUpFastForwardBonus> PopUpFastForwardBonus;
  engine::Handle<::PopUpWelcomeBack> PopUpWelcomeBack;
  engine::Handle<::PopUpFriendlyBonusScript> PopUpFriendlyBonus;
  // Script event slots. Popups and the HUD reach scripts as null until they have a script form.
  qob::ScriptEventSlot ScriptGiveBonus, ScriptGiveHCBonus, ScriptGiveFastForwardBonus,
      ScriptOnMultiSceneButtonClicked, ScriptOnPopUpUpgradesButtonClicked,
      ScriptOnMoreHardCurrencyButtonClicked, ScriptOnUIInitialized;
  int PoppingTextPoolAmountPrewarmed = 50;
  int PoppingCoinsPoolAmountPrewarmed = 50;

  ObjectPool* PoppingTextPool() const { return _poppingTextPool.get(); }
  ObjectPool* PoppingCoinsPool() const { return _poppingCoinsPool.get(); }

  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void Awake() override;
  void Update() override;
  // Once initialised: a pause stamps the current scene's visit and saves, so what was earned
  // survives the app being killed in the background; a resume offers the away gain.
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void BuildPools();
  engine::SceneObject* MakePoppingText();
  engine::SceneObject* MakePoppingCoin();
  static void ResetPoppingText(engine::SceneObject& o);
  // Canvas units of the screen point [screen] under ParentPoppingTexts.
  engine::Vector2 ToCanvas(engine::Vector2 screen) const;
  void HandleBackKey();

  static inline IdleUI* _instance = nullptr;
  DeviceType _deviceType = DeviceType::iPhone;
  bool _initialized = false;
  bool consoleRegistered_ = false;
  bool _PoppingObjectsShouldPop = true;
  std::vector<engine::Handle<PopUp>> _openedPopUps;
  std::unique_ptr<ObjectPool> _poppingTextPool;
  std::unique_ptr<ObjectPool> _poppingCoinsPool;
};
