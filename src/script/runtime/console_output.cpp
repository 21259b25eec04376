// System.Console's destination (see console_output.h).
#include "script/runtime/console_output.h"

#include "platform/engine/log.h"

namespace qob {

namespace {
// Sends script output to one process-wide sink, created on first use and never deleted, so a write
// during static destruction still finds it.
ConsoleOutput::Sink& CurrentSink() {
  static auto* sink = new ConsoleOutput::Sink();
  return *sink;
}
}  // namespace

void ConsoleOutput::SetSink(Sink sink) {
  CurrentSink() = std::move(sink);
}

void ConsoleOutput::Write(const std::string& text, bool newline) {
  if (const Sink& sink = CurrentSink()) {
    sink(text, newline);
    return;
  }
  engine::Log::Info(text);
}

}  // namespace qob
