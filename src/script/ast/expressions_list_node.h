// A list of expressions (arguments, indices, initializers, type arguments). It only exists as a
// part of a call, indexer or creation, which read its elements directly: evaluating a bare list
// is an error. Logs no error line of its own.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class ExpressionsListNode : public ASTNode {
 public:
  explicit ExpressionsListNode(ASTNodeList expressions) : expressions(std::move(expressions)) {}

  ASTNodeList expressions;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  bool MuteErrors() const override { return true; }
  const char* ClassName() const override { return "ExpressionsListNode"; }
};

}  // namespace qob
