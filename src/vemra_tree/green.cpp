#include "vemra_tree/green.hpp"

#include <bit>
#include <cstring>

#include "vemra_text/fatal.hpp"

namespace vemra_tree::green {

namespace {

constexpr uint64_t MUL = 0x9E37'79B9'7F4A'7C15ull;

inline uint64_t step(uint64_t h, uint64_t v) { return (std::rotl(h, 5) ^ v) * MUL; }

// Multiplicative hashes keep their entropy in the high bits.
inline uint32_t finish(uint64_t h) { return static_cast<uint32_t>((h * MUL) >> 32); }

uint32_t hash_token(uint16_t kind, std::string_view text) {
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

uint32_t hash_node(uint16_t kind, std::span<const Ref> children) {
  uint64_t h = step(0, kind);
  for (Ref c : children) h = step(h, static_cast<uint32_t>(c));
  return finish(step(h, children.size()));
}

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

uint32_t Arena::reserve_words(size_t n) {
  size_t at = words_.size();
  // Refs keep their top bit for the token flag.
  if (at + n >= TOKEN_BIT) vemra_text::fatal::internal_error("a syntax tree outgrew its arena");
  words_.resize(at + n);
  return static_cast<uint32_t>(at);
}

Ref Arena::add_token(uint16_t kind, std::string_view text) {
  uint32_t at = reserve_words(2 + (text.size() + 3) / 4);
  words_[at] = kind;
  words_[at + 1] = static_cast<uint32_t>(text.size());
  if (!text.empty()) std::memcpy(&words_[at + 2], text.data(), text.size());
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

void Cache::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 4096 : old.size() * 2, Slot{0, EMPTY});
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.ref == EMPTY) continue;
    size_t i = s.hash & mask;
    while (slots_[i].ref != EMPTY) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

Ref Cache::token(Arena& arena, uint16_t kind, std::string_view text) {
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

Ref Cache::node(Arena& arena, uint16_t kind, uint32_t len, uint32_t nodes_below,
                std::span<const Ref> children) {
  uint32_t hash = hash_node(kind, children);
  Slot& s = find(hash, [&](Ref r) {
    if (is_token(r) || arena.kind(r) != kind || arena.count(r) != children.size()) return false;
    std::span<const Ref> have = arena.children(r);
    for (size_t i = 0; i < children.size(); ++i)
      if (have[i] != children[i]) return false;
    return true;
  });
  if (s.ref == EMPTY) {
    s = {hash, static_cast<uint32_t>(arena.add_node(kind, len, nodes_below, children))};
    ++used_;
  }
  return static_cast<Ref>(s.ref);
}

}  // namespace vemra_tree::green
