#include "vemra_tree/green.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vemra_text/fatal.hpp"

namespace vemra_tree::green {

uint32_t Cache::hash_token(uint16_t kind, std::string_view text) {
  uint64_t h = step(0, kind | (uint64_t{1} << 32));
  const char* p = text.data();
  size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = step(h, v);
  }
  // The tail in whole loads (overlapping ones for 4 to 7 bytes): copying it
  // byte by byte into a word stalls on store forwarding.
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    h = step(h, (uint64_t{a} << 32) | b);
  } else if (n > 0) {
    auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
    h = step(h, (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1));
  }
  return finish(step(h, text.size()));
}

namespace {

// Equality of short texts without a library call: most tokens are a few
// bytes long.
bool same_bytes(const char* a, const char* b, size_t n) {
  auto load8 = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

void Arena::grow(size_t n) {
  // Refs keep their top bit for the token flag.
  if (used_ + n >= TOKEN_BIT) vemra_text::fatal::internal_error("a syntax tree outgrew its arena");
  reallocate(std::max({used_ + n, capacity_ * 2, size_t{1024}}));
}

void Arena::reserve(size_t words) {
  if (words > capacity_) reallocate(std::min<size_t>(words, TOKEN_BIT));
}

void Arena::shrink() {
  // Trimming copies the whole arena: not worth it for an eighth.
  if (capacity_ - used_ > capacity_ / 8) reallocate(used_);
}

void Arena::reallocate(size_t capacity) {
  std::unique_ptr<uint32_t[]> words(new uint32_t[capacity]);
  if (used_ != 0) std::memcpy(words.get(), words_.get(), used_ * sizeof(uint32_t));
  words_ = std::move(words);
  capacity_ = capacity;
}

Ref Arena::add_token(uint16_t kind, std::string_view text) {
  uint32_t at = reserve_words(2 + (text.size() + 3) / 4);
  words_[at] = kind;
  words_[at + 1] = static_cast<uint32_t>(text.size());
  if (!text.empty()) {
    words_[at + 1 + (text.size() + 3) / 4] = 0;  // the padding of the last word
    std::memcpy(&words_[at + 2], text.data(), text.size());
  }
  return static_cast<Ref>(at | TOKEN_BIT);
}

Ref Arena::add_node(uint16_t kind, uint32_t len, uint32_t nodes_below, std::span<const Ref> children) {
  uint32_t at = reserve_words(4 + children.size());
  words_[at] = kind;
  words_[at + 1] = len;
  words_[at + 2] = static_cast<uint32_t>(children.size());
  words_[at + 3] = nodes_below;
  if (!children.empty()) std::memcpy(&words_[at + 4], children.data(), children.size() * sizeof(Ref));
  return static_cast<Ref>(at);
}

template <typename Equal>
Cache::Slot& Cache::find(uint32_t hash, Equal&& equal) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.ref == EMPTY) return s;
    if (s.hash == hash && equal(static_cast<Ref>(s.ref))) return s;
  }
}

void Cache::grow() { rehash(slots_.empty() ? 4096 : slots_.size() * 2); }

void Cache::rehash(size_t size) {
  FreeSlots<Slot> old = std::move(slots_);
  slots_.reset(size, Slot{0, EMPTY});
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.ref == EMPTY) continue;
    size_t i = s.hash & mask;
    while (slots_[i].ref != EMPTY) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void Cache::reserve(size_t elements, size_t shorts) {
  // At most half full, as find keeps it. Sized to the tree: a design of
  // thousands of small files would otherwise fill a large empty table for
  // each of them.
  auto room = [](size_t n) {
    size_t want = 64;
    while (want < n * 2) want *= 2;
    return want;
  };
  size_t want = room(elements);
  if (want > slots_.size()) rehash(want);
  // The short tokens likewise, up to the size the table starts at unsized:
  // a large file's distinct short tokens are far fewer than its nodes.
  if (short_.empty()) rehash_short(std::min(room(shorts), SHORT_START));
}

void Cache::grow_short() { rehash_short(short_.empty() ? SHORT_START : short_.size() * 2); }

void Cache::rehash_short(size_t size) {
  FreeSlots<Short> old = std::move(short_);
  short_.reset(size, Short{0, EMPTY, EMPTY});
  short_shift_ = static_cast<size_t>(64 - std::countr_zero(size));
  size_t mask = size - 1;
  for (const Short& s : old) {
    if (s.ref == EMPTY) continue;
    size_t i = short_hash(s.text, s.key) >> short_shift_;
    while (short_[i].ref != EMPTY) i = (i + 1) & mask;
    short_[i] = s;
  }
}

Ref Cache::add_short(Arena& arena, uint16_t kind, std::string_view text, uint64_t packed, uint32_t key, size_t i) {
  Ref r = arena.add_token(kind, text);
  short_[i] = {packed, key, static_cast<uint32_t>(r)};
  if (++short_used_ * 2 > short_.size()) grow_short();
  return r;
}

Ref Cache::long_token(Arena& arena, uint16_t kind, std::string_view text) {
  uint32_t hash = hash_token(kind, text);
  auto equal = [&](Ref r) {
    return arena.kind(r) == kind && arena.len(r) == text.size() &&
           same_bytes(arena.text(r).data(), text.data(), text.size());
  };
  Slot& s = find(hash, [&](Ref r) { return is_token(r) && equal(r); });
  if (s.ref == EMPTY) {
    s = {hash, static_cast<uint32_t>(arena.add_token(kind, text))};
    ++used_;
  }
  return static_cast<Ref>(s.ref);
}

Ref Cache::add_node(Arena& arena, Slot& s, uint32_t hash, uint16_t kind, uint32_t len, uint32_t nodes_below,
                    std::span<const Ref> children) {
  s = {hash, static_cast<uint32_t>(arena.add_node(kind, len, nodes_below, children))};
  ++used_;
  return static_cast<Ref>(s.ref);
}

}  // namespace vemra_tree::green
