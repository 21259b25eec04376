// The rewarded-video service: initialise the ad network, ask whether a placement is ready, show
// a placement. Show completes asynchronously: the callback runs exactly once, later, from Poll()
// on the main thread (never inside Show), with Finished (watched to the end), Skipped or Failed.
// Only Finished pays; the game shows its own message for the other two.
//
// The desktop stand-in is a house video: after Initialize it is always ready; Show starts a
// countdown of CountdownSeconds() of real time (the platform clock's tick count) that a UI
// overlay can draw (Playing(), RemainingSeconds(), the started hook) and end early with Skip().
// Showing while not initialised, or while another video plays, fails.
#pragma once

#include "platform/clock.h"
#include "platform/service_slot.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class VideoResult { Finished, Skipped, Failed };
// "Finished", "Skipped", "Failed".
std::string_view VideoResultName(VideoResult result);

class RewardedVideo {
 public:
  using Callback = std::function<void(VideoResult)>;

  virtual ~RewardedVideo() = default;
  // [appKey] is the ad network's key, a setting; it is never logged.
  virtual void Initialize(std::string_view appKey) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsReady(std::string_view placement) const = 0;
  virtual void Show(std::string_view placement, Callback done) = 0;
  // Delivers due results. Main thread, once per frame.
  virtual void Poll() = 0;

  static RewardedVideo& Instance() { return ServiceSlot<RewardedVideo>::Get(); }
  static std::shared_ptr<RewardedVideo> MakeDefault();  // a DesktopRewardedVideo
};

class DesktopRewardedVideo : public RewardedVideo {
 public:
  explicit DesktopRewardedVideo(std::shared_ptr<Clock> clock = ServiceSlot<Clock>::Shared(),
                                double countdownSeconds = 5.0);

  void Initialize(std::string_view appKey) override;
  bool IsInitialized() const override { return initialized_; }
  bool IsReady(std::string_view placement) const override;
  void Show(std::string_view placement, Callback done) override;
  void Poll() override;

  // Overlay hooks.
  double CountdownSeconds() const { return countdownSeconds_; }
  void SetCountdownSeconds(double seconds) { countdownSeconds_ = seconds; }
  bool Playing() const { return playing_.has_value(); }
  const std::string& PlayingPlacement() const;  // empty when nothing plays
  double RemainingSeconds() const;              // 0 when nothing plays
  // Ends the playing video as skipped (delivered at the next Poll). No effect when none plays.
  void Skip();
  // Called from Show when a video starts, with its placement, so the overlay can open.
  void SetStartedHook(std::function<void(const std::string&)> hook) { started_ = std::move(hook); }

 private:
  struct Video {
    std::string placement;
    Callback done;
    int64_t startTick;
    bool skipped = false;
  };
  std::shared_ptr<Clock> clock_;
  double countdownSeconds_;
  bool initialized_ = false;
  std::optional<Video> playing_;
  std::vector<std::pair<Callback, VideoResult>> due_;
  std::function<void(const std::string&)> started_;
};

// A scripted double: the ready flag and the results are set by the test; each Show takes the
// next queued result (Finished when none is queued) and delivers it at the next Poll().
class ScriptedRewardedVideo : public RewardedVideo {
 public:
  void Initialize(std::string_view) override { ++initializeCount; }
  bool IsInitialized() const override { return initializeCount > 0; }
  bool IsReady(std::string_view placement) const override;
  void Show(std::string_view placement, Callback done) override;
  void Poll() override;

  void SetReady(bool ready) { ready_ = ready; }
  void QueueResult(VideoResult result) { results_.push_back(result); }
  size_t PendingResults() const { return due_.size(); }

  int initializeCount = 0;
  std::vector<std::string> shownPlacements;
  mutable std::vector<std::string> readyQueries;

 private:
  bool ready_ = true;
  std::deque<VideoResult> results_;
  std::vector<std::pair<Callback, VideoResult>> due_;
};

}  // namespace platform
