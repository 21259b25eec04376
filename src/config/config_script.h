// A QobScript block of the configuration ("#script [NAME]" ... "#endscript"). Its text had its
// aliases substituted when the parser reached the block's end, so it sees only the aliases
// defined above it. It compiles on its first run (LastMinute), so a broken block never stops a
// parse. A block without a name runs where it is applied; a named one is registered and runs
// through run lines of the same application.
#pragma once

#include "config/config_item.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qob {
class Script;
}

class ConfigScript : public ConfigItem, public std::enable_shared_from_this<ConfigScript> {
 public:
  ConfigScript(std::string code, std::optional<std::string> scriptName);
  ~ConfigScript() override;

  // Runs at once without a name; registers itself under its name otherwise.
  void Apply() override;
  std::string Dump(int tabs, bool expandPatches = false) const override;
  // Runs the block in the global script context; a failure is logged with its causes.
  void Run();

  const std::optional<std::string>& ScriptName() const { return _scriptName; }

  // Runs the block registered under [name], or logs "CFG> Missing script NAME".
  static void RunNamedScript(const std::string& name);
  static void ClearNamedScripts();
  static size_t NamedScriptCount() { return _namedScripts.size(); }

 private:
  bool HasName() const;

  std::shared_ptr<qob::Script> _script;
  std::optional<std::string> _scriptName;
  static std::map<std::string, std::shared_ptr<ConfigScript>> _namedScripts;
};
