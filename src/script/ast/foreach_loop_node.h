// foreach (T x in seq). The loop variable takes each element as it is (no conversion to T; a
// structure element is copied into the variable).
#pragma once

#include "script/ast/ast_node.h"
#include "script/ast/local_variable_definition.h"

namespace qob {

class ForeachLoopNode : public ASTNode {
 public:
  ForeachLoopNode(std::shared_ptr<LocalVariableDefinition> localVariable, ASTNodePtr collection,
                  ASTNodePtr statements)
      : localVariable(std::move(localVariable)),
        collection(std::move(collection)),
        statements(std::move(statements)) {}

  std::shared_ptr<LocalVariableDefinition> localVariable;
  ASTNodePtr collection;
  ASTNodePtr statements;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "ForeachLoopNode"; }
};

}  // namespace qob
