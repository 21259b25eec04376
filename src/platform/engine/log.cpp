/*
 * Passes each line to the live captures and then, if the console settings allow it, to a spdlog
 * logger on stderr. One state object, built on first use, holds the logger, the settings and the
 * list of captures. Captures enter that list on construction and leave it on destruction, so Write
 * can follow its raw pointers.
 */
#include "platform/engine/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::vector<LogCapture*> captures;
  LogLevel consoleLevel = LogLevel::Info;
  bool consoleEnabled = true;
};

LogState& State() {
  static LogState state = [] {
    LogState s;
    // stderr, so commands that print results on stdout stay machine-readable.
    s.logger = spdlog::stderr_color_st("printer-idle");
    s.logger->set_pattern("[%l] %v");
    // Lets every level through the logger, so that consoleLevel in Write decides alone what is
    // printed.
    s.logger->set_level(spdlog::level::trace);
    return s;
  }();
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Exception: return spdlog::level::critical;
  }
  return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
  // The text is passed as an argument, not as the format, so braces in it are printed as they are.
  if (s.consoleEnabled && level >= s.consoleLevel) s.logger->log(ToSpd(level), "{}", text);
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

// The match must lie within one line. An empty text matches any line, so it gives false only when
// nothing was captured.
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace engine
