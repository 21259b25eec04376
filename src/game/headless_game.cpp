#include "game/headless_game.h"

#include "config/auto_promo_schedule.h"
#include "config/config_manager.h"
#include "economy/game_time.h"
#include "economy/json_utils.h"
#include "economy/notification_texts.h"
#include "economy/tracking_port.h"
#include "game/scene_data.h"
#include "platform/app_info.h"
#include "platform/debug_console.h"
#include "platform/engine/canvas.h"
#include "platform/engine/finger.h"
#include "platform/engine/log.h"
#include "platform/http_client.h"
#include "printing/bonus_layer.h"
#include "printing/bonus_object.h"
#include "printing/circle_bonus.h"
#include "printing/speed_fx_script.h"
#include "services/ads_manager.h"
#include "services/fb_login_manager.h"
#include "services/internet_time.h"
#include "services/notification_manager.h"
#include "services/tuto_bubble.h"
#include "services/tutorial_data.h"
#include "services/tutorial_manager.h"
#include "ui/ad_button.h"
#include "ui/idle_ui.h"
#include "ui/pop_up.h"
#include "ui/pop_up_complete.h"
#include "ui/pop_up_log_in_bonus.h"
#include "ui/pop_up_lottery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

std::shared_ptr<platform::Files> MakeFiles(const std::filesystem::path& dataDir,
                                           const std::filesystem::path& resourceRoot) {
  std::optional<std::filesystem::path> given;
  if (!dataDir.empty()) given = dataDir;
  return std::make_shared<platform::Files>(platform::Files::ResolveDataDirectory(given),
                                           resourceRoot);
}

std::shared_ptr<platform::Reachability> MakeReachability(bool offline) {
  auto reachability = std::make_shared<platform::Reachability>();
  reachability->SetOnline(!offline);
  return reachability;
}

// The desktop schedule in the data directory; due notifications are logged, or with [notify]
// sent to the session bus's notification service with the shipped small icon.
std::shared_ptr<platform::Notifications> MakeNotifications(bool notify) {
  auto files = platform::ServiceSlot<platform::Files>::Shared();
  auto notifications = std::make_shared<platform::DesktopNotifications>(files);
  if (notify) {
    platform::BusNotificationPresenter::Options bus;
    bus.appName = platform::AppInfo::Instance().ProductName();
    std::error_code ec;
    bus.appIcon = std::filesystem::absolute(files->ResourceRoot() / "icon_small.png", ec).string();
    notifications->SetPresenter(std::make_shared<platform::BusNotificationPresenter>(bus));
  }
  return notifications;
}

// Without time sources the simulated clock is the trusted one: a headless run has no player
// to move the clock.
struct SimulatedTrustedTime : TrustedTimePort {
  SimulatedTrustedTime() { SetInstance(this); }
  ~SimulatedTrustedTime() override { Clear(this); }
  std::optional<base::DateTime> Now() const override {
    base::DateTime now = platform::Clock::Instance().Now();
    InternetTime::StampInstalledTime(now);
    return now;
  }
};

// The shipped first-run tutorial, or none (with the reason logged) when its file is missing or
// refused. Read after the HUD is built: its button targets are HUD paths.
std::vector<std::shared_ptr<TutorialDialog>> LoadFirstRunTutorial(
    engine::World& world, const std::filesystem::path& resourceRoot) {
  const std::filesystem::path file = resourceRoot / "tutorials" / "first_run.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Log::Warning("No tutorial: cannot read {}", file.string());
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return TutorialData::Parse(text.str(), file.string(), &world);
  } catch (const TutorialDataError& e) {
    engine::Log::Error(e.what());
    return {};
  }
}

// Starts the first-run tutorial once the manager has initialised, on a save that has not begun
// to play: never passed, no tutorial running (a configuration script may have started another),
// still at level 1 without a prestige. A save that quit during the tutorial was never written
// with it (saving is off while a tutorial runs), so it is offered again at the next start; a
// finished one is in TutoPassed and never replays.
class FirstRunTutorial : public engine::Component {
 public:
  static constexpr int kTutorialIndex = 0;
  std::string_view TypeName() const override { return "FirstRunTutorial"; }
  void Update() override {
    if (done_ || !IdleManagerBase::IsGameInitialized()) return;
    done_ = true;
    IdleGameSaveBase* save = IdleManagerBase::Instance()->GetSave();
    TutorialManager* tutorial = TutorialManager::Instance();
    if (save == nullptr || tutorial == nullptr || save->CurrentTutorial >= 0 ||
        save->TutoPassed.count(kTutorialIndex) > 0 || save->Level > 1 || save->PrestigeCount > 0)
      return;
    tutorial->PlayTutorial(kTutorialIndex, 0);
  }

