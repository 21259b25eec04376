// What a simulated run of the game measured: one sample per simulated minute, and the
// milestones a live-ops designer tunes for (each printer unlock, each prestige, each level).
// Written as timeline.csv (one row per sample) and summary.json; read back by the chart and by
// the side-by-side table of several panels.
//
// Invariant: samples are in time order; a milestone's time is the simulated second at which
// the sample that first showed it was taken, so it is exact to the sampling step.
#pragma once

#include "bignum/huge_number.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TimelineSample {
  double seconds = 0;  // simulated time since the run started
  int level = 1;
  HugeNumber xp;
  HugeNumber cash;  // the current printer's balance
  int64_t diamonds = 0;
  int scene = 0;     // the current printer
  int unlocked = 1;  // printers unlocked
  int prestigeCount = 0;
  float prestigeFactor = 1;
  HugeNumber nominalGain, actualGain;  // per second, the manager's averages
  int modelsPrinted = 0;
  int popupsShown = 0;
  std::map<std::string, int> events;  // analytics events sent so far, by name
};

struct TimelineMilestones {
  std::vector<std::pair<int, double>> unlocks;  // (printer index, seconds)
  std::vector<double> prestiges;                // seconds of each prestige
  std::vector<std::pair<int, double>> levels;   // (level, seconds it was first reached)
  // Actual gain per hour at 1 h, 1 d and 7 d of simulated time (null when the run was shorter).
  std::optional<HugeNumber> incomeAt1h, incomeAt1d, incomeAt7d;
};

class Timeline {
 public:
  // [label] names the run in charts and tables (the panel, or "default").
  explicit Timeline(std::string label = "default") : label_(std::move(label)) {}

  const std::string& Label() const { return label_; }
  void Add(const TimelineSample& sample);
  const std::vector<TimelineSample>& Samples() const { return samples_; }
  const TimelineMilestones& Milestones() const { return milestones_; }

  // The CSV: a header line, then one row per sample. Amounts in the save's precise text form
  // (exact) and again as a plain double column for plotting tools; the events as one
  // "name=count;..." column.
  std::string Csv() const;
  std::string CsvHeader() const;
  std::string CsvRow(const TimelineSample& sample) const;
  // summary.json: the milestones and the final sample. [interrupted]: the run was stopped
  // before the requested time.
  std::string SummaryJson(double requestedSeconds, bool interrupted) const;

  // A timeline read back from a CSV written by Csv() (for charts over several runs). Throws
  // std::runtime_error naming the line on a malformed file.
  static Timeline FromCsv(const std::string& text, std::string label);

 private:
  void NoteMilestones(const TimelineSample& sample);

  std::string label_;
  std::vector<TimelineSample> samples_;
  TimelineMilestones milestones_;
};
