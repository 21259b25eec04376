/*
 * Collects the samples of a run, derives milestones from them, and converts the result to CSV and
 * a JSON summary, and from CSV back again. Each sample enters through Add, which compares it with
 * the one before it, so samples must come in time order. FromCsv feeds its rows through the same
 * path, so milestones are worked out again from the rows and need no storage in the CSV.
 */
#include "game/timeline.h"

#include "economy/json_utils.h"

#include <fmt/format.h>

#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* kColumns[] = {"seconds",
                                    "level",
                                    "xp",
                                    "xp_double",
                                    "cash",
                                    "cash_double",
                                    "diamonds",
                                    "scene",
                                    "unlocked",
                                    "prestige_count",
                                    "prestige",
                                    "nominal_gain",
                                    "nominal_gain_double",
                                    "actual_gain",
                                    "actual_gain_double",
                                    "models_printed",
                                    "popups_shown",
                                    "events"};
// CsvRow's format string and FromCsv's cell indexes follow the order of this table by hand, so a
// column added or moved here must change in both.
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

std::string Plain(const HugeNumber& n) {
  return fmt::format("{:.6g}", n.ToLossyDouble());
}

// Cuts at every comma and knows no quoting, so a cell cannot hold a comma itself. Empty cells are
// kept: "a,,b" gives three.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (char c : line) {
    if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell has no comma after it, so it is added here; an empty line gives one empty cell.
  cells.push_back(cell);
  return cells;
}

// Writes null for a missing amount, so the key is present in the summary either way.
void WriteOptionalHuge(JsonWriter& w, const char* key, const std::optional<HugeNumber>& value) {
  w.Key(key);
  if (value)
    w.String(value->ToPreciseString());
  else
    w.Null();
}

}  // namespace

void Timeline::Add(const TimelineSample& sample) {
  // Must run before the push, because NoteMilestones takes the last stored sample as the previous
  // one.
  NoteMilestones(sample);
  samples_.push_back(sample);
}

void Timeline::NoteMilestones(const TimelineSample& s) {
  const TimelineSample* last = samples_.empty() ? nullptr : &samples_.back();
  // A prestige resets the printers, so unlocks are noted per run of the player: a printer
  // counts when the unlocked count passes its previous value since the last prestige.
  int previousUnlocked = last && last->prestigeCount == s.prestigeCount ? last->unlocked : 1;
  // A count rising from 1 to 3 notes printers 1 and 2, both at this sample's time. After a
  // prestige the comparison starts from 1 again, so the same printer can be noted once per
  // prestige run.
  for (int printer = previousUnlocked; printer < s.unlocked; ++printer)
    milestones_.unlocks.emplace_back(printer, s.seconds);
  // The first sample only sets the baseline: prestiges already counted in it have no known time
  // and are not noted.
  int previousPrestiges = last ? last->prestigeCount : s.prestigeCount;
  for (int p = previousPrestiges; p < s.prestigeCount; ++p)
    milestones_.prestiges.push_back(s.seconds);
  // Compares with the highest level noted so far, not with the previous sample, so a level that
  // drops and is reached again is not noted twice. A jump from 3 to 5 notes 4 and 5 at the same
  // time.
  int highest = milestones_.levels.empty() ? 0 : milestones_.levels.back().first;
  for (int level = highest + 1; level <= s.level; ++level)
    milestones_.levels.emplace_back(level, s.seconds);
  HugeNumber perHour = s.actualGain * HugeNumber(3600.0);
  // The first sample at or past each mark sets the value, and later samples leave it alone. A run
  // that ends before the mark keeps it empty.
  if (!milestones_.incomeAt1h && s.seconds >= 3600) milestones_.incomeAt1h = perHour;
  if (!milestones_.incomeAt1d && s.seconds >= 86400) milestones_.incomeAt1d = perHour;
  if (!milestones_.incomeAt7d && s.seconds >= 7 * 86400) milestones_.incomeAt7d = perHour;
}

std::string Timeline::CsvHeader() const {
  std::string header;
  for (size_t i = 0; i < kColumnCount; ++i) header += (i ? "," : "") + std::string(kColumns[i]);
  return header + "\n";
}

std::string Timeline::CsvRow(const TimelineSample& s) const {
  std::string events;
  // The map is ordered by name, so the cell lists events alphabetically, for example "A=2;B=1".
  for (const auto& [name, count] : s.events)
    events += (events.empty() ? "" : ";") + name + "=" + std::to_string(count);
  // The arguments must stay in the order of kColumns. Each huge amount is written twice, first as
  // exact text for reading back, then as a rounded double.
  return fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", s.seconds, s.level,
                     s.xp.ToPreciseString(), Plain(s.xp), s.cash.ToPreciseString(), Plain(s.cash),
                     s.diamonds, s.scene, s.unlocked, s.prestigeCount, s.prestigeFactor,
                     s.nominalGain.ToPreciseString(), Plain(s.nominalGain),
                     s.actualGain.ToPreciseString(), Plain(s.actualGain), s.modelsPrinted,
                     s.popupsShown, events);
}

