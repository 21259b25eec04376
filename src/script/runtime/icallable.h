// What a script value can call and an event can hold. The interface itself sits beside
// ScriptValue (a value of the function kind holds one); this header is the name code that only
// deals in callables includes.
#pragma once

#include "script/runtime/script_value.h"
