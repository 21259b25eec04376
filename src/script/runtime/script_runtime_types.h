// Registration of the script runtime's own script-visible types (events, hooks, the test
// types). Scripts reach them only after EnsureRuntimeTypes; the script context and the compiler
// call it on first use, so game code never has to.
#pragma once

namespace qob {

void RegisterScriptEventType();
void RegisterScriptHookType();
// Registers every runtime type once; later calls do nothing.
void EnsureRuntimeTypes();

}  // namespace qob
