#include "config/config_script.h"

#include "base/ascii.h"
#include "platform/engine/log.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"

#include <exception>

std::map<std::string, std::shared_ptr<ConfigScript>> ConfigScript::_namedScripts;

namespace {

// The failure's message followed by the causes it wraps, one a line: the engine's stack trace
// has no equivalent here, and the causes are what a designer needs to find the broken line.
std::string Describe(const std::exception& e) {
  std::string text = e.what();
  const auto* scriptError = dynamic_cast<const qob::ScriptError*>(&e);
  std::exception_ptr inner = scriptError ? scriptError->Inner() : nullptr;
  for (int depth = 0; inner && depth < 16; ++depth) {
    try {
      std::rethrow_exception(inner);
    } catch (const qob::ScriptError& deeper) {
      text += "\n  " + std::string(deeper.what());
      inner = deeper.Inner();
    } catch (const std::exception& deeper) {
      text += "\n  " + std::string(deeper.what());
      inner = nullptr;
    }
  }
  return text;
}

}  // namespace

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
    engine::Log::Error(Describe(e));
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
