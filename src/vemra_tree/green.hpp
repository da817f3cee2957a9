// The green layer of the syntax-tree store: immutable nodes and tokens laid
// out in one arena of 32-bit words, and the cache that interns equal tokens
// and equal subtrees while a tree is built. Green elements know their kind,
// text length and children, but not where they sit: equal subtrees are one
// green node, placed many times.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vemra_tree::green {

// A green element: its first word in the arena, with the top bit set for a
// token. Arena-relative, so a tree's arena can grow and move freely.
enum class Ref : uint32_t {};

inline constexpr uint32_t TOKEN_BIT = 0x8000'0000u;

constexpr bool is_token(Ref r) { return (static_cast<uint32_t>(r) & TOKEN_BIT) != 0; }
constexpr uint32_t word(Ref r) { return static_cast<uint32_t>(r) & ~TOKEN_BIT; }

// Layout, in words:
//   token: kind, text length, then the text bytes padded to a whole word;
//   node:  kind, text length, child count, count of nodes below it, then one
//          Ref per child in order.
// The count of nodes below a node lets a cursor step over a whole subtree of
// the preorder node table in one move.
class Arena {
 public:
  uint16_t kind(Ref r) const { return static_cast<uint16_t>(words_[word(r)]); }
  uint32_t len(Ref r) const { return words_[word(r) + 1]; }

  std::string_view text(Ref token) const {
    return {reinterpret_cast<const char*>(&words_[word(token) + 2]), len(token)};
  }

  uint32_t count(Ref node) const { return words_[word(node) + 2]; }
  uint32_t nodes_below(Ref node) const { return words_[word(node) + 3]; }
  Ref child(Ref node, uint32_t i) const { return static_cast<Ref>(words_[word(node) + 4 + i]); }
  std::span<const Ref> children(Ref node) const {
    return {reinterpret_cast<const Ref*>(&words_[word(node) + 4]), count(node)};
  }

  Ref add_token(uint16_t kind, std::string_view text);
  Ref add_node(uint16_t kind, uint32_t len, uint32_t nodes_below, std::span<const Ref> children);

  // Heap bytes held, capacity included.
  size_t bytes() const { return words_.capacity() * sizeof(uint32_t); }
  void shrink() { words_.shrink_to_fit(); }

 private:
  uint32_t reserve_words(size_t n);

  std::vector<uint32_t> words_;
};

// Interns tokens by (kind, text) and nodes by (kind, children). Children are
// interned before their parent, so equal children are equal refs and a node
// compares in one pass over its child refs.
class Cache {
 public:
  Ref token(Arena& arena, uint16_t kind, std::string_view text);
  Ref node(Arena& arena, uint16_t kind, uint32_t len, uint32_t nodes_below, std::span<const Ref> children);

 private:
  struct Slot {
    uint32_t hash;
    uint32_t ref;  // EMPTY when free
  };
  static constexpr uint32_t EMPTY = 0xFFFF'FFFFu;

  // The slot holding an equal element, or the free slot where it belongs.
  template <typename Equal>
  Slot& find(uint32_t hash, Equal&& equal);
  void grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace vemra_tree::green
