// x++ / x--: stores the changed value through the operand's Set and yields the old value. The
// operand's own sub-expressions (object, indices) are evaluated again for the write.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class PostOperatorNode : public ASTNode {
 public:
  PostOperatorNode(std::string operatorStr, ASTNodePtr expression)
      : operatorStr(std::move(operatorStr)), expression(std::move(expression)) {}

  std::string operatorStr;
  ASTNodePtr expression;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override { return "Operator: " + operatorStr; }
  const char* ClassName() const override { return "PostOperatorNode"; }
};

}  // namespace qob
