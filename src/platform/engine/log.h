// The game's log: one process-wide logger with the engine's four levels. Everything the game
// reports (script errors, "CFG> " lines, save problems) goes through here, so a test can capture
// exactly the lines that are part of a behaviour with a LogCapture.
#pragma once

#include <fmt/format.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  // An exception is logged with its message, as the engine's exception level does.
  static void Exception(const std::exception& e) { Write(LogLevel::Exception, e.what()); }
  static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }

  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed (they still reach captures). Default: Info.
  static void SetConsoleLevel(LogLevel level);
  // Silences the console entirely, e.g. for a command whose output is a JSON line.
  static void SetConsoleEnabled(bool enabled);
};

// Records every line logged while it lives (nested captures all see every line). Main thread only.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // The texts only, in order, for exact comparisons in tests.
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
};

}  // namespace engine
