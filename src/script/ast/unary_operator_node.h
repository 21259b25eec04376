// A prefix operator: "-", "!", "~", "++", "--". "+", "&" and "*" parse but fail when evaluated
// ("Unknown unary operator ..."), after their operand was evaluated.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class UnaryOperatorNode : public ASTNode {
 public:
  UnaryOperatorNode(std::string operatorStr, ASTNodePtr expression)
      : operatorStr(std::move(operatorStr)), expression(std::move(expression)) {}

  std::string operatorStr;
  ASTNodePtr expression;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override { return "Operator: " + operatorStr; }
  const char* ClassName() const override { return "UnaryOperatorNode"; }
};

}  // namespace qob
