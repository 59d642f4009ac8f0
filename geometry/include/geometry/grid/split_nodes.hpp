#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/primitives.hpp"
#include "helper/hash.hpp"

namespace vantor::geometry {

// An extra copy of a grid node, used by the cells for which its corner flag is set (corner k
// of a cell with first corner (u, v, w) is (u + (k & 1), v + ((k >> 1) & 1), w + (k >> 2))).
struct SplitNode {
  std::array<bool, 8> corners{};
  std::size_t node_index = 0;
  Point point;

  friend bool operator==(const SplitNode&, const SplitNode&) = default;
};

// The split nodes of a grid in insertion order, indexed by node.
class SplitNodes {
 public:
  // Appends `node` and records its position under its node index.
  void add(const SplitNode& node);

  // The first record of `node_index` (insertion order) whose corner flag `corner` (0..7) is
  // set, or nullptr.
  const SplitNode* find(std::size_t node_index, unsigned corner) const;

  const std::vector<SplitNode>& nodes() const { return nodes_; }

  std::size_t size() const { return nodes_.size(); }

  bool empty() const { return nodes_.empty(); }

 private:
  // Record positions of one node: four inline, then a growable list.
  class Positions {
   public:
    void push(std::size_t position);

    std::size_t size() const { return size_; }

    std::size_t operator[](std::size_t i) const {
      return i < kInline ? inline_[i] : overflow_[i - kInline];
    }

   private:
    static constexpr std::size_t kInline = 4;
    std::array<std::size_t, kInline> inline_{};
    std::vector<std::size_t> overflow_;
    std::size_t size_ = 0;
  };

  std::vector<SplitNode> nodes_;
  std::unordered_map<std::uint64_t, Positions, helper::IntegerHash> index_;
};

}  // namespace vantor::geometry
