// c ? a : b: only the chosen side is evaluated.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

// Also serves as the null guard of x?[i], where condition and trueExpression hold the same x node:
// a non-null x is evaluated twice, and changing that node through one child changes the other.
class ConditionalExpression : public ASTNode {
 public:
  ConditionalExpression(ASTNodePtr condition, ASTNodePtr trueExpression, ASTNodePtr falseExpression)
      : condition(std::move(condition)),
        trueExpression(std::move(trueExpression)),
        falseExpression(std::move(falseExpression)) {}

  ASTNodePtr condition;
  ASTNodePtr trueExpression;
  ASTNodePtr falseExpression;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "ConditionalExpression"; }
};

}  // namespace qob
