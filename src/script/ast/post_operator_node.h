// x++ / x--: stores the changed value through the operand's Set and yields the old value. The
// operand's own sub-expressions (object, indices) are evaluated again for the write.
#pragma once

#include "script/ast/ast_node.h"
#include "script/ast/identifier_node.h"

namespace qob {

class PostOperatorNode : public ASTNode {
 public:
  PostOperatorNode(std::string operatorStr, ASTNodePtr expression)
      : operatorStr(std::move(operatorStr)), expression(std::move(expression)) {
    _step = this->operatorStr == "++" ? 1 : this->operatorStr == "--" ? -1 : 0;
    _counter = dynamic_cast<IdentifierNode*>(this->expression.get());
  }

  std::string operatorStr;
  ASTNodePtr expression;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override { return "Operator: " + operatorStr; }
  const char* ClassName() const override { return "PostOperatorNode"; }
  // The step of a counter whose old value nobody reads (a loop's increment): true when the
  // counter moved in place; false, with nothing done, when the node must be evaluated.
  bool StepCounter(ExecutionContext& context);

 private:
  friend class FrameBuilder;
  // The operator decoded once: +1 for "++", -1 for "--", 0 for anything else (no write), so
  // a loop counter does not compare text on every step.
  int _step = 0;
  IdentifierNode* _counter = nullptr;  // the operand when it is a name: a counter steps in place
};

}  // namespace qob
