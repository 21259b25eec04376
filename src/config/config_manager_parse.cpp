// The configuration text: comment removal, the line parser with its messages, panel and set
// tags, version texts, the dump, and the application of a panel.
#include "base/ascii.h"
#include "base/invariant_parse.h"
#include "config/config_manager.h"
#include "config/config_patch.h"
#include "config/config_script.h"
#include "config/config_script_run.h"
#include "config/reflection_patcher.h"
#include "economy/idle_game_save_base.h"
#include "economy/idle_manager_base.h"
#include "platform/app_info.h"
#include "platform/engine/log.h"
#include "platform/regex.h"

#include <algorithm>

std::vector<std::shared_ptr<ConfigPanel>> ConfigManager::_panels;
std::map<std::string, std::shared_ptr<ConfigSet>> ConfigManager::_configSets;
// Built at start-up and only ever replaced by another set, so it can be dumped or applied before
// any parse.
std::shared_ptr<ConfigSet> ConfigManager::_globalSet = std::make_shared<ConfigSet>("global");

namespace {

constexpr std::string_view _empties = " \t";
constexpr std::string_view _newLine = "\n";
constexpr std::string_view _equal = "=";
constexpr std::string_view _emptiesAndColumn = " \t:;";

constexpr std::string_view blockComments = R"(/\*(.*?)\*/)";
constexpr std::string_view lineComments = R"(//(.*?)\r?\n)";
constexpr std::string_view strings = R"("((\\[^\n])|[^"\n])*")";
constexpr std::string_view verbatimStrings = R"(@("[^"]*")+)";

// Overrides for the filters. A field left empty falls back to the app's own value each time it is
// read.
struct FilterTarget {
  std::optional<std::string> platformWord;
  std::optional<std::string> appVersion;
};

FilterTarget& Target() {
  static FilterTarget target;
  return target;
}

std::string PlatformWord() {
  const FilterTarget& t = Target();
  return t.platformWord ? *t.platformWord : platform::AppInfo::Instance().PlatformWord();
}

std::string AppVersion() {
  const FilterTarget& t = Target();
  return t.appVersion ? *t.appVersion : platform::AppInfo::Instance().Version();
}

// Runs of spaces and tabs count as one separator and give no empty words, so callers can rely on
// words.size() to check the syntax.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = text.find_first_not_of(_empties, i);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(_empties, start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    i = end;
  }
  return words;
}

bool StartsWithIgnoreCase(std::string_view word, std::string_view prefix) {
  return word.size() >= prefix.size() &&
         base::EqualsIgnoreCaseAscii(word.substr(0, prefix.size()), prefix);
}

// A version bound of a panel tag; a text that is not a version ends the parse.
double TagVersion(std::string_view rest, int lineIdx) {
  try {
    return ConfigManager::ParseVersion(std::string(rest));
  } catch (const ConfigParseError&) {
    throw ConfigParseError("CFG> Line " + std::to_string(lineIdx + 1) + " : Invalid version [" +
                           std::string(rest) + "]");
  }
}

double ApplicationVersion(int lineIdx) {
  return TagVersion(AppVersion(), lineIdx);
}

// The platform filter of a "platform-..." word: the word, lowered, contains the running
// platform's word.
bool PlatformPasses(std::string_view word) {
  // One word can list several platforms: "platform-iOS-Android" passes for "android". Only the tag
  // is lowered here, so the running platform's word has to be lower case to match.
  return base::ToLowerAscii(word).find(PlatformWord()) != std::string::npos;
}

