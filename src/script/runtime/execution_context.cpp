// Scope chain of the interpreter: variables per context and the flow flags that carry break,
// continue and return upwards to the construct that stops them.
#include "script/runtime/execution_context.h"

#include <unordered_set>

#include "script/runtime/eval_support.h"

namespace qob {

void LocalVariable::SetStruct(ScriptValue val) {
  // The variable owns its structure: copy into the storage it already has (or a fresh box), so
  // later writes through the source do not show here.
  currentValue = eval::ShallowCopyValues(val, currentValue);
}

ExecutionContext::ExecutionContext(ScriptContext* parentContext)
    : _parentScriptContext(parentContext) {}

ExecutionContext::ExecutionContext(ExecutionContext* parent, bool loop, bool call)
    : _parentContext(parent),
      _loopContext(loop),
      _callContext(call),
      _parentScriptContext(parent->_parentScriptContext) {}

ExecutionContext& ExecutionContext::Top() {
  ExecutionContext* c = this;
  while (c->_parentContext) c = c->_parentContext;
  return *c;
}

void ExecutionContext::Break() {
  for (ExecutionContext* c = this; c; c = c->_parentContext) {
    c->_break = true;
    if (c->_loopContext) return;
  }
}

void ExecutionContext::Continue() {
  for (ExecutionContext* c = this; c; c = c->_parentContext) {
    c->_continue = true;
    if (c->_loopContext) return;
  }
}

void ExecutionContext::Return(ScriptValue val) {
  for (ExecutionContext* c = this; c; c = c->_parentContext) {
    c->_break = true;
    if (c->_callContext) {
      c->_returnValue = std::move(val);
      return;
    }
  }
}

namespace {

// Interned names live for the process, like the trees that mention them.
struct NameTable {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> names;
};
NameTable& Names() {
  static auto* table = new NameTable();
  return *table;
}

}  // namespace

ExecutionContext::NameId ExecutionContext::InternName(std::string_view name) {
  auto& names = Names().names;
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name).first;
  return &*it;
}

ExecutionContext::NameId ExecutionContext::FindName(std::string_view name) {
  auto& names = Names().names;
  auto it = names.find(name);
  return it == names.end() ? nullptr : &*it;
}

LocalVariable* ExecutionContext::DeclareVariable(LocalVariable variable, NameId id) {
  ++detail::g_declarationEpoch;
  ExecutionContext& target =
      (!variable.name->empty() && (*variable.name)[0] == '$') ? Top() : *this;
  if (!id) id = variable.name;
  if (LocalVariable* existing = target.FindLocal(id)) {
    // Replaced in place: the position of a name in its context never changes.
    *existing = std::move(variable);
    return existing;
  }
  return target.Append(Slot(id, std::move(variable)));
}

LocalVariable* ExecutionContext::FindIndexed(NameId id) {
  // No variable has the null name (one never interned), and the index's empty entries do.
  if (!id) return nullptr;
  const int64_t position = _index->Find(id);
  return position < 0 ? nullptr : &_localVariables[static_cast<size_t>(position)].variable;
}

void ExecutionContext::NameIndex::Add(NameId id, size_t position) {
  if ((count_ + 1) * 2 > entries_.size()) {
    // Kept at most half full, so probes stay short; growing places every name again.
    std::vector<Entry> old = std::move(entries_);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    entries_.assign(size, Entry{});
    mask_ = size - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(size));
    count_ = 0;
    for (const Entry& e : old)
      if (e.id) Add(e.id, e.position);
  }
  size_t i = Home(id);
  while (entries_[i].id) i = (i + 1) & mask_;
  entries_[i] = Entry{id, position};
  ++count_;
}

void ExecutionContext::SlotList::Grow() {
  const size_t capacity = capacity_ * 2;
  Slot* grown = static_cast<Slot*>(::operator new(capacity * sizeof(Slot)));
  for (size_t i = 0; i < size_; ++i) {
    new (grown + i) Slot(std::move(data_[i]));
    data_[i].~Slot();
  }
  if (data_ != Inline()) ::operator delete(data_);
  data_ = grown;
  capacity_ = capacity;
}

LocalVariable* ExecutionContext::Append(Slot slot) {
  _localVariables.emplace_back(std::move(slot));
  if (_index) {
    _index->Add(_localVariables.back().id, _localVariables.size() - 1);
  } else if (_localVariables.size() > kIndexedFrom) {
    _index = std::make_unique<NameIndex>();
    for (size_t i = 0; i < _localVariables.size(); ++i) _index->Add(_localVariables[i].id, i);
  }
  return &_localVariables.back().variable;
}

LocalVariable* ExecutionContext::DeclareVariable(NameId id, const HostType* type,
                                                 ScriptValue value) {
  ++detail::g_declarationEpoch;
  ExecutionContext& target = (!id->empty() && (*id)[0] == '$') ? Top() : *this;
  if (LocalVariable* existing = target.FindLocal(id)) {
    *existing = LocalVariable(id, type, std::move(value));
    return existing;
  }
  if (!target._index && target._localVariables.size() < kIndexedFrom) {
    // The common case (parameters of a call) is built in place.
    target._localVariables.emplace_back(id, type, std::move(value));
    return &target._localVariables.back().variable;
  }
  return target.Append(Slot(id, type, std::move(value)));
}

LocalVariable* ExecutionContext::GetVariable(std::string_view identifier) {
  return GetVariable(FindName(identifier));
}

void ExecutionContext::ResetFlowControl() {
  _break = false;
  _continue = false;
  _returnValue = ScriptValue();
}

}  // namespace qob
