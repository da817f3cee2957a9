// The region of large blocks shared by the threads: freed pages serve the
// next block, adjacent freed blocks merge, and trimming hands back exactly
// the pages no block holds.
#include "vemra_pipeline/blocks.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vemra_pipeline::blocks::PAGE;
using vemra_pipeline::blocks::Recent;
using vemra_pipeline::blocks::Region;

// A region over `pages` pages of fresh memory, recording what it discards.
struct Fixture {
  static inline std::vector<std::pair<std::byte*, size_t>>* discarded = nullptr;
  std::unique_ptr<Region> region = std::make_unique<Region>();
  std::byte* base = nullptr;
  size_t bytes = 0;
  std::vector<std::pair<std::byte*, size_t>> seen;

  explicit Fixture(size_t pages, size_t unit = 1) : bytes(pages * PAGE) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    EXPECT_NE(p, MAP_FAILED);
    base = static_cast<std::byte*>(p);
    discarded = &seen;
    region->attach(
        base, bytes, [](std::byte* start, size_t n) { discarded->emplace_back(start, n); }, unit);
  }
  ~Fixture() {
    discarded = nullptr;
    ::munmap(base, bytes);
  }
};

// Scripts of takes and frees (a block's span is its bytes plus a header,
// in whole pages), and the pages from the start to the highest block and
// the freed spans they leave.
TEST(Blocks, FreedPagesServeLaterBlocks) {
  struct Step {
    char op;  // 't' take `bytes` as block `id`, 'g' give block `id` back
    int id;
    size_t bytes = 0;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
    size_t extent, spans;
  } rows[] = {
      {"a freed block's pages go to the next that fits",
       {{'t', 0, 8 * PAGE}, {'t', 1, PAGE}, {'g', 0}, {'t', 2, 4 * PAGE}},
       11,
       1},
      {"adjacent freed blocks merge and hold a block as large as both",
       {{'t', 0, 3 * PAGE}, {'t', 1, 3 * PAGE}, {'t', 2, PAGE}, {'g', 1}, {'g', 0}, {'t', 3, 7 * PAGE}},
       10,
       0},
      {"a block freed between two freed spans joins them",
       {{'t', 0, PAGE}, {'t', 1, PAGE}, {'t', 2, PAGE}, {'t', 3, PAGE}, {'g', 0}, {'g', 2}, {'g', 1}},
       8,
       1},
      {"freeing the highest block lowers the extent past the free pages below it",
       {{'t', 0, PAGE}, {'t', 1, PAGE}, {'t', 2, PAGE}, {'g', 1}, {'g', 2}},
       2,
       0},
      {"the smallest span that fits is used, not the first",
       {{'t', 0, 5 * PAGE},
        {'t', 1, PAGE},
        {'t', 2, 2 * PAGE},
        {'t', 3, PAGE},
        {'g', 0},
        {'g', 2},
        {'t', 4, 2 * PAGE},
        {'t', 5, 5 * PAGE}},
       13,
       0},
      {"a block too large for any span goes above the others",
       {{'t', 0, 2 * PAGE}, {'t', 1, PAGE}, {'g', 0}, {'t', 2, 4 * PAGE}},
       10,
       1},
  };
  for (const Row& r : rows) {
    Fixture f(64);
    std::map<int, void*> blocks;
    for (const Step& s : r.steps) {
      if (s.op == 't') {
        void* p = f.region->take(s.bytes);
        ASSERT_NE(p, nullptr) << r.what;
        EXPECT_TRUE(f.region->holds(p)) << r.what;
        std::memset(p, s.id, s.bytes);
        blocks[s.id] = p;
      } else {
        f.region->give(blocks.at(s.id));
      }
    }
    EXPECT_EQ(f.region->extent(), r.extent) << r.what;
    EXPECT_EQ(f.region->free_spans(), r.spans) << r.what;
  }
}

