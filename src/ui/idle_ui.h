// The head-up display as far as the economy calls it: the popup registry (which popups are
// open, which one the back key closes), the message box, the reward popups (bonus,
// fast-forward, welcome back, friendly bonus), the floating gain texts and the coin and rain
// effects. It implements the economy's HUD port and installs itself as IdleHud::Instance() and
// IdleUI::Instance() at creation.
//
// Layout on the 1080×1920 reference canvas: the HUD object carries a canvas; under it, in
// drawing order, "FXBack", "ParentPoppingTexts", "Header" (fitted to the screen's safe area:
// balance, diamonds, level bar or level-up button, settings), "TopRightLayout" at the right
// edge and "MultiplierLayout" and "MultiplierPopUpButton" at the left edge (kept below the safe
// area's top), "Bottom" (the three
// upgrade buttons and "TapButtonSlot" above the right one, where the printer's tap button goes),
// "CircleBonusSlot" (where the printer's circle bonus badge goes, under the left edge's tabs),
// "PopUpRoot" (every popup, each over a dimmer that catches presses) and "FXFront". Every
// element has a name, so a path such as "HUD/Bottom/UpgradesPurchaseButton0" finds it.
//
// The per-frame refresh reads everything it shows from the manager and the save; the HUD keeps
// only layout flags. Services that may be missing (tutorial, login bonus, lottery, cloud sync)
// are read through their ports at every use, so a control comes alive the frame its service
// installs.
//
// Animations run in real time (unscaled), so a speed bonus does not speed up the HUD.
// Main thread only.
#pragma once

#include "economy/game_ports.h"
#include "economy/idle_hud.h"
#include "platform/engine/component.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "script/runtime/script_event.h"
#include "ui/pool.h"

#include "base/time_span.h"

#include <memory>
#include <string>
#include <vector>

class PopUp;
class PopUpBonus;
class PopUpFastForwardBonus;
class PopUpWelcomeBack;
class PopUpFriendlyBonusScript;
class PopUpInfo;
class PopUpAd;
class PopUpBonusHC;
class PopUpUpgrades;
class PopUpMultiplier;
class PopUpMultiplierButton;
class PopUpPrestige;
class PopUpMorePrestige;
class PopUpMultiScene;
class PopUpFastForward;
class PopUpSettings;
class PopUpMoreHardCurrency;
class PopUpComplete;
class PurchaseButton;
class CustomButton;
class AdButton;
struct MultiplierExtention;

namespace engine {
class World;
class Text;
class Image;
}  // namespace engine

class IdleManagerBase;

class IdleUI : public engine::Component, public IdleHud, public TutorialHudPort {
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
  // Sets the icons and the management popups up from the manager's settings, places the tabs
  // and the signs, marks the HUD initialised and fires ScriptOnUIInitialized.
  void Initialize() override;
  bool IsHardCurrencyPopupOpen() const override;
  bool IsUpgradesPopupOpen() const override;
  int RefusedSkipSceneIndex() const override { return _refusedSkipSceneIndex; }
  void SetRefusedSkipSceneIndex(int index) { _refusedSkipSceneIndex = index; }
  void OpenUpgradesPopup(const std::vector<int>& upgrades,
                         const std::vector<AlternativeUpgradeDisplay>& alternatives,
                         const std::string& title) override;
  // Opens the login bonus popup through its service; nothing while it is not installed.
  void OpenLogInBonusPopup(bool afterWelcomeBack) override;
  void ShowLoadingScreen(engine::Color background, const Picture& splash) override;
  void HideLoadingScreen() override;
  // The currency pictures show the current scene's currency.
  void OnSceneChanged() override;
  // The printers button shows with more than one printer and before the first tutorial.
  void RefreshMultiSceneButton();
  // A fresh upgrades popup under PopUpRoot for [indices]; fires
  // ScriptOnPopUpUpgradesButtonClicked. Returns it.
  PopUpUpgrades* OnPopUpUpgradesButtonClicked(
      const std::vector<int>& indices, const std::vector<AlternativeUpgradeDisplay>& alternatives,
      const std::string& title);
  // A fresh ad offer under PopUpRoot; [callback] hears whether a video paid.
  void ShowAdPopup(const Picture& picture, const std::string& trackingID,
                   std::function<void(bool)> callback) override;
  // The diamond grant popup (login bonus, scripts).
  void GiveHCBonus(int bonus, float multiplier, const std::string& title,
                   const std::string& message, const std::string& buttonText,
                   const std::string& trackingID, const Picture& picto, bool closeToCollect);
  void OpenMoreHardCurrency();
  // Slides the countdown tabs under the offer button to their places (at once before the
  // first second after Initialize, or when [instant]).
  void UpdateTabsYPosition(bool instant);

