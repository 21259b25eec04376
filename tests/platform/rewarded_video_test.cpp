/*
 * Covers two rewarded video sources: the desktop one, which plays a countdown on a clock, and the
 * scripted one, which hands out queued results. Both deliver the result from Poll and not from
 * inside Show, so the caller is not re-entered. The desktop one is ready after Initialize and as
 * long as no video plays.
 */
#include "platform/rewarded_video.h"

#include <gtest/gtest.h>

namespace {

using platform::DesktopRewardedVideo;
using platform::FakeClock;
using platform::ScriptedRewardedVideo;
using platform::VideoResult;

TEST(DesktopRewardedVideo, CountdownFinishesAndSkipSkips) {
  auto clock = std::make_shared<FakeClock>();
  DesktopRewardedVideo video(clock, 5.0);
  std::vector<VideoResult> results;
  std::string started;
  video.SetStartedHook([&](const std::string& placement) { started = placement; });

  EXPECT_FALSE(video.IsReady("rewardedVideo"));
  video.Initialize("ad-key");
  EXPECT_TRUE(video.IsReady("rewardedVideo"));

  video.Show("star", [&](VideoResult r) { results.push_back(r); });
  // The started hook runs within Show itself, while the result waits for Poll.
  EXPECT_EQ(started, "star");
  EXPECT_TRUE(video.Playing());
  EXPECT_FALSE(video.IsReady("rewardedVideo"));
  clock->AdvanceSeconds(4.9);
  video.Poll();
  EXPECT_TRUE(results.empty());
  // Of the 5 seconds 4.9 have passed; the rest is compared with a tolerance, because 5 - 4.9 is
  // not exact in floating point.
  EXPECT_NEAR(video.RemainingSeconds(), 0.1, 1e-9);
  clock->AdvanceSeconds(0.1);
  video.Poll();
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
  EXPECT_FALSE(video.Playing());

  video.Show("lottery", [&](VideoResult r) { results.push_back(r); });
  video.Skip();
  EXPECT_EQ(results.size(), 1u);  // delivered at the next Poll, not inside Skip
  video.Poll();
  EXPECT_EQ(results.back(), VideoResult::Skipped);
}

TEST(DesktopRewardedVideo, ShowingWhenNotReadyFailsAtTheNextPoll) {
  auto clock = std::make_shared<FakeClock>();
  DesktopRewardedVideo video(clock);
  std::vector<VideoResult> results;
  video.Show("star", [&](VideoResult r) { results.push_back(r); });
  EXPECT_TRUE(results.empty());
  video.Poll();
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Failed});

  // An empty key initialises the source as well: the first Show below does play.
  video.Initialize("");
  video.Show("a", [&](VideoResult r) { results.push_back(r); });
  video.Show("b", [&](VideoResult r) { results.push_back(r); });  // another one plays
  video.Poll();
  // The request for "b" fails at the poll without disturbing "a", which goes on playing.
  EXPECT_EQ(results.back(), VideoResult::Failed);
  EXPECT_EQ(video.PlayingPlacement(), "a");
}

TEST(ScriptedRewardedVideo, DeliversQueuedResultsInOrder) {
  ScriptedRewardedVideo video;
  video.QueueResult(VideoResult::Skipped);
  std::vector<VideoResult> results;
  video.Show("one", [&](VideoResult r) { results.push_back(r); });
  video.Show("two", [&](VideoResult r) { results.push_back(r); });
  EXPECT_EQ(video.PendingResults(), 2u);
  EXPECT_TRUE(results.empty());
  video.Poll();
  // One result was queued for two videos: the first takes Skipped, and the second, with the queue
  // empty, gets Finished.
  EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Skipped, VideoResult::Finished}));
  EXPECT_EQ(video.shownPlacements, (std::vector<std::string>{"one", "two"}));
  video.SetReady(false);
  EXPECT_FALSE(video.IsReady("rewardedVideo"));
  EXPECT_EQ(video.readyQueries, std::vector<std::string>{"rewardedVideo"});
}

}  // namespace
