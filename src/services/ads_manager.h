// The single gateway to rewarded videos: it initialises the ad network once the game has
// started, tells whether a video can be shown, shows one under a placement name that analytics
// reports, and hands the result back through an AdCompleteCallback. Only a video watched to the
// end answers true; a skipped or failed one shows the player why and answers false once the
// message is dismissed. Interstitial requests pass the manager's gate and are answered without
// showing anything.
//
// Invariant: one video at a time. IsInAd() is true from ShowRewarded until 1 second of real
// time after the result, so nothing the game spawns lands right behind a closing video.
//
// Single instance: published as Instance() and as the economy's ads port while it lives.
// Main thread only; results arrive from the rewarded-video service's Poll, which this
// component runs every frame.
#pragma once

#include "base/date_time.h"
#include "economy/ads_port.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"
#include "platform/rewarded_video.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The answer to every rewarded-video request: true only for a video watched to the end.
using AdCompleteCallback = std::function<void(bool success)>;

// Ad unit ids as configuration carries them; nothing but the configuration reads it.
struct AdUnits {
  std::string RewardedAdUnit;
  std::string InterstitialAdUnit;
  std::string BannerAdUnit;
};

namespace engine {
class World;
}

class AdsManager : public engine::Component, public AdsPort {
 public:
  // The rewarded-video service's placement: every video is shown under it, whatever the
  // caller's placement (that one is only reported).
  static constexpr std::string_view kRewardedPlacement = "rewardedVideo";

  AdsManager();
  ~AdsManager() override;

  static AdsManager* Instance() { return _instance; }
  static bool IsInitialized() { return _instance != nullptr; }

  // A video is ready on the service and the internet is reachable.
  bool IsRewardedAdAvailable() const;
  bool IsInAd() const { return _isInRewarded; }
  bool IsAdOnScreen() const override { return _isInRewarded; }

  // Shows a rewarded video. [callback] (may be empty) receives true when it was watched to the
  // end, false otherwise; when no video is available it receives false before this returns.
  void ShowRewarded(std::string placement, AdCompleteCallback callback);
  // Requests an interstitial: logs the request and, when the save shows ads and the gate lets
  // [placement] through, answers false (this game shows none); otherwise never answers.
  // [force], [overrideDelay] and the pacing stamp do not change the outcome.
  void ShowInterstitial(std::string placement, AdCompleteCallback callback, bool force = false,
                        std::optional<float> overrideDelay = std::nullopt);
  void ResetInterstitialCoolDown(bool startOrResume);
  // Keeps [callback] and shows [message] in a message box with the button "Ok"; dismissing it
  // answers false. Without a HUD to show it, answers false at once.
  void ShowErrorPopup(std::string message, AdCompleteCallback callback);
  // The ad network reports a loaded ad of unit [adUnitId].
  void AdLoaded(const std::string& adUnitId);
  // The rewarded-video service's result.
  void AdFinished(platform::VideoResult result);

  // Console commands.
  void DumpPlacementIds();
  void TestRewarded();
  void TestInterstitial();
  void TestBanner() {}

  base::DateTime LastAdSeen() const { return _lastAdSeen; }
  float RewardedRequestDelay() const { return _rewardedRequestDelay; }
  bool IsAdNetworkInitialized() const { return networkInitialized_; }

  // Ad unit ids (only logged) and the ad network's key (a secret setting, never logged).
  std::string _rewardedAdUnit;
  std::string _interstitialAdUnit;
  std::string _bannerAdUnit;
  std::string AdNetworkKey;

  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine InitializeWhenGameIsReady();
  // The world this manager lives in, or the current one when it sits on no object.
  engine::World* WorldOrCurrent() const;

  static inline AdsManager* _instance = nullptr;
  AdCompleteCallback _errorCallback;
  float _rewardedRequestDelay = 2;
  engine::Tween _rewardedReloadTween;
  base::DateTime _lastAdSeen;
  AdCompleteCallback _currentAdCallback;
  std::optional<std::string> _currentAdPlacement;
  std::optional<std::string> _currentAdUnit;
  bool _isInRewarded = false;
  engine::Tween _adsCompleteTween;
  bool networkInitialized_ = false;
  bool consoleRegistered_ = false;
};
