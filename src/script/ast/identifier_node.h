// A bare name. By its form: "@path" and any name containing "/" are scene paths; "$name" is a
// global variable of the root context (reading a missing one gives null); anything else is a
// variable, then a type, then a scene object of that name. Assigning creates only "$" globals.
//
// Scene names are looked up in the current world, inactive objects included and destroyed ones
// never; a scene path that finds nothing fails with "Invalid scene path " + the name as written.
#pragma once

#include "script/ast/ast_node.h"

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
  LocalVariable* VariableFor(ExecutionContext& context) const;
  // The value of that variable where it is stored (valid until the next declaration or
  // assignment); none when VariableFor finds none.
  const ScriptValue* PeekValue(ExecutionContext& context) const;

 private:
  enum class Form { ScenePathAt, ScenePath, Global, Plain };
  Form _form;
  const std::string* _nameId;  // the interned name: variable lookups compare pointers
  // A name that resolved to a type keeps it while the using table is unchanged.
  const HostType* _cachedType = nullptr;
  uint64_t _cachedTypeUsings = 0;
};

}  // namespace qob
