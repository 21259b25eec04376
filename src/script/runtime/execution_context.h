// The run-time scope of QobScript: a chain of contexts, each with its own variables and its own
// flow-control flags, through which break, continue and return travel upwards.
//
// Invariants: every context of a chain has the same ScriptContext; only the root (no parent)
// outlives a construct. Child contexts are made on the C++ stack for the length of a branch,
// loop, switch section or call. Variables live in a small flat list (scopes hold few
// variables; a map per call would cost more than it saves) whose first slots are inside the
// context, so that entering a function allocates nothing. Names are interned: a
// variable is found by comparing one pointer per variable on the way up the chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/script_value.h"

namespace qob {

class HostType;
class ScriptContext;

namespace detail {
// Moves on with every declaration anywhere; see ExecutionContext::DeclarationEpoch.
inline uint64_t g_declarationEpoch = 1;
}  // namespace detail

class LocalVariable {
 public:
  // Stores type and name, then the value (a structure is copied in, as SetValue does).
  // [name] is an interned name (ExecutionContext::InternName), so declaring copies no text.
  // Inline: every call declares its parameters through here, and the value is stored in
  // place rather than moved through a temporary.
  LocalVariable(const std::string* name, const HostType* type, ScriptValue&& value)
      : variableType(type),
        name(name),
        currentValue(value.IsStruct() ? ScriptValue() : std::move(value)) {
    // A moved-from value keeps its kind: only its reference went.
    if (value.IsStruct()) SetStruct(std::move(value));
  }
  LocalVariable(const std::string* name, const HostType* type, const ScriptValue& value)
      : variableType(type), name(name), currentValue(value.IsStruct() ? ScriptValue() : value) {
    if (value.IsStruct()) SetStruct(value);
  }

  // A structure value is copied into the variable's own storage; anything else is stored as is.
  void SetValue(ScriptValue val) {
    if (val.IsStruct()) {
      SetStruct(std::move(val));
      return;
    }
    currentValue = std::move(val);
  }

  const HostType* variableType;  // the declared type; System.Object for "$" globals
  const std::string* name;       // interned: lives for the process
  ScriptValue currentValue;

 private:
  // The copying half of SetValue, out of line: most stores are numbers and references.
  void SetStruct(ScriptValue val);
};

class ExecutionContext {
 public:
  // A root context of [parentContext] (no parent, neither flag).
  explicit ExecutionContext(ScriptContext* parentContext);
  // A child of [parent]; see CreateSubContext.
  ExecutionContext(ExecutionContext* parent, bool loop, bool call);
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;
  ExecutionContext(ExecutionContext&&) = delete;
  ExecutionContext& operator=(ExecutionContext&&) = delete;

  ScriptValue callerInstance;  // the object of the last method group looked up here
  // Distinct for every context made in the process: a method group value knows the context it
  // was read in even when a later context takes the same stack address.
  uint64_t serial() const { return _serial; }
  // Changes whenever any context declares a variable (which may shadow a name or move slots).
  // A name resolved from the context numbered serial() stays resolved to the same variable
  // while the epoch is unchanged: contexts keep their parents, and a live context's ancestors
  // are alive. Name nodes cache their variable on that pair.
  static uint64_t DeclarationEpoch() { return detail::g_declarationEpoch; }

  ExecutionContext& Top();
  // Sets the flag here and on each ancestor up to and including the first loop context.
  void Break();
  void Continue();
  void ResumeLoop() { _continue = false; }
  // Breaks up to the first call context, which receives [val]; without one the value is
  // dropped at the root.
  void Return(ScriptValue val);
  bool NeedBreak() const { return _break || _continue; }
  const ScriptValue& ReturnValue() const { return _returnValue; }
  bool BreakRequested() const { return _break; }
  // A new child with the same script context. Children must not outlive this context.
  ExecutionContext CreateSubContext(bool loop, bool call) {
    return ExecutionContext(this, loop, call);
  }

  // An interned name: equal names give the same pointer for the life of the process.
  using NameId = const std::string*;
  static NameId InternName(std::string_view name);
  // The interned name, or none when no variable of that name was ever declared.
  static NameId FindName(std::string_view name);

