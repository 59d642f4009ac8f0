/*
 * Gives equal points of one face kind a single index in a vertex list owned by the caller,
 * appending a point when it is new. FlatVertexMatcher probes a flat table of 64-bit slots that
 * hold an index, the kind and part of the hash, and reads the point itself from the list.
 * StdVertexMatcher does the same with a standard map that stores whole keys. Both refer to the
 * caller's list, which must outlive them and keep its entries in place.
 */
#include "geometry/grid/vertex_matcher.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "helper/hash.hpp"
#include "helper/huge_pages.hpp"

namespace vantor::geometry {

namespace {

// Slot layout: bits 0..39 vertex index, 40..42 face kind, 43..63 hash tag; all ones = empty.
constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
constexpr unsigned kIndexBits = 40;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
// Three bits hold kinds 0 to 7; a larger one would spill into the tag.
constexpr std::uint64_t kKindMask = std::uint64_t{7} << kIndexBits;
constexpr unsigned kTagShift = kIndexBits + 3;

std::uint64_t bits_of(double value) {
  // 0 and -0 compare equal, so they must hash alike.
  if (value == 0.0) value = 0.0;
  return std::bit_cast<std::uint64_t>(value);
}

// Each coordinate is mixed on its own: whole-number coordinates have long runs of zero low
// bits, which a multiply-and-xor chain alone leaves clustered.
std::uint64_t hash_key(unsigned face_kind, const Point& p) {
  std::uint64_t h = helper::mix64(bits_of(p.x) + face_kind);
  h = helper::mix64(h ^ bits_of(p.y));
  return helper::mix64(h ^ bits_of(p.z));
}

// A table of `capacity` empty slots. Lookups land anywhere in it, so a large one starts on a
// huge page and asks for huge pages: with 4 KiB pages nearly every lookup would also miss the
// TLB.
std::uint64_t* allocate_slots(std::size_t capacity) {
  const std::size_t bytes = capacity * sizeof(std::uint64_t);
  const std::size_t align = bytes >= helper::kHugePageBytes ? helper::kHugePageBytes : 64;
  const std::size_t rounded = (bytes + align - 1) / align * align;
  auto* slots = static_cast<std::uint64_t*>(helper::allocate_aligned(align, rounded));
  if (slots == nullptr) throw std::bad_alloc();
  helper::advise_huge_pages(slots, rounded);
  // Probing stops only at an empty slot, so each slot must be set before the first lookup.
  std::fill(slots, slots + capacity, kEmpty);
  return slots;
}

}  // namespace

void FlatVertexMatcher::FreeSlots::operator()(std::uint64_t* slots) const {
  helper::free_aligned(slots);
}

FlatVertexMatcher::FlatVertexMatcher(std::vector<Point>& vertices, std::size_t expected)
    : vertices_(vertices) {
  // A power of two lets the mask replace a modulo. For 100 expected vertices the capacity becomes
  // 256, so inserting that many never grows the table.
  std::size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  slots_.reset(allocate_slots(capacity));
  capacity_ = capacity;
  mask_ = capacity - 1;
}

std::uint64_t FlatVertexMatcher::hash(unsigned face_kind, const Point& point) {
  return hash_key(face_kind, point);
}

// Keeps the top 21 bits of the hash as the tag and leaves the index bits zero, ready to be ORed
// with an index.
std::uint64_t FlatVertexMatcher::tag_and_kind(unsigned face_kind, std::uint64_t hash) {
  return ((hash >> kTagShift) << kTagShift) | (std::uint64_t{face_kind} << kIndexBits);
}

std::size_t FlatVertexMatcher::slot_of(std::uint64_t tag_and_kind, const Point& point,
                                       std::uint64_t hash) const {
  std::size_t slot = static_cast<std::size_t>(hash) & mask_;
  // Ends because the table is kept at most half full, so a probe meets an empty slot.
  while (true) {
    const std::uint64_t entry = slots_[slot];
    if (entry == kEmpty) return slot;
    // The tag and kind rule out most other entries without touching the vertex list; different
    // points can share a tag, so the point decides.
    if ((entry & ~kIndexMask) == tag_and_kind &&
        vertices_[static_cast<std::size_t>(entry & kIndexMask)] == point) {
      return slot;
    }
    slot = (slot + 1) & mask_;
  }
}

// The hash must be the one hash() gives for this kind and point: grow() recomputes it from the
// stored point, and an entry placed by another hash would then be lost.
std::size_t FlatVertexMatcher::index_of(unsigned face_kind, const Point& point,
                                        std::uint64_t hash) {
  const std::uint64_t key = tag_and_kind(face_kind, hash);
  const std::size_t slot = slot_of(key, point, hash);
  if (slots_[slot] != kEmpty) return static_cast<std::size_t>(slots_[slot] & kIndexMask);
  const std::size_t index = vertices_.size();
  vertices_.push_back(point);
  // The index must fit in 40 bits, or it would overwrite the kind.
  slots_[slot] = key | index;
  // With 16 slots the ninth entry triggers growth, as 9 * 2 exceeds 16.
  if (++size_ * 2 > capacity_) grow();
  return index;
}

std::size_t FlatVertexMatcher::find(unsigned face_kind, const Point& point,
                                    std::uint64_t hash) const {
  const std::uint64_t entry = slots_[slot_of(tag_and_kind(face_kind, hash), point, hash)];
  return entry == kEmpty ? kNoVertex : static_cast<std::size_t>(entry & kIndexMask);
}

void FlatVertexMatcher::grow() {
  const std::size_t old_capacity = capacity_;
  // Allocated before anything changes, so a failed allocation throws with the old table intact.
  std::unique_ptr<std::uint64_t[], FreeSlots> old(allocate_slots(old_capacity * 2));
  old.swap(slots_);
  capacity_ = old_capacity * 2;
  mask_ = capacity_ - 1;
  for (std::size_t i = 0; i < old_capacity; ++i) {
    const std::uint64_t entry = old[i];
    if (entry == kEmpty) continue;
    // The slot keeps only part of the hash, so it is computed again from the vertex; a point
    // changed since its insertion would land in the wrong place.
    const Point& p = vertices_[static_cast<std::size_t>(entry & kIndexMask)];
    const unsigned face_kind = static_cast<unsigned>((entry & kKindMask) >> kIndexBits);
    std::size_t slot = static_cast<std::size_t>(hash_key(face_kind, p)) & mask_;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
    // Entries are already distinct, so the first empty slot will do, and nothing in an entry
    // depends on the capacity.
    slots_[slot] = entry;
  }
}

StdVertexMatcher::StdVertexMatcher(std::vector<Point>& vertices, std::size_t expected)
    : vertices_(vertices) {
  map_.reserve(expected);
}

std::size_t StdVertexMatcher::KeyHash::operator()(const Key& key) const {
  return static_cast<std::size_t>(hash_key(key.face_kind, key.point));
}

std::size_t StdVertexMatcher::find(unsigned face_kind, const Point& point) const {
  const auto it = map_.find(Key{face_kind, point});
  return it == map_.end() ? kNoVertex : it->second;
}

std::size_t StdVertexMatcher::index_of(unsigned face_kind, const Point& point) {
  // NaN never matches; kept out of the map, whose keys must equal themselves.
  if (!(point == point)) {
    vertices_.push_back(point);
    return vertices_.size() - 1;
  }
  // The size is read before the append, so a new key maps to the index its point gets next.
  auto [it, inserted] = map_.try_emplace(Key{face_kind, point}, vertices_.size());
  if (inserted) vertices_.push_back(point);
  return it->second;
}

}  // namespace vantor::geometry
