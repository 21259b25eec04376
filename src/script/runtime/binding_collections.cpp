// System.Collections.Generic for scripts: List`1, Dictionary`2 and KeyValuePair`2. One C++ class
// serves every instance of a generic type; the instance's HostType travels with each object.
#include <algorithm>

#include "script/runtime/core_bindings.h"
#include "script/runtime/type_conversions.h"

namespace qob {

namespace {

// CheckIndex throws this for the list indexer and RemoveAt; Insert has a text of its own because
// its range is one wider.
const char kListIndexError[] =
    "Index was out of range. Must be non-negative and less than the size of the collection. "
    "(Parameter 'index')";
const char kModifiedError[] = "Collection was modified; enumeration operation may not execute.";

// A structure stored in or read from a collection is a copy, as a value type is.
ScriptValue CopyIfStruct(const ScriptValue& v) {
  // Objects, strings and numbers pass through as they are, so two collections can still share one
  // object; only structures are separated from the caller's variable.
  if (v.Kind() == ValueKind::Struct) return TypeConversions::ShallowCopyValues(v, ScriptValue());
  return v;
}

// Goes through the script's own == operator. Remove, Contains, IndexOf and ContainsValue search
// with it, while dictionary keys are matched by ScriptKeyEqual, which first demands the same type.
// An error raised by the operator passes on to the script.
bool ElementsEqual(const ScriptValue& a, const ScriptValue& b) {
  return TypeConversions::Operation(a, b, BinaryOp::Equal).AsBool();
}

size_t CheckIndex(const ScriptList& list, int32_t i) {
  // With three elements 0 to 2 pass, while 3 and -1 throw. The returned size_t can go straight to
  // Get, Set or RemoveAt.
  if (i < 0 || static_cast<size_t>(i) >= list.Count()) throw ScriptError(kListIndexError);
  return static_cast<size_t>(i);
}

ScriptValue ListValue(std::shared_ptr<ScriptList> list) {
  // The type is read before the call because the order in which arguments are evaluated is not
  // fixed: with both in one expression, the pointer could already have been moved from when
  // ScriptType was asked.
  const HostType* t = list->ScriptType();
  return ScriptValue::Object(t, std::move(list));
}

// Reverse and Sort work on this separate vector and write it back with Replace, so the list keeps
// its old order until the new one is complete.
std::vector<ScriptValue> Snapshot(const ScriptList& l) {
  std::vector<ScriptValue> all;
  all.reserve(l.Count());
  for (size_t i = 0; i < l.Count(); ++i) all.push_back(l.Get(i));
  return all;
}

// Writes by position and never changes the length, so the vector must not hold more elements than
// the list. Both callers pass a rearranged Snapshot of the same list.
void Replace(ScriptList& l, const std::vector<ScriptValue>& all) {
  for (size_t i = 0; i < all.size(); ++i) l.Set(i, all[i]);
}

// Sets up one instance of the generic type, with T as its element type. The C++ lambdas see
// elements as plain ScriptValue, so the Returns and ParamTypes calls that follow a member state
// the script types which its signature cannot show.
void FillList(bind::Class<ScriptList>& c) {
  HostType* self = c.Type();
  const HostType* T = self->GenericArguments()[0];
  self->AddInterface(TypeTable::Core().IEnumerable);
  self->SetEnumerator(
      [](const ScriptValue& seq, const std::function<bool(const ScriptValue&)>& visit) {
        auto& list = *static_cast<ScriptList*>(seq.RawPointer());
        // The counter is remembered before the first visit and compared after each one, so a loop
        // body that changes the list gets an error on return. A visitor that changes the list and
        // then returns false ends the walk first and sees no error.
        const uint64_t version = list.version;
        for (size_t i = 0; i < list.Count(); ++i) {
          if (!visit(list.Get(i))) return;
          if (list.version != version) throw ScriptError(kModifiedError);
        }
      });
  self->SetAdder([](const ScriptValue& coll, const ScriptValue& element) {
    static_cast<ScriptList*>(coll.RawPointer())->Add(CopyIfStruct(element));
  });
  const HostType* enumerable = TypeTable::Core().IEnumerable;
  c.Factory([self] { return std::make_shared<ScriptList>(self); })
      .Factory([self](int32_t capacity) {
        if (capacity < 0) {
          throw ScriptError("Non-negative number required. (Parameter 'capacity')");
        }
        auto list = std::make_shared<ScriptList>(self);
        // The capacity is only a hint, so at most 1,048,576 slots are reserved at once. A script
        // asking for 2,000,000,000 still gets an empty list, which grows as elements arrive.
        list->items.reserve(static_cast<size_t>(std::min(capacity, 1 << 20)));
        return list;
      })
      .Property("Count", [](const ScriptList& l) { return static_cast<int32_t>(l.Count()); })
      .Indexer([](const ScriptList& l, int32_t i) { return CopyIfStruct(l.Get(CheckIndex(l, i))); },
               [](ScriptList& l, int32_t i, const ScriptValue& v) {
                 // Assignment replaces an existing element and does not append: with three
                 // elements, index 3 throws.
                 l.Set(CheckIndex(l, i), CopyIfStruct(v));
               })
      .Returns(T)
      .Method("Add", [](ScriptList& l, const ScriptValue& v) { l.Add(CopyIfStruct(v)); })
      .ParamTypes({T})
      .Method("AddRange",
              [T](ScriptList& l, const ScriptValue& source) {
                if (source.IsNull())
                  throw ScriptError("Value cannot be null. (Parameter 'collection')");
                // The source is read to its end before the list is touched. This lets a list be
                // added to itself without changing under its own enumerator, and a conversion that
                // fails on a later element leaves the list as it was.
                std::vector<ScriptValue> added;
                source.GetType()->Enumerate(source, [&](const ScriptValue& v) {
                  added.push_back(CopyIfStruct(TypeConversions::ConvertType(v, T)));
                  return true;
                });
                for (const ScriptValue& v : added) l.Add(v);
              })
      .ParamTypes({enumerable})
      .Method(
          "Insert",
          [](ScriptList& l, int32_t i, const ScriptValue& v) {
            // An index equal to Count is allowed here and appends. With three elements 0 to 3 are
            // valid, which is why CheckIndex is not used.
            if (i < 0 || static_cast<size_t>(i) > l.Count()) {
              throw ScriptError("Index must be within the bounds of the List. (Parameter 'index')");
            }
            // The limit is tested before anything moves, and the size passed on is the one the
            // list would have reached.
            if (l.Count() >= kMaxCollectionElements) CollectionTooLarge(l.Count() + 1);
            l.Insert(static_cast<size_t>(i), CopyIfStruct(v));
          })
      .ParamTypes({TypeTable::Core().Int32, T})
      .Method("Remove",
              [](ScriptList& l, const ScriptValue& v) {
                // Takes out the first match and returns at once, so the loop never continues over
                // shifted positions. Removing 5 from 5, 7, 5 leaves 7, 5; the result is false when
                // nothing matches.
                for (size_t i = 0; i < l.Count(); ++i) {
                  if (ElementsEqual(l.Get(i), v)) {
                    l.RemoveAt(i);
                    return true;
                  }
                }
                return false;
              })
      .ParamTypes({T})
      .Method("RemoveAt", [](ScriptList& l, int32_t i) { l.RemoveAt(CheckIndex(l, i)); })
      .Method("Clear", [](ScriptList& l) { l.Clear(); })
      .Method("Contains",
              [](const ScriptList& l, const ScriptValue& v) {
                for (size_t i = 0; i < l.Count(); ++i) {
                  if (ElementsEqual(l.Get(i), v)) return true;
                }
                return false;
              })
      .ParamTypes({T})
      .Method("IndexOf",
              [](const ScriptList& l, const ScriptValue& v) {
                // The lowest matching index wins: looking for 5 in 5, 7, 5 gives 0, and a value
                // that is absent gives -1.
                for (size_t i = 0; i < l.Count(); ++i) {
                  if (ElementsEqual(l.Get(i), v)) return static_cast<int32_t>(i);
                }
                return -1;
              })
      .ParamTypes({T})
      .Method("Reverse",
              [](ScriptList& l) {
                std::vector<ScriptValue> all = Snapshot(l);
                std::reverse(all.begin(), all.end());
                Replace(l, all);
              })
      .Method("Sort",
              [](ScriptList& l) {
                // The sort needs a strict ordering, so equal elements must answer false both ways.
                // Nulls go first: null against 3 is true, 3 against null is false, and null
                // against null is false.
                auto less = [](const ScriptValue& a, const ScriptValue& b) {
                  if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
                  // Strings compare byte by byte, with no regard to language, so "B" (0x42) sorts
                  // before "a" (0x61).
                  if (a.IsString() && b.IsString()) return a.AsString() < b.AsString();
                  try {
                    return TypeConversions::Operation(a, b, BinaryOp::Less).AsBool();
                  } catch (const ScriptError&) {
                    // The operator's own error is kept as the inner exception, so the script can
                    // still see why the two elements could not be compared.
                    throw ScriptError("Failed to compare two elements in the array.",
                                      std::current_exception());
                  }
                };
                std::vector<ScriptValue> all = Snapshot(l);
                // Equal elements keep their relative order. If a comparison throws, Replace is not
                // reached and the list stays unsorted but whole.
                std::stable_sort(all.begin(), all.end(), less);
                Replace(l, all);
              })
      .Method("ToArray", [T](const ScriptList& l) {
        // The array gets its full length up front and is then filled by index. Structures are
        // copied, so editing an array element leaves the list alone.
        auto array = std::make_shared<ScriptArray>(
            T->MakeArrayType(1), std::vector<int64_t>{static_cast<int64_t>(l.Count())});
        for (size_t i = 0; i < l.Count(); ++i) array->Elements()[i] = CopyIfStruct(l.Get(i));
        return ScriptValue::Array(array);
      });
}

void FillDictionary(bind::Class<ScriptDictionary>& c) {
  HostType* self = c.Type();
  const HostType* K = self->GenericArguments()[0];
  const HostType* V = self->GenericArguments()[1];
  self->AddInterface(TypeTable::Core().IEnumerable);
  // The pair type is built once for this K and V and captured by the enumerator. Its definition
  // must already be in the type table, since the result of Find is used directly.
  const HostType* pairDef = TypeTable::Find("System.Collections.Generic.KeyValuePair`2");
  const HostType* pairArgs[] = {K, V};
  const HostType* pairType = pairDef->MakeGenericType(pairArgs);
  self->SetEnumerator(
      [pairType](const ScriptValue& seq, const std::function<bool(const ScriptValue&)>& visit) {
        auto& dict = *static_cast<ScriptDictionary*>(seq.RawPointer());
        const uint64_t version = dict.version;
        for (size_t i = 0; i < dict.entries.size(); ++i) {
          // Every step makes a new pair, so a visitor can keep one after the walk has moved on,
          // and changing a structure value in it does not reach the dictionary.
          auto box = std::make_shared<ScriptKeyValuePair>(
              ScriptKeyValuePair{dict.entries[i].first, CopyIfStruct(dict.entries[i].second)});
          if (!visit(ScriptValue::Struct(pairType, box))) return;
          // Overwriting the value of an existing key counts as a modification too, because Put
          // raises the version on both of its paths.
          if (dict.version != version) throw ScriptError(kModifiedError);
        }
      });
  c.Factory([self] { return std::make_shared<ScriptDictionary>(self); })
      .Property("Count",
                [](const ScriptDictionary& d) { return static_cast<int32_t>(d.entries.size()); })
      .Indexer(
          [](const ScriptDictionary& d, const ScriptValue& key) {
            // Reading a key that is absent is an error, while assigning through the same indexer
            // adds it. A null key is already refused inside Find.
            int64_t i = d.Find(key);
            if (i < 0) {
              throw ScriptError("The given key '" + key.ToString() +
                                "' was not present in the dictionary.");
            }
            return CopyIfStruct(d.entries[static_cast<size_t>(i)].second);
          },
          [](ScriptDictionary& d, const ScriptValue& key, const ScriptValue& v) {
            // The last argument separates assignment from Add: true overwrites an existing entry,
            // false makes Put throw on a duplicate.
            d.Put(key, v, true);
          })
      .ParamTypes({K})
      .Returns(V)
      .Method("Add", [](ScriptDictionary& d, const ScriptValue& k,
                        const ScriptValue& v) { d.Put(k, v, false); })
      .ParamTypes({K, V})
      .Method("Remove", [](ScriptDictionary& d, const ScriptValue& k) { return d.Remove(k); })
      .ParamTypes({K})
      .Method("ContainsKey",
              [](const ScriptDictionary& d, const ScriptValue& k) { return d.Find(k) >= 0; })
      .ParamTypes({K})
      .Method("ContainsValue",
              [](const ScriptDictionary& d, const ScriptValue& v) {
                // Values have no index, so this walks the entries and stops at the first match.
                return std::any_of(d.entries.begin(), d.entries.end(),
                                   [&](const auto& e) { return ElementsEqual(e.second, v); });
              })
      .ParamTypes({V})
      .Method("Clear", [](ScriptDictionary& d) { d.Clear(); })
      // Keys and Values are snapshots in entry order (lists of the key and value types).
      .Property("Keys",
                [K](const ScriptDictionary& d) {
                  auto list = MakeList(K);
                  for (const auto& e : d.entries) list->Add(e.first);
                  return ListValue(list);
                })
      .Property("Values", [V](const ScriptDictionary& d) {
        auto list = MakeList(V);
        for (const auto& e : d.entries) list->Add(CopyIfStruct(e.second));
        return ListValue(list);
      });
  const HostType* listOfK[] = {K};
  const HostType* listOfV[] = {V};
  const HostType* listDef = TypeTable::Find("System.Collections.Generic.List`1");
  // The getters return a plain ScriptValue, which says nothing of the list type, so the declared
  // type is set afterwards. This must follow the chain above, which creates both properties;
  // GetProperty hands out const, hence the cast.
  const_cast<HostProperty&>(*self->GetProperty("Keys")).propertyType =
      listDef->MakeGenericType(listOfK);
  const_cast<HostProperty&>(*self->GetProperty("Values")).propertyType =
      listDef->MakeGenericType(listOfV);
}

void FillPair(bind::Class<ScriptKeyValuePair>& c) {
  const HostType* K = c.Type()->GenericArguments()[0];
  const HostType* V = c.Type()->GenericArguments()[1];
  c.Field("key", &ScriptKeyValuePair::key, false)
      .Returns(K)
      .Field("value", &ScriptKeyValuePair::value, false)
      .Returns(V)
      .Property("Key", [](const ScriptKeyValuePair& p) { return p.key; })
      .Returns(K)
      .Property("Value", [](const ScriptKeyValuePair& p) { return CopyIfStruct(p.value); })
      .Returns(V)
      .Factory([](const ScriptValue& k, const ScriptValue& v) {
        return ScriptKeyValuePair{k, CopyIfStruct(v)};
      })
      .ParamTypes({K, V})
      .ToText([](const ScriptKeyValuePair& p) {
        // A pair of key 1 and value 2 prints as "[1, 2]".
        return "[" + p.key.ToString() + ", " + p.value.ToString() + "]";
      });
}

}  // namespace

// Keys that ScriptKeyEqual calls equal must hash alike, or a lookup would miss an entry that is
// there. The reverse is not needed: Int32 5 and Int64 5 share a hash through the default case and
// are told apart by type.
size_t ScriptKeyHash::operator()(const ScriptValue& v) const {
  switch (v.Kind()) {
    case ValueKind::Null:
      return 0;
    case ValueKind::String:
      return std::hash<std::string>{}(v.AsString());
    case ValueKind::Single:
    case ValueKind::Double: {
      // Zero and negative zero compare equal but differ in their bits, so both are given the same
      // hash explicitly.
      double d = v.AsDouble();
      return d == 0 ? 0 : std::hash<double>{}(d);
    }
    case ValueKind::Boolean:
      return v.AsBool() ? 1 : 2;
    case ValueKind::Struct:
    case ValueKind::Decimal:
      // Equal structures have equal fields and so the same text form.
      return std::hash<std::string>{}(v.ToString());
    case ValueKind::Object:
    case ValueKind::Array:
    case ValueKind::MethodGroup:
    case ValueKind::Function:
      return std::hash<const void*>{}(v.RawPointer());
    case ValueKind::Type:
      return std::hash<const void*>{}(v.AsType());
    default:
      return std::hash<int64_t>{}(v.AsInt64Bits());
  }
}

bool ScriptKeyEqual::operator()(const ScriptValue& a, const ScriptValue& b) const {
  // Keys of different types are different keys: Int32 1 and Int64 1 can stand side by side in one
  // dictionary.
  if (a.GetType() != b.GetType()) return false;
  if (a.IsString()) return a.AsString() == b.AsString();
  return TypeConversions::InstancesAreEqual(a, b);
}

int64_t ScriptDictionary::Find(const ScriptValue& key) const {
  // Put, Remove, ContainsKey and both indexer directions come through here, so this one test
  // refuses null keys for all of them.
  if (key.IsNull()) throw ScriptError("Value cannot be null. (Parameter 'key')");
  auto it = index_.find(key);
  return it == index_.end() ? -1 : static_cast<int64_t>(it->second);
}

void ScriptDictionary::Put(const ScriptValue& key, const ScriptValue& value, bool replace) {
  // On a duplicate that may not be replaced, the throw comes before any change. An overwrite keeps
  // the stored key and its place in the entry order, and does not count against the size limit.
  int64_t i = Find(key);
  if (i >= 0) {
    if (!replace) {
      throw ScriptError("An item with the same key has already been added. Key: " + key.ToString());
    }
    entries[static_cast<size_t>(i)].second = CopyIfStruct(value);
  } else {
    if (entries.size() >= kMaxCollectionElements) CollectionTooLarge(entries.size() + 1);
    // The key is copied too: a structure key must not change under the index.
    ScriptValue k = CopyIfStruct(key);
    entries.emplace_back(k, CopyIfStruct(value));
    // The entry goes in first, so its position is size minus one: the third entry is indexed as 2.
    // Every index_ value must equal the position of its key in entries.
    index_.emplace(k, entries.size() - 1);
  }
  ++version;
}

bool ScriptDictionary::Remove(const ScriptValue& key) {
  int64_t i = Find(key);
  if (i < 0) return false;
  // The index is cleaned while the entry still exists, because its stored key is used for the
  // erase. After the next line this position would hold the following entry.
  index_.erase(entries[static_cast<size_t>(i)].first);
  entries.erase(entries.begin() + i);
  // Later entries have moved down by one. Removing b from a, b, c, d takes c from 2 to 1 and d
  // from 3 to 2; the order is kept, at a cost that grows with the entries behind the removed one.
  for (size_t j = static_cast<size_t>(i); j < entries.size(); ++j) index_[entries[j].first] = j;
  ++version;
  return true;
}

void ScriptDictionary::Clear() {
  entries.clear();
  index_.clear();
  ++version;
}

const HostType* bind::ListTypeOf(const HostType* element) {
  const HostType* args[] = {element};
  return TypeTable::Find("System.Collections.Generic.List`1")->MakeGenericType(args);
}

// Builds the list's type from the element type on each call; the List definition must already be
// registered.
std::shared_ptr<ScriptList> MakeList(const HostType* elementType) {
  const HostType* args[] = {elementType};
  return std::make_shared<ScriptList>(
      TypeTable::Find("System.Collections.Generic.List`1")->MakeGenericType(args));
}

std::shared_ptr<ScriptDictionary> MakeDictionary(const HostType* keyType,
                                                 const HostType* valueType) {
  const HostType* args[] = {keyType, valueType};
  return std::make_shared<ScriptDictionary>(
      TypeTable::Find("System.Collections.Generic.Dictionary`2")->MakeGenericType(args));
}

void RegisterCollectionTypes() {
  // FillDictionary looks up the pair and list definitions by name, so both must be registered
  // before a dictionary instance is set up.
  bind::Generic<ScriptKeyValuePair>("System.Collections.Generic.KeyValuePair`2", 2, FillPair, true);
  bind::Generic<ScriptList>("System.Collections.Generic.List`1", 1, FillList);
  bind::Generic<ScriptDictionary>("System.Collections.Generic.Dictionary`2", 2, FillDictionary);
}

}  // namespace qob
