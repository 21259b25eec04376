// continue: sets the continue flag up to the nearest loop context (a switch or call counts).
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class ContinueNode : public ASTNode {
 public:
  ContinueNode() = default;
  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "ContinueNode"; }
};

}  // namespace qob
