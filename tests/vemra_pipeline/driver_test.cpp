// The per-file driver's scheduling: the window of files held, the order in
// which workers take files, the bound of input in work, the pool, and a
// pass's items written in file order however the workers finish.
#include "vemra_pipeline/driver.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace driver = vemra_pipeline::driver;

// Which file a worker may take: those just past the one written next, one
// per worker, always; any other only while what is held is under budget.
TEST(Driver, WindowIsBoundedByWhatIsHeld) {
  struct Row {
    const char* what;
    size_t workers;
    uint64_t budget, held;
    size_t written, next;
    bool open;
  } rows[] = {
      {"nothing held: far ahead", 4, 100, 0, 0, 100000, true},
      {"under budget", 4, 100, 99, 10, 5000, true},
      {"at budget: closed past the workers' share", 4, 100, 100, 10, 14, false},
      {"at budget: the workers' share stays open", 4, 100, 100, 10, 13, true},
      {"over budget, the file written next", 1, 100, 1u << 30, 7, 7, true},
      {"over budget, one past it on one worker", 1, 100, 1u << 30, 7, 8, false},
  };
  for (const Row& r : rows) {
    driver::Window w(r.workers, r.budget);
    w.hold(r.held + 10);
    w.release(10);
    EXPECT_EQ(w.held(), r.held) << r.what;
    EXPECT_EQ(w.open(r.next, r.written), r.open) << r.what;
  }
}

// Large files are taken as many files early as the other workers get
// through meanwhile; files of about the average size keep their order.
TEST(Driver, TakeOrder) {
  struct Row {
    const char* what;
    std::vector<uint64_t> sizes;
    size_t workers;
    std::vector<size_t> order;
  } rows[] = {
      {"equal sizes", {5, 5, 5, 5}, 4, {0, 1, 2, 3}},
      {"nothing known", {0, 0, 0}, 4, {0, 1, 2}},
      {"one worker", {1, 1, 1, 100}, 1, {0, 1, 2, 3}},
      // Average 12.5: the last file leads by 93 / 12.5 - 1 = 6.4 files.
      {"a large last file comes second", {1, 1, 1, 1, 1, 1, 1, 93}, 2, {0, 7, 1, 2, 3, 4, 5, 6}},
      // Average 2: the file of 6 leads by (2 - 1) * (6 / 2 - 1) = 2 files,
      // to file 2's turn, after it; files of the average size keep theirs.
      {"a lead of two files", {1, 1, 1, 1, 6, 2, 2, 2}, 2, {0, 1, 2, 4, 3, 5, 6, 7}},
      // The lead grows with the workers: (4 - 1) * (6 / 2 - 1) = 6 files.
      {"more workers, more lead", {1, 1, 1, 1, 6, 2, 2, 2}, 4, {4, 0, 1, 2, 3, 5, 6, 7}},
      {"no files", {}, 4, {}},
  };
  for (const Row& r : rows) EXPECT_EQ(driver::take_order(r.sizes, r.workers), r.order) << r.what;
}

// Files taken out of order never keep the file to write next from being
// taken: once the window is full, the first file not yet taken comes next.
TEST(Driver, FullWindowTakesTheFileToWriteNext) {
  driver::Handover<int> hand(2, 4, {0, 3, 2, 1}, 1);
  auto take = [&] { return hand.take().value().first; };
  EXPECT_EQ(take(), 0u);
  EXPECT_EQ(take(), 3u);
  hand.done(3, 10);  // over the budget of 1 byte from here on
  EXPECT_EQ(take(), 1u);
  hand.done(0, 0);
  hand.done(1, 0);
  hand.await(0);
  hand.wrote();
  EXPECT_EQ(take(), 2u);
  hand.done(2, 0);
  EXPECT_FALSE(hand.take().has_value());
}

