// Composite formats: the item parser, then one formatter per argument type. Numbers are first
// brought to a decimal digit string (exact for integers; 15 significant digits for doubles and
// 7 for floats, as their general text shows them) and every format rounds that string, half
// away from zero, so "{0:F2}" of 2.675 gives the 2.68 a designer expects.
#include "base/composite_format.h"

#include "base/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace base {
namespace {

// value = (negative ? -1 : 1) × 0.digits × 10^point; digits has no leading or trailing zeros
// and is empty for zero.
struct Decimal {
  // May be true while digits is empty, as for -0.0 or a small negative rounded away; Sign then
  // leaves the minus out.
  bool negative = false;
  std::string digits;
  // Counts from the front of digits: 123.45 is "12345" with point 3, and 0.05 is "5" with point
  // -1.
  int point = 0;

  bool IsZero() const { return digits.empty(); }
};

// Restores the form the other helpers rely on. Each leading zero dropped moves the point down by
// one, so "0050" with point 2 becomes "5" with point 0, still 0.5. Trailing zeros carry no value
// and go without touching the point.
void Normalize(Decimal& d) {
  size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    d.digits.clear();
    d.point = 0;
    return;
  }
  d.digits.erase(0, lead);
  d.point -= static_cast<int>(lead);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

Decimal FromUnsigned(uint64_t magnitude, bool negative) {
  Decimal d;
  d.negative = negative;
  d.digits = std::to_string(magnitude);
  d.point = static_cast<int>(d.digits.size());
  Normalize(d);
  return d;
}

// Needs a finite value, since the text is split at its 'e'. Printing to a limited number of digits
// first hides binary noise: 1.005 is stored slightly low, but 15 digits give "1005" with point 1,
// so F2 later rounds it up to 1.01.
Decimal FromReal(double value, int significant) {
  Decimal d;
  d.negative = std::signbit(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(value));
  std::string text = buf;  // d.ddddde±XX
  size_t e = text.find('e');
  d.digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : "");
  // The printed exponent belongs to d.ddd, while Decimal holds 0.ddd, hence one more.
  d.point = std::stoi(text.substr(e + 1)) + 1;
  Normalize(d);
  return d;
}

// Rounds to [keep] digits from the start of the digit string, half away from zero.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The value is below a tenth of the last place kept, so it can't round up: 0.05 to no decimals
  // has keep -1 and becomes zero. With keep 0 the first digit still decides, so 0.5 becomes 1.
  if (keep < 0) {
    d.digits.clear();
    d.point = 0;
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    // Carries through a run of nines. 9.996 to two decimals keeps "999", which turns into "000";
    // the '1' put in front and the raised point then make it 10.
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  Normalize(d);
}

// The digit string starts point places left of the decimal point, so the count to keep is point +
// decimals, which is negative for very small values.
void RoundToDecimals(Decimal& d, int decimals) {
  RoundDigits(d, d.point + decimals);
}

// Multiplies by 10^[powers]; zero stays zero (its point must stay 0).
void Scale(Decimal& d, int powers) {
  if (!d.IsZero()) d.point += powers;
}

// Empty for a value below 1, so callers choose whether to show a "0". Zeros that Normalize
// stripped come back here: "12" with point 4 gives "1200".
std::string IntegerDigits(const Decimal& d) {
  if (d.point <= 0) return "";
  std::string s = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
  s.append(d.point - s.size(), '0');
  return s;
}

// Writes exactly count digits without rounding, so round first. Places outside the digit string
// read as '0': for 0.05 (point -1) the first index is -1 and the second 0, giving "05".
std::string FractionDigits(const Decimal& d, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    int index = d.point + i;
    s += index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
  }
  return s;
}

