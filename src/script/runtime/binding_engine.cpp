// The platform types scripts reach through the default usings (Engine.*).
#include "script/runtime/core_bindings.h"

namespace qob {

void RegisterEngineTypes() {}

}  // namespace qob
