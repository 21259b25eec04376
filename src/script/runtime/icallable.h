// What a script value can call and an event can hold: script functions implement it. Held by
// std::shared_ptr, since an event slot may keep a function long after its script has finished.
#pragma once

#include <string>
#include <vector>

namespace qob {

class ScriptValue;
class ScriptContext;

class ICallable {
 public:
  virtual ~ICallable() = default;
  // Calls with [paramsValues] in [context]'s root execution context; returns the callable's
  // result (null when it returns nothing). Errors propagate to the caller.
  virtual ScriptValue Call(ScriptContext& context, const std::vector<ScriptValue>& paramsValues) = 0;
  // The callable's text form, used by messages and by the text conversion of values.
  virtual std::string ToString() const = 0;
};

}  // namespace qob
