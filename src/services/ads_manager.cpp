/*
 * Runs rewarded videos from request to answer. ShowRewarded stores the caller's callback and
 * placement and raises the in-ad flag, Update polls the video service, and the result reaches
 * AdFinished, which logs it and answers the caller, directly on success or through the error popup
 * otherwise. A delayed tween then lowers the flag. The network is initialised by a routine that
 * Start launches and that waits for the game to be ready.
 */
#include "services/ads_manager.h"

#include "economy/idle_hud.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/reachability.h"
#include "services/economy_link.h"
#include "services/tracking_manager.h"

namespace {

constexpr std::string_view kSkippedMessage =
    "You must watch the video until the end to claim your bonus.";
constexpr std::string_view kFailedMessage = "Video failed.";

// The lambda captures nothing, so it stays valid however long after the console command the answer
// comes.
AdCompleteCallback LogResultCallback() {
  return [](bool success) { engine::Log::Info("Callback: {}", success ? "True" : "False"); };
}

}  // namespace

AdsManager::AdsManager() : _lastAdSeen(platform::Clock::Instance().UtcNow()) {
  _instance = this;
  AdsPort::SetInstance(this);
}

// Covers destruction without a preceding OnDestroy: the flag tells whether the console still holds
// this pointer. The static instance is cleared only if it still points here, so destroying an
// older manager does not unpublish a newer one.
AdsManager::~AdsManager() {
  if (consoleRegistered_) platform::DebugConsole::Instance().Unregister(this);
  AdsPort::Clear(this);
  if (_instance == this) _instance = nullptr;
}

void AdsManager::Awake() {
  auto& console = platform::DebugConsole::Instance();
  console.Register(this, "DumpPlacementIds", &AdsManager::DumpPlacementIds);
  console.Register(this, "TestRewarded", &AdsManager::TestRewarded);
  console.Register(this, "TestInterstitial", &AdsManager::TestInterstitial);
  console.Register(this, "TestBanner", &AdsManager::TestBanner);
  consoleRegistered_ = true;
}

void AdsManager::OnDestroy() {
  platform::DebugConsole::Instance().Unregister(this);
  // Keeps the destructor from unregistering a second time.
  consoleRegistered_ = false;
}

void AdsManager::Start() {
  StartRoutine(InitializeWhenGameIsReady());
}

engine::Routine AdsManager::InitializeWhenGameIsReady() {
  while (!EconomyLink::IsGameInitialized()) co_await engine::EndOfFrame();
  // Tested after the wait, not before, so of several routines waiting at once only the first to
  // resume initialises the network.
  if (networkInitialized_) co_return;
  networkInitialized_ = true;
  platform::RewardedVideo::Instance().Initialize(AdNetworkKey);
}

void AdsManager::Update() {
  platform::RewardedVideo::Instance().Poll();
}

bool AdsManager::IsRewardedAdAvailable() const {
  return platform::RewardedVideo::Instance().IsReady(kRewardedPlacement) &&
         platform::Reachability::Instance().IsReachable();
}

// GetWorld is called only when there is an owner; otherwise the current world is used, which may
// be null, so callers must check the result.
engine::World* AdsManager::WorldOrCurrent() const {
  return OwnerPtr() != nullptr ? &GetWorld() : engine::World::Current();
}

void AdsManager::ShowRewarded(std::string placement, AdCompleteCallback callback) {
  // A refusal returns before any member is touched, so the in-ad flag and the stored callback and
  // placement stay as they were.
  if (!IsRewardedAdAvailable()) {
    if (callback) callback(false);
    return;
  }
  // The previous video's timer may still be running. If this request came 0.4 seconds after that
  // result, the old timer would lower the in-ad flag 0.6 seconds into the new video.
  if (_adsCompleteTween.Valid()) _adsCompleteTween.Kill();
  _currentAdCallback = std::move(callback);
  _currentAdPlacement = std::move(placement);
  _currentAdUnit = _rewardedAdUnit;
  _isInRewarded = true;
  // The result can arrive after this manager is gone, so the lambda holds a handle and drops the
  // result when it no longer resolves.
  engine::Handle<AdsManager> self(this);
  platform::RewardedVideo::Instance().Show(kRewardedPlacement,
                                           [self](platform::VideoResult result) {
                                             if (AdsManager* ads = self.Get())
                                               ads->AdFinished(result);
                                           });
}

