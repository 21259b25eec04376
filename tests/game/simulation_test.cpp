#include "game/simulation.h"
#include "game/timeline_chart.h"

#include "economy/idle_game_save_base.h"
#include "economy/idle_scene_save.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "pi-sim-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

SimulationOptions Options(const ScratchDir& dir, double seconds, PlayerKind player) {
  SimulationOptions o;
  o.seconds = seconds;
  o.player = player;
  o.dataDir = dir.path();
  o.resourceRoot = PI_SOURCE_DIR "/assets";
  return o;
}

TEST(SimulationTest, TimelineIsSampledEveryMinuteAndMonotone) {
  ScratchDir dir;
  Simulation sim(Options(dir, 3600, PlayerKind::Active));
  ASSERT_TRUE(sim.Run());
  const auto& samples = sim.Result().Samples();
  ASSERT_EQ(samples.size(), 61u);  // minute 0 to minute 60
  for (size_t i = 1; i < samples.size(); ++i) {
    EXPECT_DOUBLE_EQ(samples[i].seconds - samples[i - 1].seconds, 60);
    EXPECT_GE(samples[i].prestigeCount, samples[i - 1].prestigeCount);
    if (samples[i].prestigeCount == samples[i - 1].prestigeCount) {
      EXPECT_GE(samples[i].level, samples[i - 1].level);
      EXPECT_GE(samples[i].unlocked, samples[i - 1].unlocked);
    }
  }
  // An active player levels up and unlocks within the hour, and the game reported it.
  EXPECT_GT(samples.back().level, 1);
  EXPECT_FALSE(sim.Result().Milestones().unlocks.empty());
  EXPECT_GT(samples.back().events.count("level_achieved"), 0u);
  const auto& levels = sim.Result().Milestones().levels;
  ASSERT_EQ(levels.size(), static_cast<size_t>(samples.back().level));
  for (size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i - 1].second, levels[i].second);
}

TEST(SimulationTest, IdlePlayerPlaysOnlyItsTwoSessionsADay) {
  ScratchDir dir;
  Simulation idle(Options(dir, 86400, PlayerKind::Idle));
  ASSERT_TRUE(idle.Run());
  const auto& samples = idle.Result().Samples();
  // Between the sessions (5 min from 0 h and from 12 h) the game is closed: nothing changes.
  auto at = [&](int minute) { return samples[static_cast<size_t>(minute)]; };
  EXPECT_EQ(at(10).level, at(700).level);
  EXPECT_EQ(at(10).cash.ToPreciseString(), at(700).cash.ToPreciseString());
  EXPECT_EQ(at(10).events, at(700).events);
  EXPECT_GE(at(730).level, at(700).level);
}

// The built-in economy, read from its data files and worked out by hand from the formulas the
// files and the game document (not by the game's own code):
//  - the purchase leaving level L of an upgrade on printer s costs
//    round((offset + baseCost x upgradeMultiply^(L-1)) x 5^s), round meaning a whole number below
//    1000 and one decimal of the thousands mantissa above;
//  - leaving player level L needs round(LevelUpXPNeeded x LevelUpXPMultiply^(L+1)) experience,
//    and a level-up starts the next level at 0 experience;
//  - an active player (no multiplier, no prestige in two hours) earns one point of experience
//    per unit of cash gained, whatever paid it (rows, completion and level-up popups).
struct HandEconomy {
  struct Upgrade {
    double baseCost, multiply, offset;
  };
  std::vector<Upgrade> upgrades;
  double xpNeeded = 0, xpMultiply = 0;
  std::vector<double> unlockCosts;  // per printer, in the previous printer's cash
  std::vector<int> unlockLevels;

  static double Rounded(double v) {
    if (v < 1000) return std::round(v);
    double thousands = std::floor(std::log(v) / std::log(1000.0) + 1e-12);
    double unit = std::pow(1000.0, thousands);
    return std::round(v / unit * 10) / 10 * unit;
  }
  double Price(int upgrade, int level, int printer) const {
    const Upgrade& u = upgrades[static_cast<size_t>(upgrade)];
    return Rounded((u.offset + u.baseCost * std::pow(u.multiply, level - 1)) *
                   std::pow(5.0, printer));
  }
  double Threshold(int level) const { return Rounded(xpNeeded * std::pow(xpMultiply, level + 1)); }
  static HandEconomy Load(const fs::path& dir) {
    auto read = [&](const char* name) {
      std::ifstream in(dir / name);
      return nlohmann::json::parse(in);
    };
    HandEconomy e;
    nlohmann::json upgrades = read("upgrades.json");
    e.xpNeeded = upgrades["experience"]["LevelUpXPNeeded"];
    e.xpMultiply = upgrades["experience"]["LevelUpXPMultiply"];
    for (const auto& u : upgrades["upgrades"])
      e.upgrades.push_back({u["baseCost"], u["upgradeMultiply"], u["offset"]});
    nlohmann::json printers = read("printers.json");
    for (const auto& p : printers["printers"]) {
      double mantis = p["unlockCost"]["mantis"];
      int exponent = p["unlockCost"]["exponent"];
      e.unlockCosts.push_back(mantis * std::pow(1000.0, exponent));
      e.unlockLevels.push_back(p["unlockAtLevel"]);
    }
    return e;
  }
};

