// A run line ("run NAME"): runs the named script block registered earlier in the same
// application.
#pragma once

#include "config/config_item.h"

#include <string>

class ConfigScriptRun : public ConfigItem {
 public:
  explicit ConfigScriptRun(std::string scriptName) : _scriptName(std::move(scriptName)) {}

  void Apply() override;
  std::string Dump(int tabs, bool expandPatches = false) const override;
  const std::string& ScriptName() const { return _scriptName; }

 private:
  std::string _scriptName;
};
