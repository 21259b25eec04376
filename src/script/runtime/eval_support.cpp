// Scene lookups behind identifiers and member access, and the text form of bound methods.
#include "script/runtime/eval_support.h"

namespace qob::eval {

ScriptValue FindScenePath(std::string_view) { return ScriptValue(); }

ScriptValue FindSceneObjectByName(std::string_view) { return ScriptValue(); }

bool IsSceneObject(const ScriptValue&) { return false; }

ScriptValue ComponentByTypeName(const ScriptValue&, std::string_view) { return ScriptValue(); }

std::string MethodText(const HostMethod* m) {
  std::string out = m->ReturnType() ? m->ReturnType()->FullName() : "System.Void";
  out += ' ';
  out += m->Name();
  out += '(';
  const HostParameters& params = m->GetParameters();
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) out += ", ";
    out += params[i].ParameterType() ? params[i].ParameterType()->FullName() : "null";
  }
  return out + ')';
}

}  // namespace qob::eval
