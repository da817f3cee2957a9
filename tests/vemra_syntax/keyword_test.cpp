/*
 * Tests keyword lookup against the INDEX_1800_2023 table. It covers exact, case-sensitive
 * spelling, the table's order and raw kind numbering, texts one byte away from a keyword, and
 * lookups started from many threads at once.
 */
#include "vemra_syntax/keyword.hpp"

#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace vemra_syntax::keyword;
using vemra_syntax::SyntaxKind;

TEST(Keyword, Lookups) {
  EXPECT_EQ(lookup("module"), SyntaxKind::MODULE_KW);
  EXPECT_EQ(lookup("endmodule"), SyntaxKind::ENDMODULE_KW);
  EXPECT_EQ(lookup("forkjoin"), SyntaxKind::FORKJOIN_KW);
  EXPECT_EQ(lookup("pulsestyle_ondetect"), SyntaxKind::PULSESTYLE_ONDETECT_KW);
  // lookup matches whole, case-sensitive text only, and "1step" is not found by it.
  for (const char* miss : {"1step", "Module", "MODULE", "", "module ", "modul", "modules", "x"})
    EXPECT_EQ(lookup(miss), std::nullopt) << miss;
}

TEST(Keyword, RowsAreContiguousAndSorted) {
  auto rows = INDEX_1800_2023();
  ASSERT_EQ(rows.size(), 248u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row i has raw kind 101 + i, so the 248 rows take raw values 101 to 348. Strictly increasing
    // texts also rule out duplicate rows.
    EXPECT_EQ(vemra_syntax::kind::raw(rows[i].kind), 101 + i);
    if (i > 0) {
      EXPECT_LT(rows[i - 1].text, rows[i].text);
    }
    EXPECT_EQ(lookup(rows[i].text), rows[i].kind);
  }
}

// Texts a byte away from a keyword, which fall in the same places of the
// table as the keyword or next to them, are no keywords.
TEST(Keyword, NearMissesAreIdentifiers) {
  std::set<std::string_view> words;
  for (const Keyword& k : INDEX_1800_2023()) words.insert(k.text);
  for (const Keyword& k : INDEX_1800_2023()) {
    const std::string t(k.text);
    const std::string near[] = {t + "_",
                                t.substr(0, t.size() - 1),
                                "_" + t,
                                t.substr(1),
                                t.substr(0, t.size() - 1) + "_",
                                std::string(1, 'A') + t.substr(1),
                                t.substr(0, t.size() / 2) + "x" + t.substr(t.size() / 2 + 1)};
    // A variant that is itself a keyword is skipped, since lookup should find it.
    for (const std::string& n : near)
      if (!words.contains(n)) {
        EXPECT_EQ(lookup(n), std::nullopt) << n << " near " << t;
      }
  }
}

TEST(Keyword, FirstUseFromManyThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> hits{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // Each of the 8 threads looks up all 248 keywords, so 1984 hits means no lookup failed while
      // the first lookups ran concurrently.
      for (const Keyword& k : INDEX_1800_2023()) hits += lookup(k.text) == k.kind;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(hits, 8 * 248);
}
