// A prefix operator: "-", "!", "~", "++", "--". "+", "&" and "*" parse but fail when evaluated
// ("Unknown unary operator ..."), after their operand was evaluated.
#pragma once

#include "script/ast/ast_node.h"
#include "script/ast/identifier_node.h"

namespace qob {

class UnaryOperatorNode : public ASTNode {
 public:
  UnaryOperatorNode(std::string operatorStr, ASTNodePtr expression)
      : operatorStr(std::move(operatorStr)), expression(std::move(expression)) {
    const std::string& op = this->operatorStr;
    _op = op == "-"    ? Op::Negate
          : op == "!"  ? Op::Not
          : op == "~"  ? Op::Complement
          : op == "++" ? Op::Increment
          : op == "--" ? Op::Decrement
                       : Op::Other;
    _counter = dynamic_cast<IdentifierNode*>(this->expression.get());
  }

  std::string operatorStr;
  ASTNodePtr expression;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override { return "Operator: " + operatorStr; }
  const char* ClassName() const override { return "UnaryOperatorNode"; }

  // The operator decoded once, so evaluation switches instead of comparing text.
  enum class Op { Negate, Not, Complement, Increment, Decrement, Other };
  Op op() const { return _op; }
  // The operand's value moved one step by "++" or "--" (what the operator stores).
  ScriptValue Stepped(const ScriptValue& v) const;
  // The value of "-", "!" or "~" on [v]; any other operator fails as unknown.
  ScriptValue ValueOf(const ScriptValue& v) const;

 private:
  Op _op = Op::Other;
  IdentifierNode* _counter = nullptr;  // the operand when it is a name: a counter steps in place
};

}  // namespace qob