 private:
  bool done_ = false;
};

// The stand-in player's purchases for one frame.
void PlayFor(HeadlessGame::Manager& m);

// The plain collect of an open popup: its Get, close, collect or accept control, never a video
// button. Null when the popup shows none.
engine::SceneObject* PlainCollect(engine::SceneObject& popup) {
  static const char* const kNames[] = {"GetButton", "CloseButton", "CollectButton", "AcceptButton",
                                       "NoThanksButton"};
  for (const char* name : kNames) {
    engine::SceneObject* button = popup.FindInChildren(name);
    if (button != nullptr && button->ActiveInHierarchy() &&
        button->GetComponentByTypeName("AdButton") == nullptr)
      return button;
  }
  return nullptr;
}

// The video button an open popup offers: a shown, clickable button that needs a video. Null
// when the popup offers none (or only while no video is ready).
AdButton* VideoOffer(engine::SceneObject& popup) {
  for (AdButton* button : popup.GetComponentsInChildren<AdButton>())
    if (button->RequireAd && button->IsClickable() && button->Owner().ActiveInHierarchy())
      return button;
  return nullptr;
}

// The stand-in player, after the manager's own step of each frame. Presses go through the
// world's pointer input: down in one frame, up in the next.
class HeadlessDriver : public engine::Component {
 public:
  HeadlessDriver(HeadlessGame::Manager* manager, const bool* autoPlay, bool takeOffers)
      : manager_(manager), autoPlay_(autoPlay), takeOffers_(takeOffers) {}
  std::string_view TypeName() const override { return "HeadlessDriver"; }
  void Update() override {
    if (!*autoPlay_ || !IdleManagerBase::IsGameInitialized()) return;
    // A running tutorial is tapped through, a step a frame, as the bubble's tap does.
    if (TutorialManager* tutorial = TutorialManager::Instance(); tutorial && tutorial->InTutorial())
      if (TutoBubble* bubble = tutorial->TutorialBubble.Get()) bubble->Next();
    PlayFor(*manager_);
    engine::Input& input = GetWorld().GetInput();
    if (pressed_) {
      input.FeedPointerUp(pressAt_);
      pressed_ = false;
      return;
    }
    if (std::optional<engine::Vector2> at = NextPress()) {
      pressAt_ = *at;
      input.FeedPointerDown(pressAt_);
      pressed_ = true;
    }
  }

 private:
  std::optional<engine::Vector2> NextPress() {
    engine::Finger finger(GetWorld());
    IdleUI* hud = IdleUI::Instance();
    if (takeOffers_) {
      // Nothing is pressed while a video plays; the stand-in service ends it at the next frame.
      if (AdsManager* ads = AdsManager::Instance(); ads && ads->IsInAd()) return std::nullopt;
      if (auto at = NextOffer(finger, hud)) return at;
    }
    if (hud != nullptr)
      for (PopUp* popup : hud->OpenedPopUps())
        if (engine::SceneObject* button = PlainCollect(popup->Owner()))
          if (auto at = finger.CenterOf(button->Path())) return at;
    double now = GetWorld().Time().unscaledTime;
    if (now < nextTap_) return std::nullopt;
    nextTap_ = now + 0.5;  // two taps a second
    if (engine::SceneObject* tap = GetWorld().Find("TapButton"))
      return finger.CenterOf(tap->Path());
    return std::nullopt;
  }