// Files are taken ahead of the first file not yet taken by one worker
// fewer than there are at most: one is always left for it.
TEST(Driver, OneWorkerIsLeftForTheFirstFileNotTaken) {
  struct Row {
    const char* what;
    size_t workers;
    std::vector<size_t> order;
    std::vector<size_t> taken;  // by consecutive takes, none done
  } rows[] = {
      {"one worker keeps file order", 1, {3, 0, 1, 2}, {0, 1, 2, 3}},
      {"two workers: one file ahead", 2, {3, 2, 0, 1}, {3, 0, 1, 2}},
      {"three workers: two files ahead", 3, {3, 2, 0, 1, 4}, {3, 2, 0, 1, 4}},
  };
  for (const Row& r : rows) {
    driver::Handover<int> hand(r.workers, r.order.size(), r.order);
    std::vector<size_t> taken;
    for (size_t k = 0; k < r.order.size(); ++k) taken.push_back(hand.take().value().first);
    EXPECT_EQ(taken, r.taken) << r.what;
  }
  // A file ahead that is done leaves its place to another.
  driver::Handover<int> hand(2, 4, {3, 2, 0, 1});
  EXPECT_EQ(hand.take().value().first, 3u);
  hand.done(3, 0);
  EXPECT_EQ(hand.take().value().first, 2u);
}

// The input the files in work may hold between them: the largest file (two
// of them on more than four workers) and a file of the average size per
// worker; nothing in work always lets a file in.
TEST(Driver, FlightBoundsWhatIsInWork) {
  const std::vector<uint64_t> one_large = {100, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // average 10
  struct Row {
    const char* what;
    std::vector<uint64_t> sizes;
    size_t workers;
    std::vector<uint64_t> in_work;
    uint64_t next;
    uint64_t cap;
    bool fits;
  } rows[] = {
      {"no sizes: no bound", {}, 4, {1u << 30, 1u << 30}, 1u << 30, UINT64_MAX, true},
      {"the largest and average files fit", one_large, 4, {100, 10, 10}, 10, 140, true},
      {"on four workers a second of the largest waits", one_large, 4, {100}, 100, 140, false},
      {"on more, two of the largest and average files fit", one_large, 8, {100, 10, 10}, 100, 280, true},
      {"a third of the largest waits", one_large, 8, {100, 100}, 100, 280, false},
      {"so do average files past the bound", one_large, 8, {100, 100, 10, 10, 10, 10, 10, 10, 10, 10}, 1, 280, false},
      {"past the bound with nothing in work", one_large, 2, {}, 1000, 120, true},
      {"equal sizes: every worker's file fits", {10, 10, 10, 10, 10, 10, 10, 10}, 4, {10, 10, 10}, 10, 50, true},
      {"more workers, room for more average files", one_large, 16, {100, 100, 100}, 20, 360, true},
  };
  for (const Row& r : rows) {
    driver::Flight f(r.sizes, r.workers);
    for (uint64_t s : r.in_work) f.start(s);
    f.start(7);
    f.end(7);
    EXPECT_EQ(f.cap(), r.cap) << r.what;
    EXPECT_EQ(f.fits(r.next), r.fits) << r.what;
  }
}

// A large file that does not fit beside those in work is passed over for
// the smaller ones after it, and taken as soon as it fits.
TEST(Driver, LargeFileWaitsForRoomWhileSmallOnesAreTaken) {
  // Average 13 on three workers: room for 100 + 3 * 13 = 139.
  std::vector<uint64_t> sizes = {100, 100, 100};
  sizes.resize(23, 1);
  driver::Handover<int> hand(3, sizes.size(), {}, driver::HELD_BUDGET, sizes);
  auto take = [&] { return hand.take().value().first; };
  EXPECT_EQ(take(), 0u);
  EXPECT_EQ(take(), 3u);  // 200 would be in work with file 1
  hand.done(0, 0);
  EXPECT_EQ(take(), 1u);
  EXPECT_EQ(take(), 4u);
}

TEST(Driver, PoolRunsEveryIndexOnce) {
  using vemra_pipeline::pool::Pool;
  auto pool = Pool::start(3, 100);
  EXPECT_EQ(pool->workers(), 3u);
  EXPECT_FALSE(pool->refused().has_value());
  std::vector<int> hits(1000);
  pool->run(hits.size(), [&](size_t i) { ++hits[i]; });
  EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 1000);
  EXPECT_EQ(Pool::start(1000, 5)->workers(), 5u);
  EXPECT_EQ(Pool::start(8, 100, 2)->workers(), 2u);

  // With no worker, the calling thread does the work.
  vemra_pipeline::pool::detail::refuse_start = [](size_t) { return EAGAIN; };
  auto none = Pool::start(3, 100);
  vemra_pipeline::pool::detail::refuse_start = nullptr;
  EXPECT_EQ(none->workers(), 0u);
  ASSERT_TRUE(none->refused().has_value());
  EXPECT_EQ(none->refused()->wanted, 3u);
  EXPECT_EQ(none->refused()->started, 0u);
  std::vector<std::thread::id> on(1000);
  none->run(on.size(), [&](size_t i) { on[i] = std::this_thread::get_id(); });
  EXPECT_EQ(std::count(on.begin(), on.end(), std::this_thread::get_id()), 1000);
}

