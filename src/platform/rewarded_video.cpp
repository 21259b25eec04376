// The house video on the desktop and the scripted double. Results are always handed over from
// Poll(), never from inside Show(), because the game's callers set state after calling Show.
#include "platform/rewarded_video.h"

#include "platform/engine/log.h"

namespace platform {
namespace {

void Deliver(std::vector<std::pair<RewardedVideo::Callback, VideoResult>>& due) {
  // Swapped out first, because a callback may call Show and append to due while this loop runs.
  // Such new results wait for a later Poll.
  std::vector<std::pair<RewardedVideo::Callback, VideoResult>> ready;
  ready.swap(due);
  for (auto& [callback, result] : ready)
    if (callback) callback(result);
}

}  // namespace

std::string_view VideoResultName(VideoResult result) {
  switch (result) {
    case VideoResult::Finished:
      return "Finished";
    case VideoResult::Skipped:
      return "Skipped";
    case VideoResult::Failed:
      return "Failed";
  }
  // Reached only by a value outside the enum.
  return "?";
}

std::shared_ptr<RewardedVideo> RewardedVideo::MakeDefault() {
  return std::make_shared<DesktopRewardedVideo>();
}

DesktopRewardedVideo::DesktopRewardedVideo(std::shared_ptr<Clock> clock, double countdownSeconds)
    : clock_(std::move(clock)), countdownSeconds_(countdownSeconds) {}

void DesktopRewardedVideo::Initialize(std::string_view) {
  initialized_ = true;
  engine::Log::Info("Rewarded videos: desktop house videos ready");
}

bool DesktopRewardedVideo::IsReady(std::string_view) const {
  return initialized_ && !playing_;
}

void DesktopRewardedVideo::Show(std::string_view placement, Callback done) {
  if (!IsReady(placement)) {
    // The refusal also goes through due_, so the caller hears of it from Poll like any other
    // result, and a video already playing is left alone.
    due_.emplace_back(std::move(done), VideoResult::Failed);
    return;
  }
  // Set before the hook runs, so the overlay can already read the placement and the remaining time
  // from it.
  playing_ = Video{std::string(placement), std::move(done), clock_->TickCount()};
  if (started_) started_(playing_->placement);
}

const std::string& DesktopRewardedVideo::PlayingPlacement() const {
  static const std::string none;
  return playing_ ? playing_->placement : none;
}

double DesktopRewardedVideo::RemainingSeconds() const {
  if (!playing_) return 0;
  // Ticks are milliseconds: with a 5 second countdown, 3500 ticks leave 1.5 seconds.
  double elapsed = static_cast<double>(clock_->TickCount() - playing_->startTick) / 1000.0;
  return std::max(0.0, countdownSeconds_ - elapsed);
}

void DesktopRewardedVideo::Skip() {
  // Only marks the video; Poll ends it and queues the result.
  if (playing_) playing_->skipped = true;
}

void DesktopRewardedVideo::Poll() {
  if (playing_ && (playing_->skipped || RemainingSeconds() <= 0)) {
    // A skip wins even if the countdown has also run out by now.
    VideoResult result = playing_->skipped ? VideoResult::Skipped : VideoResult::Finished;
    due_.emplace_back(std::move(playing_->done), result);
    // Cleared before Deliver, so a callback can start the next video straight away. The callback
    // was moved into due_ first, as the reset destroys the Video.
    playing_.reset();
  }
  Deliver(due_);
}

bool ScriptedRewardedVideo::IsReady(std::string_view placement) const {
  // Queries are recorded even though the method is const, hence the mutable list.
  readyQueries.emplace_back(placement);
  return ready_;
}

void ScriptedRewardedVideo::Show(std::string_view placement, Callback done) {
  shownPlacements.emplace_back(placement);
  // The result is fixed here, not in Poll, so queued results pair with Show calls in order. ready_
  // is not consulted.
  VideoResult result = VideoResult::Finished;
  if (!results_.empty()) {
    result = results_.front();
    results_.pop_front();
  }
  due_.emplace_back(std::move(done), result);
}

void ScriptedRewardedVideo::Poll() {
  Deliver(due_);
}

}  // namespace platform