// Two hours of active play against the hand calculation. The cash the run earned is what is
// left plus what the purchases cost by the price curve; that much experience pays for the
// levels the run reached by the threshold curve. Frame timing is the tolerance: a level-up
// happens in the frame after its threshold is crossed, and whatever a frame paid past the
// threshold (a row, or a popup's bonus landing on a level nearly full) is lost with the reset.
// That loss stays under 5% of the experience earned, so the hand calculation's level from the
// earned experience is the run's level or at most one above it.
TEST(SimulationTest, TwoActiveHoursReachTheLevelsTheEconomyGivesByHand) {
  const HandEconomy hand = HandEconomy::Load(PI_SOURCE_DIR "/assets/economy");
  ASSERT_EQ(hand.upgrades.size(), 3u);
  ScratchDir dir;
  Simulation sim(Options(dir, 2 * 3600, PlayerKind::Active));
  ASSERT_TRUE(sim.Run());
  IdleGameSaveBase* save = sim.Game().GameManager().GetSave();
  ASSERT_NE(save, nullptr);
  ASSERT_EQ(save->PrestigeCount, 0);

  double earned = 0;
  for (int printer = 0; printer < save->UnlockedScenesCount(); ++printer) {
    IdleSceneSave* scene = save->GetSceneSave(printer, false);
    ASSERT_NE(scene, nullptr);
    earned += scene->currencyBalance.ToLossyDouble();
    for (int u = 0; u < 3; ++u)
      for (int level = 1; level < scene->GetUpgradeLevel(u); ++level)
        earned += hand.Price(u, level, printer);
    if (printer > 0) earned += hand.unlockCosts[static_cast<size_t>(printer)];
  }
  const int level = save->Level;
  double spentOnLevels = 0;
  for (int l = 1; l < level; ++l) spentOnLevels += hand.Threshold(l);
  const double xp = save->Xp.ToLossyDouble();
  // The experience the run holds and used never exceeds what it earned...
  EXPECT_LE(spentOnLevels + xp, earned * (1 + 1e-9)) << "level " << level;
  // ...and what was lost to frame timing is small.
  EXPECT_LT(earned - spentOnLevels - xp, 0.05 * earned) << "level " << level;
  int byHand = 1;
  for (double budget = earned; budget >= hand.Threshold(byHand); ++byHand)
    budget -= hand.Threshold(byHand);
  EXPECT_GE(byHand, level);
  EXPECT_LE(byHand, level + 1);
  EXPECT_GT(level, 25);  // two hours of play reach well past the second printer's level

  // Each printer opened only once the player had reached its level.
  const auto& samples = sim.Result().Samples();
  for (const auto& [printer, seconds] : sim.Result().Milestones().unlocks) {
    auto at =
        std::find_if(samples.begin(), samples.end(),
                     [seconds = seconds](const TimelineSample& x) { return x.seconds == seconds; });
    ASSERT_NE(at, samples.end());
    EXPECT_GE(at->level, hand.unlockLevels[static_cast<size_t>(printer)]) << "printer " << printer;
  }
}

// The same half hour played by the active and the engaged player: only the engaged one takes
// the offers, and the offers are what set it ahead.
TEST(SimulationTest, TheEngagedPlayerTakesEveryBonusAndVideoTheActiveOneLeaves) {
  ScratchDir activeDir, engagedDir;
  Simulation active(Options(activeDir, 1800, PlayerKind::Active));
  Simulation engaged(Options(engagedDir, 1800, PlayerKind::Engaged));
  ASSERT_TRUE(active.Run());
  ASSERT_TRUE(engaged.Run());
  const TimelineSample& a = active.Result().Samples().back();
  const TimelineSample& e = engaged.Result().Samples().back();
  auto count = [](const TimelineSample& s, const std::string& name) {
    auto it = s.events.find(name);
    return it == s.events.end() ? 0 : it->second;
  };
  // Flying and circle bonuses were shown to both; only the engaged player took them.
  EXPECT_GT(count(a, "bonus_displayed"), 0);
  EXPECT_EQ(count(a, "BonusClicked"), 0);
  EXPECT_GT(count(e, "BonusClicked"), 0);
  // Every video was watched to the end (the stand-in ends them at once) and paid as a video:
  // level-up bonuses multiplied instead of collected plainly.
  EXPECT_EQ(count(a, "RVWatched"), 0);
  EXPECT_GT(count(e, "RVWatched"), 0);
  EXPECT_EQ(count(e, "RVFailed"), 0);
  EXPECT_EQ(count(a, "LvlUpMul"), 0);
  EXPECT_GT(count(e, "LvlUpMul"), 0);
  EXPECT_GT(count(a, "LvlUpClosed"), 0);
  // More cash means more upgrades and more experience: at least as far in levels and printers.
  EXPECT_GE(e.level, a.level);
  EXPECT_GE(e.unlocked, a.unlocked);
  EXPECT_GT(e.modelsPrinted, 0);
}

