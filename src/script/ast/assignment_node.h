// target = value and the compound forms "+=", "-=", "*=", "/=", "&=", "|=". The right side is
// always evaluated first; "%=", "^=", "<<=" and ">>=" parse but fail when evaluated.
//
// Text built a piece at a time (s += p, s = s + p, with s a variable) grows in the variable's
// own buffer when no other value shares that text, so a loop of n appends costs O(n) in all,
// not O(n^2). Only these two shapes qualify: in them the piece is evaluated before the text
// changes and nothing can fail after it, so no script can tell the difference.
#pragma once

#include "script/ast/ast_node.h"
#include "script/runtime/type_conversions.h"

namespace qob {

class IdentifierNode;
class MemberAccessNode;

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
  friend class FrameBuilder;
  // The binary operator of a compound form ("+" for "+="), "=" for a plain assignment, empty
  // for an operator that evaluation refuses.
  std::string _binaryOperator;
  BinaryOp _op = BinaryOp::Unknown;
  IdentifierNode* _targetName = nullptr;      // the target when it is a plain or "$" name
  MemberAccessNode* _targetMember = nullptr;  // the target when it is a member access
};

}  // namespace qob
