// Evaluation of the statement nodes. Break, continue and return only set flags on the context
// chain (ExecutionContext); the nodes below look at the flags of their own context to stop.
#include "script/ast/ast_nodes.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/run_limits.h"

namespace qob {

// Runs the control flow of a script: statement lists, if, loops, foreach, switch and jumps. A
// parent opens sub-contexts for the parts it runs, calls the child, then reads the flags the child
// may have set, so a jump unwinds through ordinary returns and not by an exception. Loops clear a
// continue with ResumeLoop between iterations. The nodes themselves evaluate to null; a returned
// value travels in the context.
ScriptValue StatementsListNode::_Evaluate(ExecutionContext& context) {
  _Execute(context);
  return ScriptValue();
}

void StatementsListNode::_Execute(ExecutionContext& context) {
  for (const ASTNodePtr& statement : statements) {
    if (!statement) continue;
    statement->Execute(context);
    if (context.NeedBreak()) break;
  }
}

// Tells whether a branch must run in a scope of its own. Jumps that declare nothing can run in the
// enclosing context, which spares creating one: break, continue, and a return of nothing, a
// literal or a plain name. So "return x" needs none, while "return x + 1" gets one.
bool ConditionalNode::NeedsContext(const ASTNodePtr& branch) {
  ASTNode* node = branch.get();
  if (dynamic_cast<BreakNode*>(node) || dynamic_cast<ContinueNode*>(node)) return false;
  auto* ret = dynamic_cast<ReturnNode*>(node);
  if (!ret) return true;
  ASTNode* value = ret->returnValue.get();
  return value && !dynamic_cast<LitteralNode*>(value) && !dynamic_cast<IdentifierNode*>(value);
}

ScriptValue ConditionalNode::_Evaluate(ExecutionContext& context) {
  _Execute(context);
  return ScriptValue();
}

void ConditionalNode::_Execute(ExecutionContext& context) {
  const bool condition = eval::ConditionHolds(conditionExpression, _test, context);
  const ASTNodePtr& branch = condition ? thenStatement : elseStatement;
  if (!branch) return;
  if (!(condition ? _thenNeedsContext : _elseNeedsContext)) {
    branch->Execute(context);
    return;
  }
  ExecutionContext scope = context.CreateSubContext(false, false);
  branch->Execute(scope);
}

ScriptValue LoopNode::_Evaluate(ExecutionContext& context) {
  ExecutionContext loop = context.CreateSubContext(true, false);
  // A for without a condition loops until break or return, as a C# programmer expects.
  auto conditionHolds = [&] { return !condition || eval::ConditionHolds(condition, _test, loop); };
  auto runBody = [&] {
    // Counted before the body, so a loop with an empty body still meets the run limits.
    RunLimits::Step();
    if (_body) _body->Evaluate(loop);
    // Resuming comes before the test: a continue is cleared here and the loop goes on, while a
    // break or return still shows in NeedBreak.
    loop.ResumeLoop();
    return !loop.NeedBreak();
  };
  switch (loopType) {
    case LoopType::WhileLoop:
      while (conditionHolds())
        if (!runBody()) break;
      break;
    case LoopType::ForLoop:
      if (initialization) initialization->Evaluate(loop);
      while (conditionHolds()) {
        if (!runBody()) break;
        // Reached after a continue too, but not after a break. When StepCounter returns true the
        // counter has already moved, and evaluating the increment as well would advance it twice.
        if (increment && !(_counterStep && _counterStep->StepCounter(loop)))
          increment->Evaluate(loop);
      }
      break;
    case LoopType::DoWhileLoop:
      while (runBody() && conditionHolds()) {
      }
      break;
  }
  return ScriptValue();
}

ScriptValue ForeachLoopNode::_Evaluate(ExecutionContext& context) {
  ExecutionContext loop = context.CreateSubContext(true, false);
  if (localVariable) localVariable->Evaluate(loop);
  ScriptValue sequence = eval::Eval(collection, loop);
  const HostType* type = sequence.GetType();
  if (sequence.IsNull()) throw ScriptError("Object reference not set to an instance of an object.");
  if (!type->IsEnumerable() && !sequence.IsArray())
    throw ScriptError("foreach statement cannot operate on variables of type " + type->FullName());
  // The body may declare variables in the loop context; the loop variable keeps its place, so
  // it is fetched again by name rather than held across iterations.
  const std::string& name = localVariable ? localVariable->identifier : std::string();
  ExecutionContext::NameId id = ExecutionContext::InternName(name);
  auto visit = [&](const ScriptValue& element) {
    RunLimits::Step();
    if (LocalVariable* v = loop.FindLocal(id)) v->SetValue(element);
    if (statements) statements->Evaluate(loop);
    // Read before ResumeLoop resets the loop for the next element; the answer tells the array loop
    // or Enumerate whether to go on.
    bool stop = loop.BreakRequested();
    loop.ResumeLoop();
    return !stop;
  };
  if (sequence.IsArray()) {
    // A copy of the handle keeps the array alive while the body may reassign the variable.
    std::shared_ptr<ScriptArray> array = sequence.AsArray();
    for (size_t i = 0; i < array->Elements().size(); ++i)
      if (!visit(array->Elements()[i])) break;
  } else {
    type->Enumerate(sequence, visit);
  }
  return ScriptValue();
}

bool SwitchSection::CanEnter(const ScriptValue& expr, ExecutionContext& context) const {
  if (isDefault) return true;
  ScriptValue result = eval::Operation(expr, eval::Eval(label, context), BinaryOp::Equal);
  return result.Kind() == ValueKind::Boolean && result.AsBool();
}

ScriptValue SwitchBlockNode::_Evaluate(ExecutionContext& context) {
  ExecutionContext block = context.CreateSubContext(true, false);
  ScriptValue value = eval::Eval(conditionExpression, block);
  bool fallThrough = false;
  for (const SwitchSection& section : sections) {
    // Labels are tested until one matches; from then on sections run untested until a jump. With
    // the value 1, an empty "case 1" followed by "case 2" runs the second section's statements
    // too.
    if (!fallThrough && !section.CanEnter(value, block)) continue;
    if (section.statements) {
      ExecutionContext scope = block.CreateSubContext(false, false);
      section.statements->Evaluate(scope);
    }
    if (block.NeedBreak()) break;
    fallThrough = true;
  }
  return ScriptValue();
}

ScriptValue BreakNode::_Evaluate(ExecutionContext& context) {
  context.Break();
  return ScriptValue();
}

ScriptValue ContinueNode::_Evaluate(ExecutionContext& context) {
  context.Continue();
  return ScriptValue();
}

ScriptValue ReturnNode::_Evaluate(ExecutionContext& context) {
  _Execute(context);
  return ScriptValue();
}

void ReturnNode::_Execute(ExecutionContext& context) {
  // The value is evaluated before the return is recorded, so a failure leaves none behind. A bare
  // "return" has no value node and gives null.
  context.Return(eval::Quick(returnValue, _value, context));
}

}  // namespace qob
