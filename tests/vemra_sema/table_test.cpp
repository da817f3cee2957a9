// The flat name table: keys that share a hash, or only the half of it a
// slot keeps, stay apart; growing keeps every value where a probe finds it;
// room reserved up front is never moved by the inserts it was made for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemra_sema/table.hpp"

namespace {

using vemra_sema::table::Table;

struct Keyed {
  std::vector<std::string> keys;  // a value is an index into keys
  Table<uint32_t> table;

  // Files the key under the hash given; returns the value found or put.
  std::pair<uint32_t, bool> add(uint64_t h, const std::string& key) {
    const uint32_t next = static_cast<uint32_t>(keys.size());
    auto [v, inserted] = table.insert(h, next, [&](uint32_t e) { return keys[e] == key; });
    if (inserted) keys.push_back(key);
    return {*v, inserted};
  }
  const uint32_t* find(uint64_t h, const std::string& key) const {
    return table.find(h, [&](uint32_t e) { return keys[e] == key; });
  }
};

TEST(Table, KeysApartWhateverTheirHashes) {
  struct Case {
    const char* what;
    uint64_t a, b;  // the hashes of the keys "a" and "b"
  };
  const Case cases[] = {
      {"the same hash", 0x1234'5678'9abc'def0ull, 0x1234'5678'9abc'def0ull},
      {"the same high half", 0x1234'5678'0000'0001ull, 0x1234'5678'ffff'ffffull},
      {"high halves one low bit apart", 0x1234'5678'0000'0000ull, 0x1234'5679'0000'0000ull},
      {"the same low half", 0x0000'0001'0000'0000ull, 0xffff'fff0'0000'0000ull},
      {"zero", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keyed k;
    EXPECT_EQ(k.add(c.a, "a"), std::pair(0u, true));
    EXPECT_EQ(k.add(c.b, "b"), std::pair(1u, true));
    // The first value filed under a key stays.
    EXPECT_EQ(k.add(c.a, "a"), std::pair(0u, false));
    ASSERT_NE(k.find(c.a, "a"), nullptr);
    EXPECT_EQ(*k.find(c.a, "a"), 0u);
    ASSERT_NE(k.find(c.b, "b"), nullptr);
    EXPECT_EQ(*k.find(c.b, "b"), 1u);
    EXPECT_EQ(k.find(c.a, "c"), nullptr);
    EXPECT_EQ(k.table.size(), 2u);
  }
}

TEST(Table, GrowingKeepsEveryValue) {
  // Hashes crowded into few home slots, so that probe runs wrap around and
  // cross each other when the slots are doubled.
  Keyed k;
  const uint32_t n = 1000;
  auto hash_of = [](uint32_t i) { return (uint64_t{i % 7} << 33) | (uint64_t{i} << 60) | i; };
  for (uint32_t i = 0; i < n; ++i) EXPECT_TRUE(k.add(hash_of(i), std::to_string(i)).second);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t* v = k.find(hash_of(i), std::to_string(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, i);
  }
  EXPECT_EQ(k.find(hash_of(3), "4"), nullptr);
  EXPECT_LE(k.table.size() * 4, k.table.slot_count() * 3);
}

TEST(Table, ReservedRoomIsMadeOnce) {
  for (uint32_t n : {0u, 1u, 12u, 13u, 100u, 3000u}) {
    SCOPED_TRACE(n);
    Keyed k;
    k.table.reserve(n);
    const size_t slots = k.table.slot_count();
    // The fewest slots that hold n at most three quarters full.
    EXPECT_LE(n * 4, slots * 3);
    if (slots > 16) {
      EXPECT_GT(n * 4, slots / 2 * 3);
    }
    for (uint32_t i = 0; i < n; ++i) k.add(uint64_t{i} * 0x9E3779B97F4A7C15ull, std::to_string(i));
    EXPECT_EQ(k.table.slot_count(), slots);
    // Reserving less than is there changes nothing.
    k.table.reserve(n / 2);
    EXPECT_EQ(k.table.slot_count(), slots);
  }
}

}  // namespace
