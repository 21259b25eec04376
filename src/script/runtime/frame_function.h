// FrameFunction: a script function whose variables live in one flat frame, each name placed
// once when the function is first called, instead of in a chain of contexts searched by name.
//
// A function qualifies when the context chain would find the same variable at every read and
// write of a name:
//   - a name declared in the function (a parameter, or a declaration in its body outside any
//     nested function) must be read and written only where that declaration is in scope:
//     after it in the text, inside the context it was made in (the function's own context, a
//     branch of an if, a loop). A name read before its declaration, after its branch or loop
//     ended, or in a loop's condition or step when the body declares it, could find a variable
//     of an outer context, or of an earlier iteration, so such a function is left to contexts;
//   - a name never declared in the function is looked up from the context the function runs
//     in (the root of the caller's script context), exactly as the chain would after passing
//     the function's own contexts, which never hold it;
//   - a "$" name is always a root variable; a function that declares one is left to contexts.
// It must also use only the constructs the frame runs: literals, names, operators (with "is"
// and "as"), casts, ?:, assignments and steps of names, declarations, blocks, if/else, while,
// do and for, break, continue, return, nested functions as values, and calls of a callee that
// is a name. Anything else (member access, indexers, new, foreach, switch, an expression list)
// leaves the whole function to contexts, which run every script.
//
// The frame keeps what a script can observe of the context evaluation: evaluation order, the
// conversions of declarations, assignments, arguments and results, structure copies, in-place
// text appends and counter steps, the step budget (one step per call and per loop iteration),
// the call depth limit, and the error line each node logs as a failure passes it, innermost
// first. Calls of anything other than a script function (a host callable, a method group) run
// through the call node's own code in a scratch context, which, like every context of such a
// function, has no last-looked-up object.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/runtime/script_value.h"

namespace qob {

class FunctionNode;
class ExecutionContext;
class HostType;
namespace frame {
class Stmt;
class Expr;
struct Frame;
}  // namespace frame

class FrameFunction {
 public:
  // The frame form of [function]'s parameters and body; none when the function does not
  // qualify.
  static std::unique_ptr<FrameFunction> Build(FunctionNode& function);
  ~FrameFunction();
  FrameFunction(const FrameFunction&) = delete;
  FrameFunction& operator=(const FrameFunction&) = delete;

  // Runs one call in [outer] (the root context of the caller's script context) with
  // [arguments]: the parameters, the body and the result's conversion. The caller has counted
  // the call's step and its depth.
  ScriptValue Run(ExecutionContext& outer, std::span<const ScriptValue> arguments);

  // Off, every function runs in contexts: tests compare the two ways. On by default.
  static void SetEnabled(bool enabled);
  static bool Enabled() { return s_enabled; }

 private:
  friend class FrameBuilder;
  explicit FrameFunction(FunctionNode& function);

  struct Slot {
    const std::string* name;  // interned
    const HostType* type;     // the declared type (parameters); locals take theirs when declared
  };

  // The value of parameter [parameter] when the call gave none: its default, or the error.
  ScriptValue Default(frame::Frame& f, uint32_t parameter) const;

  FunctionNode& _function;
  const HostType* _returnType = nullptr;
  uint32_t _paramCount = 0;
  uint32_t _slotCount = 0;
  std::vector<Slot> _slots;                 // parameters first, in order
  std::vector<frame::Expr*> _defaults;  // per parameter, its default or none
  std::vector<frame::Stmt*> _body;      // the body's statements, run in order
  std::vector<std::unique_ptr<frame::Stmt>> _statements;   // every statement op, owned
  std::vector<std::unique_ptr<frame::Expr>> _expressions;  // every expression op, owned

  static inline bool s_enabled = true;
};

}  // namespace qob
