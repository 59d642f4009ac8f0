#pragma once

#include <cstddef>
#include <vector>

namespace vantor::helper {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages.
// Large conversions fill hundreds of megabytes of fresh memory, and with 4 KiB pages much of
// that time goes into page faults and TLB misses. A hint only: blocks that hold no whole huge
// page, and systems without transparent huge pages, are left as they are. Never fails.
void advise_huge_pages(const void* data, std::size_t bytes);

// The same for the reserved storage of `values` (its capacity, not only its size).
template <class T, class Allocator>
void advise_huge_pages(const std::vector<T, Allocator>& values) {
  advise_huge_pages(values.data(), values.capacity() * sizeof(T));
}

// The size of a huge page, for allocations that want to start on one.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` (a multiple of `align`, a power of two) starting at a multiple of `align`; nullptr when
// memory runs out. Freed only by free_aligned (Windows keeps such blocks apart).
void* allocate_aligned(std::size_t align, std::size_t bytes);
void free_aligned(void* data);

}  // namespace vantor::helper