// A list that grows by doubling, file after file: the later files' copies
// fit in the pages the first one's left, as each freed copy merges with the
// ones before it; the region grows only by what the files keep.
TEST(Blocks, GrowthByDoublingReusesItsPages) {
  Fixture f(4096);
  size_t after_first = 0;
  for (int file = 0; file < 3; ++file) {
    void* held = nullptr;
    void* other = f.region->take(3 * PAGE);  // something else of the file's, taken first
    for (size_t bytes = 64 << 10; bytes <= (size_t{4} << 20); bytes *= 2) {
      void* grown = f.region->take(bytes);
      ASSERT_NE(grown, nullptr);
      if (held != nullptr) f.region->give(held);
      held = grown;
    }
    void* kept = f.region->take(PAGE);  // the file's result, kept for the run
    ASSERT_NE(kept, nullptr);
    f.region->give(held);
    f.region->give(other);
    if (file == 0) after_first = f.region->high_water();
    else EXPECT_LE(f.region->high_water(), after_first + 2 * file) << "file " << file;
  }
}

TEST(Blocks, NoRoomGivesNothing) {
  Region unattached;
  EXPECT_EQ(unattached.take(PAGE), nullptr);
  EXPECT_FALSE(unattached.holds(&unattached));

  Fixture f(8);
  EXPECT_EQ(f.region->take(8 * PAGE), nullptr);  // the header needs a page more
  EXPECT_EQ(f.region->take(SIZE_MAX), nullptr);
  void* p = f.region->take(7 * PAGE);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(f.region->take(1), nullptr);
  f.region->give(p);
  EXPECT_NE(f.region->take(1), nullptr);
}

// Trimming discards the freed spans and the pages freed at the top, never a
// page of a block in use; the pages are then used again.
TEST(Blocks, TrimHandsBackOnlyFreePages) {
  Fixture f(64);
  void* a = f.region->take(2 * PAGE);
  void* b = f.region->take(PAGE);
  void* c = f.region->take(3 * PAGE);
  void* d = f.region->take(PAGE);
  std::memset(b, 'b', PAGE);
  f.region->give(a);
  f.region->give(c);
  f.region->give(d);  // the top: extent falls to b's end
  f.region->trim();
  const std::vector<std::pair<std::byte*, size_t>> want = {
      {f.base, 3 * PAGE},             // a's span
      {f.base + 5 * PAGE, 6 * PAGE},  // c's and d's, above the extent
  };
  EXPECT_EQ(f.seen, want);
  EXPECT_EQ(static_cast<char*>(b)[PAGE - 1], 'b');
  f.seen.clear();
  f.region->trim();  // nothing touched since: only the freed span again
  EXPECT_EQ(f.seen.size(), 1u);
  EXPECT_NE(f.region->take(2 * PAGE), nullptr);
  EXPECT_EQ(f.region->extent(), 5u);
}

// Where the system maps the region in units of several pages, trimming
// hands back only the whole units of each freed span and above the highest
// block (pages from the region's start, as [first, past)), never a page of
// a unit a block still uses; a later trim hands back the rest of a unit once
// its blocks are gone.
TEST(Blocks, TrimHandsBackWholeUnits) {
  struct Step {
    char op;  // 't' take `pages` pages (header included) as block `id`, 'g' give block `id` back
    int id;
    size_t pages = 0;
  };
  using Pages = std::vector<std::pair<size_t, size_t>>;
  struct Row {
    const char* what;
    std::vector<Step> steps;
    Pages first, second;  // what the first trim hands back, and a second after giving back `later`
    std::vector<int> later = {};
  } rows[] = {
      {"a span within one unit is kept until the unit is free",
       {{'t', 0, 1}, {'t', 1, 2}, {'t', 2, 1}, {'t', 3, 4}, {'g', 1}},
       {},
       {{0, 4}},
       {0, 2}},
      {"a span over units hands back only the whole ones",
       {{'t', 0, 3}, {'t', 1, 10}, {'t', 2, 3}, {'g', 1}},
       {{4, 12}},
       {}},
      {"above the highest block, from the end of its unit", {{'t', 0, 5}, {'t', 1, 9}, {'g', 1}}, {{8, 14}}, {}},
      {"a block ending at a unit's end keeps no unit above it", {{'t', 0, 8}, {'t', 1, 8}, {'g', 1}}, {{8, 16}}, {}},
      {"the highest block gone, its unit goes with the pages touched above",
       {{'t', 0, 5}, {'t', 1, 2}, {'g', 1}},
       {},
       {{0, 7}},
       {0}},
  };
  for (const Row& r : rows) {
    Fixture f(64, 4);
    std::map<int, void*> blocks;
    for (const Step& s : r.steps) {
      if (s.op == 't') {
        void* p = f.region->take(s.pages * PAGE - 16);
        ASSERT_NE(p, nullptr) << r.what;
        std::memset(p, 'x', s.pages * PAGE - 16);
        blocks[s.id] = p;
      } else {
        f.region->give(blocks.at(s.id));
        blocks.erase(s.id);
      }
    }
    auto handed = [&] {
      Pages out;
      for (auto [start, n] : f.seen)
        out.emplace_back((start - f.base) / PAGE, (start - f.base + static_cast<ptrdiff_t>(n)) / PAGE);
      f.seen.clear();
      return out;
    };
    f.region->trim();
    EXPECT_EQ(handed(), r.first) << r.what;
    for (auto [id, p] : blocks) EXPECT_EQ(static_cast<char*>(p)[0], 'x') << r.what << ": block " << id;
    for (int id : r.later) f.region->give(blocks.at(id));
    f.region->trim();
    Pages second;
    for (auto [from, to] : handed())
      if (std::find(r.first.begin(), r.first.end(), std::pair{from, to}) == r.first.end())
        second.emplace_back(from, to);
    EXPECT_EQ(second, r.second) << r.what;
  }
}

