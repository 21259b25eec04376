// Regular expressions for the configuration language, path aliases and the game's name filters:
// look-behind, look-ahead, lazy quantifiers, named groups, and the options of the .NET-style
// expressions they are written in. Patterns and subjects are UTF-8; \w, \d and the like follow
// Unicode properties. Positions and lengths are byte offsets into the subject.
//
// Invariants: a Regex always holds a compiled pattern (construction throws RegexError with the
// position and reason otherwise); it is immutable and may be shared. A subject that is not valid
// UTF-8 simply has no matches in its invalid parts. Searches that find an empty match move on by
// one character, so Matches and Replace always end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RegexOptions : unsigned {
  None = 0,
  IgnoreCase = 1,
  Multiline = 2,   // ^ and $ at every line
  Singleline = 4,  // . matches a line break too
  IgnorePatternWhitespace = 8,
  ExplicitCapture = 16,  // only named groups capture
  // Accepted for patterns written with them and without effect: patterns are always compiled
  // to machine code when the platform allows, and matching never depends on the locale.
  Compiled = 32,
  CultureInvariant = 64,
};
constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) {
  return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasOption(RegexOptions set, RegexOptions o) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(o)) != 0;
}

struct RegexGroup {
  bool success = false;  // the group took part in the match
  size_t index = 0;
  size_t length = 0;
  std::string value;  // empty when it did not take part
};

struct RegexMatch {
  // Group 0 is the whole match; then numbered groups in pattern order.
  std::vector<RegexGroup> groups;
  std::vector<std::pair<std::string, size_t>> names;  // named group → its number

  const std::string& Value() const { return groups[0].value; }
  size_t Index() const { return groups[0].index; }
  size_t Length() const { return groups[0].length; }
  // Group [number], or an unsuccessful empty group when there is no such group.
  const RegexGroup& Group(size_t number) const;
  const RegexGroup& Group(std::string_view name) const;
};

class Regex {
 public:
  using Evaluator = std::function<std::string(const RegexMatch&)>;

  explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None);
  ~Regex();
  Regex(const Regex&);
  Regex& operator=(const Regex&);
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  const std::string& Pattern() const { return pattern_; }
  RegexOptions Options() const { return options_; }

  bool IsMatch(std::string_view subject) const;
  // The first match at or after byte [start].
  std::optional<RegexMatch> Match(std::string_view subject, size_t start = 0) const;
  // Every non-overlapping match, left to right.
  std::vector<RegexMatch> Matches(std::string_view subject) const;
  // [subject] with every match replaced by [evaluator]'s text for it (at most [count] matches;
  // negative: all).
  std::string Replace(std::string_view subject, const Evaluator& evaluator, int count = -1) const;
  // The same with a replacement pattern: $0 / $& the match, $1..$99 and ${name} groups, $$ a
  // dollar sign; other text as is.
  std::string Replace(std::string_view subject, std::string_view replacement, int count = -1) const;
  // [subject] cut at every match (captured groups are not inserted).
  std::vector<std::string> Split(std::string_view subject) const;

  // [text] with every metacharacter escaped, to match it literally.
  static std::string Escape(std::string_view text);

 private:
  struct Code;
  std::string pattern_;
  RegexOptions options_;
  std::shared_ptr<const Code> code_;
};

}  // namespace platform
