// while, do-while and for. The whole loop runs in one loop context, so the initializer,
// condition, body and increment share a scope and body variables persist between iterations.
// A for without a condition loops until a break or return, as in C#.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

class PostOperatorNode;

enum class LoopType : int32_t { WhileLoop = 0, ForLoop = 1, DoWhileLoop = 2 };

class LoopNode : public ASTNode {
 public:
  LoopNode(LoopType loopType, ASTNodePtr initialization, ASTNodePtr condition, ASTNodePtr increment,
           ASTNodePtr statements)
      : loopType(loopType),
        initialization(std::move(initialization)),
        condition(std::move(condition)),
        increment(std::move(increment)),
        statements(std::move(statements)) {
    Prepare();
  }

  LoopType loopType;
  ASTNodePtr initialization;
  ASTNodePtr condition;
  ASTNodePtr increment;
  ASTNodePtr statements;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "LoopNode"; }

 private:
  // The parts of an iteration taken without a node call where their shape allows: a
  // condition that is an operator on primitive operands, a counter step as the increment, and
  // the one statement of a body block (a list of one adds nothing but a call).
  void Prepare();
  QuickChild _test;
  PostOperatorNode* _counterStep = nullptr;
  ASTNode* _body = nullptr;
};

}  // namespace qob
