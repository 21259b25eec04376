// Script functions: a call is a nested evaluation in a fresh loop-and-call context whose parent
// is the root context of the caller's script context.
#include <fmt/format.h>

#include "script/ast/ast_nodes.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/frame_function.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script_context.h"

namespace qob {


FunctionNode::~FunctionNode() = default;

ScriptValue FunctionNode::_Evaluate(ExecutionContext&) {
  return ScriptValue::Function(shared_from_this());
}

ScriptValue FunctionNode::Call(ScriptContext& context,
                               const std::vector<ScriptValue>& paramsValues) {
  // A host calling a script function (an event, a hook) starts a run of its own.
  RunLimits::RunScope run;
  return Call(context.RootContext(), paramsValues);
}

ScriptValue FunctionNode::CallFromScript(ExecutionContext& caller,
                                         std::span<const ScriptValue> paramsValues) {
  return Call(caller.scriptContext()->RootContext(), paramsValues);
}

void FunctionNode::Prepare() {
  _paramIds.clear();
  for (const FunctionParam& p : parametters)
    _paramIds.push_back(ExecutionContext::InternName(p.identifier));
  _bodyList = nullptr;
  if (auto* list = dynamic_cast<StatementsListNode*>(statements.get()))
    _bodyList = &list->statements;
  _plainParams = true;
  for (size_t i = 0; i < _paramIds.size(); ++i) {
    if (!_paramIds[i]->empty() && (*_paramIds[i])[0] == '$') _plainParams = false;
    for (size_t j = 0; j < i; ++j)
      if (_paramIds[j] == _paramIds[i]) _plainParams = false;
  }
  _frame = FrameFunction::Build(*this);
  _prepared = true;
}

ScriptValue FunctionNode::Call(ExecutionContext& context,
                               std::span<const ScriptValue> paramsValues) {
  RunLimits::Step();
  RunLimits::CallGuard depth;
  if (!_prepared) Prepare();
  if (_frame && FrameFunction::Enabled()) return _frame->Run(context, paramsValues);
  ExecutionContext call = context.CreateSubContext(true, true);
  for (size_t i = 0; i < parametters.size(); ++i) {
    const FunctionParam& p = parametters[i];
    if (i < paramsValues.size() && _plainParams) {
      // An argument already of the declared type is copied once, straight into its slot.
      const ScriptValue& argument = paramsValues[i];
      if (!p.paramType || argument.GetType() == p.paramType)
        call.DeclareParameter(_paramIds[i], p.paramType, argument);
      else
        call.DeclareParameter(_paramIds[i], p.paramType, eval::ConvertType(argument, p.paramType));
      continue;
    }
    ScriptValue value;
    if (i < paramsValues.size())
      value = eval::ConvertType(paramsValues[i], p.paramType);
    else if (p.defaultValue)
      value = p.defaultValue->Evaluate(call);  // stored as it evaluates, unlike an argument
    else
      throw ScriptError("No argument given for parameter " + p.identifier);
    call.DeclareVariable(_paramIds[i], p.paramType, std::move(value));
  }
  if (_bodyList) {
    // What the list's own evaluation does; a list logs no line of its own.
    for (const ASTNodePtr& statement : *_bodyList) {
      if (!statement) continue;
      statement->Execute(call);
      if (call.NeedBreak()) break;
    }
  } else if (statements) {
    statements->Execute(call);
  }
  const ScriptValue& result = call.ReturnValue();
  return returnType ? eval::ConvertType(result, returnType) : result;
}

std::string FunctionNode::ToString() const {
  std::string out = returnType ? returnType->FullName() : "void";
  out += " function(";
  for (size_t i = 0; i < parametters.size(); ++i) {
    if (i) out += ", ";
    const FunctionParam& p = parametters[i];
    out += p.paramType ? p.paramType->FullName() : "null";
    out += ' ';
    out += p.identifier.empty() ? "Anonymous" : p.identifier;
  }
  return out + ")";
}

}  // namespace qob