// Reads the words after the keyword and the name. Among several numbers the last one sets the
// odds, and among several platform words the last one decides, while one failed version bound is
// enough to exclude the panel.
void ReadPanelTags(ConfigPanel& panel, const std::vector<std::string>& words, int lineIdx) {
  // Empty means that no platform word was given, which lets every platform through.
  std::optional<bool> platformPasses;
  bool versionPasses = true;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (std::optional<float> odds = base::TryParseFloat(word)) {
      panel.Odds = *odds;
    } else if (StartsWithIgnoreCase(word, "platform-")) {
      platformPasses = PlatformPasses(word);
    } else if (StartsWithIgnoreCase(word, "minversion-")) {
      // 11 is the length of "minversion-" and of "maxversion-", and both bounds are inclusive.
      // "minversion-1.2" on version 1.10 compares 1.02 with 1.10 and passes, as the parts are
      // weighted and not read as decimals.
      if (!(TagVersion(std::string_view(word).substr(11), lineIdx) <= ApplicationVersion(lineIdx)))
        versionPasses = false;
    } else if (StartsWithIgnoreCase(word, "maxversion-")) {
      if (!(TagVersion(std::string_view(word).substr(11), lineIdx) >= ApplicationVersion(lineIdx)))
        versionPasses = false;
    } else {
      engine::Log::Warning("CFG> Unknown tag " + word);
    }
  }
  // Done after the loop so that odds written later on the line cannot undo a failed filter. The
  // panel stays in the list at odds 0: a new player does not draw it while another panel has odds,
  // but a player who already holds it keeps it.
  if (platformPasses == false || !versionPasses) panel.Odds = 0;
}

// A set line takes platform words only; returns whether the set applies on this platform.
bool ReadSetTags(const std::vector<std::string>& words) {
  std::optional<bool> platformPasses;
  for (size_t i = 2; i < words.size(); ++i) {
    if (StartsWithIgnoreCase(words[i], "platform-"))
      platformPasses = PlatformPasses(words[i]);
    else
      engine::Log::Warning("CFG> Unknown tag " + words[i]);
  }
  // True also when the line has no platform word.
  return platformPasses != false;
}

// The state of one parse.
struct Parse {
  // At most one of these two is set; with both null, lines go to the global set. They are plain
  // pointers: the panel is owned by _panels and the set by the sets list below.
  ConfigPanel* currentPanel = nullptr;
  ConfigSet* currentSet = nullptr;
  // The open script block: its text, its name and the index of its #script line.
  std::optional<std::string> buffer;
  std::optional<std::string> blockName;
  int blockLine = 0;
  std::string blockRawLine;
  // Every set of this text, excluded ones included, alive while lines may land in them.
  std::vector<std::shared_ptr<ConfigSet>> sets;
};

size_t CurrentSectionSize(const Parse& p) {
  if (p.currentPanel) return p.currentPanel->ExpandedCount();
  if (p.currentSet) return p.currentSet->ExpandedCount();
  return 0;
}

// Adds the named set to the current section as a shared object, not a copy. Only sets defined
// higher up and not excluded by their platform words are in the table, so any other name is
// reported as invalid. A refused line is logged and the parse goes on.
void IncludeSet(Parse& p, const std::vector<std::string>& words, const std::string& raw,
                int lineIdx, const std::map<std::string, std::shared_ptr<ConfigSet>>& sets) {
  const std::string& name = words[1];
  auto it = sets.find(name);
  if (it == sets.end()) {
    ConfigManager::ParseError("Invalid Config Set [" + name + "]", raw, lineIdx);
    return;
  }
  const std::shared_ptr<ConfigSet>& set = it->second;
  // Comparing names is enough to rule out endless loops. A set takes lines only while it is the
  // current section and can list only sets that exist by then, so the one loop possible is a set
  // that names itself.
  if (!p.currentPanel && p.currentSet && p.currentSet->Name == name) {
    ConfigManager::ParseError("Config Set [" + name + "] includes itself", raw, lineIdx);
    return;
  }
  // The including section adds one level: a set of depth 999 is accepted, one of depth 1000 is
  // refused.
  if (set->Depth() + 1 > ConfigManager::kMaxSetDepth) {
    ConfigManager::ParseError("Config Set [" + name + "] nests too deeply", raw, lineIdx);
    return;
  }
  if (CurrentSectionSize(p) + set->ExpandedCount() > ConfigManager::kMaxSectionItems) {
    ConfigManager::ParseError("Config Set [" + name + "] makes its section too large", raw,
                              lineIdx);
    return;
  }
  ConfigManager::AddConfig(p.currentPanel, p.currentSet, set);
}

}  // namespace

