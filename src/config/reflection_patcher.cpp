#include "config/reflection_patcher.h"

#include "economy/idle_manager_host.h"
#include "platform/engine/world.h"
#include "platform/regex.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

std::vector<std::pair<std::string, std::string>> ReflectionPatcher::_aliasses;

namespace {

// The compiled alias pattern with the name → substitute lookup of the same table.
struct AliasPattern {
  platform::Regex regex;
  std::unordered_map<std::string, std::string> substitutes;
};

std::optional<AliasPattern>& CompiledPattern() {
  static std::optional<AliasPattern> pattern;
  return pattern;
}

// What a substitute stands for at the head of a path. The idle manager is not a component of its
// scene object but owned by the host component there, so a member path through that object's
// name ("#alias Game GameManager", then Game.MinSecondsAway) would reach the object, which has
// no such member. A substitute naming the object whose host holds the live manager therefore
// stands for the manager itself; any other name is left to the script's own lookup.
const std::string& HeadFor(const std::string& substitute) {
  static const std::string kManager = "IdleManagerBase.Instance";
  const IdleManagerBase* manager = IdleManagerBase::Instance();
  const engine::World* world = engine::World::Current();
  if (manager == nullptr || world == nullptr || substitute != manager->ObjectName)
    return substitute;
  const engine::SceneObject* object = world->Find(substitute);
  const auto* host = object != nullptr ? object->GetComponent<IdleManagerHost>() : nullptr;
  return host != nullptr && host->Manager() == manager ? kManager : substitute;
}

constexpr std::string_view regexHugeNumbers = "[0-9]+(.[0-9]+)?#[0-9]+";

bool IsDigit(const std::string& t, size_t i) {
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

size_t DigitsEnd(const std::string& t, size_t i) {
  while (IsDigit(t, i)) ++i;
  return i;
}

// Bytes of the character starting at [i] (a UTF-8 sequence by its lead byte).
size_t CharLength(const std::string& t, size_t i) {
  unsigned char c = static_cast<unsigned char>(t[i]);
  size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(length, t.size() - i);
}

// Every match of regexHugeNumbers, left to right, wrapped in HugeNumber.FromString("..."). A
// scan instead of the pattern engine, whose backtracking over a long run of digits costs the
// square of its length. A match can only use the whole run of digits it starts with: giving
// digits back leaves a digit where "#" or the fraction's separator would have to be.
std::string ReplaceHugeNumbers(const std::string& t) {
  std::string out;
  size_t copied = 0;
  size_t i = 0;
  while (i < t.size()) {
    if (!IsDigit(t, i)) {
      ++i;
      continue;
    }
    const size_t runEnd = DigitsEnd(t, i);
    size_t end = std::string::npos;
    // With the fraction: any character but a line end, digits, "#", digits.
    if (runEnd < t.size() && t[runEnd] != '\n') {
      size_t fraction = runEnd + CharLength(t, runEnd);
      size_t fractionEnd = DigitsEnd(t, fraction);
      if (fractionEnd > fraction && fractionEnd < t.size() && t[fractionEnd] == '#' &&
          IsDigit(t, fractionEnd + 1))
        end = DigitsEnd(t, fractionEnd + 1);
    }
    // Without it: "#", digits.
    if (end == std::string::npos && runEnd < t.size() && t[runEnd] == '#' && IsDigit(t, runEnd + 1))
      end = DigitsEnd(t, runEnd + 1);
    if (end == std::string::npos) {
      i = runEnd;  // a later start inside the same run ends the same way
      continue;
    }
    out.append(t, copied, i - copied);
    out += "HugeNumber.FromString(\"";
    out.append(t, i, end - i);
    out += "\")";
    copied = i = end;
  }
  if (copied == 0) return t;
  out.append(t, copied, std::string::npos);
  return out;
}

const AliasPattern& BuildPattern(const std::vector<std::pair<std::string, std::string>>& table) {
  std::optional<AliasPattern>& compiled = CompiledPattern();
  if (compiled) return *compiled;
  std::string pattern;
  std::unordered_map<std::string, std::string> substitutes;
  for (const auto& [name, substitute] : table) {
    if (!pattern.empty()) pattern += '|';
    // Not after a word character or a dot, not before a word character: the head of a path.
    // "(?<=([^\w.]|^))" says the same, but the engine refuses a look-behind whose
    // alternatives differ in length, so the negative form stands for it.
    pattern += "(?<![\\w.])" + platform::Regex::Escape(name) + "(?!\\w)";
    substitutes.emplace(name, substitute);
  }
  compiled.emplace(AliasPattern{platform::Regex(pattern), std::move(substitutes)});
  return *compiled;
}

}  // namespace

std::string ReflectionPatcher::HugeNumberPattern() {
  return std::string(regexHugeNumbers);
}

void ReflectionPatcher::AddAlias(const std::string& alias, const std::string& substitutes) {
  std::string value =
      !substitutes.empty() && substitutes[0] == '/' ? "@" + substitutes.substr(1) : substitutes;
  bool replaced = false;
  for (auto& entry : _aliasses) {
    if (entry.first == alias) {
      entry.second = value;
      replaced = true;
      break;
    }
  }
  if (!replaced) _aliasses.emplace_back(alias, std::move(value));
  CompiledPattern().reset();
}

void ReflectionPatcher::ClearAliases() {
  _aliasses.clear();
  CompiledPattern().reset();
}

std::string ReflectionPatcher::SubstitutesAliases(const std::string& str, bool hugeNumbersToCode) {
  if (_aliasses.empty()) return str;
  const AliasPattern& aliases = BuildPattern(_aliasses);
  std::string text = str;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool substituted = false;
    // Quotes before each match, counted incrementally: matches come left to right.
    size_t counted = 0;
    size_t quotes = 0;
    // An alias that holds itself twice ("A" for "(A+A)") doubles the text at every pass; the
    // growth is counted as it happens and stopped at the limit.
    size_t size = text.size();
    bool tooLong = false;
    const std::string& subject = text;
    std::string next = aliases.regex.Replace(subject, [&](const platform::RegexMatch& m) {
      for (; counted < m.Index(); ++counted)
        if (subject[counted] == '"') ++quotes;
      if (quotes % 2 == 1 || tooLong) return m.Value();  // inside a string literal
      auto it = aliases.substitutes.find(m.Value());
      if (it == aliases.substitutes.end()) return m.Value();
      const std::string& substitute = HeadFor(it->second);
      size += substitute.size();
      if (size > kMaxRewriteBytes) {
        tooLong = true;
        return m.Value();
      }
      substituted = true;
      return substitute;
    });
    if (tooLong)
      throw std::length_error("The aliases make the code longer than " +
                              std::to_string(kMaxRewriteBytes) + " bytes");
    text = std::move(next);
    if (!substituted) break;
  }
  if (hugeNumbersToCode) text = ReplaceHugeNumbers(text);
  return text;
}