std::string Group(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Call it after rounding: -0.001 under F2 has become zero by then and shows as "0.00", not
// "-0.00".
std::string Sign(const Decimal& d) {
  return d.negative && !d.IsZero() ? "-" : "";
}

std::string Fixed(Decimal d, int decimals, bool grouped) {
  RoundToDecimals(d, decimals);
  std::string whole = IntegerDigits(d);
  if (whole.empty()) whole = "0";
  std::string text = Sign(d) + (grouped ? Group(whole) : whole);
  if (decimals > 0) text += "." + FractionDigits(d, decimals);
  return text;
}

// One digit stands before the point, so decimals + 1 are kept. 1234.5 with two decimals keeps
// "123" with point 4 and gives "1.23E+003".
std::string Scientific(Decimal d, int decimals, char letter) {
  RoundDigits(d, decimals + 1);
  int exponent = d.IsZero() ? 0 : d.point - 1;
  std::string mantissa = d.IsZero() ? "0" : d.digits.substr(0, 1);
  if (decimals > 0) {
    std::string rest = d.IsZero() ? "" : d.digits.substr(1);
    // Puts back the trailing zeros that Normalize removed, so the mantissa has its full number of
    // decimals.
    rest.resize(decimals, '0');
    mantissa += "." + rest;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%c%03d", letter, exponent < 0 ? '-' : '+', std::abs(exponent));
  return Sign(d) + mantissa + buf;
}

// Custom patterns of '0', '#', '.', ',', '%' and literal text.
std::string Custom(Decimal d, std::string_view format) {
  // Sections "positive;negative;zero".
  std::vector<std::string> sections;
  {
    std::string current;
    for (size_t i = 0; i < format.size(); ++i) {
      char c = format[i];
      // Escapes and quoted texts are copied with their marks: a ';' inside them must not split the
      // format, and the scan below still has to see them as literals.
      if (c == '\\' && i + 1 < format.size()) {
        current += c;
        current += format[++i];
      } else if (c == '\'' || c == '"') {
        size_t end = format.find(c, i + 1);
        if (end == std::string_view::npos) end = format.size();
        current.append(format.substr(i, end - i + 1));
        i = end;
      } else if (c == ';') {
        sections.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    // Runs even for an empty text, so sections[0] exists.
    sections.push_back(current);
  }
  std::string section = sections[0];
  bool explicitNegative = false;
  // The section is picked from the value before scaling and rounding, so 0.001 uses the first
  // section even if it will print as 0. An empty or absent section falls back to the first.
  if (d.IsZero() && sections.size() >= 3 && !sections[2].empty()) {
    section = sections[2];
  } else if (d.negative && !d.IsZero() && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    // A negative section writes its own sign, such as parentheses, so no automatic minus is added.
    explicitNegative = true;
  }

  // Scan the section into placeholders, the decimal point and literal texts, noting the
  // group and scale commas and the percent signs on the way.
  enum class Piece { IntDigit, FracDigit, Point, Literal };
  std::vector<std::pair<Piece, std::string>> pieces;
  int intPlaceholders = 0, intFromFirstZero = -1, fracPlaceholders = 0, fracLastZero = 0;
  bool seenPoint = false, seenDigit = false, grouping = false;
  int pendingCommas = 0, scaleCommas = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    std::string literal;
    switch (c) {
      case '0':
      case '#':
        // A comma between two integer placeholders turns on grouping, as in "#,##0"; it then no
        // longer counts as a scale comma.
        if (pendingCommas > 0 && !seenPoint && seenDigit) grouping = true;
        pendingCommas = 0;
        seenDigit = true;
        if (seenPoint) {
          ++fracPlaceholders;
          // Remembers the position of the last '0' among the decimals: "0.0##" gives 1, so at
          // least one decimal is shown and the others only when needed.
          if (c == '0') fracLastZero = fracPlaceholders;
          pieces.push_back({Piece::FracDigit, {}});
        } else {
          ++intPlaceholders;
          if (c == '0' && intFromFirstZero < 0) intFromFirstZero = 0;
          // Counts the integer placeholders from the first '0' on, a '#' after it included, which
          // gives the least number of integer digits: 1 for "#,##0", 2 for "0#".
          if (intFromFirstZero >= 0) ++intFromFirstZero;
          pieces.push_back({Piece::IntDigit, {}});
        }
        continue;
      case '.':
        if (!seenPoint) {
          // Commas right before the point divide by a thousand each.
          scaleCommas += pendingCommas;
          pendingCommas = 0;
          seenPoint = true;
          pieces.push_back({Piece::Point, {}});
          continue;
        }
        literal = ".";
        break;
      case ',':
        if (seenDigit && !seenPoint) {
          ++pendingCommas;
          continue;
        }
        literal = ",";
        break;
      case '%':
        // Each unquoted, unescaped percent sign multiplies by 100 during the scan, before the
        // rounding: 0.125 with "0.#%" gives "12.5%".
        Scale(d, 2);
        literal = "%";
        break;
      case '\\':
        if (i + 1 < section.size()) literal = section[++i];
        break;
      case '\'':
      case '"': {
        size_t end = section.find(c, i + 1);
        if (end == std::string::npos) end = section.size();
        literal = section.substr(i + 1, end - i - 1);
        i = end;
        break;
      }
      default:
        literal = c;
    }
    // Commas not followed by a placeholder scale the value; one before a literal ends the run.
    if (!seenPoint) scaleCommas += pendingCommas;
    pendingCommas = 0;
    pieces.push_back({Piece::Literal, literal});
  }
  if (!seenPoint) scaleCommas += pendingCommas;
  // Must come before the rounding, which counts decimals of the scaled value: 1234567 with "0,,.0"
  // moves from point 7 to point 1 and rounds to "1.2".
  Scale(d, -3 * scaleCommas);

  RoundToDecimals(d, fracPlaceholders);
  std::string whole = IntegerDigits(d);
  int minWhole = std::max(intFromFirstZero, 0);
  if (static_cast<int>(whole.size()) < minWhole) whole.insert(0, minWhole - whole.size(), '0');
  std::string fraction = FractionDigits(d, fracPlaceholders);
  while (static_cast<int>(fraction.size()) > fracLastZero && fraction.back() == '0')
    fraction.pop_back();

  // Emit in pattern order. Integer placeholders take the digits from the right; the first one
  // also takes every digit the pattern has no placeholder for.
  const int wholeDigits = static_cast<int>(whole.size());
  std::string out = explicitNegative ? "" : Sign(d);
  int next = 0;  // index in whole of the next digit to write
  // Writes the digits from next up to end, and nothing if they are already out. Group commas are
  // placed by the distance from the right end, so they don't depend on where the pattern had its
  // comma.
  auto emitDigitsUpTo = [&](int end) {
    for (; next < end; ++next) {
      out += whole[next];
      int fromRight = wholeDigits - 1 - next;
      if (grouping && fromRight > 0 && fromRight % 3 == 0) out += ',';
    }
  };
  int intSeen = 0, fracSeen = 0;
  for (const auto& [kind, text] : pieces) {
    switch (kind) {
      case Piece::IntDigit: {
        ++intSeen;
        // This placeholder stands for the digit intPlaceholders − intSeen places from the right.
        emitDigitsUpTo(std::max(0, wholeDigits - (intPlaceholders - intSeen)));
        break;
      }
      case Piece::Point:
        emitDigitsUpTo(wholeDigits);  // a pattern without integer placeholders still shows them
        // The point goes away with the trimmed decimals: 5 in "0.##" is "5".
        if (!fraction.empty()) out += '.';
        break;
      case Piece::FracDigit:
        if (fracSeen < static_cast<int>(fraction.size())) out += fraction[fracSeen];
        ++fracSeen;
        break;
      case Piece::Literal:
        out += text;
        break;
    }
  }
  return out;
}

// Accepts one letter with up to two digits; anything else is treated as a custom pattern.
// Precision is -1 when none is given. The two outputs are set only when this returns true.
bool IsStandard(std::string_view f, char& letter, int& precision) {
  if (f.empty() || f.size() > 3 || !std::isalpha(static_cast<unsigned char>(f[0]))) return false;
  for (size_t i = 1; i < f.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(f[i]))) return false;
  letter = f[0];
  precision = f.size() > 1 ? std::stoi(std::string(f.substr(1))) : -1;
  return true;
}

// The standard formats that integers and reals write alike from their decimal digits: fixed
// (F), grouped (N), scientific (E, keeping the letter's case) and percent (P).
std::string DecimalStandard(Decimal d, char letter, int p) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'F':
      return Fixed(d, p < 0 ? 2 : p, false);
    case 'N':
      return Fixed(d, p < 0 ? 2 : p, true);
    case 'E':
      return Scientific(d, p < 0 ? 6 : p, letter);
    default:  // 'P'
      // Scaling before Fixed makes the precision apply to the percentage: 0.125 under "P" gives
      // "12.50 %".
      Scale(d, 2);
      return Fixed(d, p < 0 ? 2 : p, true) + " %";
  }
}

