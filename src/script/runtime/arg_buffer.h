// ArgBuffer: the argument values of one call, made in a small buffer on the native stack.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "script/runtime/script_value.h"

namespace qob {

// Arguments of a host call sit in a small buffer on the stack; most calls have few.
constexpr size_t kInlineArgs = 8;

// Only the [n] values a call uses are constructed: making and destroying all the slots of the
// buffer cost more than the conversions of a two-argument call.
struct ArgBuffer {
  alignas(ScriptValue) unsigned char inlineStorage[kInlineArgs * sizeof(ScriptValue)];
  std::unique_ptr<ScriptValue[]> spill;  // for a call with more arguments than fit inline
  ScriptValue* data;
  size_t inlineCount = 0;  // values constructed in inlineStorage
  explicit ArgBuffer(size_t n) {
    if (n > kInlineArgs) {
      spill = std::make_unique<ScriptValue[]>(n);
      data = spill.get();
    } else {
      data = reinterpret_cast<ScriptValue*>(inlineStorage);
      for (; inlineCount < n; ++inlineCount) new (data + inlineCount) ScriptValue();
    }
  }
  // A buffer for [n] values that [make](i) gives in order, each made in its place (no null
  // value made first and then replaced). A failure destroys the ones made so far.
  template <class Make>
  ArgBuffer(size_t n, Make&& make) {
    if (n > kInlineArgs) {
      spill = std::make_unique<ScriptValue[]>(n);
      for (size_t i = 0; i < n; ++i) spill[i] = make(i);
      data = spill.get();
    } else {
      data = reinterpret_cast<ScriptValue*>(inlineStorage);
      for (; inlineCount < n; ++inlineCount)
        new (data + inlineCount) ScriptValue(make(inlineCount));
    }
  }
  ~ArgBuffer() {
    for (size_t i = 0; i < inlineCount; ++i) data[i].~ScriptValue();
  }
  ArgBuffer(const ArgBuffer&) = delete;
  ArgBuffer& operator=(const ArgBuffer&) = delete;
};

}  // namespace qob
