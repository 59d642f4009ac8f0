#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/primitives.hpp"

// Vertex matchers for the structured-grid mesh conversion: they hand out one vertex index per
// (face kind, point), appending unseen points to the mesh's vertex list. Points match when
// x, y and z compare equal as doubles (so 0 and -0 match and NaN never does).

namespace vantor::geometry {

// What find() returns for a key the matcher does not hold.
inline constexpr std::size_t kNoVertex = ~std::size_t{0};

// Open addressing over 8-byte slots that point into the vertex list: the coordinates are
// stored once, in the mesh, and each slot keeps a hash tag to skip most foreign entries.
class FlatVertexMatcher {
 public:
  // `vertices` receives new points; `expected` sizes the table (it grows beyond that).
  FlatVertexMatcher(std::vector<Point>& vertices, std::size_t expected);

  // Index of (face_kind, point) in the vertex list, appending the point when unseen.
  std::size_t index_of(unsigned face_kind, const Point& point) {
    return index_of(face_kind, point, hash(face_kind, point));
  }

  // As above with the key's hash computed beforehand (see hash()).
  std::size_t index_of(unsigned face_kind, const Point& point, std::uint64_t hash);

  // Index of (face_kind, point) when held, kNoVertex otherwise. Changes nothing: several
  // threads may look up at once while nobody adds.
  std::size_t find(unsigned face_kind, const Point& point, std::uint64_t hash) const;

  // The hash of a key; prefetch() starts loading its slot so that several lookups can wait
  // for memory at the same time.
  static std::uint64_t hash(unsigned face_kind, const Point& point);

  void prefetch(std::uint64_t hash) const {
    __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & mask_]);
  }

  std::size_t size() const { return size_; }

 private:
  void grow();

  // A slot's bits above the vertex index for this key.
  static std::uint64_t tag_and_kind(unsigned face_kind, std::uint64_t hash);

  // The slot holding the key, or the empty slot where it belongs.
  std::size_t slot_of(std::uint64_t tag_and_kind, const Point& point, std::uint64_t hash) const;

  struct FreeSlots {
    void operator()(std::uint64_t* slots) const;
  };

  std::vector<Point>& vertices_;
  std::unique_ptr<std::uint64_t[], FreeSlots> slots_;
  std::size_t capacity_ = 0;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

// The same contract on std::unordered_map; kept as the reference the flat one is measured
// against.
class StdVertexMatcher {
 public:
  StdVertexMatcher(std::vector<Point>& vertices, std::size_t expected);

  std::size_t index_of(unsigned face_kind, const Point& point);

  std::size_t index_of(unsigned face_kind, const Point& point, std::uint64_t) {
    return index_of(face_kind, point);
  }

  std::size_t find(unsigned face_kind, const Point& point) const;

  std::size_t find(unsigned face_kind, const Point& point, std::uint64_t) const {
    return find(face_kind, point);
  }

  static std::uint64_t hash(unsigned, const Point&) { return 0; }

  void prefetch(std::uint64_t) const {}

  std::size_t size() const { return map_.size(); }

 private:
  struct Key {
    unsigned face_kind;
    Point point;

    friend bool operator==(const Key&, const Key&) = default;
  };

  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  std::vector<Point>& vertices_;
  std::unordered_map<Key, std::size_t, KeyHash> map_;
};

}  // namespace vantor::geometry
