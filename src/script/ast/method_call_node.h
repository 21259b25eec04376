// callee(args). Arguments are evaluated before the callee. A script function is called
// directly; a method group picks its overload on the first call from the argument types of that
// call and keeps it while the site meets the same group (one type and name); a group of another
// type chooses again. A callee written as o.Name is invoked on the o it evaluated; any other
// callee (a variable holding a group) on the context's callerInstance.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

struct HostMethod;
class MethodDesc;
class MemberAccessNode;
class ICallable;

class MethodCallNode : public ASTNode {
 public:
  MethodCallNode(ASTNodePtr method, ASTNodeList parametters)
      : method(std::move(method)), parametters(std::move(parametters)) {
    _callee = QuickChild::Of(this->method);
    for (const ASTNodePtr& p : this->parametters) _arguments.push_back(QuickChild::Of(p));
  }

  ASTNodePtr method;                             // the callee expression
  ASTNodeList parametters;                       // the argument expressions
  const HostMethod* _methodInfo = nullptr;       // the chosen overload; none until the first call
  const MethodDesc* _methodInfoGroup = nullptr;  // the group _methodInfo was chosen from

  ScriptValue _Evaluate(ExecutionContext& context) override;
  // The callee as a member access, or none.
  MemberAccessNode* MemberCallee() const;
  std::string ErrorContext() const override;
  const char* ClassName() const override { return "MethodCallNode"; }

  // Chooses and caches the overload of [methodObj] for [paramsValues].
  void ResolveMethodInfo(std::span<const ScriptValue> paramsValues, const MethodDesc& methodObj,
                         const std::vector<HostTypeRef>* genericParams);

  // The call of an already evaluated callee that is not a member access: a function value is
  // called, a method group value invoked (on its own object when it was read in [context], else
  // on the context's callerInstance); anything else is an error.
  ScriptValue CallCallee(const ScriptValue& callee, ExecutionContext& context,
                         std::span<const ScriptValue> args);
  // Inside a handler of a script function's failure: throws the call's own error, wrapping it.
  [[noreturn]] static void ThrowCallFailed(const ICallable& function,
                                           std::span<const ScriptValue> args);

 private:
  // Calls the script function [callee] holds, wrapping a failure inside it.
  // [function] must stay alive for the call (the caller holds a reference).
  ScriptValue CallFunction(ICallable* function, ExecutionContext& context,
                           std::span<const ScriptValue> args);
  // The method group [callee] holds (it keeps it alive), with the receiver of a group value
  // read in this context; any other value is an error.
  const MethodDesc* CalleeGroup(const ScriptValue& callee, ExecutionContext& context,
                                std::span<const ScriptValue> args, ScriptValue& receiver,
                                bool& ownReceiver);
  // Chooses the overload (once per group) and invokes it on [instance].
  ScriptValue CallGroup(const MethodDesc& group, std::span<const ScriptValue> args,
                        const ScriptValue& instance);

  // The callee and the arguments when their value can be had without a node call.
  QuickChild _callee;
  std::vector<QuickChild> _arguments;
  mutable MemberAccessNode* _memberCallee = nullptr;
  mutable bool _calleeKnown = false;
};

}  // namespace qob
