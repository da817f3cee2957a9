// The green layer of the syntax-tree store: immutable nodes and tokens laid
// out in one arena of 32-bit words, and the cache that interns equal tokens
// and equal subtrees while a tree is built. Green elements know their kind,
// text length and children, but not where they sit: equal subtrees are one
// green node, placed many times.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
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
  Arena() = default;
  Arena(Arena&&) noexcept = default;
  Arena& operator=(Arena&&) noexcept = default;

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

  // Room for this many words in all before the arena grows again.
  void reserve(size_t words);
  // Heap bytes held, capacity included.
  size_t bytes() const { return capacity_ * sizeof(uint32_t); }
  // Gives back the room not used, unless it is little.
  void shrink();

 private:
  // The first of n new words. The words are not zero-filled: every word in
  // use is written when its element is added.
  uint32_t reserve_words(size_t n) {
    size_t at = used_;
    if (n > capacity_ - at) grow(n);
    used_ = at + n;
    return static_cast<uint32_t>(at);
  }
  void grow(size_t n);
  void reallocate(size_t capacity);

  std::unique_ptr<uint32_t[]> words_;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

// An open-addressing table's slots. A tree's tables are made afresh for
// every file, most of them small: the free slots are written sixteen bytes
// at a store rather than one slot at a time.
template <typename Slot>
class FreeSlots {
 public:
  FreeSlots() = default;
  FreeSlots(FreeSlots&& o) noexcept : slots_(std::move(o.slots_)), size_(std::exchange(o.size_, 0)) {}
  FreeSlots& operator=(FreeSlots&& o) noexcept {
    slots_ = std::move(o.slots_);
    size_ = std::exchange(o.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Slot& operator[](size_t i) { return slots_[i]; }
  const Slot& operator[](size_t i) const { return slots_[i]; }
  const Slot* begin() const { return slots_.get(); }
  const Slot* end() const { return slots_.get() + size_; }

  // n slots, each `free`.
  void reset(size_t n, const Slot& free) {
    static_assert(std::is_trivially_copyable_v<Slot> && 16 % sizeof(Slot) == 0);
    constexpr size_t PER_BLOCK = 16 / sizeof(Slot);
    slots_.reset(new Slot[n]);
    size_ = n;
    Slot pattern[PER_BLOCK];
    for (Slot& p : pattern) p = free;
    using Block = uint32_t __attribute__((vector_size(16)));
    Block block;
    std::memcpy(&block, pattern, sizeof block);
    char* to = reinterpret_cast<char*>(slots_.get());
    size_t i = 0;
    for (; i + 4 * PER_BLOCK <= n; i += 4 * PER_BLOCK) {
      char* at = to + i * sizeof(Slot);
      std::memcpy(at, &block, 16);
      std::memcpy(at + 16, &block, 16);
      std::memcpy(at + 32, &block, 16);
      std::memcpy(at + 48, &block, 16);
    }
    for (; i + PER_BLOCK <= n; i += PER_BLOCK) std::memcpy(to + i * sizeof(Slot), &block, sizeof block);
    for (; i < n; ++i) slots_[i] = free;
  }

 private:
  std::unique_ptr<Slot[]> slots_;
  size_t size_ = 0;
};

// Interns tokens by (kind, text) and nodes by (kind, children). Children are
// interned before their parent, so equal children are equal refs and a node
// compares in one pass over its child refs.
class Cache {
 public:
  Cache() { one_.reset(256, One{EMPTY, EMPTY}); }
  Cache(Cache&&) noexcept = default;
  Cache& operator=(Cache&&) noexcept = default;
  // Gives back every table; nothing may be interned after.
  void release() { *this = Cache(Released{}); }

  // Most tokens are at most 8 bytes long: they are interned in a table of
  // their own whose key is the text packed in one word, so finding one is
  // one hash and one comparison, inline. Longer ones go to the main table.
  //
  // A token of one byte (punctuation, a space, a line feed, a digit) is most
  // often of the kind that byte last came with: a table by the byte holds
  // that kind and its token, a look-up with no hash.
  [[gnu::always_inline]] Ref token(Arena& arena, uint16_t kind, std::string_view text) {
    size_t n = text.size();
    if (n == 1) {
      One& o = one_[static_cast<unsigned char>(text[0])];
      if (o.kind == kind) return static_cast<Ref>(o.ref);
      Ref r = short_token(arena, kind, text);
      o = {kind, static_cast<uint32_t>(r)};
      return r;
    }
    if (n > 8) return long_token(arena, kind, text);
    return short_token(arena, kind, text);
  }

 private:
  [[gnu::always_inline]] Ref short_token(Arena& arena, uint16_t kind, std::string_view text) {
    size_t n = text.size();
    uint64_t packed = pack(text.data(), n);
    uint32_t key = kind | static_cast<uint32_t>(n) << 16;
    if (short_.empty()) grow_short();
    size_t shift = short_shift_;
    for (size_t i = short_hash(packed, key) >> shift;; i = (i + 1) & (short_.size() - 1)) {
      const Short& s = short_[i];
      if (s.text == packed && s.key == key) return static_cast<Ref>(s.ref);
      if (s.ref == EMPTY) return add_short(arena, kind, text, packed, key, i);
    }
  }

 public:
  // Runs once per node of every tree built: the hash and the probe are
  // inline, adding a new node is not.
  [[gnu::always_inline]] Ref node(Arena& arena, uint16_t kind, uint32_t len, uint32_t nodes_below,
                                  std::span<const Ref> children) {
    uint32_t hash = hash_node(kind, children);
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.ref == EMPTY) return add_node(arena, s, hash, kind, len, nodes_below, children);
      if (s.hash == hash && same_node(arena, static_cast<Ref>(s.ref), kind, children)) return static_cast<Ref>(s.ref);
    }
  }
  // Room for this many distinct nodes and long tokens, and this many
  // distinct short tokens, before the tables grow.
  void reserve(size_t elements, size_t shorts);

