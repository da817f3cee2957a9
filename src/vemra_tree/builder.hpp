// Builds a tree from the top down: nodes are opened and closed around the
// tokens they hold, in text order. Equal tokens and equal finished subtrees
// are interned, so each is stored once however often it occurs; the node
// places are numbered as the nodes are opened, which is preorder.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "vemra_tree/green.hpp"
#include "vemra_tree/store.hpp"

namespace vemra_tree::builder {

// The steps run once per token or node of every tree built, so they are
// inline; the failures of broken invariants are not.
class Builder {
 public:
  [[gnu::always_inline]] void start_node(uint16_t kind) {
    if (!store_ || (open_.empty() && !store_->places.empty()) || store_->places.size() >= store::NONE - 1) [[unlikely]]
      refuse_start();
    auto& places = store_->places;
    uint32_t place = static_cast<uint32_t>(places.size());
    uint32_t size = static_cast<uint32_t>(children_.size());
    uint32_t parent = store::NONE;
    uint32_t index = 0;
    if (!open_.empty()) {
      parent = open_.back().place;
      index = size - open_.back().first;
    }
    open_.push_back({kind, size, place});
    places.push_back({0, parent, offset_, index});
  }

  [[gnu::always_inline]] void token(uint16_t kind, std::string_view text) {
    if (open_.empty() || text.size() > store::NONE - offset_) [[unlikely]]
      refuse_token();
    children_.push_back(cache_.token(store_->arena, kind, text));
    offset_ += static_cast<uint32_t>(text.size());
  }

  [[gnu::always_inline]] void finish_node() {
    if (open_.empty()) [[unlikely]]
      refuse_finish();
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

  // A hint: the tree will have about this many nodes. Exact, it spares
  // the copies of regrowth and of the final trim.
  void reserve(size_t nodes);

  // The tree, once exactly one root node was opened and closed. Anything
  // else is a broken invariant of the caller and stops the program.
  std::unique_ptr<store::Store> finish();

 private:
  struct Open {
    uint16_t kind;
    uint32_t first;  // its first child in children_
    uint32_t place;
  };

  [[noreturn]] void refuse_start() const;
  [[noreturn]] void refuse_token() const;
  [[noreturn]] void refuse_finish() const;

  std::unique_ptr<store::Store> store_ = std::make_unique<store::Store>();
  green::Cache cache_;
  std::vector<Open> open_;
  std::vector<green::Ref> children_;  // finished children of the open nodes
  uint32_t offset_ = 0;
};

}  // namespace vemra_tree::builder