std::string Timeline::Csv() const {
  std::string text = CsvHeader();
  for (const TimelineSample& s : samples_) text += CsvRow(s);
  return text;
}

std::string Timeline::SummaryJson(double requestedSeconds, bool interrupted) const {
  JsonWriter w;
  w.BeginObject();
  w.Key("label");
  w.String(label_);
  w.Key("requestedSeconds");
  w.Double(requestedSeconds);
  w.Key("simulatedSeconds");
  // The time of the last sample, which is below the requested time when the run was stopped early.
  w.Double(samples_.empty() ? 0 : samples_.back().seconds);
  w.Key("interrupted");
  w.Bool(interrupted);
  w.Key("unlocks");
  w.BeginArray();
  for (const auto& [printer, seconds] : milestones_.unlocks) {
    w.BeginObject();
    w.Key("printer");
    w.Int(printer);
    w.Key("seconds");
    w.Double(seconds);
    w.EndObject();
  }
  w.EndArray();
  w.Key("prestiges");
  w.BeginArray();
  for (double seconds : milestones_.prestiges) w.Double(seconds);
  w.EndArray();
  w.Key("levels");
  w.BeginArray();
  for (const auto& [level, seconds] : milestones_.levels) {
    w.BeginObject();
    w.Key("level");
    w.Int(level);
    w.Key("seconds");
    w.Double(seconds);
    w.EndObject();
  }
  w.EndArray();
  w.Key("incomePerHour");
  w.BeginObject();
  WriteOptionalHuge(w, "1h", milestones_.incomeAt1h);
  WriteOptionalHuge(w, "1d", milestones_.incomeAt1d);
  WriteOptionalHuge(w, "7d", milestones_.incomeAt7d);
  w.EndObject();
  w.Key("final");
  if (samples_.empty()) {
    w.Null();
  } else {
    const TimelineSample& f = samples_.back();
    w.BeginObject();
    w.Key("level");
    w.Int(f.level);
    w.Key("xp");
    w.String(f.xp.ToPreciseString());
    w.Key("cash");
    w.String(f.cash.ToPreciseString());
    w.Key("diamonds");
    w.Int(f.diamonds);
    w.Key("scene");
    w.Int(f.scene);
    w.Key("unlocked");
    w.Int(f.unlocked);
    w.Key("prestigeCount");
    w.Int(f.prestigeCount);
    w.Key("prestige");
    w.Double(f.prestigeFactor);
    w.Key("modelsPrinted");
    w.Int(f.modelsPrinted);
    w.Key("popupsShown");
    w.Int(f.popupsShown);
    w.EndObject();
  }
  w.EndObject();
  return w.Text() + "\n";
}

// Rebuilds the samples from the exact columns; the rounded double columns (3, 5, 12 and 14) and
// the events are not read, so the events of each sample stay empty.
Timeline Timeline::FromCsv(const std::string& text, std::string label) {
  Timeline timeline(std::move(label));
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The header is skipped without comparing its names, but it is counted, so the line numbers in
    // errors match the file.
    if (number == 1) continue;  // the header
    if (line.empty()) continue;
    std::vector<std::string> c = SplitCsv(line);
    // Checked before any cell is read, since the indexes below rely on the full column count.
    if (c.size() != kColumnCount)
      throw std::runtime_error(
          fmt::format("line {}: {} columns instead of {}", number, c.size(), kColumnCount));
    try {
      TimelineSample s;
      s.seconds = std::stod(c[0]);
      s.level = std::stoi(c[1]);
      s.xp = HugeNumber::FromString(c[2]);
      s.cash = HugeNumber::FromString(c[4]);
      s.diamonds = std::stoll(c[6]);
      s.scene = std::stoi(c[7]);
      s.unlocked = std::stoi(c[8]);
      s.prestigeCount = std::stoi(c[9]);
      s.prestigeFactor = std::stof(c[10]);
      s.nominalGain = HugeNumber::FromString(c[11]);
      s.actualGain = HugeNumber::FromString(c[13]);
      s.modelsPrinted = std::stoi(c[15]);
      s.popupsShown = std::stoi(c[16]);
      timeline.Add(s);
    } catch (const std::exception& e) {
      // Number parsing throws its own exceptions without a position; they are rethrown here with
      // the line number added.
      throw std::runtime_error(fmt::format("line {}: {}", number, e.what()));
    }
  }
  return timeline;
}
