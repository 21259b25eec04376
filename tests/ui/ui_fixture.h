// A HUD in a world of its own, with a scripted economy, scripted videos and recorded analytics,
// for tests that press the interface the way a finger does.
#pragma once

#include "platform/app_info.h"
#include "platform/engine/finger.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"
#include "platform/reachability.h"
#include "platform/rewarded_video.h"
#include "platform/social.h"
#include "services/ads_manager.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whether the element at [path] of [world] is shown.
inline bool ShownIn(const engine::World& world, const std::string& path) {
  // A missing element and a hidden one both give false, and an element also counts as hidden when
  // one of its parents is. A false answer therefore doesn't prove that the path exists.
  engine::SceneObject* o = world.FindPath(path);
  return o != nullptr && o->ActiveInHierarchy();
}
// The text of the element at [path], or a note of what is missing there.
inline std::string TextIn(const engine::World& world, const std::string& path) {
  engine::SceneObject* o = world.FindPath(path);
  // The note takes the place of the text, so a comparison fails with the path in its message
  // instead of crashing on a null element.
  if (o == nullptr) return "<missing " + path + ">";
  auto* text = o->GetComponent<engine::Text>();
  return text ? text->text : "<no text at " + path + ">";
}

// Records what the popups ask of the game manager, in order.
struct FakeEconomy : RewardEconomy {
  // Constructing the fake makes it the economy the interface talks to, and destroying it clears
  // that again. A test may clear it earlier to play without a game.
  FakeEconomy() { RewardEconomy::SetInstance(this); }
  ~FakeEconomy() override { RewardEconomy::Clear(this); }

  RewardSettings Settings() const override { return settings; }
  void GainCurrency(HugeNumber amount) override {
    // The amount is kept as a number for exact comparison and as text in the call list, where its
    // order among the other requests shows.
    cashGains.push_back(amount);
    calls.push_back("GainCurrency " + amount.ToString());
  }
  void GainHardCurrency(int64_t amount, const std::string& source) override {
    diamonds += amount;
    calls.push_back("GainHardCurrency " + std::to_string(amount) + " " + source);
  }
  void SpendHardCurrency(int64_t amount, const std::string& itemID) override {
    // Nothing holds the balance at zero: spending 150 of the starting 100 leaves -50.
    diamonds -= amount;
    calls.push_back("SpendHardCurrency " + std::to_string(amount) + " " + itemID);
  }
  int64_t HardCurrencyBalance() const override { return diamonds; }
  // Saves and haptics are only counted and stay out of the call list, so tests can compare that
  // list without them.
  void SaveGame() override { ++saves; }
  void SelectionHaptic() override { ++haptics; }
  float PrestigeMultiplier() const override { return prestige; }
  int Level() const override { return level; }
  bool IsTutorialRunning() const override { return tutorial; }
  void AddFastForwardGain(HugeNumber amount) override {
    calls.push_back("AddFastForwardGain " + amount.ToString());
  }
  bool TryShowingRating() override {
    // The request is recorded whatever the answer; the flag below decides whether the caller is
    // told that something opened.
    calls.push_back("TryShowingRating");
    return ratingOpens;
  }
  bool TryOpenDailyRewardBonus() override {
    calls.push_back("TryOpenDailyRewardBonus");
    return dailyOpens;
  }
  bool TryAskPushNotifications() override {
    calls.push_back("TryAskPushNotifications");
    return notificationsOpen;
  }
  float OpenHours() const override { return openHours; }
  void SetOpenHours(float hours) override { openHours = hours; }
  float GetNextOpenHours(float hours) override { return hours + 2; }
  int64_t GetNextOpenHoursPrice(float hours) override {
    // The price is 50 for each hour of the new total, not of the step: from 2 hours the next is 4,
    // which costs 200.
    return static_cast<int64_t>(GetNextOpenHours(hours) * 50);
  }
  void CelebrateAwayTimeExtended() override { calls.push_back("CelebrateAwayTimeExtended"); }
  int AwaySeconds() const override { return awaySeconds; }
  Picture CurrencyIcon() const override { return "cash"; }

  RewardSettings settings;
  std::vector<HugeNumber> cashGains;
  std::vector<std::string> calls;
  int64_t diamonds = 100;
  int saves = 0;
  int haptics = 0;
  float prestige = 1;
  int level = 10;
  bool tutorial = false;
  bool ratingOpens = false;
  bool dailyOpens = false;
  bool notificationsOpen = false;
  float openHours = 2;
  int awaySeconds = 0;
};

class HudTest : public ::testing::Test {
 protected:
  // The ads component is added before the HUD is built, and the closing frame runs Start on the
  // new components, so tests begin with a HUD that is ready.
  HudTest() {
    social->initialized = true;
    ads = world.CreateObject("Ads")->AddComponent<AdsManager>();
    hud = IdleUI::Create(world);
    Frame();
  }

  // However long the time, this is one tick: Frame(0.3) is a single step of 0.3 s, where Run cuts
  // the same time into small ones.
  void Frame(double seconds = 1.0 / 60) { world.Tick(seconds); }
  // Runs frames of 1/60 s for [seconds].
  void Run(double seconds) {
    // The small slack stops rounding in the sum from adding a frame. Run(1.55) is meant to give 93
    // frames, as 93 / 60 is 1.55.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Frame();
  }
  bool Tap(const std::string& path) { return finger.Tap(path); }
  // Close buttons come within reach 1.5 s after their popup opens.
  void WaitForCloseButton() { Run(1.55); }
  bool Shown(const std::string& path) const { return ShownIn(world, path); }
  std::string TextAt(const std::string& path) const { return TextIn(world, path); }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (auto& e : social->appEvents) names.push_back(e.name);
    return names;
  }
  bool Logged(std::string_view line) const { return log.Contains(line); }

  // Members are built in this order and destroyed in reverse, so the services, the log and the
  // economy are there before the world and go after it.
  platform::ScopedService<platform::RewardedVideo> videoSlot{
      std::make_shared<platform::ScriptedRewardedVideo>()};
  platform::ScopedService<platform::SocialSdk> socialSlot{
      std::make_shared<platform::ScriptedSocial>()};
  platform::ScopedService<platform::Reachability> reachSlot{
      std::make_shared<platform::Reachability>()};
  // The cast holds because the slot above was just filled with this very type, so this member must
  // stay below its slot.
  platform::ScriptedRewardedVideo* video =
      static_cast<platform::ScriptedRewardedVideo*>(&*videoSlot);
  platform::ScriptedSocial* social = static_cast<platform::ScriptedSocial*>(&*socialSlot);
  engine::LogCapture log;
  FakeEconomy economy;
  engine::World world;
  engine::Finger finger{world};
  AdsManager* ads = nullptr;
  IdleUI* hud = nullptr;
};
