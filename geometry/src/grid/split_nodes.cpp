/*
 * Stores split nodes in a list and indexes their positions by grid node, so find can get the one
 * covering a given cell corner.
 */
#include "geometry/grid/split_nodes.hpp"

namespace vantor::geometry {

void SplitNodes::Positions::push(std::size_t position) {
  if (size_ < kInline) {
    inline_[size_] = position;
  } else {
    overflow_.push_back(position);
  }
  ++size_;
}

void SplitNodes::add(const SplitNode& node) {
  // The size before the append is the position the node is about to take.
  index_[node.node_index].push(nodes_.size());
  nodes_.push_back(node);
}

const SplitNode* SplitNodes::find(std::size_t node_index, unsigned corner) const {
  if (nodes_.empty() || corner >= 8) return nullptr;
  auto it = index_.find(node_index);
  if (it == index_.end()) return nullptr;
  const Positions& positions = it->second;
  // Positions are in insertion order, so the earliest match wins.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const SplitNode& node = nodes_[positions[i]];
    if (node.corners[corner]) return &node;
  }
  return nullptr;
}

}  // namespace vantor::geometry
