// callee(args). Arguments are evaluated before the callee. A script function is called
// directly; a method group picks its overload once per call site, on the first call, from the
// argument types of that call, and keeps it for the life of the tree.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

struct HostMethod;
class MethodDesc;

class MethodCallNode : public ASTNode {
 public:
  MethodCallNode(ASTNodePtr method, ASTNodeList parametters)
      : method(std::move(method)), parametters(std::move(parametters)) {}

  ASTNodePtr method;                        // the callee expression
  ASTNodeList parametters;                  // the argument expressions
  const HostMethod* _methodInfo = nullptr;  // the chosen overload; none until the first call

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override;
  const char* ClassName() const override { return "MethodCallNode"; }

  // Chooses and caches the overload of [methodObj] for [paramsValues].
  void ResolveMethodInfo(const std::vector<ScriptValue>& paramsValues, const MethodDesc& methodObj,
                         const std::vector<HostTypeRef>* genericParams);
};

}  // namespace qob
