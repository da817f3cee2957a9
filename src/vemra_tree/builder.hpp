// Builds a tree from the top down: nodes are opened and closed around the
// tokens they hold, in text order. Equal tokens and equal finished subtrees
// are interned, so each is stored once however often it occurs; the node
// places are numbered as the nodes are opened, which is preorder.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vemra_tree/green.hpp"
#include "vemra_tree/store.hpp"

namespace vemra_tree::builder {

class Builder {
 public:
  void start_node(uint16_t kind);
  void token(uint16_t kind, std::string_view text);
  void finish_node();
  // The tree, once exactly one root node was opened and closed. Anything
  // else is a broken invariant of the caller and stops the program.
  std::unique_ptr<store::Store> finish();

 private:
  struct Open {
    uint16_t kind;
    uint32_t first;  // its first child in children_
    uint32_t place;
  };

  std::unique_ptr<store::Store> store_ = std::make_unique<store::Store>();
  green::Cache cache_;
  std::vector<Open> open_;
  std::vector<green::Ref> children_;  // finished children of the open nodes
  uint32_t offset_ = 0;
};

}  // namespace vemra_tree::builder
