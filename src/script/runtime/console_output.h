// Where System.Console writes. The game has no terminal, so by default every Write and
// WriteLine becomes one line of the game log (information); a tool that runs scripts for a
// person (`printer-idle script run`) installs a sink that writes the exact text to its output.
#pragma once

#include <functional>
#include <string>

namespace qob {

class ConsoleOutput {
 public:
  // Receives the text exactly as the script wrote it ([newline]: WriteLine, which ends it with
  // a line feed).
  using Sink = std::function<void(const std::string& text, bool newline)>;

  // Installs [sink]; an empty one restores the log.
  static void SetSink(Sink sink);
  static void Write(const std::string& text, bool newline);
};

}  // namespace qob
