// The core binding modules that RegisterCoreTypes runs, in this order, and the collection
// classes behind System.Collections.Generic (so C++ code can build lists and dictionaries that
// scripts read).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "script/runtime/bind.h"
#include "script/runtime/script_list.h"

namespace qob {

void RegisterCollectionTypes();
void RegisterBignumTypes();
// The platform types; a no-op until the engine's headers provide them.
void RegisterEngineTypes();

// Key equality of dictionaries: text by content, structures field by field, numbers and
// enumerations by value, everything else by identity.
struct ScriptKeyHash {
  size_t operator()(const ScriptValue& v) const;
};
struct ScriptKeyEqual {
  bool operator()(const ScriptValue& a, const ScriptValue& b) const;
};

// System.Collections.Generic.Dictionary`2: entries in insertion order.
class ScriptDictionary : public ScriptTyped {
 public:
  explicit ScriptDictionary(const HostType* dictType) : type_(dictType) {}
  const HostType* ScriptType() const override { return type_; }
  const HostType* KeyType() const { return type_->GenericArguments()[0]; }
  const HostType* ValueType() const { return type_->GenericArguments()[1]; }

  // The entry index of [key], or -1.
  int64_t Find(const ScriptValue& key) const;
  // Adds or replaces; [replace] false raises for an existing key.
  void Put(const ScriptValue& key, const ScriptValue& value, bool replace);
  bool Remove(const ScriptValue& key);
  void Clear();

  std::vector<std::pair<ScriptValue, ScriptValue>> entries;
  uint64_t version = 0;

 private:
  const HostType* type_;
  std::unordered_map<ScriptValue, size_t, ScriptKeyHash, ScriptKeyEqual> index_;
};

// System.Collections.Generic.KeyValuePair`2, the element of a dictionary's enumeration.
struct ScriptKeyValuePair {
  ScriptValue key;
  ScriptValue value;
};

// A new empty List`1 of [elementType] / Dictionary`2 of the two types.
std::shared_ptr<ScriptList> MakeList(const HostType* elementType);
std::shared_ptr<ScriptDictionary> MakeDictionary(const HostType* keyType,
                                                 const HostType* valueType);

}  // namespace qob