std::string FormatInteger(uint64_t magnitude, bool negative, std::string_view f) {
  Decimal d = FromUnsigned(magnitude, negative);
  char letter;
  int p;
  if (f.empty()) return Sign(d) + std::to_string(magnitude);
  if (!IsStandard(f, letter, p)) return Custom(d, f);
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'D': {
      std::string digits = std::to_string(magnitude);
      // The precision counts digits without the sign, so -5 under D3 is "-005".
      if (p > static_cast<int>(digits.size())) digits.insert(0, p - digits.size(), '0');
      return Sign(d) + digits;
    }
    case 'X': {
      // Negatives show as 64-bit two's complement: the unsigned subtraction wraps, and -1 gives
      // sixteen F digits.
      uint64_t bits = negative ? 0 - magnitude : magnitude;
      char buf[32];
      std::snprintf(buf, sizeof buf, letter == 'X' ? "%llX" : "%llx", (unsigned long long)bits);
      std::string digits = buf;
      if (p > static_cast<int>(digits.size())) digits.insert(0, p - digits.size(), '0');
      return digits;
    }
    case 'F':
    case 'N':
    case 'E':
    case 'P':
      return DecimalStandard(d, letter, p);
    case 'G':
    case 'R':
      if (p <= 0) return Sign(d) + std::to_string(magnitude);
      return FormatGeneral(
          negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude), p);
  }
  // Reached by a letter that has the standard shape but no case above; it is not retried as a
  // custom pattern.
  throw FormatError("Format specifier was invalid: " + std::string(f));
}

