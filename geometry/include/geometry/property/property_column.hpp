#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/date_time.hpp"
#include "helper/unreachable.hpp"

// The storage of one property column. Every column type offers the same operations: get,
// reserve, size, empty, push, set, append (copying or moving); copying a column clones it.
// An index at or beyond the length is a programming error and stops the process.

namespace vantor::geometry {

namespace detail {
inline void check_index(std::size_t index, std::size_t size) {
  if (index >= size) vantor::helper::unreachable("property column index out of range");
}
}  // namespace detail

// Dense values plus a missing mask of the same length; a missing entry holds T{} (zero).
template <class T>
class MaskedColumn {
 public:
  using Value = T;

  // Entry `index`, nothing when missing.
  std::optional<T> get(std::size_t index) const {
    detail::check_index(index, values_.size());
    if (missing_[index]) return std::nullopt;
    return values_[index];
  }

  void reserve(std::size_t count) {
    values_.reserve(values_.size() + count);
    missing_.reserve(missing_.size() + count);
  }

  std::size_t size() const { return values_.size(); }

  bool empty() const { return values_.empty(); }

  void push(std::optional<T> value) {
    values_.push_back(value.value_or(T{}));
    missing_.push_back(!value.has_value());
  }

  // Appends `count` present entries at once: bulk readers skip a per-entry mask push.
  void append_present(const T* values, std::size_t count) {
    values_.insert(values_.end(), values, values + count);
    missing_.resize(missing_.size() + count, false);
  }

  // Appends `count` present entries (zero) and returns where their values start, so that a
  // bulk reader decodes straight into the column.
  T* append_present(std::size_t count) {
    const std::size_t at = values_.size();
    values_.resize(at + count);
    missing_.resize(missing_.size() + count, false);
    return values_.data() + at;
  }

  void set(std::size_t index, std::optional<T> value) {
    detail::check_index(index, values_.size());
    values_[index] = value.value_or(T{});
    missing_[index] = !value.has_value();
  }

  // Moves all entries of `other` to the end of this column; `other` ends empty.
  void append(MaskedColumn&& other) {
    append(static_cast<const MaskedColumn&>(other));
    other.values_.clear();
    other.missing_.clear();
  }

  void append(const MaskedColumn& other) {
    values_.insert(values_.end(), other.values_.begin(), other.values_.end());
    missing_.insert(missing_.end(), other.missing_.begin(), other.missing_.end());
  }

  bool is_missing(std::size_t index) const {
    detail::check_index(index, values_.size());
    return missing_[index];
  }

  // The dense values (0 in missing slots) and the mask (true = missing), for bulk readers.
  const std::vector<T>& values() const { return values_; }

  const std::vector<bool>& missing() const { return missing_; }

  friend bool operator==(const MaskedColumn&, const MaskedColumn&) = default;

 private:
  std::vector<T> values_;
  std::vector<bool> missing_;
};

// Yes/no entries as one byte each: 0 = no, 1 = yes, 2 = missing.
class BoolColumn {
 public:
  using Value = bool;
  static constexpr std::uint8_t kMissing = 2;

  std::optional<bool> get(std::size_t index) const {
    detail::check_index(index, bytes_.size());
    if (bytes_[index] == kMissing) return std::nullopt;
    return bytes_[index] != 0;
  }

  void reserve(std::size_t count) { bytes_.reserve(bytes_.size() + count); }

  std::size_t size() const { return bytes_.size(); }

  bool empty() const { return bytes_.empty(); }

  void push(std::optional<bool> value) { bytes_.push_back(encode(value)); }

  void set(std::size_t index, std::optional<bool> value) {
    detail::check_index(index, bytes_.size());
    bytes_[index] = encode(value);
  }

  void append(BoolColumn&& other) {
    append(static_cast<const BoolColumn&>(other));
    other.bytes_.clear();
  }

  void append(const BoolColumn& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  friend bool operator==(const BoolColumn&, const BoolColumn&) = default;

 private:
  static std::uint8_t encode(std::optional<bool> value) {
    return value.has_value() ? static_cast<std::uint8_t>(*value) : kMissing;
  }

  std::vector<std::uint8_t> bytes_;
};

// A list of optional entries, for texts and list values.
template <class T>
class OptionalColumn {
 public:
  using Value = T;

  std::optional<T> get(std::size_t index) const {
    detail::check_index(index, entries_.size());
    return entries_[index];
  }

  // Entry `index` without copying it.
  const std::optional<T>& at(std::size_t index) const {
    detail::check_index(index, entries_.size());
    return entries_[index];
  }

  void reserve(std::size_t count) { entries_.reserve(entries_.size() + count); }

  std::size_t size() const { return entries_.size(); }

  bool empty() const { return entries_.empty(); }

  void push(std::optional<T> value) { entries_.push_back(std::move(value)); }

  void set(std::size_t index, std::optional<T> value) {
    detail::check_index(index, entries_.size());
    entries_[index] = std::move(value);
  }

  void append(OptionalColumn&& other) {
    entries_.insert(entries_.end(), std::make_move_iterator(other.entries_.begin()),
                    std::make_move_iterator(other.entries_.end()));
    other.entries_.clear();
  }

  void append(const OptionalColumn& other) {
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
  }

  friend bool operator==(const OptionalColumn&, const OptionalColumn&) = default;

 private:
  std::vector<std::optional<T>> entries_;
};

using Int64Column = MaskedColumn<std::int64_t>;
using Float32Column = MaskedColumn<float>;
using Float64Column = MaskedColumn<double>;
using StringColumn = OptionalColumn<std::string>;
using VecInt64Column = OptionalColumn<std::vector<std::int64_t>>;
using VecFloat32Column = OptionalColumn<std::vector<float>>;
using VecFloat64Column = OptionalColumn<std::vector<double>>;
using VecBoolColumn = OptionalColumn<std::vector<bool>>;
using TimestampColumn = MaskedColumn<TimestampValue>;

}  // namespace vantor::geometry
