// return [value]: breaks up to the nearest call context, which receives the value.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class ReturnNode : public ASTNode {
 public:
  explicit ReturnNode(ASTNodePtr returnValue)
      : returnValue(std::move(returnValue)), _value(QuickChild::Of(this->returnValue)) {
    _executes = true;
  }

  ASTNodePtr returnValue;  // none for a bare return

  ScriptValue _Evaluate(ExecutionContext& context) override;
  void _Execute(ExecutionContext& context) override;
  const char* ClassName() const override { return "ReturnNode"; }

 private:
  QuickChild _value;
};

}  // namespace qob