  // --- What the tutorial asks for (RefreshMultiSceneButton above answers it too) ---
  bool IsWorldBuyable() const override { return WorldIsBuyable; }
  bool IsMultiScenePopupOpen() const override;
  engine::SceneObject* FirstUnlockButton() const override;
  std::vector<engine::SceneObject*> UpgradeButtons() const override;
  engine::SceneObject* UpgradesPopupButton(int upgradeIdx) const override;
  void DestroyUpgradesPopup() override;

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
  // A second resume while the welcome-back popup still shows: the new gain joins its amount.
  bool AddToOpenWelcomeBack(HugeNumber gain) override;
  // The completion popup of a printed model, made under PopUpRoot at its first use (a game
  // whose manager holds its own popup opens that one instead).
  void ShowCompletePopUp(HugeNumber bonus, const Picture& iconCurrency,
                         const std::string& trackingID) override;
  // The banner "SavingDisabled" over the header says why progress is not kept; it stays until
  // the HUD goes (the reason does not mend itself while the game runs).
  void ShowSavingDisabled(const std::string& reason) override;
  // The "GainEstimator" panel under the header, with the two rate texts the manager writes
  // every frame while it shows.
  void ShowGainEstimator(bool show) override;
  void SetGainEstimatorTexts(const std::string& nominal, const std::string& actual) override;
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
  // Takes the printer's tap button [tap], a direct child of the HUD that the game adds after
  // the HUD was built, into the HUD's layout: drawn below the popups and the front effects (an
  // open popup covers it and takes the presses over it), and placed over "TapButtonSlot"
  // above the upgrade row, following the row when the bottom bar moves (a notched screen, an
  // ad banner).
  void AdoptTapButton(engine::SceneObject& tap);
  // Console command for designers checking the look: opens the management popup [name]
  // ("PopUpSettings", "PopUpMultiScene", "PopUpFastForward", "PopUpMoreHardCurrency",
  // "PopUpMultiplier", "PopUpPrestige", "PopUpMorePrestige", or "PopUpUpgrades" with every
  // upgrade) as its HUD button would. Returns what it did, or the names it knows.
  std::string ShowPopUp(const std::string& name);
  // Console command: shows or hides the flying-bonus layer's camera.
  void ToggleCameraBonus(bool on);
  // Console command: the banner background when [adBanner]; the bottom bar at (0, distance).
  void ElevateBottomButtons(float distance, bool adBanner);
  static constexpr const char* MAXLEVELUPGRADETEXT = "MAX";
  static constexpr float kTabHiddenX = -447;
  // The left edge's group: the offer (150) and both countdown tabs at their lowest (−295, 110).
  static constexpr float kLeftEdgeHeight = 420;
  // Minutes and seconds of [left], the minutes counted in full ("65:00" for 65 minutes).
  static std::string CountdownText(base::TimeSpan left);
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
  engine::Handle<::PopUpBonusHC> PopUpBonusHC;
  engine::Handle<::PopUpMultiplier> PopUpMultiplier;  // the timed ×2 gain
  engine::Handle<::PopUpPrestige> PopUpPrestige;
  engine::Handle<::PopUpMorePrestige> PopUpMorePrestige;
  engine::Handle<::PopUpMultiScene> PopUpMultiScene;
  engine::Handle<::PopUpFastForward> PopUpFastForward;
  engine::Handle<::PopUpSettings> PopUpSettings;
  engine::Handle<::PopUpMoreHardCurrency> PopUpMoreHardCurrency;
  engine::Handle<::PopUpComplete> PopUpComplete;  // made by ShowCompletePopUp

