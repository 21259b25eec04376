#include "config/config_script.h"

#include "base/ascii.h"
#include "platform/engine/log.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

#include <exception>

std::map<std::string, std::shared_ptr<ConfigScript>> ConfigScript::_namedScripts;

ConfigScript::ConfigScript(std::string code, std::optional<std::string> scriptName)
    : _script(std::make_shared<qob::Script>(std::move(code), qob::CompileOptions::LastMinute)),
      _scriptName(std::move(scriptName)) {}

ConfigScript::~ConfigScript() = default;

bool ConfigScript::HasName() const {
  return _scriptName && !base::TrimAscii(*_scriptName).empty();
}

void ConfigScript::Apply() {
  if (!HasName()) {
    Run();
    return;
  }
  _namedScripts[*_scriptName] = shared_from_this();
}

void ConfigScript::Run() {
  try {
    _script->Run(&qob::ScriptContext::GlobalContext());
  } catch (const std::exception& e) {
    // The causes, one a line, are what a designer needs to find the broken line: the engine's
    // stack trace has no equivalent here.
    engine::Log::Error(qob::ScriptError::Chain(e, "\n  ", 16));
  }
}

std::string ConfigScript::Dump(int tabs, bool) const {
  if (!HasName()) return Indent(tabs) + "<Script>\n";
  return Indent(tabs) + "<Script " + *_scriptName + ">\n";
}

void ConfigScript::RunNamedScript(const std::string& name) {
  auto it = _namedScripts.find(name);
  if (it == _namedScripts.end()) {
    engine::Log::Error("CFG> Missing script " + name);
    return;
  }
  // The block may clear the table while it runs (a script can do anything): keep it alive.
  std::shared_ptr<ConfigScript> block = it->second;
  block->Run();
}

void ConfigScript::ClearNamedScripts() {
  _namedScripts.clear();
}
