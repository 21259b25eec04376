/*
 * Connects the idle economy to the print. The queries combine upgrade ratios with the tap charge
 * into head speeds, thickness and rewards, which the print controller reads as it moves.
 * StartLevel hands the position in the scene save to the controller, and NextLevel rewrites that
 * position first. A finished print ends in ShowCompletePopUp, whose routine polls until no popup
 * is open; a ticket number tells it whether it is still wanted.
 */
#include "printing/game_manager.h"

#include "bignum/huge_power_cache.h"
#include "economy/idle_hud.h"
#include "platform/engine/world.h"
#include "printing/binding.h"
#include "printing/print_controller.h"
#include "printing/tap_button_script.h"

#include <algorithm>
#include <cmath>

GameManager::GameManager() { RegisterPrintingTypes(); }

GameManager::~GameManager() {
  // The port is a member of this object, so its registration must not outlive it, even if
  // OnDestroy did not run.
  PrinterGamePort::Clear(&_port);
}

void GameManager::Awake() {
  NotificationTexts::InEffect() = NotificationTexts::PrinterGame();
  _startDelayWait = 0.01;
  IdleManagerBase::Awake();
  _current = this;
  PrinterGamePort::SetInstance(&_port);
}

void GameManager::OnInitialized() {
  IdleManager<PrinterSceneSave>::OnInitialized();
  StartLevel();
  if (::PrintController* pc = PrintController.Get()) {
    if (pc->cam) pc->cam->fieldOfView = CameraScene.fieldOfView;
    if (pc->BGCam) pc->BGCam->fieldOfView = CameraScene.fieldOfView * 1.5833334f;
  }
}

void GameManager::ChangeScene(IdleScene* scene) {
  IdleManager<PrinterSceneSave>::ChangeScene(scene);
  // Before initialization the print is left to OnInitialized, which starts it itself.
  if (IsInitialized()) StartLevel();
}

void GameManager::OnDestroy() {
  CancelPendingCompletion();
  PrinterGamePort::Clear(&_port);
  IdleManager<PrinterSceneSave>::OnDestroy();
}

PrinterSceneSave* GameManager::PSave() const {
  return dynamic_cast<PrinterSceneSave*>(CurrentSceneSave());
}

float GameManager::UpgradeRatio(int index) const {
  IdleSceneSave* save = CurrentSceneSave();
  return save ? save->GetUpgradeRatio(index) : 0;
}

// --- speed and size queries ---

float GameManager::GetTapButtonSpeedMultiplier() const {
  const TapButtonScript* tap = TapButton.Get();
  // With the default maximum of 2, a charge of 0.5 gives 2 and a charge of 1 gives 3; without a
  // button the result is 1.
  float charge = tap ? std::max(0.0f, tap->Value()) : 0.0f;
  return charge * TapButtonSpeedMaxMultiplier + 1;
}

float GameManager::GetPrintSpeedMultiplier() const {
  return SpeedMultiplier.GetValue(UpgradeRatio(0));
}

float GameManager::GetHeadUpSpeedMultiplier() const {
  return HeadUpTimeMultiplier.GetValue(UpgradeRatio(0));
}

float GameManager::GetThicknessMultiplier() const {
  return Thickness.GetValue(UpgradeRatio(1));
}

float GameManager::GetHeadgoToPositionSpeed() const {
  return GetPrintSpeedMultiplier() * _headGoToPosSpeed * GetTapButtonSpeedMultiplier();
}

float GameManager::GetHeadPrintLineSpeed() const {
  return GetPrintSpeedMultiplier() * _headPrintLineSpeed * GetTapButtonSpeedMultiplier();
}

float GameManager::GetHeadUpSpeed() const {
  // This is a duration, so a higher tap multiplier divides it: 0.3 s at a multiplier of 3 becomes
  // 0.1 s.
  return GetHeadUpSpeedMultiplier() * _headUpSpeed * (1 / GetTapButtonSpeedMultiplier());
}

float GameManager::GetThickness(float baseThickness) const {
  return GetThicknessMultiplier() * baseThickness;
}

// --- progress ---

