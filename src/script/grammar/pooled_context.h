// Where the parser's rule contexts live: a per-thread pool of fixed-size blocks.
//
// A top-level statement of a script makes some thirty rule contexts per line and frees them all
// once it is built, which is most of the compiler's calls to the general allocator. The
// generated context classes take their operator new and delete from PooledContext, so a context
// is a pop from a free list of its size and its release a push. Blocks come from 64 KB chunks
// that are handed back when no context of the thread is alive any more (at the end of every
// compilation), so a large script does not leave its peak behind.
//
// A context must be freed on the thread that made it, as the parser does (scripts compile on
// the main thread only). Under AddressSanitizer the pool steps aside.
#pragma once

#include <cstddef>

namespace qob::gen {

class PooledContext {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
};

}  // namespace qob::gen
