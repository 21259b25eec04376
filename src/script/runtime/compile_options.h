// Flags of Script compilation: when to compile, which start rule, whether to dump the parse tree.
#pragma once

#include <cstdint>

namespace qob {

enum class CompileOptions : int32_t {
  Default = 0,       // compile at construction; start rule statement_list
  DebugCompile = 1,  // log a dump of the parse tree after parsing
  Verbose = 2,       // with DebugCompile, dump single-child rule nodes too
  LastMinute = 4,    // compile on the first Run instead of at construction
  Expression = 8,    // start rule expression
  Assignment = 16,   // start rule assignment (only without Expression)
};

constexpr CompileOptions operator|(CompileOptions a, CompileOptions b) {
  return static_cast<CompileOptions>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(CompileOptions set, CompileOptions flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

}  // namespace qob