HugeNumber GameManager::CalculateLineReward() const {
  HugeNumber reward(static_cast<double>(Gains.GetValue(UpgradeRatio(2))));
  int printer = CurrentScene() ? CurrentScene()->SceneIndex : 0;
  // The first printer has index 0 and is paid plain Gains; with a ratio of 10, the printer at
  // index 2 earns 100 times that.
  if (RowRewardSceneRatio != 1 && printer > 0)
    reward = reward * HugePowerCache::Power(RowRewardSceneRatio, printer);
  return reward;
}

void GameManager::GainLineReward(engine::Vector3 headPos) {
  HugeNumber reward = CalculateLineReward();
  GainCurrency(reward, CurrentScene() ? CurrentScene()->SceneIndex : -1,
               headPos + engine::Vector3::Up() * 2, 1, false);
  TriggerHaptics(HapticType::SelectionChange);
}

void GameManager::StartLevel() {
  PrinterSceneSave* save = PSave();
  ::PrintController* pc = PrintController.Get();
  if (save == nullptr || pc == nullptr) return;
  // The repairs go into the save itself, so the next SaveGame stores the corrected values.
  if (save->LayerId < 0) save->LayerId = 0;
  if (!std::isfinite(save->PrintHeight)) save->PrintHeight = 0;
  pc->Print(save->ObjectId, save->LayerId, save->PrintHeight);
}

void GameManager::NextLevel() {
  PrinterSceneSave* save = PSave();
  ::PrintController* pc = PrintController.Get();
  if (save == nullptr) return;
  int count = pc ? static_cast<int>(pc->Printables.size()) : 0;
  // Wrap returns to the first model after the last: with 5 models, ObjectId 4 becomes 0.
  save->ObjectId = count > 0 ? ::PrintController::Wrap(save->ObjectId + 1, count) : 0;
  save->LayerId = 0;
  save->PrintHeight = 0;
  // Saved after the position is reset and before the print starts, so a reload begins the new
  // model from its bottom.
  SaveGame();
  StartLevel();
}

int GameManager::CountPrintedObject() {
  PrinterSceneSave* save = PSave();
  if (save == nullptr) return 0;
  save->nbObjectsPrinted += 1;
  return save->nbObjectsPrinted;
}

void GameManager::ShowCompletePopUp() {
  if (_completionPending) return;
  engine::World* world = engine::World::Current();
  if (world == nullptr) return;
  _completionPending = true;
  // The routine gets the ticket just issued; a later cancel or request raises the counter and
  // outdates it.
  world->StartRoutine(CompletionRoutine(++_completionTicket));
}

void GameManager::CancelPendingCompletion() {
  _completionPending = false;
  ++_completionTicket;
}

engine::Routine GameManager::CompletionRoutine(std::uint64_t ticket) {
  // The manager outlives its routines only while it is the running one: check before each step.
  for (;;) {
    // The instance test comes first so that _completionTicket is read only while this manager is
    // still the running one.
    if (Instance() != this || ticket != _completionTicket) co_return;
    IdleHud* hud = IdleHud::Instance();
    if (hud == nullptr || !hud->IsPopupOpened()) break;
    co_await engine::RealSeconds(_startDelayWait);
  }
  _completionPending = false;
  OpenCompletePopUp();
}

void GameManager::OpenCompletePopUp() {
  HugeNumber bonus = HugeNumber(static_cast<double>(CompleteBonusGainSecondsMultiplier));
  IdleScene* scene = CurrentScene();
  // The bonus is worth a number of seconds of income: 150 seconds at 2 per second pay 300. Without
  // a scene it is zero.
  bonus = scene ? bonus * scene->GetBonusPerSecond() : HugeNumber();
  Picture icon = Scenes.empty() || !Scenes[0] ? Picture() : Scenes[0]->CurrencyIcon;
  if (auto* popup = dynamic_cast<CompletePopUpPort*>(PopUpComplete.Get())) {
    popup->ShowComplete(bonus, icon, "print_complete");
  } else if (IdleHud* hud = IdleHud::Instance()) {
    hud->ShowCompletePopUp(bonus, icon, "print_complete");
  }
}