  // The press that takes an offer: an open popup's video button (once per opening of that
  // popup, so a popup that offers another video after the first is then collected plainly),
  // the circle bonus, the flying bonus where the bonus camera shows it, the HUD's multiplier.
  std::optional<engine::Vector2> NextOffer(const engine::Finger& finger, IdleUI* hud) {
    std::erase_if(watched_, [hud](const engine::Handle<PopUp>& p) {
      if (hud == nullptr || !p) return true;
      auto open = hud->OpenedPopUps();
      return std::find(open.begin(), open.end(), p.Get()) == open.end();
    });
    if (hud != nullptr)
      for (PopUp* popup : hud->OpenedPopUps()) {
        bool seen =
            std::any_of(watched_.begin(), watched_.end(),
                        [popup](const engine::Handle<PopUp>& p) { return p.Get() == popup; });
        if (seen) continue;
        if (AdButton* video = VideoOffer(popup->Owner())) {
          if (auto at = finger.CenterOf(video->Owner().Path())) {
            watched_.emplace_back(popup);
            return at;
          }
        }
      }
    if (hud != nullptr && !hud->OpenedPopUps().empty()) return std::nullopt;
    BonusLayer* layer = BonusLayer::Instance();
    if (layer != nullptr && layer->CircleBonus && layer->CircleBonus->IsShown() &&
        layer->CircleBonus->HotZone)
      if (auto at = finger.CenterOf(layer->CircleBonus->HotZone->Owner().Path())) return at;
    if (layer != nullptr && layer->BonusCamera)
      if (BonusObject* flying = layer->FlyingBonus()) {
        engine::Vector3 screen =
            layer->BonusCamera->WorldToScreenPoint(flying->GetTransform().Position());
        const engine::Screen& shown = GetWorld().GetScreen();
        if (screen.x >= 0 && screen.y >= 0 && screen.x < static_cast<float>(shown.width) &&
            screen.y < static_cast<float>(shown.height))
          return engine::Vector2{screen.x, screen.y};
      }
    if (hud != nullptr && hud->MultiplierButton && hud->MultiplierButton->IsClickable() &&
        hud->MultiplierButton->Owner().ActiveInHierarchy())
      if (auto at = finger.CenterOf(hud->MultiplierButton->Owner().Path())) return at;
    return std::nullopt;
  }

  HeadlessGame::Manager* manager_;
  const bool* autoPlay_;  // the game's switch, so a simulation can hand the controls over
  bool takeOffers_;
  std::vector<engine::Handle<PopUp>> watched_;  // open popups whose video was taken
  bool pressed_ = false;
  engine::Vector2 pressAt_;
  double nextTap_ = 0;
};

void PlayFor(HeadlessGame::Manager& m) {
  IdleGameSaveBase* save = m.GetSave();
  IdleScene* scene = m.CurrentScene();
  IdleSceneSave* sceneSave = m.CurrentSceneSave();
  if (save == nullptr || scene == nullptr || sceneSave == nullptr) return;

  if (save->Xp >= m.GetXpForLevel(save->Level + 1)) m.LevelUp();

  // The cheapest affordable upgrade that is neither maxed nor blocked.
  int best = -1;
  HugeNumber bestCost;
  for (int i = 0; i < m.upgradesCount(); ++i) {
    int level = sceneSave->GetUpgradeLevel(i);
    if (level >= m.GetMaxUpgrade(i) || m.GetBlockingRequirement(i, level + 1)) continue;
    HugeNumber cost = m.GetUpgradeCost(i, level);
    if (cost <= m.CurrentSceneBalance() && (best < 0 || cost < bestCost)) {
      best = i;
      bestCost = cost;
    }
  }
  if (best >= 0) {
    m.SpendCurrency(bestCost, -1);
    m.Upgrade(best, best < 3);
  }

  // Unlock and enter the next printer once it can be bought from this one's cash.
  int next = scene->SceneIndex + 1;
  if (next < static_cast<int>(m.Scenes.size()) &&
      m.Scenes[static_cast<size_t>(next)]->IsBuyable()) {
    IdleScene* target = m.Scenes[static_cast<size_t>(next)].get();
    m.SpendCurrency(target->UnlockCost, scene->SceneIndex);
    TrackingPort::Log("UnlockScene", std::nullopt, {{"scene", static_cast<int64_t>(next)}});
    save->GetSceneSave(next, true);
    save->NextLevelUnlockedWithAds = false;
    m.SaveGame();
    m.ChangeScene(target);
  }
}

}  // namespace

