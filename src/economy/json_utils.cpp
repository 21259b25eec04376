/*
 * Turns values into compact JSON text and reads typed members back out of a parsed document.
 * JsonWriter appends to one string; BeforeValue places the commas, using a flag per open container
 * and a flag set by Key, so calls must nest properly and each Key needs one value after it. The
 * json_read functions look a member up, check its type and either store it or throw through
 * WrongType. The JSONUtils functions at the end connect this to the platform's files and log.
 */
#include "economy/json_utils.h"

#include "platform/engine/log.h"
#include "platform/files.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>

namespace {

// Shortest round-trip text of [value], with a decimal point or an exponent always present and
// the exponent letter in capitals. Non-finite values have no JSON number form: they are written
// as the texts "NaN", "Infinity" and "-Infinity", which the reader accepts back.
template <class F>
std::string NumberText(F value) {
  // The quotes are part of the returned text, because callers append it to the output as it
  // stands.
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  char buffer[64];
  // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308, so
  // the buffer always suffices and ec needs no check.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  bool hasMark = false;
  for (char& c : text) {
    if (c == 'e') c = 'E';
    if (c == '.' || c == 'E') hasMark = true;
  }
  // 2.0 comes out of to_chars as "2" and becomes "2.0"; 1e20 comes out as "1e+20" and is already
  // marked by its exponent.
  if (!hasMark) text += ".0";
  return text;
}

// Length of the well-formed UTF-8 sequence at text[at] (the strict table of RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // tests below.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation bytes; none
  // of them can lead, so they end in the final else.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0, a second byte below A0 would encode something that fits in two bytes; after ED,
    // one above 9F would reach the surrogates from U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 90 starts at U+10000, the first code point that needs four bytes, and F4 8F ends at
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, since a sequence cut off by the end of the text would be
  // read past its end.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// A JSON string of [text]. Bytes that are not well-formed UTF-8 (a name taken from elsewhere in
// another encoding) are written as U+FFFD: a reader rejects a document holding them, and one
// such name must not make the whole save unreadable.
void AppendEscaped(std::string& out, std::string_view text) {
  out.push_back('"');
  for (size_t at = 0; at < text.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      size_t length = Utf8SequenceLength(text, at);
      if (length == 0) {
        // Only one byte is consumed here, so reading resumes at the next one: a lone E2 82 at the
        // end of the text gives two replacement characters.
        out += "\\ufffd";
      } else {
        out.append(text.substr(at, length));
        // The loop's own ++at supplies the last step: a three-byte sequence at 5 moves at to 7,
        // then to 8.
        at += length - 1;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

// Being noreturn lets callers use a value right after their check, and lets WholeNumber end
// without a return.
[[noreturn]] void WrongType(const char* name, const char* expected) {
  throw JsonFormatError(fmt::format("member \"{}\" is not {}", name, expected));
}

// The pointer refers into object and is valid only as long as it is. A member holding JSON null
// still gives a non-null pointer, so readers that allow null test for it themselves.
const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A JSON number, or one of the texts written for non-finite values.
bool ReadReal(const nlohmann::json& value, double& out) {
  // Integers pass too, so 2 reads as 2.0. When the result is false, out has not been touched.
  if (value.is_number()) {
    out = value.get<double>();
    return true;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "NaN")
      out = std::nan("");
    else if (text == "Infinity")
      out = HUGE_VAL;
    else if (text == "-Infinity")
      out = -HUGE_VAL;
    else
      return false;
    return true;
  }
  return false;
}

}  // namespace

// --- JsonWriter ---

void JsonWriter::BeforeValue() {
  // Key has already placed the comma before the name, so the value after the colon gets none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // For {"a":1,"b":2} the object's flag starts false: "a" gets no comma and sets it, then "b"
  // finds it set and gets one. At the top level the stack is empty and nothing is written.
  if (!needComma_.empty()) {
    if (needComma_.back()) text_.push_back(',');
    needComma_.back() = true;
  }
}

void JsonWriter::BeginObject() {
  // The object is itself a value of its parent, so this must run before the push; afterwards it
  // would mark the new object's flag instead of the parent's.
  BeforeValue();
  text_.push_back('{');
  needComma_.push_back(false);
}

void JsonWriter::EndObject() {
  // Needs a matching BeginObject, as popping an empty vector is undefined. The parent's flag was
  // already set when the object began.
  needComma_.pop_back();
  text_.push_back('}');
}

void JsonWriter::BeginArray() {
  BeforeValue();
  text_.push_back('[');
  needComma_.push_back(false);
}

void JsonWriter::EndArray() {
  needComma_.pop_back();
  text_.push_back(']');
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendEscaped(text_, name);
  text_.push_back(':');
  // Set last, because the BeforeValue call above would otherwise consume the flag meant for the
  // value.
  afterKey_ = true;
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  Raw(std::to_string(value));
}

void JsonWriter::UInt(uint64_t value) {
  BeforeValue();
  Raw(std::to_string(value));
}

void JsonWriter::Float(float value) {
  BeforeValue();
  // Formatted as a float, not widened first: 0.33f gives "0.33", whereas as a double it would give
  // "0.33000001311302185".
  Raw(FloatText(value));
}

void JsonWriter::Double(double value) {
  BeforeValue();
  Raw(DoubleText(value));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Raw(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  Raw("null");
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  AppendEscaped(text_, value);
}

void JsonWriter::String(const std::optional<std::string>& value) {
  // No text is written as null and an empty text as "", so the optional reader can tell them
  // apart.
  if (value)
    String(std::string_view(*value));
  else
    Null();
}

void JsonWriter::Huge(const HugeNumber& value) {
  // Built from the public calls, so comma handling also works when this follows a Key or sits in
  // an array.
  BeginObject();
  Key("mantis");
  Double(value.mantis);
  Key("exponent");
  UInt(value.exponent);
  EndObject();
}

void JsonWriter::Date(const base::DateTime& value) {
  String(value.ToIsoString());
}

std::string JsonWriter::FloatText(float value) {
  return NumberText(value);
}
std::string JsonWriter::DoubleText(double value) {
  return NumberText(value);
}

// --- readers ---

namespace json_read {

// An integer member; a number with a zero fraction (3.0) is accepted as the integer it is, as
// files written by other tools may hold one.
int64_t WholeNumber(const nlohmann::json& v, const char* name, int64_t lowest, int64_t highest) {
  // Must be tested first: is_number_integer is also true for unsigned values, and one above
  // INT64_MAX would turn negative in get<int64_t>. The lower bound needs no test here as long as
  // lowest is not above zero.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(highest)) WrongType(name, "in range");
    return static_cast<int64_t>(v.get<uint64_t>());
  }
  if (v.is_number_integer()) {
    int64_t value = v.get<int64_t>();
    if (value < lowest || value > highest) WrongType(name, "in range");
    return value;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The strict comparison with highest + 1 matters for int64: INT64_MAX rounds up to 2^63 as a
    // double, and 2^63 itself must be refused because it does not fit. 3.5 fails the trunc test
    // and ends in the error below.
    if (std::trunc(d) == d && d >= static_cast<double>(lowest) &&
        d < static_cast<double>(highest) + 1.0)
      return static_cast<int64_t>(d);
  }
  WrongType(name, "an integer");
}

void Int(const nlohmann::json& object, const char* name, int& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  out = static_cast<int>(WholeNumber(*v, name, INT32_MIN, INT32_MAX));
}

void Long(const nlohmann::json& object, const char* name, int64_t& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  out = WholeNumber(*v, name, INT64_MIN, INT64_MAX);
}

void Float(const nlohmann::json& object, const char* name, float& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  double d;
  // d is set whenever ReadReal succeeds, and WrongType never returns, so the cast below cannot see
  // an uninitialised value.
  if (!ReadReal(*v, d)) WrongType(name, "a number");
  out = static_cast<float>(d);
}

void Double(const nlohmann::json& object, const char* name, double& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  if (!ReadReal(*v, out)) WrongType(name, "a number");
}

void Bool(const nlohmann::json& object, const char* name, bool& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  if (!v->is_boolean()) WrongType(name, "true or false");
  out = v->get<bool>();
}

void String(const nlohmann::json& object, const char* name, std::optional<std::string>& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  // An explicit null clears the text, while an absent member keeps what out held.
  if (v->is_null()) {
    out.reset();
    return;
  }
  if (!v->is_string()) WrongType(name, "a string");
  out = v->get<std::string>();
}

void String(const nlohmann::json& object, const char* name, std::string& out) {
  // Seeded with the current text so that an absent member hands it back unchanged; a JSON null
  // ends as an empty string.
  std::optional<std::string> value = out;
  String(object, name, value);
  out = value.value_or(std::string());
}

HugeNumber HugeValue(const nlohmann::json& value, const char* name) {
  if (!value.is_object()) WrongType(name, "an object with \"mantis\" and \"exponent\"");
  // A missing part counts as 0, so an empty object reads as mantis 0 and exponent 0.
  double mantis = 0;
  uint64_t exponent = 0;
  if (auto it = value.find("mantis"); it != value.end()) {
    if (!ReadReal(*it, mantis)) WrongType(name, "a number in \"mantis\"");
  }
  if (auto it = value.find("exponent"); it != value.end()) {
    // Stricter than WholeNumber: both -1 and 3.0 are refused as an exponent.
    if (!it->is_number_unsigned()) WrongType(name, "an unsigned integer in \"exponent\"");
    exponent = it->get<uint64_t>();
  }
  return HugeNumber(mantis, exponent);
}

void Huge(const nlohmann::json& object, const char* name, HugeNumber& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  out = HugeValue(*v, name);
}

void Date(const nlohmann::json& object, const char* name, base::DateTime& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  // A JSON null is refused as well, since a date has no empty form here.
  if (!v->is_string()) WrongType(name, "a date text");
  std::optional<base::DateTime> date = base::DateTime::ParseIso(v->get_ref<const std::string&>());
  if (!date) WrongType(name, "an ISO 8601 date");
  out = *date;
}

void IntSet(const nlohmann::json& object, const char* name, std::set<int>& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v || v->is_null()) return;
  if (!v->is_array()) WrongType(name, "an array of integers");
  for (const nlohmann::json& item : *v) {
    // Adds to what the set already holds, and repeated numbers collapse: {1, 2} read with [2, 5]
    // gives {1, 2, 5}.
    out.insert(static_cast<int>(WholeNumber(item, name, INT32_MIN, INT32_MAX)));
  }
}

void IntArray(const nlohmann::json& object, const char* name,
              std::optional<std::vector<int>>& out) {
  const nlohmann::json* v = Member(object, name);
  if (!v) return;
  if (v->is_null()) {
    out.reset();
    return;
  }
  if (!v->is_array()) WrongType(name, "an array of integers");
  // Collected aside, so an item of the wrong type throws before out has changed.
  std::vector<int> values;
  values.reserve(v->size());
  for (const nlohmann::json& item : *v) {
    values.push_back(static_cast<int>(WholeNumber(item, name, INT32_MIN, INT32_MAX)));
  }
  out = std::move(values);
}

const nlohmann::json* ObjectArray(const nlohmann::json& object, const char* name) {
  const nlohmann::json* v = Member(object, name);
  if (!v || v->is_null()) return nullptr;
  if (!v->is_array()) WrongType(name, "an array of objects");
  // Checking each item up front lets callers read members without testing types again. The
  // returned pointer refers into object, and an empty array gives a non-null pointer.
  for (const nlohmann::json& item : *v) {
    if (!item.is_object()) WrongType(name, "an array of objects");
  }
  return v;
}

}  // namespace json_read

// --- JSONUtils ---

void JSONUtils::WriteText(const std::string& filePath, const std::string& text) {
  platform::Files::Instance().WriteData(filePath, text);
}

std::optional<std::string> JSONUtils::ReadTextLogged(const std::string& filePath) {
  engine::Log::Info("JSON> Loading " + filePath);
  const platform::Files& files = platform::Files::Instance();
  // Checked separately so that a missing file is an ordinary empty result, which LoadJson turns
  // into null, while a failed read of an existing file is left to throw.
  if (!files.DataExists(filePath)) {
    engine::Log::Info("JSON> File not found " + filePath);
    return std::nullopt;
  }
  return files.ReadData(filePath);
}

void JSONUtils::WarnParseFailure(const char* message) {
  engine::Log::Warning(std::string("Failed parsing json : ") + message);
}
