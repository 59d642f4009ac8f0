#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vantor::geometry::detail {

// Asks the kernel to back the reserved storage of `values` with huge pages where it can. Large
// conversions write hundreds of megabytes of fresh memory; with 4 KiB pages most of that time
// goes into page faults. Only whole 2 MiB pages inside the storage are affected; a hint only.
template <class T>
void advise_huge_pages(const std::vector<T>& values) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(values.data());
  const std::uintptr_t end = begin + values.capacity() * sizeof(T);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)values;
#endif
}

}  // namespace vantor::geometry::detail