void ConfigManager::SetFilterTarget(std::optional<std::string> platformWord,
                                    std::optional<std::string> appVersion) {
  Target() = FilterTarget{std::move(platformWord), std::move(appVersion)};
}

std::string ConfigManager::CommentPattern() {
  return std::string(blockComments) + "|" + std::string(lineComments) + "|" + std::string(strings) +
         "|" + std::string(verbatimStrings);
}

std::string ConfigManager::RemoveComments(const std::string& text) {
  // The four patterns joined, scanned by hand: a match starts only at "/*", "//", a double
  // quote or an at sign, and at each such place one alternative can apply. The backtracking
  // engine needs stack for every character of a string literal and gives up on a few thousand,
  // so the common paths are found directly and the engine only settles the rare string that
  // has no closing quote on its greedy reading (where backtracking may still find one).
  static const platform::Regex stringPattern("^" + std::string(strings));
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    // Stays npos when nothing matches at i; the character is then copied and the scan moves on by
    // one.
    size_t end = std::string::npos;  // end of a match starting at i
    std::string_view replacement;
    bool keep = true;
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t close = text.find("*/", i + 2);
      if (close != std::string::npos) {
        end = close + 2;
        keep = false;
      }
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      size_t lineEnd = text.find('\n', i + 2);
      // A line comment on a last line without a line end stays too, as its pattern needs the line
      // end; ParseConfig skips lines that begin with "//".
      if (lineEnd != std::string::npos) {
        end = lineEnd + 1;
        keep = false;
        // The line end is put back so that the next line does not join the one holding the
        // comment.
        replacement = _newLine;
      }
    } else if (c == '"') {
      size_t j = i + 1;
      while (j < n && text[j] != '"' && text[j] != '\n') {
        // A backslash takes the next character with it, so in "a\"b" the middle quote does not end
        // the literal. Before a line end it counts alone, as a string cannot cross lines.
        j += text[j] == '\\' && j + 1 < n && text[j + 1] != '\n' ? 2 : 1;
      }
      if (j < n && text[j] == '"') {
        end = j + 1;
      } else {
        size_t lineEnd = text.find('\n', i);
        std::string_view line =
            std::string_view(text).substr(i, lineEnd == std::string::npos ? n - i : lineEnd - i);
        // Settles cases such as "a\" with no later quote. The scan above took the backslash and
        // quote as a pair and found no end; the engine backtracks, reads the backslash as a plain
        // character and matches up to that quote.
        try {
          if (std::optional<platform::RegexMatch> m = stringPattern.Match(line))
            end = i + m->Length();
        } catch (const platform::RegexError&) {
          // Too long for the engine to settle: read as no string literal.
        }
      }
    } else if (c == '@' && i + 1 < n && text[i + 1] == '"') {
      size_t close = text.find('"', i + 2);
      while (close != std::string::npos) {
        end = close + 1;
        // A doubled quote continues a verbatim string: @"a""b" is one match. If no further quote
        // follows the doubled one, end keeps the last closing quote found, and @"a""b without its
        // end matches only @"a".
        if (end >= n || text[end] != '"') break;
        close = text.find('"', end + 1);
      }
    }
    if (end == std::string::npos) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (keep)
      out.append(text, i, end - i);
    else
      out.append(replacement);
    i = end;
  }
  return out;
}