  // Header
  engine::Handle<engine::SceneObject> Header, Bottom, TopRightLayout, MultiplierLayout,
      BannerBackground, TapButtonSlot;
  // Where the printer's circular bonus badge goes (the badge stretches over it).
  engine::Handle<engine::SceneObject> CircleBonusSlot;
  engine::Handle<engine::Text> CurrencyBalanceText, HardCurrencyBalanceText, LevelUpText;
  std::vector<engine::Handle<engine::Image>> CurrencyIcons;
  engine::Handle<engine::Image> HardCurrencyIcon, LevelUpFill;
  engine::Handle<engine::SceneObject> LevelUpBar;
  engine::Handle<CustomButton> LevelUpButton, PopUpMoreHardCurrencyButton, SettingsButton;
  engine::Handle<engine::Image> SettingsButtonPicto;
  engine::Handle<engine::SceneObject> SettingsButtonHotzone, LotteryAvailableSign;
  // Right column
  engine::Handle<CustomButton> PopUpMultiSceneButton, PopUpFastForwardButton, PopUpLogInBonusButton,
      PopUpPrestigeButton, PopUpInfoButton;
  engine::Handle<engine::Image> PopUpMultiSceneIcon, PopUpFastForwardIcon, PopUpLogInBonusIcon,
      PopUpPrestigeIcon;
  engine::Handle<engine::SceneObject> WorldBuyableSign, LogInBonusAvailableSign;
  // Left edge
  engine::Handle<AdButton> MultiplierButton;
  engine::Handle<engine::Text> MultiplierButtonText, MultiplierCountdownText,
      XPMultiplierCountdownText;
  engine::Handle<engine::SceneObject> MultiplierCountdown, XPMultiplierCountdown;
  engine::Handle<engine::Image> XPMultiplierIcon;
  engine::Handle<::PopUpMultiplierButton> MultiplierPopUpButton;
  // Bottom
  std::vector<engine::Handle<PurchaseButton>> UpgradesPurchaseButton;
  std::vector<engine::Handle<engine::Image>> UpgradesPicto;
  std::vector<engine::Handle<engine::Text>> UpgradesLevel, UpgradesName;
  // Diagnostics and warnings
  engine::Handle<engine::SceneObject> SavingDisabledBanner, GainEstimatorPanel;
  engine::Handle<engine::Text> SavingDisabledText, NominalGainText, ActualGainText;
  // Loading screen
  engine::Handle<engine::Image> LoadingBGImage, LoadingSplashImage;
  engine::Handle<engine::Text> LoadingText;

  bool DisableLevelUp = false;
  // Scene sign state, read by tests and the tutorial.
  bool WorldIsBuyable = false;
  bool worldIsUnlockable = false;
  bool blink = true;
  // Script event slots. The bonus slot receives the offer its popup shows (a BonusOffer); the
  // other popups, which have no script type of their own, reach scripts as their scene objects
  // (name, activity, children, components), and the HUD's slot as the HUD's scene object.
  qob::ScriptEventSlot ScriptGiveBonus, ScriptGiveHCBonus, ScriptGiveFastForwardBonus,
      ScriptOnMultiSceneButtonClicked, ScriptOnPopUpUpgradesButtonClicked,
      ScriptOnMoreHardCurrencyButtonClicked, ScriptOnUIInitialized;
  int PoppingTextPoolAmountPrewarmed = 50;
  int PoppingCoinsPoolAmountPrewarmed = 50;

  // [component]'s scene object as a script value; null for none.
  static qob::ScriptValue ScriptFormOf(engine::Component* component);

  ObjectPool* PoppingTextPool() const { return _poppingTextPool.get(); }
  ObjectPool* PoppingCoinsPool() const { return _poppingCoinsPool.get(); }

  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void Awake() override;
  // Before the first frame: the controls are wired, the upgrade icons set, and the ×2 popup
  // button or the ×2 layout shown.
  void Start() override;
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
  void BuildHud();
  void WireControls();
  void FitHeaderToSafeArea();
  // Keeps [o] (hung on a top corner of the HUD) at its place below the safe area's top edge.
  void HangBelowSafeTop(engine::SceneObject& o);
  void RefreshFrame();
  void RefreshUpgradeButtons(IdleManagerBase& manager, bool tutorial);
  void RefreshLevel(IdleManagerBase& manager, bool tutorial);
  void RefreshMultiplier(IdleManagerBase& manager);
  void RefreshSceneSign(IdleManagerBase& manager);
  void RefreshPrestigeButton(IdleManagerBase& manager);
  // Shows or hides a tab sliding in from the left edge; nothing when [visible] already says so.
  void SetTabVisible(engine::SceneObject& tab, bool& visible, bool show, double delay);
  void OnUpgradeButton(int index);

  bool _tabInit = false;
  bool _multiplyButtonVisible = false;
  bool _multiplycounterVisible = false;
  bool _xpMultiplycounterVisible = false;
  float _currentExtentionForAd = 0;  // extra minutes of the offer captured when its ad started
  int _refusedSkipSceneIndex = -1;
  struct SafeHung {
    engine::Handle<engine::SceneObject> object;
    engine::Vector2 position;  // on the full screen
  };
  std::vector<SafeHung> _safeHung;
  engine::Handle<engine::SceneObject> _tapButton;
  void PlaceTapButton();

  static inline IdleUI* _instance = nullptr;
  DeviceType _deviceType = DeviceType::iPhone;
  bool _initialized = false;
  bool consoleRegistered_ = false;
  bool _PoppingObjectsShouldPop = true;
  std::vector<engine::Handle<PopUp>> _openedPopUps;
  std::unique_ptr<ObjectPool> _poppingTextPool;
  std::unique_ptr<ObjectPool> _poppingCoinsPool;
};
