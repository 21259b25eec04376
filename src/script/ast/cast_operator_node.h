// (T)expr: converts the operand with TypeConversions::ConvertType to castType.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

// The target type is settled while the tree is built, where a cast to something that is not a type
// raises ScriptError, so evaluation only has the operand to compute and convert.
class CastOperatorNode : public ASTNode {
 public:
  CastOperatorNode(HostTypeRef castType, ASTNodePtr expression)
      : castType(castType), expression(std::move(expression)) {}

  HostTypeRef castType;
  ASTNodePtr expression;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override;
  const char* ClassName() const override { return "CastOperatorNode"; }
};

}  // namespace qob