std::string FormatReal(double value, bool isFloat, std::string_view f) {
  // Infinities and NaN have no digits for FromReal to split, so they take their general text
  // whatever the format.
  if (!std::isfinite(value))
    return isFloat ? FormatFloat(static_cast<float>(value)) : FormatDouble(value);
  int significant = isFloat ? 7 : 15;
  Decimal d = FromReal(value, significant);
  char letter;
  int p;
  if (f.empty()) return isFloat ? FormatFloat(static_cast<float>(value)) : FormatDouble(value);
  if (!IsStandard(f, letter, p)) return Custom(d, f);
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'F':
    case 'N':
    case 'E':
    case 'P':
      return DecimalStandard(d, letter, p);
    case 'G':
      if (p <= 0) return isFloat ? FormatFloat(static_cast<float>(value)) : FormatDouble(value);
      return FormatGeneral(value, p);
    case 'R':
      // Works from the value itself, as the digits in d are already cut to 15 or 7.
      return isFloat ? FormatRoundTripFloat(static_cast<float>(value)) : FormatRoundTrip(value);
  }
  throw FormatError("Format specifier was invalid: " + std::string(f));
}

}  // namespace

std::string FormatValue(const FormatArg& arg, std::string_view f) {
  const auto& v = arg.value();
  if (auto* i = std::get_if<int64_t>(&v)) {
    // Negates in unsigned arithmetic, because the magnitude of the smallest int64_t does not fit
    // in the signed type.
    uint64_t magnitude = *i < 0 ? 0 - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i);
    return FormatInteger(magnitude, *i < 0, f);
  }
  if (auto* u = std::get_if<uint64_t>(&v)) return FormatInteger(*u, false, f);
  if (auto* x = std::get_if<double>(&v)) return FormatReal(*x, false, f);
  // The float arrives widened to double; the flag limits it to 7 digits, so that 0.1f reads as 0.1
  // without the digits widening exposes.
  if (auto* x = std::get_if<float>(&v)) return FormatReal(*x, true, f);
  // Booleans and strings ignore the format text.
  if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  const TimeSpan& span = std::get<TimeSpan>(v);
  if (f.empty() || f == "c" || f == "g" || f == "G") return span.ToString();
  throw FormatError("Format specifier was invalid for a TimeSpan: " + std::string(f));
}

// Goes through the format once, copying literals and replacing items. Argument texts are appended
// without being scanned, so braces inside them stay as they are. Any malformed item throws, and
// the partial result is lost.
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  size_t i = 0;
  const size_t n = format.size();
  auto fail = [&](const char* why) -> FormatError {
    return FormatError(std::string("Input string was not in a correct format: ") + why + " in \"" +
                       std::string(format) + "\"");
  };
  while (i < n) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throw fail("unmatched '}'");
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // "{index[,alignment][:format]}"
    ++i;
    size_t index = 0;
    bool any = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
      index = index * 10 + (format[i++] - '0');
      any = true;
      // Checked after every digit, so the next multiplication can't overflow; the alignment below
      // uses the same limit.
      if (index > 1000000) throw fail("index too large");
    }
    if (!any) throw fail("missing argument index");
    while (i < n && format[i] == ' ') ++i;
    int alignment = 0;
    if (i < n && format[i] == ',') {
      ++i;
      while (i < n && format[i] == ' ') ++i;
      bool left = i < n && format[i] == '-';
      if (left) ++i;
      bool digits = false;
      while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
        alignment = alignment * 10 + (format[i++] - '0');
        digits = true;
        if (alignment > 1000000) throw fail("alignment too large");
      }
      if (!digits) throw fail("missing alignment");
      if (left) alignment = -alignment;
      while (i < n && format[i] == ' ') ++i;
    }
    std::string itemFormat;
    if (i < n && format[i] == ':') {
      ++i;
      // The first '}' ends the item, even inside quotes. In "{0:F2}}}" the format is "F2" and the
      // remaining pair prints one '}'.
      while (i < n && format[i] != '}') {
        if (format[i] == '{') throw fail("'{' inside a format string");
        itemFormat += format[i++];
      }
    }
    if (i >= n || format[i] != '}') throw fail("unterminated format item");
    ++i;
    if (index >= args.size()) throw fail("argument index beyond the arguments");
    std::string text = FormatValue(args[index], itemFormat);
    // A minimum width, counted in bytes of the text; longer text is never cut. For 42, "{0,5}"
    // pads on the left and "{0,-5}" on the right.
    size_t width = static_cast<size_t>(std::abs(alignment));
    if (text.size() < width) {
      if (alignment > 0)
        text.insert(0, width - text.size(), ' ');
      else
        text.append(width - text.size(), ' ');
    }
    out += text;
  }
  return out;
}

}  // namespace base