HeadlessGame::HeadlessGame(HeadlessGameOptions options)
    : options_(std::move(options)),
      clock_(std::make_shared<platform::FakeClock>(platform::SystemClock().UtcNow())),
      clockSlot_(clock_),
      filesSlot_(MakeFiles(options_.dataDir, options_.resourceRoot)),
      reachabilitySlot_(MakeReachability(options_.offline)),
      notificationsSlot_(MakeNotifications(options_.notify)) {
  GameHostPort::SetInstance(this);
}

HeadlessGame::~HeadlessGame() {
  DestroyManager();
  GameHostPort::Clear(this);
}

void HeadlessGame::SetTargetFrameRate(int framesPerSecond) {
  if (world_) world_->GetScreen().targetFrameRate = framesPerSecond;
}

void HeadlessGame::SetNeverSleep(bool neverSleep) {
  if (world_) world_->GetScreen().neverSleep = neverSleep;
}

void HeadlessGame::CreateManager() {
  GameTime::Reset();
  world_ = std::make_unique<engine::World>();
  if (options_.prepareWorld) options_.prepareWorld(*world_);
  IdleUI* hud = IdleUI::Create(*world_);
  parts_ = BuildPrinterScene(*world_, options_.resourceRoot / "models", &hud->Owner());
  auto manager = std::make_shared<Manager>();
  EconomyContent content = LoadEconomyContent(options_.resourceRoot / "economy");
  ApplyEconomy(content, manager->EconomySettings);
  manager->Scenes = BuildScenes(content);
  manager->BonusPrefabs = content.bonuses;
  manager->RowRewardSceneRatio = static_cast<float>(content.rowRewardRatio);
  manager->Gains = Utils::Range(content.rowRewardStart, content.rowRewardEnd);
  // The HUD's icons, by the names of the shipped sprites.
  manager->HardCurrencyIcon = "diamond";
  manager->SceneSelectionIcon = "scene_desk";
  manager->FastForwardIcon = "fast_forward";
  manager->LogInBonusIcon = "login_bonus";
  manager->PrestigeIcon = "prestige";
  manager->XPMultiplierIcon = "star";
  // The popups' pictures, likewise.
  manager->CashBonusPopupImage = "bonus_cash";
  manager->LevelUpPopupImage = "level_up";
  manager->PrestigePopUpImage = "prestige";
  manager->MorePrestigePopUpImage = "prestige";
  manager->PopUpMultiplierImage = "x2";
  manager->WelcomeBackPopUpPicto = "coins_burst";
  manager->PrintController = parts_.controller;
  manager->TapButton = parts_.tapButton;
  manager->PopUpComplete = PopUpComplete::Create(*hud->PopUpRoot);
  manager_ = manager.get();
  CreateConfiguration(*manager);
  engine::SceneObject* object = world_->CreateObject(manager->ObjectName);
  object->AddComponent<IdleManagerHost>(std::move(manager));
  object->AddComponent<HeadlessDriver>(manager_, &options_.autoPlay, options_.takeOffers);
  if (options_.rewardedVideos) world_->CreateObject("AdsManager")->AddComponent<AdsManager>();
  // The player services of the game scene (the manager's creation wrote the texts in effect).
  PopUpLogInBonus::Create(*hud->PopUpRoot)->Init();
  PopUpLottery::Create(*hud->PopUpRoot)->Init();
  if (!options_.timeSources.empty()) {
    auto* time = world_->CreateObject("InternetTime")->AddComponent<InternetTime>();
    time->Sources = options_.timeSources;
  } else if (!simulatedTrustedTime_) {
    simulatedTrustedTime_ = std::make_unique<SimulatedTrustedTime>();
  }
  auto* login = world_->CreateObject("FBLoginManager")->AddComponent<FBLoginManager>();
  login->Configure(CloudSyncSettings::FromEnvironment());
  CreateTutorial(*hud);
  phoneFieldOfView_ = manager_->CameraScene.fieldOfView;
  fittedInitialized_ = false;
  FitToShape();
  auto* notifications =
      world_->CreateObject("NotificationManager")->AddComponent<NotificationManager>();
  notifications->UpcomingPromos = [](int count, base::DateTime now) {
    std::vector<UpcomingPromo> promos;
    for (const PromoDefinition& p : AutoPromoSchedule::GetUpcomingPromos(count, now))
      promos.push_back(
          {std::vector<int>(p.percentBonus.begin(), p.percentBonus.end()), p.StartTime, p.EndTime});
    return promos;
  };
}