void AdsManager::AdFinished(platform::VideoResult result) {
  // A missing or empty placement is reported as "unknown", so the event has an id in either case.
  TrackingParameters parameters{{"id", _currentAdPlacement && !_currentAdPlacement->empty()
                                           ? *_currentAdPlacement
                                           : std::string("unknown")}};
  AdCompleteCallback callback = std::move(_currentAdCallback);
  // A moved-from std::function has an unspecified state, so the member is emptied explicitly.
  _currentAdCallback = nullptr;
  if (result == platform::VideoResult::Finished) {
    TrackingManager::LogAppEvent("RVWatched", std::nullopt, parameters, TrackingChannel::Default);
    if (callback) callback(true);
  } else {
    TrackingManager::LogAppEvent("RVFailed", std::nullopt, parameters, TrackingChannel::Default);
    // The callback is handed over rather than called here: the caller hears false when the popup
    // is dismissed, or at once without a HUD.
    ShowErrorPopup(
        std::string(result == platform::VideoResult::Skipped ? kSkippedMessage : kFailedMessage),
        std::move(callback));
  }
  if (_adsCompleteTween.Valid()) _adsCompleteTween.Kill();
  engine::World* world = WorldOrCurrent();
  if (world == nullptr) {
    // No frame loop to wait on (a bare tool): nothing can spawn behind the video anyway.
    _isInRewarded = false;
    return;
  }
  engine::Handle<AdsManager> self(this);
  // The delay runs on unscaled time, so slowing or pausing the game's time scale does not keep the
  // in-ad flag raised.
  _adsCompleteTween = world->Tweens()
                          .DelayedCall(1.0,
                                       [self] {
                                         if (AdsManager* ads = self.Get())
                                           ads->_isInRewarded = false;
                                       })
                          .SetUnscaled()
                          .SetTarget(this);
}

void AdsManager::ShowErrorPopup(std::string message, AdCompleteCallback callback) {
  _errorCallback = std::move(callback);
  IdleHud* hud = IdleHud::Instance();
  if (hud == nullptr) {
    // Nobody can dismiss a box that cannot be shown; the caller must still hear the failure.
    AdCompleteCallback pending = std::move(_errorCallback);
    _errorCallback = nullptr;
    if (pending) pending(false);
    return;
  }
  // Each box answers the video it reports, even if another failure replaced the kept callback.
  engine::Handle<AdsManager> self(this);
  // The lambda owns its own copy of the callback, so the caller is answered even if the manager
  // has gone by the time the box is dismissed.
  hud->ShowMessage("", message, "Ok", "", "", [self, kept = _errorCallback](bool) {
    if (AdsManager* ads = self.Get()) ads->_errorCallback = nullptr;
    if (kept) kept(false);
  });
}

void AdsManager::ShowInterstitial(std::string placement, AdCompleteCallback callback, bool force,
                                  std::optional<float> overrideDelay) {
  (void)force;
  (void)overrideDelay;
  engine::Log::Warning("IS tried to launch, Placement : " + placement);
  // The placement gate is consulted only when the save shows ads.
  if (EconomyLink::SaveShowAds() && EconomyLink::ShouldISBeDisplayed(placement)) {
    if (callback) callback(false);
  }
}

void AdsManager::ResetInterstitialCoolDown(bool startOrResume) {
  base::DateTime now = platform::Clock::Instance().UtcNow();
  // On a start or resume the stamp is shifted so that the normal interval ends after the shorter
  // or longer first delay. With 60 seconds before the first and 180 between, it becomes now minus
  // 120, and 180 seconds after that is 60 seconds from now.
  _lastAdSeen = startOrResume ? now.AddSeconds(EconomyLink::SecondsBeforeFirstInterstitial() -
                                               EconomyLink::SecondsBetweenInterstitials())
                              : now;
}

void AdsManager::AdLoaded(const std::string& adUnitId) {
  // Any id other than the interstitial unit takes the rewarded path below.
  if (adUnitId == _interstitialAdUnit) {
    engine::Log::Info("Interstitial ad loaded: " + adUnitId);
    return;
  }
  engine::Log::Info("Rewarded ad loaded: " + adUnitId);
  if (_rewardedReloadTween.Valid()) _rewardedReloadTween.Kill();
  _rewardedRequestDelay = 2;
}

void AdsManager::DumpPlacementIds() {
  engine::Log::Info("Banners : " + _bannerAdUnit);
  engine::Log::Info("Interstitials : " + _interstitialAdUnit);
  engine::Log::Info("Rewarded : " + _rewardedAdUnit);
}

void AdsManager::TestRewarded() {
  ShowRewarded("star", LogResultCallback());
}

void AdsManager::TestInterstitial() {
  // A logged "Callback: False" means the gate let the request through; no callback line means it
  // was held back.
  ShowInterstitial("star", LogResultCallback(), false);
}
