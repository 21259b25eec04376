// The RAII wrapper over PCRE2 (8-bit code units, UTF mode with Unicode properties). The compiled
// code is shared between copies; match data is made per call, so one Regex serves any caller.
#include "platform/regex.h"

// Must precede the include: pcre2.h uses it to map the generic names to the 8-bit functions, which
// makes every offset a byte offset.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>

namespace platform {

// Owns one compiled pattern and what Match needs to know about its groups. The last Regex copy
// holding it frees the PCRE2 code.
struct Regex::Code {
  pcre2_code* code = nullptr;
  uint32_t captureCount = 0;
  std::vector<std::pair<std::string, size_t>> names;
  ~Code() { pcre2_code_free(code); }
};

namespace {

using MatchData = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

// PCRE2 ends the message with a zero even when it has to cut it to fit the buffer, so the
// conversion to a string stops in time.
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

uint32_t CompileOptions(RegexOptions o) {
  // Without PCRE2_MATCH_INVALID_UTF a malformed subject would be an error from pcre2_match, and
  // Match would throw instead of searching the valid parts.
  uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (HasOption(o, RegexOptions::IgnoreCase)) flags |= PCRE2_CASELESS;
  if (HasOption(o, RegexOptions::Multiline)) flags |= PCRE2_MULTILINE;
  if (HasOption(o, RegexOptions::Singleline)) flags |= PCRE2_DOTALL;
  if (HasOption(o, RegexOptions::IgnorePatternWhitespace)) flags |= PCRE2_EXTENDED;
  if (HasOption(o, RegexOptions::ExplicitCapture)) flags |= PCRE2_NO_AUTO_CAPTURE;
  return flags;
}

// Length of the UTF-8 character starting at [i] (1 for a stray byte, so searches still move on).
size_t CharLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14,
  // so 3; 0xF0 >> 3 is 30, so 4. The loop then falls back to 1 if a continuation byte is missing
  // or wrong.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  for (size_t k = 1; k < n; ++k)
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

const RegexGroup& EmptyGroup() {
  // Static, so the returned reference stays valid after the call.
  static const RegexGroup none;
  return none;
}

}  // namespace

// The reference points into this match's groups, so the match must outlive it.
const RegexGroup& RegexMatch::Group(size_t number) const {
  return number < groups.size() ? groups[number] : EmptyGroup();
}

const RegexGroup& RegexMatch::Group(std::string_view name) const {
  for (const auto& [n, number] : names)
    if (n == name) return Group(number);
  return EmptyGroup();
}

Regex::Regex(std::string_view pattern, RegexOptions options)
    : pattern_(pattern), options_(options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                                   CompileOptions(options), &error, &offset, nullptr);
  if (!code)
    throw RegexError("Invalid pattern '" + pattern_ + "' at offset " + std::to_string(offset) +
                     ": " + ErrorText(error));
  // Filled while still mutable; once stored in code_ it is const, which is what lets copies share
  // it.
  auto shared = std::make_shared<Code>();
  shared->code = code;
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // an optimisation only; the interpreter remains
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &shared->captureCount);
  uint32_t nameCount = 0, entrySize = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &nameCount);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  for (uint32_t i = 0; i < nameCount; ++i) {
    // Each table entry is a two-byte group number, high byte first, followed by the
    // zero-terminated name. The bytes 0, 3 and then "year" give group 3 named "year".
    PCRE2_SPTR entry = table + i * entrySize;
    size_t number = (static_cast<size_t>(entry[0]) << 8) | entry[1];
    shared->names.emplace_back(reinterpret_cast<const char*>(entry + 2), number);
  }
  code_ = std::move(shared);
}

Regex::~Regex() = default;
Regex::Regex(const Regex&) = default;
Regex& Regex::operator=(const Regex&) = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<RegexMatch> Regex::Match(std::string_view subject, size_t start) const {
  // A start equal to the size is allowed, as an empty match can sit at the very end.
  if (start > subject.size()) return std::nullopt;
  MatchData data(pcre2_match_data_create_from_pattern(code_->code, nullptr),
                 &pcre2_match_data_free);
  if (!data) throw RegexError("Out of memory for a match");
  // The whole subject is passed with an offset rather than a substring, so look-behind and ^ still
  // see the text before start. With a substring, ^ would match wherever a search resumes.
  int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       start, 0, data.get(), nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  // Anything else negative is a real failure, such as a match limit being hit, and must not pass
  // for "no match".
  if (rc < 0) throw RegexError("Match of '" + pattern_ + "' failed: " + ErrorText(rc));
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  RegexMatch match;
  match.names = code_->names;
  // Runs over all groups of the pattern, so groups has captureCount + 1 entries for every match.
  // For (a)|(b)|(c) on "b", rc is 3: groups 0 and 2 are set, 1 is PCRE2_UNSET and 3 lies past rc.
  for (uint32_t i = 0; i <= code_->captureCount; ++i) {
    RegexGroup g;
    // Groups past the returned count, and groups that did not take part, are unset.
    if (static_cast<int>(i) < rc && ovector[2 * i] != PCRE2_UNSET) {
      g.success = true;
      g.index = ovector[2 * i];
      g.length = ovector[2 * i + 1] - ovector[2 * i];
      // Copied, so the match does not depend on the subject's storage.
      g.value = std::string(subject.substr(g.index, g.length));
    }
    match.groups.push_back(std::move(g));
  }
  return match;
}