// Turns a version into one number that the filters can compare. A text with no parts gives 0.
double ConfigManager::ParseVersion(const std::string& v) {
  double result = 0;
  double weight = 1;
  size_t i = 0;
  while (i <= v.size()) {
    size_t end = v.find_first_of(".,", i);
    if (end == std::string::npos) end = v.size();
    std::string_view part = std::string_view(v).substr(i, end - i);
    i = end + 1;
    // Empty parts use up no position, so "1..2" reads the same as "1.2", 1.02.
    if (part.empty()) continue;
    std::optional<int32_t> number = base::TryParseInt32(part);
    if (!number) throw ConfigParseError("Invalid version [" + v + "]");
    // The cap keeps a large part from spilling into the one before it: "1.150" becomes 1.99 and
    // stays below "2".
    result += std::min(*number, 99) * weight;
    weight *= 0.01;
  }
  return result;
}

void ConfigManager::ParseError(const std::string& msg, const std::string& line, int lineIdx) {
  engine::Log::Error("CFG> Line " + std::to_string(lineIdx + 1) + " : " + msg + "\n" + line);
}

void ConfigManager::AddConfig(ConfigPanel* currentPanel, ConfigSet* currentSet,
                              ConfigItemPtr patch) {
  if (currentPanel)
    currentPanel->Add(std::move(patch));
  else if (currentSet)
    currentSet->Add(std::move(patch));
  else
    _globalSet->Add(std::move(patch));
}

// The first panel wins when several share the name. The pointer is good until the next
// ParseConfig, which drops the panels.
ConfigPanel* ConfigManager::GetPanel(const std::string& id) {
  for (const auto& panel : _panels)
    if (panel->Name == id) return panel.get();
  return nullptr;
}

