// The printer game's manager: the idle manager over PrinterSceneSave, plus what is particular
// to printing. It turns the three printer upgrades (0 print speed, 1 layer thickness, 2 reward
// per row) into head speeds, layer thickness and row rewards through Range mappings, pays each
// printed row, starts the print of the saved model once the game is ready, moves on to the next
// model after a completion, and opens the completion popup once no other popup is open.
//
// Decisions and repairs:
//  - The tap multiplier reads max(0, charge): at rest the tap gauge's charge sits a hair below 0,
//    which would otherwise run the head below its base speeds.
//  - One completion may wait at a time; a second ShowCompletePopUp while one waits is ignored,
//    and starting a print cancels the waiting one (CancelPendingCompletion).
//  - A negative LayerId or a non-finite PrintHeight of the save counts as 0 when a print starts.
//  - The main camera takes the manager's device field of view at OnInitialized, and the
//    background camera 1.5833334 times that.
//  - The row reward is Gains at the ratio of upgrade 2 times RowRewardSceneRatio^printer index
//    (the content's ratio between printers; 1 leaves every printer paying 5 to 100000).
//  - Each printer keeps its own print position: entering another printer (ChangeScene) starts
//    the print saved in that printer's scene save.
//  - The completion popup is PopUpComplete when set (a component implementing
//    CompletePopUpPort), else the HUD's ShowCompletePopUp.
#pragma once

#include "economy/game_ports.h"
#include "economy/idle_manager.h"
#include "economy/printer_scene_save.h"
#include "economy/range.h"
#include "platform/engine/object.h"
#include "platform/engine/render_values.h"
#include "platform/engine/routine.h"

class PrintController;
class TapButtonScript;

class GameManager : public IdleManager<PrinterSceneSave> {
 public:
  GameManager();
  ~GameManager() override;

  engine::Handle<::PrintController> PrintController;
  float CompleteBonusGainSecondsMultiplier = 150;
  int CompleteAdButtonMultiplier = 3;
  engine::Handle<engine::Component> PopUpComplete;  // implements CompletePopUpPort
  float TapButtonSpeedMaxMultiplier = 2;
  engine::Handle<TapButtonScript> TapButton;
  Utils::Range Gains{5, 100000};
  Utils::Range Thickness{0.5f, 2};
  Utils::Range SpeedMultiplier{1, 10};
  Utils::Range HeadUpTimeMultiplier{1, 0.1f};
  // Each printer's row reward is this many times the previous printer's (1: all pay alike), so
  // a later printer's dearer upgrades are worth their price.
  float RowRewardSceneRatio = 1;
  float _headGoToPosSpeed = 10;
  float _headPrintLineSpeed = 6;
  float _headUpSpeed = 0.3f;
  bool Bonus3D = false;
  bool UseAlternativePictoAd = false;
  bool ShowPictoAdOn3DBonus = false;
  double _startDelayWait = 0;  // real seconds between the completion routine's checks

  // The running manager as this type, or null.
  static GameManager* Current() {
    return _current != nullptr && IdleManagerBase::Instance() == _current ? _current : nullptr;
  }

  // --- speed and size queries ---
  float GetTapButtonSpeedMultiplier() const;
  float GetPrintSpeedMultiplier() const;
  float GetHeadUpSpeedMultiplier() const;
  float GetThicknessMultiplier() const;
  float GetHeadgoToPositionSpeed() const;
  float GetHeadPrintLineSpeed() const;
  // The lift's duration in seconds.
  float GetHeadUpSpeed() const;
  float GetThickness(float baseThickness) const;

  // --- progress ---
  void GainLineReward(engine::Vector3 headPos);
  void StartLevel();
  void NextLevel();
  void ShowCompletePopUp();
  // Drops a completion still waiting for other popups to close.
  void CancelPendingCompletion();
  bool IsCompletionPending() const { return _completionPending; }

  // Adds one to the current scene save's printed-objects count; returns the new count.
  int CountPrintedObject();

  // Entering another printer resumes that printer's own print.
  void ChangeScene(IdleScene* scene) override;
  void Awake() override;
  void OnInitialized() override;
  void OnDestroy() override;

 private:
  PrinterSceneSave* PSave() const;
  float UpgradeRatio(int index) const;
  HugeNumber CalculateLineReward() const;
  engine::Routine CompletionRoutine(std::uint64_t ticket);
  void OpenCompletePopUp();

  // What the completion popup (in the interface layer) reaches of this manager.
  struct PortAdapter : PrinterGamePort {
    GameManager* gm;
    explicit PortAdapter(GameManager* m) : gm(m) {}
    int CompleteAdMultiplier() const override { return gm->CompleteAdButtonMultiplier; }
    int CountPrintedObject() override { return gm->CountPrintedObject(); }
    void NextLevel() override { gm->NextLevel(); }
  };
  PortAdapter _port{this};
  // The last printer manager created; Current() answers it while it is the running manager, so
  // the per-frame queries need one compare instead of a type check.
  static inline GameManager* _current = nullptr;
  bool _completionPending = false;
  std::uint64_t _completionTicket = 0;  // a cancelled routine sees a newer ticket and stops
};

