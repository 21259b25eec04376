// Running a script text in a fresh script context and reading what it left behind.
#pragma once

#include <pthread.h>

#include <functional>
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
    r.innermost = ScriptError::Messages(e).back();
  }
  ScriptValue v = context.GetVariable("$result");
  r.result = v.IsNull() ? "null" : v.ToString();
  r.resultType = v.GetType() ? v.GetType()->FullName() : "null";
  r.log = capture.Texts();
  return r;
}

// Runs [job] on a thread of [stackBytes] of stack and waits for it.
inline void RunWithStack(size_t stackBytes, std::function<void()> job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, body, &job) == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

inline RunResult Run(const std::string& source) {
  ScriptContext context;
  return RunIn(context, source);
}

}  // namespace qob::testing
