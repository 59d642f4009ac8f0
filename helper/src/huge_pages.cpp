/*
 * Hands out aligned memory and asks the kernel to back large blocks with huge pages where
 * MADV_HUGEPAGE exists.
 */
#include "helper/huge_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_WIN32)
#include <malloc.h>
#endif

namespace vantor::helper {

void advise_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down, so the advice stays inside the block; the masks need
  // kHugePageBytes to be a power of two.
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void* allocate_aligned(std::size_t align, std::size_t bytes) {
#if defined(_WIN32)
  return ::_aligned_malloc(bytes, align);
#else
  return std::aligned_alloc(align, bytes);
#endif
}

// Blocks from allocate_aligned must come back here, because _aligned_malloc memory cannot go to
// free.
void free_aligned(void* data) {
#if defined(_WIN32)
  ::_aligned_free(data);
#else
  std::free(data);
#endif
}

}  // namespace vantor::helper
