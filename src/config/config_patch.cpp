/*
 * Turns one patch line into runnable code, or into dump text; standard exceptions are caught, so
 * later items still get applied.
 */
#include "config/config_patch.h"

#include "config/reflection_patcher.h"
#include "platform/engine/log.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"

#include <exception>

void ConfigPatch::Apply() {
  try {
    // Inside the try because the rewrite itself throws when aliases make the code too long.
    std::string code = ReflectionPatcher::SubstitutesAliases(PatchCode, true);
    qob::Script script(std::move(code), qob::CompileOptions::Assignment);
    script.Run(&qob::ScriptContext::GlobalContext());
  } catch (const std::exception& e) {
    engine::Log::Error("CFG> Failed patching " + PatchCode + "\n" + e.what());
  }
}

std::string ConfigPatch::Dump(int tabs, bool expandPatches) const {
  if (!expandPatches) return Indent(tabs) + PatchCode + "\n";
  std::string code;
  try {
    // Uses the aliases defined at dump time.
    code = ReflectionPatcher::SubstitutesAliases(PatchCode, true);
  } catch (const std::exception& e) {
    code = PatchCode + "  // rewrite failed: " + e.what();
  }
  return Indent(tabs) + code + "\n";
}
