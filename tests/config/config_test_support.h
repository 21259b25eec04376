// Shared helpers of the configuration tests: parsing a text while recording its messages, in
// the console's "[error] TEXT" / "[warning] TEXT" form, with the platform word and version the
// filters compare with fixed for the test.
#pragma once

#include "config/config_manager.h"
#include "config/config_script.h"
#include "config/reflection_patcher.h"
#include "platform/engine/log.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string Tagged(const engine::LogLine& line) {
  switch (line.level) {
    case engine::LogLevel::Info:
      return "[info] " + line.text;
    case engine::LogLevel::Warning:
      return "[warning] " + line.text;
    case engine::LogLevel::Error:
      return "[error] " + line.text;
    case engine::LogLevel::Exception:
      return "[critical] " + line.text;
  }
  return line.text;
}

inline std::vector<std::string> TaggedLines(const engine::LogCapture& capture) {
  std::vector<std::string> out;
  for (const engine::LogLine& line : capture.Lines()) out.push_back(Tagged(line));
  return out;
}

// Empties the configuration tables for the life of a test, with the filters on "android"
// 1.5.0.
struct ConfigReset {
  ConfigReset() {
    ConfigManager::SetFilterTarget("android", "1.5.0");
    ConfigManager::ParseConfig("");
  }
  ~ConfigReset() {
    ConfigManager::ParseConfig("");
    ConfigScript::ClearNamedScripts();
    ConfigManager::SetFilterTarget(std::nullopt, std::nullopt);
  }
};

// Parses [text]; returns the messages it logged.
inline std::vector<std::string> ParseLogged(const std::string& text) {
  engine::LogCapture capture;
  ConfigManager::ParseConfig(text);
  return TaggedLines(capture);
}

class ConfigFixture : public ::testing::Test {
 protected:
  std::vector<std::string> Parse(const std::string& text) { return ParseLogged(text); }
  static std::string Dump() { return ConfigManager::DumpConfigText(true); }

  ConfigReset reset_;
};