TEST(SimulationTest, AStopRequestEndsTheRunWithWhatWasSimulated) {
  ScratchDir dir;
  SimulationOptions o = Options(dir, 86400, PlayerKind::Active);
  int asked = 0;
  o.stopRequested = [&] { return ++asked > 5; };
  std::ostringstream csv;
  Timeline header;
  csv << header.CsvHeader();
  o.onSample = [&](const TimelineSample& s) { csv << header.CsvRow(s); };
  Simulation sim(o);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(sim.Result().Samples().size(), 6u);
  // The rows written so far read back as a whole timeline.
  Timeline back = Timeline::FromCsv(csv.str(), "back");
  ASSERT_EQ(back.Samples().size(), 6u);
  EXPECT_EQ(back.Samples().back().level, sim.Result().Samples().back().level);
  EXPECT_EQ(back.Samples().back().cash.ToPreciseString(),
            sim.Result().Samples().back().cash.ToPreciseString());
}

TEST(TimelineTest, MilestonesAndMalformedCsv) {
  Timeline t;
  auto sample = [](double s, int level, int unlocked, int prestige) {
    TimelineSample x;
    x.seconds = s;
    x.level = level;
    x.unlocked = unlocked;
    x.prestigeCount = prestige;
    x.actualGain = HugeNumber(2.0);
    return x;
  };
  t.Add(sample(0, 1, 1, 0));
  t.Add(sample(60, 3, 2, 0));
  t.Add(sample(3600, 4, 4, 0));
  t.Add(sample(3660, 1, 1, 1));  // prestige: back to the first printer
  t.Add(sample(3720, 2, 2, 1));
  const TimelineMilestones& m = t.Milestones();
  EXPECT_EQ(m.unlocks,
            (std::vector<std::pair<int, double>>{{1, 60}, {2, 3600}, {3, 3600}, {1, 3720}}));
  EXPECT_EQ(m.prestiges, std::vector<double>{3660});
  EXPECT_EQ(m.levels.size(), 4u);  // levels 1 to 4, each first reached once
  ASSERT_TRUE(m.incomeAt1h);
  EXPECT_EQ(m.incomeAt1h->ToPreciseString(), HugeNumber(7200.0).ToPreciseString());
  EXPECT_FALSE(m.incomeAt1d);

  EXPECT_THROW(Timeline::FromCsv(t.CsvHeader() + "1,2,3\n", "x"), std::runtime_error);
  try {
    std::string row = t.CsvRow(t.Samples()[1]);
    row.replace(row.find(",3,"), 3, ",three,");
    Timeline::FromCsv(t.CsvHeader() + t.CsvRow(t.Samples()[0]) + row, "x");
    FAIL() << "a bad level was read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("line 3: ", 0), 0u) << e.what();
  }
}

TEST(TimelineChartTest, PngOfTheRequestedSizeWithTheMarkersOnTheTimeAxis) {
  Timeline t("panel A");
  for (int minute = 0; minute <= 600; ++minute) {
    TimelineSample s;
    s.seconds = minute * 60.0;
    s.level = 1 + minute / 30;
    s.unlocked = minute < 100 ? 1 : (minute < 400 ? 2 : (minute < 500 ? 3 : 1));
    s.prestigeCount = minute < 500 ? 0 : 1;
    s.cash = HugeNumber(std::pow(10.0, minute / 40.0));
    t.Add(s);
  }
  ScratchDir dir;
  TimelineChart chart({&t}, 900, 500);
  fs::path png = dir.path() / "chart.png";
  chart.WritePng(png);
  chart.WriteSvg(dir.path() / "chart.svg");
  EXPECT_GT(fs::file_size(dir.path() / "chart.svg"), 0u);

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 900);
  EXPECT_EQ(cairo_image_surface_get_height(image), 500);
  const unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  auto pixel = [&](int x, int y) {
    const unsigned char* p = data + y * stride + x * 4;  // little-endian xRGB
    return ChartColor{p[2], p[1], p[0]};
  };
  auto is = [](ChartColor a, ChartColor b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  int band = static_cast<int>(chart.MarkerBandY());
  // Along the band, marker pixels appear exactly at the milestones' times.
  std::vector<int> unlockXs, prestigeXs;
  for (int x = 0; x < 900; ++x) {
    if (is(pixel(x, band), TimelineChart::kUnlockMarker)) unlockXs.push_back(x);
    if (is(pixel(x, band), TimelineChart::kPrestigeMarker)) prestigeXs.push_back(x);
  }
  auto near = [](const std::vector<int>& xs, double x) {
    for (int p : xs)
      if (std::abs(p - x) <= 3) return true;
    return false;
  };
  ASSERT_FALSE(unlockXs.empty());
  for (const auto& [printer, seconds] : t.Milestones().unlocks)
    EXPECT_TRUE(near(unlockXs, chart.TimeToX(seconds))) << "printer " << printer;
  EXPECT_TRUE(near(prestigeXs, chart.TimeToX(500 * 60.0)));
  EXPECT_FALSE(near(unlockXs, chart.TimeToX(250 * 60.0)));  // no milestone there
  cairo_surface_destroy(image);
}

}  // namespace
