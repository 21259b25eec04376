// Running a script text in a fresh script context and reading what it left behind.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

namespace qob::testing {

struct RunResult {
  std::string result;      // text form of $result, "null" when null or missing
  std::string resultType;  // full type name of $result, "null" when null
  bool failed = false;
  std::string error;             // message of the error the run raised
  std::string innermost;         // message of the innermost error it wraps (error when none)
  std::vector<std::string> log;  // every line logged during compile and run
};

inline RunResult RunIn(ScriptContext& context, const std::string& source) {
  RunResult r;
  engine::LogCapture capture;
  try {
    Script script(source);
    script.Run(&context);
  } catch (const std::exception& e) {
    r.failed = true;
    r.error = e.what();
    r.innermost = r.error;
    const auto* scriptError = dynamic_cast<const ScriptError*>(&e);
    for (std::exception_ptr inner = scriptError ? scriptError->Inner() : nullptr; inner;) {
      try {
        std::rethrow_exception(inner);
      } catch (const ScriptError& deeper) {
        r.innermost = deeper.what();
        inner = deeper.Inner();
      } catch (const std::exception& deeper) {
        r.innermost = deeper.what();
        inner = nullptr;
      }
    }
  }
  ScriptValue v = context.GetVariable("$result");
  r.result = v.IsNull() ? "null" : v.ToString();
  r.resultType = v.GetType() ? v.GetType()->FullName() : "null";
  r.log = capture.Texts();
  return r;
}

inline RunResult Run(const std::string& source) {
  ScriptContext context;
  return RunIn(context, source);
}

}  // namespace qob::testing