// Reads the text line by line, adding each item to the section opened last. Bad lines are logged
// and skipped; an invalid version throws out of the parse.
void ConfigManager::ParseConfig(const std::string& config) {
  // The old tables go before anything is read, so a parse that throws leaves the sections read up
  // to that line. DownloadConfig then tries the cache, whose parse starts by clearing them again.
  _panels.clear();
  _configSets.clear();
  ReflectionPatcher::ClearAliases();
  _globalSet = std::make_shared<ConfigSet>("global");

  std::string text = RemoveComments(config);
  // Without carriage returns, Windows and Unix texts split into the same lines, and script code
  // holds bare line feeds.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());

  Parse p;
  size_t start = 0;
  // The "<=" together with end + 1 lets a last line without a line end be read, and stops once
  // start is past the end. An empty text gives one empty line.
  for (int lineIdx = 0; start <= text.size(); ++lineIdx) {
    size_t end = text.find(_newLine, start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;

    std::string_view work = base::TrimAscii(raw);
    size_t last = work.find_last_not_of(_emptiesAndColumn);
    // Trailing blanks, colons and semicolons are dropped, so "panel A 0.5:" reads as "panel A
    // 0.5". The untouched raw line is kept for messages and script code.
    work = last == std::string_view::npos ? std::string_view() : work.substr(0, last + 1);
    // Runs before the script test, so blank lines inside a script block are left out of its code.
    if (work.empty() || work.starts_with("//")) continue;

    size_t space = work.find_first_of(_empties);
    std::string keyword = space == std::string_view::npos
                              ? std::string(work)
                              : base::ToLowerAscii(work.substr(0, space));

    // While a block is open, every line but #endscript is script code, even one that starts with
    // "panel" or "set", so the current section cannot change inside a block.
    if (p.buffer) {
      if (keyword != "#endscript") {
        *p.buffer += raw;
        *p.buffer += '\n';
        continue;
      }
      // Aliases are put in when the block closes, so it sees those defined anywhere above its
      // #endscript, and none defined below.
      std::string code = ReflectionPatcher::SubstitutesAliases(*p.buffer, true);
      AddConfig(p.currentPanel, p.currentSet,
                std::make_shared<ConfigScript>(std::move(code), p.blockName));
      p.buffer.reset();
      continue;
    }

    std::vector<std::string> words = SplitWords(work);
    if (keyword == "#script") {
      p.buffer.emplace();
      p.blockName = words.size() > 1 ? std::optional<std::string>(words[1]) : std::nullopt;
      p.blockLine = lineIdx;
      p.blockRawLine = raw;
    } else if (keyword == "run") {
      if (words.size() > 1)
        AddConfig(p.currentPanel, p.currentSet, std::make_shared<ConfigScriptRun>(words[1]));
      else
        ParseError("Missing script name", raw, lineIdx);
    } else if (keyword == "#alias") {
      if (words.size() == 3)
        ReflectionPatcher::AddAlias(words[1], words[2]);
      else
        ParseError("Syntax error", raw, lineIdx);
    } else if (keyword == "set") {
      if (words.size() == 2)
        IncludeSet(p, words, raw, lineIdx, _configSets);
      else
        ParseError("Syntax error", raw, lineIdx);
    } else if (keyword == "panel") {
      if (words.size() < 2) {
        ParseError("Syntax error", raw, lineIdx);
        continue;
      }
      auto panel = std::make_shared<ConfigPanel>(words[1]);
      ReadPanelTags(*panel, words, lineIdx);
      // Panels that share a name are all kept and the odds of each count in the draw, but GetPanel
      // finds only the first.
      _panels.push_back(panel);
      // The panel itself lives on the heap, so this pointer survives the vector growing.
      p.currentPanel = panel.get();
      p.currentSet = nullptr;
    } else if (keyword == "config") {
      if (words.size() < 2) {
        ParseError("Syntax error", raw, lineIdx);
        continue;
      }
      auto set = std::make_shared<ConfigSet>(words[1]);
      if (ReadSetTags(words)) {
        if (_configSets.count(set->Name))
          engine::Log::Warning("CFG> Duplicate config definition " + set->Name);
        // A repeated name takes over for the set lines that follow. Sections that included the
        // earlier set still hold that one.
        _configSets[set->Name] = set;
      }
      // An excluded set still takes the lines that follow; they are never applied.
      p.currentSet = set.get();
      p.currentPanel = nullptr;
      p.sets.push_back(std::move(set));
    } else if (work.find(_equal) != std::string_view::npos) {
      // Reached only when the first word is none of the keywords above, so an equal sign in a
      // panel or set line does not make it a patch.
      AddConfig(p.currentPanel, p.currentSet, std::make_shared<ConfigPatch>(std::string(work)));
    } else {
      ParseError("Unrecognized sequence", raw, lineIdx);
    }
  }
  // The open buffer is dropped with the parse state; the stored #script line is reported because
  // the end of the text would not show where the block began.
  if (p.buffer) ParseError("Unclosed script block", p.blockRawLine, p.blockLine);
}

std::string ConfigManager::DumpConfigText(bool allPanels, bool expandPatches) {
  std::string out = _globalSet->Dump(0, expandPatches);
  if (allPanels) {
    for (const auto& panel : _panels) out += panel->Dump(0, expandPatches);
    return out;
  }
  // The manager, the save, its panel name or the panel itself can each be missing; the dump is
  // then the global set alone.
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) {
    if (IdleGameSaveBase* save = manager->GetSave(); save && save->ABTestPanel) {
      if (ConfigPanel* panel = GetPanel(*save->ABTestPanel)) out += panel->Dump(0, expandPatches);
    }
  }
  return out;
}

void ConfigManager::DumpConfig(bool allPanels) {
  engine::Log::Info(DumpConfigText(allPanels));
}

// The global set goes first, so a panel that changes the same value has the last word. The named
// scripts are cleared only after both, which leaves them in place while the panel applies.
void ConfigManager::ApplyConfiguredPanel(const std::string& aBTestPanel) {
  _globalSet->Apply();
  if (ConfigPanel* panel = GetPanel(aBTestPanel)) panel->Apply();
  ConfigScript::ClearNamedScripts();
}
