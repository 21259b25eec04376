// A bare name. By its form: "@path" and any name containing "/" are scene paths; "$name" is a
// global variable of the root context (reading a missing one gives null); anything else is a
// variable, then a type, then a scene object of that name. Assigning creates only "$" globals.
//
// Scene names are looked up in the current world, inactive objects included and destroyed ones
// never; a scene path that finds nothing fails with "Invalid scene path " + the name as written.
#pragma once

#include "script/ast/ast_node.h"
#include "script/runtime/execution_context.h"

namespace qob {

class LocalVariable;

class IdentifierNode : public ASTNode {
 public:
  explicit IdentifierNode(std::string name);

  std::string name;  // exactly as written, with any "$", "@" or "/"

  ScriptValue _Evaluate(ExecutionContext& context) override;
  ScriptValue _Set(const ScriptValue& value, ExecutionContext& context) override;
  std::string ErrorContext() const override {
    return "Identifier: " + (name.empty() ? std::string("null") : name);
  }
  const char* ClassName() const override { return "IdentifierNode"; }
  // The variable the name reads and writes (a "$" global in the root context, else the nearest
  // declaration); none for a scene path or a name that no context declares.
  // Inline: every read and write of a name comes here, and a name met again in the same
  // context with no declaration since is answered from the node's cache.
  [[gnu::always_inline]] LocalVariable* VariableFor(ExecutionContext& context) const {
    if (_cacheSerial == context.serial() && _cacheEpoch == ExecutionContext::DeclarationEpoch())
      return _cacheVariable;
    return FindVariable(context);
  }
  // The value of that variable where it is stored (valid until the next declaration or
  // assignment); none when VariableFor finds none.
  [[gnu::always_inline]] const ScriptValue* PeekValue(ExecutionContext& context) const {
    LocalVariable* v = VariableFor(context);
    return v ? &v->currentValue : nullptr;
  }
  // Set, without the node call when the value is already of the variable's type (no
  // conversion, no copy of a structure, nothing that can fail): what an assignment to a name
  // nearly always stores.
  ScriptValue Assign(const ScriptValue& value, ExecutionContext& context) {
    LocalVariable* v = VariableFor(context);
    if (v && !value.IsStruct() && (!v->variableType || value.GetType() == v->variableType)) {
      v->currentValue = value;
      return value;
    }
    return Set(value, context);
  }

 private:
  friend class FrameBuilder;
  enum class Form { ScenePathAt, ScenePath, Global, Plain };
  Form _form;
  const std::string* _nameId;  // the interned name: variable lookups compare pointers
  // A name that resolved to a type keeps it while the using table is unchanged.
  const HostType* _cachedType = nullptr;
  uint64_t _cachedTypeUsings = 0;
  // The variable (or none) the name found from the context numbered _cacheSerial at
  // declaration epoch _cacheEpoch; see ExecutionContext::DeclarationEpoch.
  mutable uint64_t _cacheSerial = 0;
  mutable uint64_t _cacheEpoch = 0;
  mutable LocalVariable* _cacheVariable = nullptr;
  // The lookup behind VariableFor; fills the cache. Inline: in a function every call starts
  // from a fresh context, so its names come here each time.
  LocalVariable* FindVariable(ExecutionContext& context) const {
    LocalVariable* v = nullptr;
    if (_form == Form::Plain)
      v = context.GetVariable(_nameId);
    else if (_form == Form::Global)
      v = context.Top().FindLocal(_nameId);
    _cacheSerial = context.serial();
    _cacheEpoch = ExecutionContext::DeclarationEpoch();
    _cacheVariable = v;
    return v;
  }
};

}  // namespace qob
