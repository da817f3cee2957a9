// Formatting formatted text changes nothing: else `fmt --check` would list
// the files `fmt -w` has just written.
#include <gtest/gtest.h>

#include <string>

#include "corpus.hpp"
#include "golden.hpp"
#include "parsed.hpp"

TEST(Idempotence, EveryGoldenCaseFormatsTheSameTwice) {
  for (std::span<const golden::Case> table : golden::tables()) {
    for (const golden::Case& c : table) {
      const std::string once = fixture::formatted(c.in, c.options);
      EXPECT_EQ(fixture::formatted(once, c.options), once) << c.name;
    }
  }
}

TEST(Idempotence, GeneratedDesignFormatsTheSameTwice) {
  for (const std::string& file : vemra_bench::cut(vemra_bench::corpus(192 << 10))) {
    const std::string once = fixture::formatted(file);
    ASSERT_FALSE(once.starts_with("refused")) << once;
    ASSERT_EQ(fixture::formatted(once), once);
  }
}
