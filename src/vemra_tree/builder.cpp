#include "vemra_tree/builder.hpp"

#include "vemra_text/fatal.hpp"

namespace vemra_tree::builder {

using vemra_text::fatal::internal_error;

void Builder::start_node(uint16_t kind) {
  if (!store_) internal_error("a tree builder was used after finish");
  auto& places = store_->places;
  if (open_.empty() && !places.empty()) internal_error("a tree can have only one root node");
  if (places.size() >= store::NONE - 1) internal_error("a syntax tree has too many nodes");
  uint32_t parent = store::NONE;
  uint32_t index = 0;
  if (!open_.empty()) {
    parent = open_.back().place;
    index = static_cast<uint32_t>(children_.size()) - open_.back().first;
  }
  open_.push_back({kind, static_cast<uint32_t>(children_.size()), static_cast<uint32_t>(places.size())});
  places.push_back({0, parent, offset_, index});
}

void Builder::token(uint16_t kind, std::string_view text) {
  if (open_.empty()) internal_error("a token was added outside any node");
  if (text.size() > store::NONE - offset_) internal_error("a syntax tree's text outgrew 4 GiB");
  children_.push_back(cache_.token(store_->arena, kind, text));
  offset_ += static_cast<uint32_t>(text.size());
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
  children_.resize(o.first);
  children_.push_back(ref);
}

std::unique_ptr<store::Store> Builder::finish() {
  if (!store_ || !open_.empty() || store_->places.empty())
    internal_error("a tree was finished without exactly one closed root node");
  store_->arena.shrink();
  store_->places.shrink_to_fit();
  cache_ = green::Cache();
  children_ = {};
  return std::move(store_);
}

}  // namespace vemra_tree::builder