// A run's passes keep their workers: a pass on as many workers as the one
// before takes the same threads; a pass on another number starts new ones.
TEST(Driver, PassesReuseTheirWorkers) {
  struct Row {
    const char* what;
    uint64_t first, second;  // jobs of each pass, over 50 files
    bool same;
  } rows[] = {
      {"as many workers: the same threads", 3, 3, true},
      {"fewer workers: new threads", 3, 2, false},
      {"more workers: new threads", 2, 4, false},
  };
  for (const Row& r : rows) {
    driver::Workers workers;
    auto threads = [&](uint64_t jobs) {
      std::set<std::thread::id> ids;
      std::mutex m;
      auto* pool = workers.pool(jobs, 50, {});
      EXPECT_NE(pool, nullptr) << r.what;
      if (pool == nullptr) return ids;
      // Every worker runs a launched job once.
      pool->launch([&](size_t) {
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
      });
      pool->wait();
      EXPECT_EQ(ids.size(), jobs) << r.what;
      return ids;
    };
    std::set<std::thread::id> first = threads(r.first), second = threads(r.second);
    EXPECT_EQ(first == second, r.same) << r.what;
  }
}

// Items come to `write` in file order, whatever order the workers took
// and finished them in; a false from `write` stops the pass there, and an
// exception of a worker's file comes out when that file's turn comes.
TEST(Driver, PassWritesInFileOrder) {
  for (uint64_t jobs : {1, 2, 4}) {
    driver::Workers workers;
    std::vector<size_t> written;
    std::mutex m;
    driver::Pass<size_t> pass;
    pass.alone = [&](size_t i) {
      written.push_back(i * 10);
      return true;
    };
    pass.work = [&](size_t i, size_t& item, driver::Spares&, driver::Outlet&) -> uint64_t {
      if (i == 13) throw std::runtime_error("thrown");
      item = i * 10;
      return 1;
    };
    pass.write = [&](size_t, size_t& item, driver::Spares&) {
      written.push_back(item);
      return item != 70;
    };
    const bool ran = driver::run(workers, 20, {.jobs = jobs}, pass);
    std::vector<size_t> want;
    for (size_t i = 0; i < (jobs == 1 ? 20 : 8); ++i) want.push_back(i * 10);
    EXPECT_EQ(ran, jobs == 1) << jobs;
    EXPECT_EQ(written, want) << jobs;
    if (jobs == 1) continue;
    pass.write = [&](size_t, size_t&, driver::Spares&) { return true; };
    EXPECT_THROW((void)driver::run(workers, 20, {.jobs = jobs}, pass), std::runtime_error);
  }
}

}  // namespace

namespace {

// A pass whose files write `size(i)` bytes each, in lines, through their
// outlets; it counts what the workers have written and the main thread not
// yet, and the most that ever was.
struct Flowing {
  std::function<size_t(size_t)> size;
  size_t stop_at = SIZE_MAX;     // write returns false for this file
  size_t fail_at = SIZE_MAX;     // writing what this file hands over fails
  std::atomic<bool> cut{false};  // that file's outlet said to end it
  std::string out;
  std::atomic<int64_t> held{0};
  std::atomic<int64_t> most{0};

