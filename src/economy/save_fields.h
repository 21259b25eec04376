// One list of fields per save record, walked by the JSON writer, the JSON reader and the script
// binding, so a field is added in one place and the three never disagree.
//
// A record lists its own fields (not its base's) in declaration order, which is the order of
// the file's members and of the script registration:
//
//   template <class V> static void Fields(V&& field) {
//     field("ObjectId", &PrinterSceneSave::ObjectId);
//     ...
//   }
//
// Field kinds: int, int64_t, float, double, bool, std::string, std::optional<std::string>,
// HugeNumber, base::DateTime, std::set<int>, std::optional<std::vector<int>> (null until set),
// and std::vector<R> of a record R that has Fields itself (written as an array of objects).
#pragma once

#include "economy/json_utils.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace save_fields {

template <class T>
struct IsRecordList : std::false_type {};
template <class R>
struct IsRecordList<std::vector<R>> : std::true_type {
  using Record = R;
};

template <class F>
void WriteValue(JsonWriter& w, const F& value);

// The members of [record]'s own field list, without the object braces.
template <class Record, class T>
void WriteMembers(JsonWriter& w, const T& record) {
  Record::Fields([&](const char* name, auto member) {
    w.Key(name);
    WriteValue(w, record.*member);
  });
}

template <class F>
void WriteValue(JsonWriter& w, const F& value) {
  if constexpr (std::is_same_v<F, bool>) {
    w.Bool(value);
  } else if constexpr (std::is_same_v<F, int> || std::is_same_v<F, int64_t>) {
    w.Int(value);
  } else if constexpr (std::is_same_v<F, float>) {
    w.Float(value);
  } else if constexpr (std::is_same_v<F, double>) {
    w.Double(value);
  } else if constexpr (std::is_same_v<F, std::string> ||
                       std::is_same_v<F, std::optional<std::string>>) {
    w.String(value);
  } else if constexpr (std::is_same_v<F, HugeNumber>) {
    w.Huge(value);
  } else if constexpr (std::is_same_v<F, base::DateTime>) {
    w.Date(value);
  } else if constexpr (std::is_same_v<F, std::set<int>>) {
    w.BeginArray();
    for (int item : value) w.Int(item);
    w.EndArray();
  } else if constexpr (std::is_same_v<F, std::optional<std::vector<int>>>) {
    if (!value) {
      w.Null();
      return;
    }
    w.BeginArray();
    for (int item : *value) w.Int(item);
    w.EndArray();
  } else {
    static_assert(IsRecordList<F>::value, "a save field of a kind the save file has no form for");
    using R = typename IsRecordList<F>::Record;
    w.BeginArray();
    for (const R& item : value) {
      w.BeginObject();
      WriteMembers<R>(w, item);
      w.EndObject();
    }
    w.EndArray();
  }
}

template <class F>
void ReadValue(const nlohmann::json& o, const char* name, F& out);

// Assigns every member of [o] that [record]'s own field list names; others are left alone.
template <class Record, class T>
void ReadMembers(const nlohmann::json& o, T& record) {
  Record::Fields([&](const char* name, auto member) { ReadValue(o, name, record.*member); });
}

template <class F>
void ReadValue(const nlohmann::json& o, const char* name, F& out) {
  using namespace json_read;
  if constexpr (std::is_same_v<F, bool>) {
    Bool(o, name, out);
  } else if constexpr (std::is_same_v<F, int>) {
    Int(o, name, out);
  } else if constexpr (std::is_same_v<F, int64_t>) {
    Long(o, name, out);
  } else if constexpr (std::is_same_v<F, float>) {
    Float(o, name, out);
  } else if constexpr (std::is_same_v<F, double>) {
    Double(o, name, out);
  } else if constexpr (std::is_same_v<F, std::string> ||
                       std::is_same_v<F, std::optional<std::string>>) {
    String(o, name, out);
  } else if constexpr (std::is_same_v<F, HugeNumber>) {
    Huge(o, name, out);
  } else if constexpr (std::is_same_v<F, base::DateTime>) {
    Date(o, name, out);
  } else if constexpr (std::is_same_v<F, std::set<int>>) {
    IntSet(o, name, out);
  } else if constexpr (std::is_same_v<F, std::optional<std::vector<int>>>) {
    IntArray(o, name, out);
  } else {
    static_assert(IsRecordList<F>::value, "a save field of a kind the save file has no form for");
    using R = typename IsRecordList<F>::Record;
    // A list made by the constructor is filled with the file's elements.
    if (const nlohmann::json* list = ObjectArray(o, name)) {
      for (const nlohmann::json& item : *list) {
        R record;
        ReadMembers<R>(item, record);
        out.push_back(std::move(record));
      }
    }
  }
}

}  // namespace save_fields
