// break: sets the break flag up to the nearest loop context (a switch or call counts).
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class BreakNode : public ASTNode {
 public:
  BreakNode() = default;
  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "BreakNode"; }
};

}  // namespace qob
