#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "helper/decimal_digits.hpp"
#include "helper/fresh_vector.hpp"
#include "helper/thread_pool.hpp"
#include "writer_helper/text_out.hpp"

// The index text of every vertex of a mesh, made once: faces refer to each vertex about six
// times, and copying a word costs a fraction of formatting an index.
namespace vantor::writers::writer_helper {

class IndexTexts {
 public:
  // Meshes with more vertices format each index in place: the table takes 8 bytes a vertex.
  static constexpr std::size_t kMaxCount = std::size_t{1} << 23;

  // Texts of k + first (`relative` false) or k - count (true) for k in [0, count), made on the
  // threads of `pool` when given; no table (every index formatted in place) when a text would
  // not fit a word or the mesh is too large.
  IndexTexts(std::size_t count, bool relative, std::size_t first = 0,
             helper::ThreadPool* pool = nullptr)
      : relative_(relative), count_(count), first_(first) {
    const std::size_t largest = relative ? 9999999 : 99999999;
    if (std::endian::native != std::endian::little || count > kMaxCount ||
        (relative ? count : count - 1 + first) > largest) {
      return;
    }
    words_.resize(count);
    // Small tables are not worth a task.
    helper::for_each_range(count < (std::size_t{1} << 16) ? nullptr : pool, count,
                           [&](std::size_t begin, std::size_t end) {
                             for (std::size_t k = begin; k < end; ++k) {
                               words_[k] =
                                   relative ? word_of(count - k) << 8 | '-' : word_of(k + first);
                             }
                           });
  }

  // Writes the text of vertex k at p (up to kIndexChars bytes) and returns its end.
  char* put(char* p, std::size_t k) const {
    if (k < words_.size()) {
      const std::uint64_t word = words_[k];
      std::memcpy(p, &word, sizeof word);
      return p + 8 - std::countl_zero(word) / 8;
    }
    if (!relative_) return put_index(p, k + first_);
    // k - count as a signed number, for any k.
    if (k >= count_) return put_index(p, k - count_);
    *p++ = '-';
    return put_index(p, count_ - k);
  }

 private:
  static std::uint64_t word_of(std::size_t value) {
    return value == 0 ? '0' : helper::decimal_digits::digit_word(value);
  }

  bool relative_;
  std::size_t count_;
  std::size_t first_;
  helper::FreshVector<std::uint64_t> words_;
};

}  // namespace vantor::writers::writer_helper
