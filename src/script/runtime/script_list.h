// ScriptList: the C++ side of System.Collections.Generic.List`1, one class for every element
// type. A plain list stores its elements as script values; a view (VectorListView) reads and
// writes a C++ std::vector field of a bound object in place, so a script that adds to
// `settings.Items` changes the game's own vector.
//
// Invariants: elements are held converted to the element type; every change bumps `version`,
// so an enumeration notices a list changed under it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/runtime/host_type.h"
#include "script/runtime/script_value.h"

namespace qob {

// Base for C++ classes whose script type is chosen per instance (the collections, whose one C++
// class serves every generic instance). Marshalling a shared_ptr to such an object uses
// ScriptType() as its runtime type.
class ScriptTyped {
 public:
  virtual ~ScriptTyped() = default;
  virtual const HostType* ScriptType() const = 0;
};

class ScriptList : public ScriptTyped {
 public:
  // [listType] is the List`1 instance this list belongs to (its first type argument is the
  // element type).
  explicit ScriptList(const HostType* listType) : type_(listType) {}

  const HostType* ScriptType() const override { return type_; }
  const HostType* ElementType() const { return type_->GenericArguments()[0]; }

  // Element access; indices are checked by the callers.
  virtual size_t Count() const { return items.size(); }
  virtual ScriptValue Get(size_t i) const { return items[i]; }
  virtual void Set(size_t i, const ScriptValue& v) {
    items[i] = v;
    ++version;
  }
  virtual void Insert(size_t i, const ScriptValue& v) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), v);
    ++version;
  }
  virtual void RemoveAt(size_t i) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    ++version;
  }
  virtual void Clear() {
    items.clear();
    ++version;
  }
  void Add(const ScriptValue& v) {
    if (Count() >= kMaxCollectionElements) [[unlikely]]
      CollectionTooLarge(Count() + 1);
    Insert(Count(), v);
  }

  // Storage of a plain list (a view keeps its elements elsewhere).
  std::vector<ScriptValue> items;
  uint64_t version = 0;

 private:
  const HostType* type_;
};

// A live List`1 view of a std::vector<E> owned by a bound object; [owner] keeps that object
// alive while a script holds the view. Elements cross as the binding marshals E.
template <class E, class M>
class VectorListView final : public ScriptList {
 public:
  VectorListView(const HostType* listType, std::shared_ptr<std::vector<E>> vec)
      : ScriptList(listType), vec_(std::move(vec)) {}

  size_t Count() const override { return vec_->size(); }
  ScriptValue Get(size_t i) const override { return M::ToScript((*vec_)[i]); }
  void Set(size_t i, const ScriptValue& v) override {
    (*vec_)[i] = M::FromScript(v);
    ++version;
  }
  void Insert(size_t i, const ScriptValue& v) override {
    vec_->insert(vec_->begin() + static_cast<std::ptrdiff_t>(i), M::FromScript(v));
    ++version;
  }
  void RemoveAt(size_t i) override {
    vec_->erase(vec_->begin() + static_cast<std::ptrdiff_t>(i));
    ++version;
  }
  void Clear() override {
    vec_->clear();
    ++version;
  }

 private:
  std::shared_ptr<std::vector<E>> vec_;
};

}  // namespace qob