  // Stores [variable] here, or in Top() when its name starts with "$"; replaces a variable of
  // the same name in that context (keeping its position). [id] is the interned name when the
  // caller has it. Returns the stored variable (valid until the next declaration there).
  LocalVariable* DeclareVariable(LocalVariable variable, NameId id = nullptr);
  // The same for a variable named by the interned [id] (as InternName gives), built in its
  // place: calls declare their parameters this way without moving the variable around.
  LocalVariable* DeclareVariable(NameId id, const HostType* type, ScriptValue value);
  // A parameter of a call context that has no children yet, named by an interned name that is
  // not global and not yet declared here. No name can have found a variable through this
  // context so far, so no cached lookup changes and the declaration epoch stays.
  // [value] is an rvalue or a const lvalue, copied only at its final place.
  template <class Value>
  void DeclareParameter(NameId id, const HostType* type, Value&& value) {
    if (_localVariables.size() >= kIndexedFrom) [[unlikely]] {
      DeclareVariable(id, type, ScriptValue(std::forward<Value>(value)));
      return;
    }
    _localVariables.emplace_back(id, type, std::forward<Value>(value));
  }
  // The variable of that name here, else in the parents; none when no context has it.
  LocalVariable* GetVariable(std::string_view identifier);
  // Inline: every read and write of a variable walks this chain.
  LocalVariable* GetVariable(NameId id) {
    if (!id) return nullptr;
    for (ExecutionContext* c = this; c; c = c->_parentContext)
      if (LocalVariable* v = c->FindLocal(id)) return v;
    return nullptr;
  }
  // Only this context, no parents.
  LocalVariable* FindLocal(NameId id) {
    if (_index) [[unlikely]]
      return FindIndexed(id);
    for (Slot& slot : _localVariables)
      if (slot.id == id) return &slot.variable;
    return nullptr;
  }
  void ResetFlowControl();

  ScriptContext* scriptContext() const { return _parentScriptContext; }
  ExecutionContext* parent() const { return _parentContext; }
  size_t variableCount() const { return _localVariables.size(); }

 private:
  struct Slot {
    Slot(NameId id, LocalVariable variable) : id(id), variable(std::move(variable)) {}
    Slot(NameId id, const HostType* type, ScriptValue&& value)
        : id(id), variable(id, type, std::move(value)) {}
    Slot(NameId id, const HostType* type, const ScriptValue& value)
        : id(id), variable(id, type, value) {}
    NameId id;
    LocalVariable variable;
  };
  // The slots of one context in declaration order. The first few live in the context itself,
  // so a call's parameters and a loop's counter take no allocation and no pool; a context with
  // more moves them to the heap, as a vector grows (pointers to slots last until the next
  // declaration in that context).
  class SlotList {
   public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;
    ~SlotList() {
      clear();
      if (data_ != Inline()) ::operator delete(data_);
    }
    size_t size() const { return size_; }
    Slot* begin() { return data_; }
    Slot* end() { return data_ + size_; }
    Slot& operator[](size_t i) { return data_[i]; }
    Slot& back() { return data_[size_ - 1]; }
    template <class... Args>
    Slot& emplace_back(Args&&... args) {
      if (size_ == capacity_) Grow();
      Slot* slot = new (data_ + size_) Slot(std::forward<Args>(args)...);
      ++size_;
      return *slot;
    }
    void clear() {
      for (size_t i = 0; i < size_; ++i) data_[i].~Slot();
      size_ = 0;
    }

   private:
    static constexpr size_t kInline = 4;
    Slot* Inline() { return reinterpret_cast<Slot*>(inline_); }
    void Grow();

    alignas(Slot) unsigned char inline_[kInline * sizeof(Slot)];
    Slot* data_ = Inline();
    size_t size_ = 0;
    size_t capacity_ = kInline;
  };
  // Name → slot position, open addressing on the interned pointer: a read of a name in a large
  // context is a multiply, a shift and usually one probe. Names are never removed.
  class NameIndex {
   public:
    // Position of [id], or -1.
    int64_t Find(NameId id) const {
      for (size_t i = Home(id);; i = (i + 1) & mask_) {
        const Entry& e = entries_[i];
        if (e.id == id) return static_cast<int64_t>(e.position);
        if (!e.id) return -1;
      }
    }
    void Add(NameId id, size_t position);

   private:
    struct Entry {
      NameId id = nullptr;
      size_t position = 0;
    };
    size_t Home(NameId id) const {
      return static_cast<size_t>((reinterpret_cast<uintptr_t>(id) * 0x9E3779B97F4A7C15ull) >>
                                 shift_);
    }
    std::vector<Entry> entries_;
    size_t mask_ = 0;
    unsigned shift_ = 64;
    size_t count_ = 0;
  };
  // A context with more names than this (the root of a large configuration) finds them through
  // an index instead of the scan, so a read costs the same however many names were declared.
  static constexpr size_t kIndexedFrom = 16;
  LocalVariable* FindIndexed(NameId id);
  // Appends a new variable's slot, keeping the index; returns it.
  LocalVariable* Append(Slot slot);

  static uint64_t NextSerial() {
    static uint64_t next = 0;
    return ++next;
  }

  uint64_t _serial = NextSerial();
  ExecutionContext* _parentContext = nullptr;
  SlotList _localVariables;
  // Name → position in _localVariables; none until the context holds kIndexedFrom names.
  std::unique_ptr<NameIndex> _index;
  bool _loopContext = false;
  bool _callContext = false;
  ScriptContext* _parentScriptContext = nullptr;
  bool _break = false;
  bool _continue = false;
  ScriptValue _returnValue;
};

}  // namespace qob
