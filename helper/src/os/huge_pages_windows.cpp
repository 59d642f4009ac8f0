#include <malloc.h>

#include "helper/huge_pages.hpp"

namespace vantor::helper {

// Windows gives large pages only to accounts holding the lock-pages privilege, and only to
// memory allocated as such: nothing to advise.
void advise_huge_pages(const void*, std::size_t) {}

// The C runtime has no aligned_alloc: its aligned blocks come from _aligned_malloc and go back
// through _aligned_free alone.
void* allocate_aligned(std::size_t align, std::size_t bytes) {
  return ::_aligned_malloc(bytes, align);
}

void free_aligned(void* data) { ::_aligned_free(data); }

}  // namespace vantor::helper