  static std::string line(size_t i, size_t k) {
    return std::to_string(i) + ":" + std::to_string(k) + std::string(500, '.') + "\n";
  }
  std::string expected(size_t files) const {
    std::string want;
    for (size_t i = 0; i < files && i <= stop_at && i < fail_at; ++i)
      for (size_t k = 0, n = 0; n < size(i); ++k) {
        std::string l = line(i, k);
        want += l;
        n += l.size();
      }
    return want;
  }
  void add(int64_t n) {
    const int64_t now = held += n;
    for (int64_t m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
    }
  }
  driver::Pass<std::string> pass() {
    driver::Pass<std::string> p;
    p.alone = [this](size_t i) {
      for (size_t k = 0, n = 0; n < size(i); ++k) {
        std::string l = line(i, k);
        out += l;
        n += l.size();
      }
      return i != stop_at;
    };
    p.work = [this](size_t i, std::string& item, driver::Spares&, driver::Outlet& outlet) -> uint64_t {
      std::string buf;
      for (size_t k = 0, n = 0; n < size(i); ++k) {
        std::string l = line(i, k);
        buf += l;
        n += l.size();
        add(static_cast<int64_t>(l.size()));
        if (!outlet.wrote(buf)) {
          cut = cut || i == fail_at;
          break;
        }
      }
      item = std::move(buf);
      return item.size();
    };
    p.stream = [this](size_t i, std::string& bytes) {
      if (i == fail_at) return false;
      out += bytes;
      add(-static_cast<int64_t>(bytes.size()));
      return true;
    };
    p.write = [this](size_t i, std::string& item, driver::Spares&) {
      if (i == fail_at) return false;
      out += item;
      add(-static_cast<int64_t>(item.size()));
      return i != stop_at;
    };
    return p;
  }
};

}  // namespace

// However much each file writes, the output of files not yet written that
// workers hold back stays within the budget, give or take a few chunks per
// worker, where before a worker held its whole file; and it all comes out
// in file order. A pass stopped while workers wait to hand output over
// ends, and a failed write of what a file hands over ends that file too.
TEST(Driver, OutputHeldBackStaysWithinTheBudget) {
  constexpr uint64_t budget = 1u << 20;
  constexpr size_t files = 24;
  struct Row {
    const char* what;
    uint64_t jobs;
    std::function<size_t(size_t)> size;
    size_t stop_at;
    size_t fail_at = SIZE_MAX;
  } rows[] = {
      {"every file 2 MiB, two workers", 2, [](size_t) { return size_t{2} << 20; }, SIZE_MAX},
      {"every file 2 MiB, eight workers", 8, [](size_t) { return size_t{2} << 20; }, SIZE_MAX},
      {"a large file among small ones", 8, [](size_t i) { return i == 3 ? size_t{16} << 20 : size_t{20000}; },
       SIZE_MAX},
      {"files written ahead, one large at the start", 4,
       [](size_t i) { return i == 0 ? size_t{8} << 20 : size_t{1} << 20; }, SIZE_MAX},
      {"stopped at a file while others wait", 8, [](size_t) { return size_t{2} << 20; }, 5},
      {"a write of a large file's output fails", 8,
       [](size_t i) { return i == 2 ? size_t{64} << 20 : size_t{1} << 20; }, SIZE_MAX, 2},
  };
  for (const Row& r : rows) {
    driver::Workers workers;
    Flowing f;
    f.size = r.size;
    f.stop_at = r.stop_at;
    f.fail_at = r.fail_at;
    const bool ran = driver::run(workers, files, {.jobs = r.jobs, .budget = budget}, f.pass());
    EXPECT_EQ(ran, r.stop_at == SIZE_MAX && r.fail_at == SIZE_MAX) << r.what;
    EXPECT_EQ(f.cut.load(), r.fail_at != SIZE_MAX) << r.what;
    EXPECT_TRUE(f.out == f.expected(files)) << r.what;
    // Once stopped, what workers still write is dropped unseen.
    if (!ran) continue;
    EXPECT_EQ(f.held.load(), 0) << r.what;
    const int64_t bound = static_cast<int64_t>(budget + (r.jobs + 1) * 8 * driver::Outlet::CHUNK);
    EXPECT_LE(f.most.load(), bound) << r.what;
  }
}