// More separate holes than the region tracks: the extra hole's pages are
// handed back and its addresses are never given out again.
TEST(Blocks, TooManyHolesDiscardsTheExtraOne) {
  constexpr size_t holes = 4096 + 1;
  Fixture f(2 * holes + 1);
  std::vector<void*> blocks;
  for (size_t i = 0; i < 2 * holes; ++i) blocks.push_back(f.region->take(1));
  for (size_t i = 0; i < 2 * holes; i += 2) f.region->give(blocks[i]);
  EXPECT_EQ(f.region->free_spans(), holes - 1);
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0].first, f.base + 2 * (holes - 1) * PAGE);
  for (size_t i = 0; i < holes - 1; ++i) {
    void* p = f.region->take(1);
    EXPECT_NE(static_cast<std::byte*>(p) - 16, f.seen[0].first);
  }
}

// Threads taking and freeing at once never get overlapping blocks, from the
// region or through what each thread keeps.
TEST(Blocks, ThreadsNeverShareABlock) {
  for (bool recent : {false, true}) {
    Fixture f(4096);
    Recent kept(*f.region);
    auto take = [&](size_t bytes) { return recent ? kept.take(bytes) : f.region->take(bytes); };
    auto give = [&](void* p) { recent ? kept.give(p) : f.region->give(p); };
    std::vector<std::thread> threads;
    std::vector<int> bad(8, 0);
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        std::vector<std::pair<unsigned char*, size_t>> mine;
        for (int i = 0; i < 2000; ++i) {
          size_t bytes = PAGE * (1 + (i * 7 + t) % 9);
          auto* p = static_cast<unsigned char*>(take(bytes));
          if (p == nullptr) continue;
          std::memset(p, t + 1, bytes);
          mine.emplace_back(p, bytes);
          if (mine.size() > 4) {
            auto [q, n] = mine.front();
            for (size_t k = 0; k < n; k += 512) bad[t] += q[k] != t + 1;
            give(q);
            mine.erase(mine.begin());
          }
        }
        for (auto [q, n] : mine) give(q);
      });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(bad[t], 0) << "thread " << t << (recent ? ", kept blocks" : "");
    kept.trim();
    EXPECT_EQ(kept.kept(), 0u);
    EXPECT_EQ(f.region->extent(), 0u);
  }
}

// Bytes whose block spans exactly `pages` pages, header included.
size_t spanning(size_t pages) { return pages * PAGE - 16; }

