// Script functions on their flat frames against the same functions in contexts. A function
// runs on a frame only where nothing a script can see changes, so for any bytes: compiled and
// run once each way, in a fresh context under the same step budget, the two runs must print
// the same, log the same lines in the same order, end the same way and leave the same result.
// A difference aborts.
#include "platform/engine/log.h"
#include "script/runtime/console_output.h"
#include "script/runtime/frame_function.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script_fuzz_setup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// What one way of running left behind: printed text, log lines, and how the run ended.
std::string RunOneWay(const std::string& source, bool frame) {
  qob::FrameFunction::SetEnabled(frame);
  std::string seen;
  qob::ConsoleOutput::SetSink([&](const std::string& text, bool newline) {
    seen += text;
    if (newline) seen += '\n';
  });
  {
    engine::LogCapture capture;
    qob::ScriptContext context;
    try {
      qob::Script script(source);
      script.Run(&context);
      seen += "\n-- ended\n";
    } catch (const std::exception& e) {
      seen += "\n-- failed: " + std::string(e.what()) + "\n";
    }
    // What the script left for its host: the test blocks of the seed corpus end in a result.
    const qob::ScriptValue result = context.GetVariable("$result");
    seen += "$result = " + result.ToString() + " (" +
            (result.GetType() ? result.GetType()->FullName() : std::string("null")) + ")\n";
    for (const std::string& line : capture.Texts()) seen += line + "\n";
  }
  qob::ConsoleOutput::SetSink({});
  qob::FrameFunction::SetEnabled(true);
  return seen;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  // Only scripts that declare a function can tell the ways apart.
  if (source.find('(') == std::string::npos) return 0;
  // The first build of a text can end differently from the next ones (the generated parser's
  // caches fill as it goes): one build beforehand makes both ways compile in the same state.
  try {
    qob::Script warm(source);
  } catch (const std::exception&) {
  }
  const std::string frame = RunOneWay(source, true);
  const std::string contexts = RunOneWay(source, false);
  if (frame != contexts) {
    std::fprintf(stderr, "frame way:\n%s\ncontext way:\n%s\n", frame.c_str(), contexts.c_str());
    std::abort();
  }
  return 0;
}
