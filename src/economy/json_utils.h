// The save file's JSON: a compact writer that puts every value in the save's own text form, the
// readers of member values, and the JSONUtils helpers that write and read whole objects.
//
// Text forms written: integers as JSON integers; floats and doubles in the shortest text that
// reads back to the same value of their own precision, always with a decimal point or an
// exponent ("2.0", "0.33", "1.5E+300"); HugeNumber as {"mantis":…,"exponent":…}; dates as ISO
// 8601 with their zone kind ("Z", "+02:00" or none); strings as JSON strings or null. No
// indentation, UTF-8 without byte-order mark.
//
// Reading is by member name: unknown members are ignored and missing ones leave the field as
// the empty constructor made it. A member of the wrong type (a text where a number belongs, a
// date that does not parse) is an error (JsonFormatError): the whole document is rejected
// rather than half-loaded.
//
// A type T takes part when it has `void WriteJson(JsonWriter&) const` and
// `void ReadJson(const nlohmann::json&)` and a public empty constructor.
#pragma once

#include "base/date_time.h"
#include "bignum/huge_number.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The next member's name; the value call that follows writes its value.
  void Key(std::string_view name);

  void Int(int64_t value);
  void UInt(uint64_t value);
  void Float(float value);
  void Double(double value);
  void Bool(bool value);
  void Null();
  void String(std::string_view value);
  void String(const std::string& value) { String(std::string_view(value)); }
  void String(const char* value) { String(std::string_view(value)); }
  void String(const std::optional<std::string>& value);
  void Huge(const HugeNumber& value);
  void Date(const base::DateTime& value);

  const std::string& Text() const { return text_; }

  // The number texts on their own (shared with tests and other writers).
  static std::string FloatText(float value);
  static std::string DoubleText(double value);

 private:
  void BeforeValue();
  void Raw(std::string_view text) { text_.append(text); }

  std::string text_;
  std::vector<bool> needComma_;  // per open container: a value was written already
  bool afterKey_ = false;
};

// Readers of one member of [object]; each leaves [out] unchanged when the member is absent and
// throws JsonFormatError naming the member when it has the wrong type.
namespace json_read {
void Int(const nlohmann::json& object, const char* name, int& out);
void Long(const nlohmann::json& object, const char* name, int64_t& out);
void Float(const nlohmann::json& object, const char* name, float& out);
void Double(const nlohmann::json& object, const char* name, double& out);
void Bool(const nlohmann::json& object, const char* name, bool& out);
void String(const nlohmann::json& object, const char* name, std::optional<std::string>& out);
void String(const nlohmann::json& object, const char* name, std::string& out);
void Huge(const nlohmann::json& object, const char* name, HugeNumber& out);
void Date(const nlohmann::json& object, const char* name, base::DateTime& out);
void IntSet(const nlohmann::json& object, const char* name, std::set<int>& out);
void IntArray(const nlohmann::json& object, const char* name, std::optional<std::vector<int>>& out);
// The member as an array of objects, or null when absent (a JSON null counts as absent).
const nlohmann::json* ObjectArray(const nlohmann::json& object, const char* name);
HugeNumber HugeValue(const nlohmann::json& value, const char* name);
}  // namespace json_read

class JSONUtils {
 public:
  // The object as JSON text.
  template <class T>
  static std::string ToJson(const T& obj) {
    JsonWriter writer;
    obj.WriteJson(writer);
    return writer.Text();
  }

  // Writes [obj] to the data directory joined with [filePath], replacing the file atomically.
  // Errors (no access, disk full, a path leaving the data directory) reach the caller as
  // platform::FileError.
  template <class T>
  static void SaveJson(const T& obj, const std::string& filePath) {
    WriteText(filePath, ToJson(obj));
  }

  // Logs "JSON> Loading " + filePath; a missing file logs "JSON> File not found " + filePath
  // and gives null. Read and parse errors are not caught here: they reach the caller
  // (nlohmann::json::exception, JsonFormatError, platform::FileError).
  // [newArgs] are given to T's constructor, which makes the values of members the file lacks.
  template <class T, class... A>
  static std::unique_ptr<T> LoadJson(const std::string& filePath, A&&... newArgs) {
    std::optional<std::string> text = ReadTextLogged(filePath);
    if (!text) return nullptr;
    return Parse<T>(*text, std::forward<A>(newArgs)...);
  }

  // The object read from [json], or null after the warning "Failed parsing json : " + message.
  template <class T>
  static std::unique_ptr<T> FromJson(std::string_view json) {
    try {
      return Parse<T>(json);
    } catch (const std::exception& e) {
      WarnParseFailure(e.what());
      return nullptr;
    }
  }

  // Reads [json] into a fresh T (made from [newArgs]); throws on any error.
  template <class T, class... A>
  static std::unique_ptr<T> Parse(std::string_view json, A&&... newArgs) {
    nlohmann::json document = nlohmann::json::parse(json);
    if (!document.is_object()) throw JsonFormatError("the document is not a JSON object");
    auto result = std::make_unique<T>(std::forward<A>(newArgs)...);
    result->ReadJson(document);
    return result;
  }

 private:
  static void WriteText(const std::string& filePath, const std::string& text);
  static std::optional<std::string> ReadTextLogged(const std::string& filePath);
  static void WarnParseFailure(const char* message);
};
