// A statement list: runs its statements in order in the current context (a list makes no scope)
// and stops after one that requests break, continue or return. Logs no error line of its own.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class StatementsListNode : public ASTNode {
 public:
  explicit StatementsListNode(ASTNodeList statements) : statements(std::move(statements)) {
    _executes = true;
  }

  ASTNodeList statements;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  void _Execute(ExecutionContext& context) override;
  bool MuteErrors() const override { return true; }
  const char* ClassName() const override { return "StatementsListNode"; }
};

}  // namespace qob