void HeadlessGame::FitToShape() {
  const engine::Vector2 size = world_->GetScreen().Size();
  fittedSize_ = size;
  fittedInitialized_ = manager_ != nullptr && manager_->IsInitialized();
  const DeviceType shape = IdleUI::ClassifyScreen(size.x, size.y);
  const float match = shape == DeviceType::iPad ? 1.0f : 0.0f;
  IdleUI* hud = world_->FindObjectOfType<IdleUI>(true);
  for (engine::SceneObject* root : {hud ? &hud->Owner() : nullptr, world_->FindPath("Tutorial"),
                                    world_->FindPath("HouseVideo")}) {
    if (root == nullptr) continue;
    if (auto* scaler = root->GetComponent<engine::CanvasScaler>())
      scaler->matchWidthOrHeight = match;
  }
  FitSpeedStreaksToView(size);
  if (manager_ == nullptr) return;
  float fieldOfView = phoneFieldOfView_;
  if (size.y > size.x) {
    if (shape == DeviceType::iPhoneX) fieldOfView = manager_->iPhoneXFOV;
    if (shape == DeviceType::iPad) fieldOfView = manager_->iPadFOV;
  }
  manager_->CameraScene.fieldOfView = fieldOfView;
  // Before the manager has initialised, its start sets the cameras; the check in Frame comes
  // back once it has.
  if (!fittedInitialized_ || parts_.controller == nullptr) return;
  if (parts_.controller->cam) parts_.controller->cam->fieldOfView = fieldOfView;
  if (parts_.controller->BGCam) parts_.controller->BGCam->fieldOfView = fieldOfView * 1.5833334f;
}

void HeadlessGame::FitSpeedStreaksToView(engine::Vector2 size) {
  BonusLayer* layer = parts_.bonusLayer;
  if (layer == nullptr || !layer->SpeedFX || !layer->BonusCamera || size.y <= 0) return;
  engine::SceneObject* streaks = layer->SpeedFX->speedFXObject.Get();
  if (streaks == nullptr) return;
  engine::Transform& surface = streaks->GetTransform();
  const engine::Camera& camera = *layer->BonusCamera;
  const float distance =
      engine::Vector3::Distance(camera.Owner().GetTransform().Position(), surface.Position());
  const float halfHeight = distance * std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  // A little over the view's width, so the edge of the surface never shows.
  const float wanted = 2.1f * halfHeight * size.x / size.y;
  const engine::Vector3 scale = surface.LocalScale();
  surface.SetLocalScale({std::max(1.0f, wanted / kSpeedStreaksWidth), scale.y, scale.z});
}

void HeadlessGame::CreateTutorial(IdleUI& hud) {
  TutorialManager* tutorial = TutorialManager::Create(*world_);
  tutorial->Tutorials = LoadFirstRunTutorial(*world_, options_.resourceRoot);
  manager_->Tutorials = tutorial->Tutorials;  // the same dialogs, held with the game's settings
  if (hud.LevelUpButton) tutorial->LevelUpButton = &hud.LevelUpButton->Owner();
  if (hud.PopUpMultiSceneButton) tutorial->WorldButtonPos = &hud.PopUpMultiSceneButton->Owner();
  if (parts_.bonusLayer != nullptr && parts_.bonusLayer->CircleBonus)
    tutorial->CircleBonus = &parts_.bonusLayer->CircleBonus->Owner();
  if (options_.firstRunTutorial) tutorial->Owner().AddComponent<FirstRunTutorial>();
}

void HeadlessGame::CreateConfiguration(IdleManagerBase& manager) {
  auto* config = world_->CreateObject("ConfigManager")->AddComponent<ConfigManager>();
  if (configurationCreated_) {
    config->UseLoadedConfiguration = true;
    return;
  }
  configurationCreated_ = true;
  config->GivenConfiguration = options_.configText;
  config->PanelOverride = options_.panel;
  if (options_.configUrl) manager.ConfigUrl = *options_.configUrl;
}

