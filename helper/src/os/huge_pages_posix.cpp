/*
 * POSIX versions of the aligned allocation and the huge page hint; the hint is best effort, so a
 * failed madvise is ignored.
 */
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "helper/huge_pages.hpp"

namespace vantor::helper {

void advise_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
  // Transparent huge pages are Linux's; other systems take no such hint.
#if defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  // If kHugePageBytes were 2 MiB, a block from 3 to 9 MiB would be advised from 4 to 8; a block
  // without a whole huge page is skipped.
  const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void* allocate_aligned(std::size_t align, std::size_t bytes) {
  return std::aligned_alloc(align, bytes);
}

void free_aligned(void* data) { std::free(data); }

}  // namespace vantor::helper
