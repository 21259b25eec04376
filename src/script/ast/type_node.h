// A type named in the script, resolved when the tree was built; evaluates to the type value.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class TypeNode : public ASTNode {
 public:
  explicit TypeNode(HostTypeRef baseType) : baseType(baseType) {}

  HostTypeRef baseType;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "TypeNode"; }
};

}  // namespace qob
