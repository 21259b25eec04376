// A declaration: T name [= init]. The initializer runs before the variable exists (so it sees an
// outer variable of the same name) and converts to T; without one a value type starts at its
// default and anything else at null. Redeclaring a name in the same context replaces it.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class LocalVariableDefinition : public ASTNode {
 public:
  LocalVariableDefinition(HostTypeRef variableType, std::string identifier, ASTNodePtr initializer)
      : variableType(variableType),
        identifier(std::move(identifier)),
        initializer(std::move(initializer)) {}

  HostTypeRef variableType;
  std::string identifier;
  ASTNodePtr initializer;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "LocalVariableDefinition"; }

 private:
  const std::string* _id = nullptr;  // the interned identifier, filled on first evaluation
};

}  // namespace qob
