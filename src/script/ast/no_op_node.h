// What a using directive leaves in the tree: evaluates to null and does nothing else.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class NoOpNode : public ASTNode {
 public:
  NoOpNode() = default;
  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "NoOpNode"; }
};

}  // namespace qob
