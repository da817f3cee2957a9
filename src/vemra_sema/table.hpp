// A flat hash table for the name tables of the design and of lowering: open
// addressing with linear probing over a power-of-two number of slots. A slot
// holds a small value and half of the key's hash, which also places it; the
// key itself stays where the caller keeps it (a Hir's string pool), and
// lookups compare through a predicate on the value, so a probe with borrowed
// text allocates nothing. Nothing iterates the slots, so no hash order can
// reach any output.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vemra_sema::table {

// A fast non-cryptographic hash of a text, mixed with a 32-bit seed (a
// scope id, where names are keyed per scope).
inline uint64_t hash(std::string_view text, uint32_t seed = 0) {
  constexpr uint64_t M = 0x9E3779B97F4A7C15ull;
  uint64_t h = (uint64_t{seed} + text.size()) * M;
  const char* p = text.data();
  size_t n = text.size();
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * M;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * M;
  }
  h ^= h >> 32;
  h *= M;
  return h ^ (h >> 29);
}

template <class V>
class Table {
 public:
  // The value whose key `is_key(value)` accepts, among those filed under
  // this hash; null when there is none.
  template <class Eq>
  const V* find(uint64_t h, Eq&& is_key) const {
    if (slots_.empty()) return nullptr;
    const uint32_t tag = tag_of(h);
    for (size_t i = home(tag); slots_[i].tag != 0; i = (i + 1) & mask())
      if (slots_[i].tag == tag && is_key(slots_[i].value)) return &slots_[i].value;
    return nullptr;
  }
  template <class Eq>
  V* find(uint64_t h, Eq&& is_key) {
    return const_cast<V*>(std::as_const(*this).find(h, std::forward<Eq>(is_key)));
  }

  // Files `value` under this hash unless a value with the same key is there;
  // returns that value or the new one, and whether it was inserted.
  template <class Eq>
  std::pair<V*, bool> insert(uint64_t h, const V& value, Eq&& is_key) {
    if (full(size_ + 1)) rehash(slots_.empty() ? MIN_SLOTS : slots_.size() * 2);
    const uint32_t tag = tag_of(h);
    size_t i = home(tag);
    for (; slots_[i].tag != 0; i = (i + 1) & mask())
      if (slots_[i].tag == tag && is_key(slots_[i].value)) return {&slots_[i].value, false};
    slots_[i] = Slot{tag, value};
    ++size_;
    return {&slots_[i].value, true};
  }

  size_t size() const { return size_; }
  // Room for `n` values in all, made at once: inserting up to `n` never
  // moves the slots.
  void reserve(size_t n) {
    if (!full(n)) return;
    size_t slots = slots_.empty() ? MIN_SLOTS : slots_.size();
    while (n * 4 > slots * 3) slots *= 2;
    if (slots != slots_.size()) rehash(slots);
  }
  size_t slot_count() const { return slots_.size(); }
  size_t memory_bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  // The tag is the hash's high half with its low bit set, so 0 marks an
  // empty slot; the bits above it place the slot. A whole hash per slot
  // would cost a third more room in the design's per-file tables, which
  // live for the whole run, to spare a rare comparison of keys.
  struct Slot {
    uint32_t tag = 0;
    V value{};
  };
  static constexpr size_t MIN_SLOTS = 16;

  static uint32_t tag_of(uint64_t h) { return static_cast<uint32_t>(h >> 32) | 1u; }
  size_t home(uint32_t tag) const { return (tag >> 1) & mask(); }
  size_t mask() const { return slots_.size() - 1; }
  bool full(size_t n) const { return n * 4 > slots_.size() * 3; }

  void rehash(size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    for (const Slot& s : old) {
      if (s.tag == 0) continue;
      size_t i = home(s.tag);
      while (slots_[i].tag != 0) i = (i + 1) & mask();
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// Borrowed texts, each kept once with a value of its first insertion:
// what a long list of names is probed through, so that checking each name
// of one list against another costs the sum of their lengths, not the
// product. The caller keeps the texts alive.
template <class V>
class TextMap {
 public:
  void reserve(size_t n) { table_.reserve(n); }
  // Files the text with `value` unless it is there; returns the value kept
  // and whether it is the new one.
  std::pair<const V*, bool> insert(std::string_view text, const V& value) {
    auto [at, fresh] = table_.insert(hash(text), Entry{text, value}, [&](const Entry& e) { return e.text == text; });
    return {&at->value, fresh};
  }
  const V* find(std::string_view text) const {
    const Entry* e = table_.find(hash(text), [&](const Entry& x) { return x.text == text; });
    return e ? &e->value : nullptr;
  }
  bool contains(std::string_view text) const { return find(text) != nullptr; }

 private:
  struct Entry {
    std::string_view text;
    V value{};
  };
  Table<Entry> table_;
};

}  // namespace vemra_sema::table
