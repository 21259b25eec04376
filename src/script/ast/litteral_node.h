// A literal, converted to its value once when the tree is built.
#pragma once

#include "script/ast/ast_node.h"
#include "script/runtime/script_value.h"

namespace qob {

class LitteralNode : public ASTNode {
 public:
  explicit LitteralNode(ScriptValue value) : value(std::move(value)) {}

  ScriptValue value;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "LitteralNode"; }
};

}  // namespace qob
