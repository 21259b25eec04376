// if / else. The chosen branch runs in its own child context, so a variable declared inside an
// if branch is gone after it; either branch may be absent (an empty block builds to none).
// A branch that is a lone break, continue or return of a name or literal (if (n < 2) return n;)
// can declare nothing and look nothing up in its own context, so it runs in the enclosing one:
// the flags it sets reach the same contexts, and the child would only cost its making.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class ConditionalNode : public ASTNode {
 public:
  ConditionalNode(ASTNodePtr conditionExpression, ASTNodePtr thenStatement,
                  ASTNodePtr elseStatement)
      : conditionExpression(std::move(conditionExpression)),
        thenStatement(std::move(thenStatement)),
        elseStatement(std::move(elseStatement)) {
    _thenNeedsContext = NeedsContext(this->thenStatement);
    _elseNeedsContext = NeedsContext(this->elseStatement);
    _test = QuickChild::Of(this->conditionExpression);
    _executes = true;
  }

  ASTNodePtr conditionExpression;
  ASTNodePtr thenStatement;
  ASTNodePtr elseStatement;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  void _Execute(ExecutionContext& context) override;
  const char* ClassName() const override { return "ConditionalNode"; }

 private:
  // Whether [branch] needs a context of its own; decided at construction.
  static bool NeedsContext(const ASTNodePtr& branch);
  bool _thenNeedsContext = true;
  bool _elseNeedsContext = true;
  QuickChild _test;
};

}  // namespace qob
