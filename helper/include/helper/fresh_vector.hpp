#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantor::helper {

// An allocator whose value-less construct leaves trivial values uninitialised, so that
// `resize` on a vector that a reader fills right away (a side file read straight into it)
// does not write every fresh page once with zeros before the read writes it again.
template <class T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };

  DefaultInitAllocator() = default;

  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }

  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A vector whose resize leaves new trivial elements uninitialised: for buffers filled at once.
template <class T>
using FreshVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace vantor::helper
