/*
 * Serves rule contexts of up to 512 bytes from per-thread chunks and larger ones from the global
 * allocator. Both operators derive the size class from the size they are given, so a delete must
 * pass the size its new was given. Take and Give share a count of live blocks, and when it reaches
 * zero every chunk is freed.
 */
#include "script/grammar/pooled_context.h"

#include <new>
#include <vector>

namespace qob::gen {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 33;  // blocks of up to 512 bytes; larger ones go to new
constexpr std::size_t kChunkBytes = 64 * 1024;

// Rounds up to whole granules: 40 bytes give (40 + 15) / 16 = 3, a 48-byte block.
std::size_t ClassOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule;
}

struct Pool {
  void* freeBlocks[kClasses] = {};
  std::vector<void*> chunks;
  char* cursor = nullptr;
  char* end = nullptr;
  std::size_t live = 0;

  void* Take(std::size_t sizeClass) {
    ++live;
    if (void* block = freeBlocks[sizeClass]) {
      freeBlocks[sizeClass] = *static_cast<void**>(block);
      return block;
    }
    const std::size_t bytes = sizeClass * kGranule;
    // The first call lands here too, with both pointers null. The unused tail of the previous
    // chunk stays idle until Release.
    if (static_cast<std::size_t>(end - cursor) < bytes) {
      chunks.push_back(::operator new(kChunkBytes));
      cursor = static_cast<char*>(chunks.back());
      end = cursor + kChunkBytes;
    }
    void* block = cursor;
    cursor += bytes;
    return block;
  }

  void Give(void* block, std::size_t sizeClass) {
    *static_cast<void**>(block) = freeBlocks[sizeClass];
    freeBlocks[sizeClass] = block;
    if (--live == 0) Release();
  }

  void Release() {
    for (void* chunk : chunks) ::operator delete(chunk);
    chunks.clear();
    // These heads point into the chunks just freed; left set, the next Take would hand out dead
    // memory.
    for (void*& head : freeBlocks) head = nullptr;
    cursor = end = nullptr;
  }

  ~Pool() { Release(); }
};

thread_local Pool pool;

}  // namespace

// Under AddressSanitizer every context is its own allocation, so a use after free is seen.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

void* PooledContext::operator new(std::size_t size) {
  const std::size_t sizeClass = ClassOf(size);
  if (!kPooled || sizeClass >= kClasses) return ::operator new(size);
  return pool.Take(sizeClass);
}

void PooledContext::operator delete(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  const std::size_t sizeClass = ClassOf(size);
  if (!kPooled || sizeClass >= kClasses) {
    ::operator delete(block);
    return;
  }
  pool.Give(block, sizeClass);
}

}  // namespace qob::gen