 private:
  struct Short {
    uint64_t text;  // pack() of the text
    uint32_t key;   // kind, and the length above bit 16
    uint32_t ref;   // EMPTY when free
  };

  // The text of 0 to 8 bytes in one word, without reading past it: two
  // overlapping 4-byte loads from 4 bytes on, else the first, middle and
  // last byte. With the length, the word tells the text apart.
  static uint64_t pack(const char* p, size_t n) {
    if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      return a | uint64_t{b} << 32;
    }
    if (n == 0) return 0;
    auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    return byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
  }
  // Multiplicative: the index is taken from the high bits.
  static uint64_t short_hash(uint64_t packed, uint32_t key) {
    return ((packed ^ (uint64_t{key} << 40)) + key) * 0x9E37'79B9'7F4A'7C15ull;
  }
  Ref add_short(Arena& arena, uint16_t kind, std::string_view text, uint64_t packed, uint32_t key, size_t i);
  void grow_short();
  void rehash_short(size_t size);  // a power of two
  static constexpr size_t SHORT_START = 1024;
  Ref long_token(Arena& arena, uint16_t kind, std::string_view text);

  struct Slot {
    uint32_t hash;
    uint32_t ref;  // EMPTY when free
  };
  static constexpr uint32_t EMPTY = 0xFFFF'FFFFu;

  static constexpr uint64_t MUL = 0x9E37'79B9'7F4A'7C15ull;
  static uint64_t step(uint64_t h, uint64_t v) { return (std::rotl(h, 5) ^ v) * MUL; }
  // Multiplicative hashes keep their entropy in the high bits.
  static uint32_t finish(uint64_t h) { return static_cast<uint32_t>((h * MUL) >> 32); }
  static uint32_t hash_node(uint16_t kind, std::span<const Ref> children) {
    uint64_t h = step(0, kind);
    for (Ref c : children) h = step(h, static_cast<uint32_t>(c));
    return finish(step(h, children.size()));
  }
  static uint32_t hash_token(uint16_t kind, std::string_view text);
  static bool same_node(const Arena& arena, Ref r, uint16_t kind, std::span<const Ref> children) {
    if (is_token(r) || arena.kind(r) != kind || arena.count(r) != children.size()) return false;
    std::span<const Ref> have = arena.children(r);
    for (size_t i = 0; i < children.size(); ++i)
      if (have[i] != children[i]) return false;
    return true;
  }
  Ref add_node(Arena& arena, Slot& s, uint32_t hash, uint16_t kind, uint32_t len, uint32_t nodes_below,
               std::span<const Ref> children);

  // The slot holding an equal element, or the free slot where it belongs.
  template <typename Equal>
  Slot& find(uint32_t hash, Equal&& equal);
  void grow();
  void rehash(size_t size);

  FreeSlots<Slot> slots_;
  size_t used_ = 0;
  FreeSlots<Short> short_;
  struct One {
    uint32_t kind;  // EMPTY when free
    uint32_t ref;
  };
  FreeSlots<One> one_;  // by the byte of a one-byte token, made with the cache
  struct Released {};
  explicit Cache(Released) {}
  size_t short_used_ = 0;
  size_t short_shift_ = 64;  // 64 - log2(short_.size())
};

}  // namespace vemra_tree::green
