/*
 * Looks the script up by name at each Apply, not when built.
 */
#include "config/config_script_run.h"

#include "config/config_script.h"

void ConfigScriptRun::Apply() {
  ConfigScript::RunNamedScript(_scriptName);
}

std::string ConfigScriptRun::Dump(int tabs, bool) const {
  return Indent(tabs) + "run " + _scriptName + "\n";
}
