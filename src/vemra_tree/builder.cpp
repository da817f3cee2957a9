#include "vemra_tree/builder.hpp"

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

void Builder::reserve(size_t nodes) {
  if (!store_) return;
  store_->places.reserve(nodes);
  // Equal subtrees are common, so the distinct nodes are a fraction of all;
  // a node takes about four arena words, its tokens' share included.
  cache_.reserve(nodes / 2);
  store_->arena.reserve(nodes * 4);
}

void Builder::finish_node() {
  if (open_.empty()) internal_error("a node was finished that was never started");
  Open o = open_.back();
  open_.pop_back();
  auto& places = store_->places;
  uint32_t below = static_cast<uint32_t>(places.size()) - o.place - 1;
  std::span<const green::Ref> kids(children_.data() + o.first, children_.size() - o.first);
  green::Ref ref = cache_.node(store_->arena, o.kind, offset_ - places[o.place].offset, below, kids);
  places[o.place].green = static_cast<uint32_t>(ref);
  // The node's children give way to the node itself, in place.
  if (o.first < children_.size()) {
    children_[o.first] = ref;
    children_.resize(o.first + 1);
  } else {
    children_.push_back(ref);
  }
}

std::unique_ptr<store::Store> Builder::finish() {
  if (!store_ || !open_.empty() || store_->places.empty())
    internal_error("a tree was finished without exactly one closed root node");
  // The working tables go before the arena is trimmed, which may copy it.
  cache_ = green::Cache();
  children_ = {};
  open_ = {};
  store_->arena.shrink();
  store_->places.shrink_to_fit();
  return std::move(store_);
}

}  // namespace vemra_tree::builder
