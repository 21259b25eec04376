// Scope chain of the interpreter: variables per context and the flow flags that carry break,
// continue and return upwards to the construct that stops them.
#include "script/runtime/execution_context.h"

#include "script/runtime/eval_support.h"

namespace qob {

LocalVariable::LocalVariable(std::string identifier, const HostType* type, ScriptValue value)
    : variableType(type), identifier(std::move(identifier)) {
  SetValue(std::move(value));
}

void LocalVariable::SetValue(ScriptValue val) {
  // The variable owns its structure: copy into the storage it already has (or a fresh box), so
  // later writes through the source do not show here.
  if (val.IsStruct()) val = eval::ShallowCopyValues(val, currentValue);
  currentValue = std::move(val);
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

LocalVariable* ExecutionContext::DeclareVariable(LocalVariable variable) {
  ExecutionContext& target = (!variable.identifier.empty() && variable.identifier[0] == '$')
                                 ? Top()
                                 : *this;
  size_t hash = HashName(variable.identifier);
  for (Slot& slot : target._localVariables) {
    if (slot.hash == hash && slot.variable.identifier == variable.identifier) {
      // Replaced in place: the position of a name in its context never changes.
      slot.variable = std::move(variable);
      return &slot.variable;
    }
  }
  if (target._localVariables.empty()) target._localVariables.reserve(4);
  target._localVariables.push_back(Slot{hash, std::move(variable)});
  return &target._localVariables.back().variable;
}

LocalVariable* ExecutionContext::FindLocal(std::string_view identifier, size_t hash) {
  for (Slot& slot : _localVariables)
    if (slot.hash == hash && slot.variable.identifier == identifier) return &slot.variable;
  return nullptr;
}

LocalVariable* ExecutionContext::GetVariable(std::string_view identifier, size_t hash) {
  for (ExecutionContext* c = this; c; c = c->_parentContext)
    if (LocalVariable* v = c->FindLocal(identifier, hash)) return v;
  return nullptr;
}

LocalVariable* ExecutionContext::GetVariable(std::string_view identifier) {
  return GetVariable(identifier, HashName(identifier));
}

void ExecutionContext::ResetFlowControl() {
  _break = false;
  _continue = false;
  _returnValue = ScriptValue();
}

}  // namespace qob
