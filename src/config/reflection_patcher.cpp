#include "config/reflection_patcher.h"

#include "platform/regex.h"

#include <optional>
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

const platform::Regex& HugeNumbersPattern() {
  static const platform::Regex regexHugeNumbers("[0-9]+(.[0-9]+)?#[0-9]+");
  return regexHugeNumbers;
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
    const std::string& subject = text;
    std::string next = aliases.regex.Replace(subject, [&](const platform::RegexMatch& m) {
      for (; counted < m.Index(); ++counted)
        if (subject[counted] == '"') ++quotes;
      if (quotes % 2 == 1) return m.Value();  // inside a string literal
      auto it = aliases.substitutes.find(m.Value());
      if (it == aliases.substitutes.end()) return m.Value();
      substituted = true;
      return it->second;
    });
    text = std::move(next);
    if (!substituted) break;
  }
  if (hugeNumbersToCode)
    text = HugeNumbersPattern().Replace(text, std::string_view("HugeNumber.FromString(\"$0\")"));
  return text;
}
