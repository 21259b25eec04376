// A script function: a declaration (T F(args) { ... }) or a lambda. Evaluating the node gives
// the function itself as a value; calling it runs the body in a fresh call context whose parent
// is the root context of the caller's script context, so a function sees its parameters, its own
// variables and the top-level variables, never its caller's or its declaring block's.
//
// Only a return statement gives a result: an expression body's own value is dropped, as the
// function form (int a) => a + 1 shows by returning null.
#pragma once

#include <memory>

#include "script/ast/ast_node.h"
#include "script/runtime/frame_function.h"
#include "script/runtime/icallable.h"

namespace qob {

struct FunctionParam {
  HostTypeRef paramType = nullptr;
  std::string identifier;
  ASTNodePtr defaultValue;  // none when the parameter has no default
};

class FunctionNode : public ASTNode,
                     public ICallable,
                     public std::enable_shared_from_this<FunctionNode> {
 public:
  FunctionNode(HostTypeRef returnType, std::vector<FunctionParam> parametters,
               ASTNodePtr statements)
      : returnType(returnType),
        parametters(std::move(parametters)),
        statements(std::move(statements)) {
    _scriptFunction = this;
  }
  ~FunctionNode() override;

  HostTypeRef returnType;  // none: untyped or void
  std::vector<FunctionParam> parametters;
  ASTNodePtr statements;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "FunctionNode"; }

  // Runs in the root execution context of [context].
  ScriptValue Call(ScriptContext& context, const std::vector<ScriptValue>& paramsValues) override;
  // The caller is inside a run already (it shares that run's step budget): no run of its own.
  ScriptValue CallFromScript(ExecutionContext& caller,
                             std::span<const ScriptValue> paramsValues) override;
  // Runs in a new loop-and-call child of [context].
  ScriptValue Call(ExecutionContext& context, std::span<const ScriptValue> paramsValues);
  // The frame this function runs on (prepared on first use); none when it runs in contexts.
  // A call site that has its own step and depth accounting runs the frame directly.
  FrameFunction* Frame() {
    if (!_prepared) Prepare();
    return FrameFunction::Enabled() ? _frame.get() : nullptr;
  }
  // "System.Int32 function(System.Int32 a, System.Int32 b)".
  std::string ToString() const override;

 private:
  std::vector<const std::string*> _paramIds;  // interned parameter names, filled on first call
  // No parameter is a "$" global and no two share a name: each is simply added to the fresh
  // call context.
  bool _plainParams = false;
  // The body's statements when it is a list, run by the call itself: one native frame less
  // per call, which deep recursion feels. Found on the first call, with _paramIds.
  const ASTNodeList* _bodyList = nullptr;
  bool _prepared = false;
  // The body on a flat frame of variables, when its shape allows (see FrameFunction); none
  // runs it in contexts. Built on the first call, with _paramIds.
  std::unique_ptr<FrameFunction> _frame;
  // Fills _paramIds, _plainParams, _bodyList and _frame.
  void Prepare();
};

}  // namespace qob
