#include "vemra_tree/builder.hpp"

#include <algorithm>

#include "vemra_text/fatal.hpp"

namespace vemra_tree::builder {

using vemra_text::fatal::internal_error;

void Builder::refuse_start() const {
  if (!store_) internal_error("a tree builder was used after finish");
  if (open_.empty() && !store_->places.empty()) internal_error("a tree can have only one root node");
  internal_error("a syntax tree has too many nodes");
}

void Builder::refuse_token() const {
  if (open_.empty()) internal_error("a token was added outside any node");
  internal_error("a syntax tree's text outgrew 4 GiB");
}

void Builder::refuse_finish() const { internal_error("a node was finished that was never started"); }

// A tree of at most this many nodes is small.
constexpr size_t SMALL_TREE = 4096;

void Builder::reserve(size_t nodes) {
  if (!store_) return;
  store_->places.reserve(nodes);
  // Equal subtrees are common in a large tree, so its distinct nodes are a
  // fraction of all; a small tree repeats little, and growing its table
  // costs more than the room.
  cache_.reserve(nodes <= SMALL_TREE ? nodes : std::max(SMALL_TREE, nodes / 2), nodes / 2);
  // A node takes about four arena words in a large tree, its tokens' share
  // included, and about seven in a small one, which repeats little.
  store_->arena.reserve(nodes * (nodes <= SMALL_TREE ? 7 : 4));
}

std::unique_ptr<store::Store> Builder::finish() {
  if (!store_ || !open_.empty() || store_->places.empty())
    internal_error("a tree was finished without exactly one closed root node");
  // The working tables go before the arena is trimmed, which may copy it.
  cache_.release();
  children_ = {};
  open_ = {};
  store_->arena.shrink();
  store_->places.shrink_to_fit();
  return std::move(store_);
}

}  // namespace vemra_tree::builder