void HeadlessGame::DestroyManager() {
  if (!world_) return;
  if (manager_ != nullptr) manager_->OnDestroy();
  manager_ = nullptr;
  world_.reset();
}

void HeadlessGame::Boot() {
  CreateManager();
  Frame();  // creation, start-up and the first frame
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(kFrameSeconds));
  auto due = std::chrono::steady_clock::now() + frame;
  for (int i = 0; i < kMaxBootFrames && manager_->IsWaitingForConfiguration(); ++i) {
    ConfigManager* config = ConfigManager::Instance();
    while (config && config->IsDownloading() && std::chrono::steady_clock::now() < due) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          due - std::chrono::steady_clock::now());
      platform::HttpClient::Instance().WaitForActivity(static_cast<int>(left.count()) + 1);
    }
    due = std::chrono::steady_clock::now() + frame;
    Frame();
  }
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  for (const std::string& line : options_.console) {
    platform::ConsoleResult result = console.Execute(line);
    if (result.ok && !result.message.empty()) engine::Log::Info(result.message);
  }
}

void HeadlessGame::Frame() {
  clock_->AdvanceSeconds(kFrameSeconds);
  world_->Tick(kFrameSeconds);
  if (reloadRequested_) {
    // A reload starts the game scene again from creation, as a new scene load does.
    reloadRequested_ = false;
    DestroyManager();
    CreateManager();
  }
  if (world_->GetScreen().Size() != fittedSize_ ||
      (!fittedInitialized_ && manager_ != nullptr && manager_->IsInitialized()))
    FitToShape();
}

void HeadlessGame::RunSeconds(double seconds) {
  long long frames = static_cast<long long>(seconds / kFrameSeconds + 0.5);
  for (long long i = 0; i < frames; ++i) Frame();
}

void HeadlessGame::Pause() {
  if (!manager_) return;
  world_->SetPaused(true);
  if (IdleManagerBase::IsGameInitialized()) {
    manager_->LeaveCurrentScene();
    manager_->SaveGame();
  }
}

void HeadlessGame::Resume() {
  if (world_) world_->SetPaused(false);
}

void HeadlessGame::AwayFor(double seconds) {
  // The game is closed: no frame runs, only the device clock moves on.
  if (seconds > 0) clock_->AdvanceSeconds(seconds);
}

bool HeadlessGame::Saved() const {
  return manager_ != nullptr && manager_->SavingDisabledReason().empty() &&
         manager_->LastSaveSucceeded().value_or(false);
}

std::string HeadlessGame::Summary() {
  JsonWriter w;
  w.BeginObject();
  IdleGameSaveBase* save = manager_ ? manager_->GetSave() : nullptr;
  IdleScene* scene = manager_ ? manager_->CurrentScene() : nullptr;
  w.Key("level");
  w.Int(save ? save->Level : 0);
  w.Key("experience");
  w.String(save ? save->Xp.ToString() : "0");
  w.Key("diamonds");
  w.Int(save ? save->HardCurrencyBalance : 0);
  w.Key("unlockedScenes");
  w.Int(save ? save->UnlockedScenesCount() : 0);
  w.Key("currentScene");
  w.Int(scene ? scene->SceneIndex : -1);
  w.Key("currentSceneName");
  w.String(scene ? scene->Name : "");
  w.Key("balance");
  w.String(manager_ ? manager_->CurrentSceneBalance().ToString() : "0");
  w.Key("averageNominalGain");
  w.String(manager_ ? manager_->GetAverageNominalGains().ToString() : "0");
  w.Key("averageActualGain");
  w.String(manager_ ? manager_->GetAverageActualGains().ToString() : "0");
  w.Key("saved");
  w.Bool(Saved());
  w.Key("panel");
  w.String(save ? save->ABTestPanel : std::nullopt);
  auto* print = manager_ ? dynamic_cast<PrinterSceneSave*>(manager_->CurrentSceneSave()) : nullptr;
  w.Key("objectId");
  w.Int(print ? print->ObjectId : 0);
  w.Key("layerId");
  w.Int(print ? print->LayerId : 0);
  w.Key("objectsPrinted");
  w.Int(print ? print->nbObjectsPrinted : 0);
  w.EndObject();
  return w.Text();
}
