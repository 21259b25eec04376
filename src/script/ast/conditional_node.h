// if / else. The chosen branch runs in its own child context, so a variable declared inside an
// if branch is gone after it; either branch may be absent (an empty block builds to none).
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class ConditionalNode : public ASTNode {
 public:
  ConditionalNode(ASTNodePtr conditionExpression, ASTNodePtr thenStatement,
                  ASTNodePtr elseStatement)
      : conditionExpression(std::move(conditionExpression)),
        thenStatement(std::move(thenStatement)),
        elseStatement(std::move(elseStatement)) {}

  ASTNodePtr conditionExpression;
  ASTNodePtr thenStatement;
  ASTNodePtr elseStatement;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "ConditionalNode"; }
};

}  // namespace qob