// A thread takes again the blocks it gave back last: the newest that is at
// most twice the size asked for, cut to size, the rest going back to the
// region; larger blocks, and those past what a thread keeps, go straight
// back to the region.
TEST(Blocks, AThreadTakesBackWhatItGaveLast) {
  Fixture f(4096);
  Recent kept(*f.region);
  void* a = kept.take(spanning(8));
  void* b = kept.take(spanning(8));
  kept.give(a);
  kept.give(b);
  EXPECT_EQ(kept.kept(), 2u);
  EXPECT_EQ(kept.take(spanning(8)), b);  // the newest first
  EXPECT_EQ(kept.take(spanning(5)), a);  // cut to five pages ...
  EXPECT_EQ(f.region->free_spans(), 1u);
  EXPECT_EQ(f.region->take_freed(spanning(3)), static_cast<std::byte*>(a) + 5 * PAGE);  // ... its rest is free
  EXPECT_EQ(kept.kept(), 0u);

  void* d = f.region->take(spanning(3));
  void* c = kept.take(spanning(8));
  f.region->give(d);
  kept.give(c);
  EXPECT_EQ(kept.take(spanning(3)), d);  // c is more than twice the size: the region's
  EXPECT_EQ(kept.kept(), 1u);

  void* large = kept.take(spanning(Recent::BLOCK_PAGES + 1));
  const size_t before = kept.kept();
  kept.give(large);
  EXPECT_EQ(kept.kept(), before);  // too large to keep

  kept.alone(true);  // one thread alone keeps nothing, and what it kept goes back
  EXPECT_EQ(kept.kept(), 0u);
  void* e = kept.take(spanning(8));
  kept.give(e);
  EXPECT_EQ(kept.kept(), 0u);
  kept.alone(false);

  Fixture g(4096);
  Recent bounded(*g.region);
  std::vector<void*> blocks;
  for (size_t i = 0; i < 40; ++i) blocks.push_back(bounded.take(spanning(2)));
  for (void* p : blocks) bounded.give(p);
  EXPECT_EQ(bounded.kept(), 16u);  // as many as a thread's list holds
  blocks.clear();
  for (size_t i = 0; i < 16; ++i) bounded.take(spanning(2));
  for (size_t i = 0; i < Recent::KEPT_PAGES / 100 + 2; ++i) blocks.push_back(bounded.take(spanning(100)));
  for (void* p : blocks) bounded.give(p);
  EXPECT_EQ(bounded.kept(), Recent::KEPT_PAGES / 100);  // no more pages than a thread keeps
}

// What threads keep goes back to the region before it grows, and when it is
// trimmed: keeping never takes the run pages the region did not need.
TEST(Blocks, KeptBlocksGoBackBeforeTheRegionGrows) {
  Fixture f(4096);
  Recent kept(*f.region);
  void* mine = kept.take(spanning(10));
  kept.give(mine);
  void* theirs = nullptr;
  std::thread([&] { theirs = kept.take(spanning(10)); }).join();
  EXPECT_EQ(theirs, mine);
  EXPECT_EQ(f.region->extent(), 10u);

  kept.give(theirs);
  ASSERT_EQ(kept.kept(), 1u);
  kept.trim();
  EXPECT_EQ(kept.kept(), 0u);
  EXPECT_EQ(f.region->extent(), 0u);
  ASSERT_FALSE(f.seen.empty());
  EXPECT_EQ(f.seen.back().first, f.base);  // its pages were handed back
}

// Large pages back a run only where it is expected to keep KEEP_FROM bytes:
// by its input, by its number of files, or both.
int backed = 0;

TEST(Blocks, KeepBacksOnlyALargeRun) {
  using vemra_pipeline::blocks::KEEP_FROM;
  vemra_pipeline::blocks::on_keep([] { ++backed; });
  struct Case {
    uint64_t bytes, files;
    int backed;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0},
                                         {KEEP_FROM / 8 - 1, 0, 0},
                                         {KEEP_FROM / 8, 0, 1},
                                         {0, (KEEP_FROM >> 13) - 1, 0},
                                         {0, KEEP_FROM >> 13, 1},
                                         {KEEP_FROM / 16, KEEP_FROM >> 14, 1},
                                         {uint64_t{1} << 40, 1, 1}}) {
    backed = 0;
    vemra_pipeline::blocks::keep(c.bytes, c.files);
    EXPECT_EQ(backed, c.backed) << c.bytes << " bytes, " << c.files << " files";
  }
  vemra_pipeline::blocks::on_keep(nullptr);
}

}  // namespace
