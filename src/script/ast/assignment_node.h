// target = value and the compound forms "+=", "-=", "*=", "/=", "&=", "|=". The right side is
// always evaluated first; "%=", "^=", "<<=" and ">>=" parse but fail when evaluated.
#pragma once

#include "script/ast/ast_node.h"
#include "script/runtime/type_conversions.h"

namespace qob {

class AssignmentNode : public ASTNode {
 public:
  AssignmentNode(std::string operatorStr, ASTNodePtr variable, ASTNodePtr expression);

  std::string operatorStr;
  ASTNodePtr variable;    // the target
  ASTNodePtr expression;  // the value

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override { return "Operator: " + operatorStr; }
  const char* ClassName() const override { return "AssignmentNode"; }

 private:
  // The binary operator of a compound form ("+" for "+="), "=" for a plain assignment, empty
  // for an operator that evaluation refuses.
  std::string _binaryOperator;
  BinaryOp _op = BinaryOp::Unknown;
};

}  // namespace qob
