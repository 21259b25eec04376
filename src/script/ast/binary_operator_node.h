// A two-operand operator ("+", "&&", "is", ...). The tree builder makes chains lean left, so
// 1 + 2 + 3 is ((1 + 2) + 3). "&&" and "||" short-circuit; "is" and "as" take a TypeNode on the
// right; "??" yields its left side unless that is null, evaluating the right side only then;
// every other operator goes through TypeConversions::Operation.
#pragma once

#include "script/ast/ast_node.h"
#include "script/ast/identifier_node.h"
#include "script/runtime/type_conversions.h"

namespace qob {

class MemberAccessNode;

class BinaryOperatorNode : public ASTNode {
 public:
  BinaryOperatorNode(std::string operatorStr, ASTNodePtr expressionA, ASTNodePtr expressionB);

  std::string operatorStr;
  ASTNodePtr expressionA;
  ASTNodePtr expressionB;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override;
  const char* ClassName() const override { return "BinaryOperatorNode"; }

  // The operator decoded once at construction, so evaluation switches on it instead of
  // comparing text.
  enum class Kind { And, Or, Is, As, Coalesce, Other };
  Kind kind() const { return _kind; }
  BinaryOp op() const { return _op; }

  // Set by the assignment x = x + e that owns this node: the sum may then grow x's text in
  // place (see AssignmentNode).
  void AppendsToItsOperand() { _appendsToOperand = true; }

  // When both operands are names or literals holding primitive values, those values where
  // they are stored (no node call, no copy), and true: the caller applies op() itself and so
  // makes the result in its own return slot. False, with nothing done, for any other shape;
  // the caller then evaluates the ordinary way.
  // Inline, defined with the evaluator's helpers (eval_support.h): loop conditions and the
  // operands of most expressions come here.
  inline bool PrimitiveOperands(ExecutionContext& context, const ScriptValue*& a,
                                const ScriptValue*& b);

 private:
  friend class FrameBuilder;
  Kind _kind;
  BinaryOp _op;
  bool _appendsToOperand = false;
  // Operands that are a name or a literal are read where they are, without a copy or a call:
  // the two operands of most comparisons and counters. Set at construction.
  IdentifierNode* _nameA = nullptr;
  IdentifierNode* _nameB = nullptr;
  const ScriptValue* _literalA = nullptr;
  const ScriptValue* _literalB = nullptr;
  // Kind::Other with a name or a literal on each side: PrimitiveOperands may answer.
  bool _operands = false;
  MemberAccessNode* _fieldA = nullptr;  // the left operand when it is a member access
};

}  // namespace qob
