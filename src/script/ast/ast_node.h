// The root of the syntax tree: every node of a compiled QobScript derives from ASTNode.
//
// A node is built once by the tree builder and then only evaluated; apart from the call-site
// caches of MethodCallNode and IndexerAccessNode nothing in a node changes after building.
// Nodes are shared (std::shared_ptr) because a FunctionNode is also a value: a script variable
// or an event callback may keep it, with its whole subtree, after its Script is gone.
//
// Evaluate/Set are the non-virtual entry points: they call the virtual _Evaluate/_Set and, when
// an error passes through, log "Script error at line {0} Evaluating {1}" (or "Setting {1}")
// followed by the node's ErrorContext, then rethrow the same error unchanged. A ScriptAbort (the
// step budget, the stack guard) is logged by the innermost node only. Both check the native
// stack first, so no nesting of nodes can overflow it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/runtime/run_limits.h"

namespace qob {

class ScriptValue;
class HostType;
class ExecutionContext;

// Abstract root; the four virtuals in their slot order.
class ASTNodeBase {
 public:
  virtual ~ASTNodeBase() = default;
  virtual ScriptValue _Evaluate(ExecutionContext& context) = 0;
  virtual ScriptValue _Set(const ScriptValue& value, ExecutionContext& context) = 0;
  // Extra text for error lines; empty means none.
  virtual std::string ErrorContext() const = 0;
  // List nodes mute their error line: the failing statement inside already logged.
  virtual bool MuteErrors() const = 0;
};

class ASTNode : public ASTNodeBase {
 public:
  // Line (from 1) of the first token of the construct; set by the tree builder.
  int32_t _lineNumber = 0;

  // Inline: every node evaluates its children through here, and the handler costs nothing
  // until a failure passes.
  ScriptValue Evaluate(ExecutionContext& context) {
    try {
      RunLimits::CheckStack();
      return _Evaluate(context);
    } catch (...) {
      LogFailure("Evaluating");
      throw;
    }
  }
  ScriptValue Set(const ScriptValue& value, ExecutionContext& context);
  // Evaluate for a statement, whose value nobody reads: a node that sets _executes runs
  // through _Execute and makes no value at all, the rest through _Evaluate. Failures log as
  // Evaluate logs them.
  void Execute(ExecutionContext& context) {
    try {
      RunLimits::CheckStack();
      if (_executes)
        _Execute(context);
      else
        _Evaluate(context);
    } catch (...) {
      LogFailure("Evaluating");
      throw;
    }
  }

  // Raise "Cannot evaluate QobScript.<class>" / "Cannot set QobScript.<class>".
  ScriptValue _Evaluate(ExecutionContext& context) override;
  ScriptValue _Set(const ScriptValue& value, ExecutionContext& context) override;
  std::string ErrorContext() const override { return {}; }
  bool MuteErrors() const override { return false; }

  // The short class name ("MethodCallNode") used by error lines; the full name prefixes
  // "QobScript.".
  virtual const char* ClassName() const { return "ASTNode"; }
  // The statement form of _Evaluate, for nodes that set _executes.
  virtual void _Execute(ExecutionContext& context);
  std::string FullClassName() const { return std::string("QobScript.") + ClassName(); }

  // Inside a handler: logs this node's error line for the failure being handled ([action] is
  // "Evaluating" or "Setting"); a ScriptAbort only at the first node it passes.
  void LogFailure(const char* action) const;
  // Writes err (plus " : " + ErrorContext() when that is not empty) to the log as an error,
  // unless MuteErrors().
  void logError(const std::string& err) const;
  // Text form of [val], or [defVal] when it is null.
  static std::string SafeTostring(const ScriptValue& val, const std::string& defVal);
  // "(" + full type name of each value ("null" for null), joined by ", " + ")".
  static std::string TypeList(std::span<const ScriptValue> paramsValues);
  // "(" + SafeTostring(value, "null") of each, joined by ", " + ")".
  static std::string ToStringList(const std::vector<ScriptValue>& Values);

 protected:
  // Set by the constructor of a node that overrides _Execute. A flag rather than a default
  // _Execute calling _Evaluate: an expression statement then costs no second virtual call.
  bool _executes = false;
};

using ASTNodePtr = std::shared_ptr<ASTNode>;
using ASTNodeList = std::vector<ASTNodePtr>;

class IdentifierNode;
class BinaryOperatorNode;

// A child whose value can often be had without calling it: a literal, a name that holds a
// variable, or an operator on names and literals holding primitives. Found once, when the parent is built, for
// the children on the hot paths of calls and returns (eval::Quick evaluates it).
struct QuickChild {
  IdentifierNode* name = nullptr;
  BinaryOperatorNode* op = nullptr;
  const ScriptValue* literal = nullptr;  // a literal's value
  static QuickChild Of(const ASTNodePtr& node);
};

// Type fields of nodes: a bound type lives as long as the process, so nodes point at it.
using HostTypeRef = const HostType*;

}  // namespace qob