bool Regex::IsMatch(std::string_view subject) const {
  return Match(subject).has_value();
}

std::vector<RegexMatch> Regex::Matches(std::string_view subject) const {
  std::vector<RegexMatch> all;
  size_t start = 0;
  // The end position itself is searched. For a* on "baa" this finds an empty match at 0, "aa" at 1
  // and an empty match at 3; the next start is 4, which ends the loop.
  while (start <= subject.size()) {
    std::optional<RegexMatch> m = Match(subject, start);
    if (!m) break;
    size_t end = m->Index() + m->Length();
    // An empty match would be found again at the same place: the next search starts one
    // character further.
    start = m->Length() > 0 ? end : end + (end < subject.size() ? CharLength(subject, end) : 1);
    all.push_back(std::move(*m));
  }
  return all;
}

std::string Regex::Replace(std::string_view subject, const Evaluator& evaluator, int count) const {
  std::string out;
  // The byte after the last replaced match; text from here on has not been written yet. Replacing
  // \d by "#" in "a1b2" with count 1 appends "a", "#" and finally the tail "b2".
  size_t copied = 0;
  int done = 0;
  for (const RegexMatch& m : Matches(subject)) {
    if (count >= 0 && done >= count) break;
    out.append(subject.substr(copied, m.Index() - copied));
    out += evaluator(m);
    copied = m.Index() + m.Length();
    ++done;
  }
  out.append(subject.substr(copied));
  return out;
}

std::string Regex::Replace(std::string_view subject, std::string_view replacement,
                           int count) const {
  // Counts group 0 as well, so valid numbers are those below it.
  const size_t groupCount = code_->captureCount + 1;
  return Replace(
      subject,
      [&](const RegexMatch& m) {
        std::string out;
        for (size_t i = 0; i < replacement.size(); ++i) {
          char c = replacement[i];
          if (c != '$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
          }
          char next = replacement[i + 1];
          if (next == '$') {
            out += '$';
            ++i;
          } else if (next == '&') {
            out += m.Value();
            ++i;
          } else if (std::isdigit(static_cast<unsigned char>(next))) {
            // The longest run of digits that names an existing group.
            size_t j = i + 1, number = 0, best = 0, bestEnd = 0;
            // Reads at most three digits. With two groups, "$12" accepts 1 but not 12, so group 1
            // is written and the "2" follows as plain text.
            while (j < replacement.size() &&
                   std::isdigit(static_cast<unsigned char>(replacement[j])) && j - i <= 3) {
              number = number * 10 + (replacement[j] - '0');
              ++j;
              if (number < groupCount) best = number, bestEnd = j;
            }
            // bestEnd, not best, tells whether a group was found, since best is also 0 for "$0".
            // With two groups "$7" stays as written: the dollar goes out here and the digit in the
            // next round.
            if (bestEnd == 0) {
              out += c;
              continue;
            }
            out += m.Group(best).value;
            // Stops one short because the loop's own ++i steps onto the first unread character.
            i = bestEnd - 1;
          } else if (next == '{') {
            size_t close = replacement.find('}', i + 2);
            if (close == std::string_view::npos) {
              out += c;
              continue;
            }
            std::string_view name = replacement.substr(i + 2, close - i - 2);
            bool numeric = !name.empty() && std::all_of(name.begin(), name.end(), [](char d) {
              return std::isdigit(static_cast<unsigned char>(d));
            });
            // An unknown name or number in braces gives empty text, unlike an unknown "$7", which
            // is kept.
            out += numeric ? m.Group(std::stoul(std::string(name))).value : m.Group(name).value;
            i = close;
          } else {
            out += c;
          }
        }
        return out;
      },
      count);
}

std::vector<std::string> Regex::Split(std::string_view subject) const {
  std::vector<std::string> pieces;
  size_t copied = 0;
  for (const RegexMatch& m : Matches(subject)) {
    // Empty matches at either end would only add empty pieces. An empty pattern on "abc" matches
    // at 0, 1, 2 and 3; skipping 0 and 3 leaves "a", "b", "c". A non-empty match at an end does
    // cut, so "," on ",a" gives "" and "a".
    if (m.Length() == 0 && (m.Index() == 0 || m.Index() == subject.size())) continue;
    pieces.emplace_back(subject.substr(copied, m.Index() - copied));
    copied = m.Index() + m.Length();
  }
  // The tail is added even when empty, so the result has at least one piece.
  pieces.emplace_back(subject.substr(copied));
  return pieces;
}

std::string Regex::Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (std::string_view("\\*+?|{}[]()^$.# ").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
  }
  return out;
}

}  // namespace platform
