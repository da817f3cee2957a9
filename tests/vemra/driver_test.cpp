// The per-file driver: the window of files in work, summaries,
// the worker pool, and that every number of workers writes the same bytes in
// file order.
#include "vemra/cmd.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <stdexcept>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/folder.hpp"

namespace {

using namespace vemra;
using cmd::Error;
using cmd::Result;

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
    cmd::Window w(r.workers, r.budget);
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
  for (const Row& r : rows) EXPECT_EQ(cmd::take_order(r.sizes, r.workers), r.order) << r.what;
}

// Files taken out of order never keep the file to write next from being
// taken: once the window is full, the first file not yet taken comes next.
TEST(Driver, FullWindowTakesTheFileToWriteNext) {
  cmd::Handover<int> hand(1, 3, {2, 0, 1}, 1);
  auto take = [&] { return hand.take().value().first; };
  EXPECT_EQ(take(), 2u);
  hand.done(2, 10);  // over the budget of 1 byte from here on
  EXPECT_EQ(take(), 0u);
  hand.done(0, 0);
  hand.await(0);
  hand.wrote({}, {});
  EXPECT_EQ(take(), 1u);
  hand.done(1, 0);
  EXPECT_FALSE(hand.take().has_value());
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
      {"so do average files past the bound", one_large, 8, {100, 100, 10, 10, 10, 10, 10, 10, 10, 10}, 1, 280,
       false},
      {"past the bound with nothing in work", one_large, 2, {}, 1000, 120, true},
      {"equal sizes: every worker's file fits", {10, 10, 10, 10, 10, 10, 10, 10}, 4, {10, 10, 10}, 10, 50, true},
      {"more workers, room for more average files", one_large, 16, {100, 100, 100}, 20, 360, true},
  };
  for (const Row& r : rows) {
    cmd::Flight f(r.sizes, r.workers);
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
  // Average 13 on two workers: room for 100 + 2 * 13 = 126.
  std::vector<uint64_t> sizes = {100, 100, 100};
  sizes.resize(23, 1);
  cmd::Handover<int> hand(2, sizes.size(), {}, cmd::HELD_BUDGET, sizes);
  auto take = [&] { return hand.take().value().first; };
  EXPECT_EQ(take(), 0u);
  EXPECT_EQ(take(), 3u);  // 200 would be in work with file 1
  hand.done(0, 0);
  EXPECT_EQ(take(), 1u);
  EXPECT_EQ(take(), 4u);
}

TEST(Driver, Summaries) {
  struct Row {
    uint64_t done, failed, with_errors;
    std::string finish, files;
  } rows[] = {
      {3, 0, 0, "ok", "3 file(s)"},
      {0, 1, 0, "silent", "0 of 1 file(s)"},
      {0, 1, 1, "silent", "0 of 1 file(s)"},
      {1, 0, 1, "silent", "1 file(s)"},
      {2, 1, 0, "1 of 3 file(s) failed", "2 of 3 file(s)"},
      {2, 1, 1, "1 of 3 file(s) failed, and 1 have errors", "2 of 3 file(s)"},
      {3, 0, 2, "2 of 3 file(s) have errors", "3 file(s)"},
      {4, 1, 0, "1 of 5 file(s) failed", "4 of 5 file(s)"},
  };
  for (const Row& r : rows) {
    error::Status s = cmd::finish(r.done, r.failed, r.with_errors);
    std::string got = s.ok() ? "ok" : s.error().is<Error::Silent>() ? "silent" : s.error().to_string();
    EXPECT_EQ(got, r.finish);
    EXPECT_EQ(cmd::files_phrase(r.done, r.failed), r.files);
  }
}

// Standard error, redirected into memory for one pass.
class Captured {
 public:
  Captured() : fd_(::memfd_create("stderr", 0)), saved_(::dup(2)) { ::dup2(fd_, 2); }
  ~Captured() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(fd_);
  }
  static std::string read_all(int fd) {
    std::string s;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
  }
  std::string text() const { return read_all(fd_); }

 private:
  int fd_, saved_;
};

struct Pass {
  std::string out, err, result;
  std::vector<std::string> done;
};

// One pass over `files` with `jobs` workers: a path "fail*" fails, "diag*"
// writes an error diagnostic, "stop" fails a write; every file writes its
// path as output, "big*" a lot of it.
Pass pass(const std::vector<std::string>& files, uint64_t jobs, bool quiet, std::atomic<int>* calls = nullptr) {
  int out_fd = ::memfd_create("stdout", 0);
  Pass p;
  {
    Captured err;
    io::Stdout out(out_fd);
    cli::RunArgs run{jobs, quiet, cli::DiagnosticFormat::Short};
    auto r = cmd::each<std::string>(out, files, run, "// ", [&](cmd::Sink& sink, const std::string& path) -> Result<std::string> {
      if (calls) ++*calls;
      size_t repeat = path.starts_with("big") ? 5000 : 1;
      for (size_t i = 0; i < repeat; ++i)
        if (auto s = sink.out.write(fmt::format("output of {}\n", path)); !s.ok()) return std::move(s.error());
      if (path.starts_with("diag")) {
        sink.diagnostics += fmt::format("{}:1:1: error[x]: y\n", path);
        sink.errors += 1;
      }
      if (path.starts_with("warn")) sink.diagnostics += fmt::format("{}:1:1: warning[x]: y\n", path);
      if (path.starts_with("fail")) return Error::message(fmt::format("{} failed", path));
      if (path == "stop") return Error::bare(error::IoError::from_errno(EPIPE));
      return "r:" + path;
    });
    if (!r.ok()) p.result = "error: " + r.error().to_string();
    else {
      p.result = fmt::format("failed={} with_errors={}", r.value().failed, r.value().with_errors);
      p.done = r.value().done;
    }
    (void)out.flush();
    p.err = err.text();
  }
  p.out = Captured::read_all(out_fd);
  ::close(out_fd);
  return p;
}

TEST(Driver, OrderAndBytes) {
  const std::vector<std::string> files = {"a", "fail1", "diag1", "warn1", "b", "diag-fail"};
  Pass one = pass(files, 1, false);
  EXPECT_EQ(one.out,
            "// === a ===\noutput of a\n\n// === fail1 ===\noutput of fail1\n\n// === diag1 ===\noutput of diag1\n\n"
            "// === warn1 ===\noutput of warn1\n\n// === b ===\noutput of b\n\n// === diag-fail ===\n"
            "output of diag-fail\n");
  EXPECT_EQ(one.err,
            "vemra: fail1 failed\ndiag1:1:1: error[x]: y\nwarn1:1:1: warning[x]: y\ndiag-fail:1:1: error[x]: y\n");
  EXPECT_EQ(one.result, "failed=1 with_errors=2");
  EXPECT_EQ(one.done, (std::vector<std::string>{"r:a", "r:diag1", "r:warn1", "r:b", "r:diag-fail"}));
}

// Any number of workers, also more than there are files, writes what one
// thread writes, for runs of every size and with failures anywhere.
TEST(Driver, EveryShapeAsOnOneThread) {
  const std::vector<std::vector<std::string>> shapes = {
      {},
      {"a"},
      {"fail"},
      {"diag"},
      {"a", "fail1", "diag1", "warn1", "b", "diag-fail"},
      {"big1", "a", "fail", "b", "big2"},
      {"fail1", "fail2", "fail3"},
  };
  for (const auto& files : shapes)
    for (bool quiet : {false, true}) {
      Pass one = pass(files, 1, quiet);
      for (uint64_t jobs : {0, 2, 3, 8, 1000}) {
        const std::string what = fmt::format("{}, -j {}", fmt::join(files, " "), jobs);
        Pass many = pass(files, jobs, quiet);
        EXPECT_EQ(many.out, one.out) << what;
        EXPECT_EQ(many.err, one.err) << what;
        EXPECT_EQ(many.result, one.result) << what;
        EXPECT_EQ(many.done, one.done) << what;
      }
    }
}

TEST(Driver, ManyFilesManyBatches) {
  std::vector<std::string> files;
  for (int i = 0; i < 700; ++i)
    files.push_back(i % 97 == 0 ? fmt::format("fail{}", i) : i % 50 == 0 ? fmt::format("big{}", i) : fmt::format("f{}", i));
  for (bool quiet : {false, true}) {
    Pass one = pass(files, 1, quiet);
    for (uint64_t jobs : {2, 4, 8}) {
      Pass many = pass(files, jobs, quiet);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
      EXPECT_EQ(many.done, one.done);
    }
  }
}

TEST(Driver, NoHeadersForOneFileOrQuiet) {
  EXPECT_EQ(pass({"a"}, 8, false).out, "output of a\n");
  EXPECT_EQ(pass({"a", "b"}, 8, true).out, "output of a\noutput of b\n");
  Pass none = pass({}, 8, false);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.result, "failed=0 with_errors=0");
}

TEST(Driver, FailedWriteStops) {
  const std::string out =
      "// === a ===\noutput of a\n\n// === diag-stop ===\noutput of diag-stop\n\n// === stop ===\noutput of stop\n";
  for (uint64_t jobs : {1, 8}) {
    std::atomic<int> calls = 0;
    Pass p = pass({"a", "diag-stop", "stop", "b", "c"}, jobs, false, &calls);
    EXPECT_EQ(p.result, "error: Broken pipe (os error 32)");
    EXPECT_EQ(p.out, out);
    EXPECT_EQ(p.err, "diag-stop:1:1: error[x]: y\n");
    // On the main thread no file is processed after the failed write; a
    // pool had the whole batch done, but writes none of the rest.
    if (jobs == 1) {
      EXPECT_EQ(calls, 3);
    }
  }
}

// A file far past the one being written starts while that one is still in
// work: nothing waits for a batch of files to end.
TEST(Driver, NoBarrierBetweenGroups) {
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) files.push_back(fmt::format("f{}", i));
  // Two workers: file 7 waits for file 9.
  std::mutex m;
  std::condition_variable cv;
  bool nine_started = false;
  bool seen = false;
  io::Stdout out(::memfd_create("stdout", 0));
  auto r = cmd::each<int>(out, files, cli::RunArgs{2, true, cli::DiagnosticFormat::Short},
                          "", [&](cmd::Sink&, const std::string& path) -> Result<int> {
                            std::unique_lock lock(m);
                            if (path == "f9") {
                              nine_started = true;
                              cv.notify_all();
                            }
                            if (path == "f7") seen = cv.wait_for(lock, std::chrono::seconds(60), [&] { return nine_started; });
                            return 0;
                          });
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(seen);
  EXPECT_EQ(r.value().done.size(), files.size());
}

// Workers that find no file left to take are all let go while the main
// thread still waits for file 0; else the pass never ends. Three workers:
// file 0 is held until the other two are done with every other file.
TEST(Driver, WaitingWorkersEndWithTheLastFile) {
  std::vector<std::string> files;
  for (int i = 0; i < 13; ++i) files.push_back(fmt::format("f{}", i));
  std::atomic<int> others = 0;
  auto pass = std::async(std::launch::async, [&] {
    io::Stdout out(::memfd_create("stdout", 0));
    return cmd::each<int>(out, files, cli::RunArgs{3, true, cli::DiagnosticFormat::Short}, "",
                          [&](cmd::Sink&, const std::string& path) -> Result<int> {
                            if (path != "f0") return ++others, 0;
                            while (others < 11) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                            return 0;
                          });
  });
  if (pass.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
    ADD_FAILURE() << "the pass did not end";
    std::_Exit(1);
  }
  auto r = pass.get();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().done.size(), files.size());
}

// A slow file does not hold the workers back while the files after it
// write nothing: here file 0 is done only once every other file is, which
// a window counted in files would never allow.
TEST(Driver, SlowFileDoesNotStallTheOthers) {
  std::vector<std::string> files;
  for (int i = 0; i < 3000; ++i) files.push_back(fmt::format("f{}", i));
  std::atomic<size_t> others = 0;
  bool waited = false;
  io::Stdout out(::memfd_create("stdout", 0));
  auto r = cmd::each<int>(out, files, cli::RunArgs{2, true, cli::DiagnosticFormat::Short}, "",
                          [&](cmd::Sink&, const std::string& path) -> Result<int> {
                            if (path != "f0") return ++others, 0;
                            for (int k = 0; k < 60000 && others < files.size() - 1; ++k)
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            waited = others == files.size() - 1;
                            return 0;
                          });
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(waited);
  EXPECT_EQ(r.value().done.size(), files.size());
}

// Large files among small ones on disk: two of the large files are in work
// together, never more than the bound of input (here less than three of
// them), every file is done, and the output is what one thread writes.
TEST(Driver, InputInWorkStaysWithinTheBound) {
  const vemra_test::Folder folder("vemra-flight");
  const std::filesystem::path& dir = folder.dir;
  std::vector<std::string> files;
  std::vector<uint64_t> sizes;
  for (int i = 0; i < 64; ++i) {
    files.push_back((dir / fmt::format("f{}.sv", i)).string());
    sizes.push_back(i % 16 == 5 ? 100000 : 100);
    std::ofstream(files.back()) << std::string(sizes.back(), 'x');
  }
  // One large file at a time on two workers, two on eight.
  const uint64_t cap_two = cmd::Flight(sizes, 2).cap(), cap_eight = cmd::Flight(sizes, 8).cap();
  ASSERT_EQ(cap_two, 100000u + 2 * (406000u / 64));
  ASSERT_EQ(cap_eight, 200000u + 8 * (406000u / 64));
  auto ran = [&](uint64_t jobs, uint64_t& most) {
    std::mutex m;
    std::condition_variable second_in;
    uint64_t in_work = 0;
    int large = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int out_fd = ::memfd_create("stdout", 0);
    {
      io::Stdout out(out_fd);
      auto r = cmd::each<int>(out, files, cli::RunArgs{jobs, false, cli::DiagnosticFormat::Short}, "",
                              [&](cmd::Sink& sink, const std::string& path) -> Result<int> {
                                const uint64_t size = std::filesystem::file_size(path);
                                {
                                  // On more than four workers the first large file waits for a
                                  // second (for a while: a bound that kept them apart fails
                                  // below, not hangs).
                                  std::unique_lock lock(m);
                                  in_work += size;
                                  most = std::max(most, in_work);
                                  if (size > 1000 && ++large == 2) second_in.notify_all();
                                  if (size > 1000 && jobs > 4)
                                    second_in.wait_until(lock, until, [&] { return large >= 2; });
                                }
                                (void)sink.out.write(fmt::format("{} {}\n", path, size));
                                std::lock_guard lock(m);
                                in_work -= size;
                                return 0;
                              });
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(r.value().done.size(), files.size());
      (void)out.flush();
    }
    std::string text = Captured::read_all(out_fd);
    ::close(out_fd);
    return text;
  };
  uint64_t most_one = 0, most_two = 0, most_eight = 0;
  const std::string one = ran(1, most_one);
  EXPECT_EQ(ran(2, most_two), one);
  EXPECT_LE(most_two, cap_two);
  EXPECT_EQ(ran(8, most_eight), one);
  EXPECT_LE(most_eight, cap_eight);
  EXPECT_GE(most_eight, 200000u);
}

// A large file late in the list is taken first, and its output still comes
// at its place.
TEST(Driver, LargeFileTakenEarlyWrittenInOrder) {
  const vemra_test::Folder folder("vemra-driver");
  const std::filesystem::path& dir = folder.dir;
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    files.push_back((dir / fmt::format("f{}.sv", i)).string());
    std::ofstream(files.back()) << std::string(i == 30 ? 200000 : 10, 'x');
  }
  for (bool quiet : {false, true}) {
    int started = 0;
    int big_started = -1;
    auto ran = [&](uint64_t jobs) {
      Pass p;
      int out_fd = ::memfd_create("stdout", 0);
      // Which file a worker took first is seen only when its call starts,
      // and a busy machine may hold the worker that took the large file
      // back while the other runs on: on two workers, a small file waits for
      // the large one to start (for a while, so that a large file taken late
      // fails the check below instead of hanging the test).
      std::mutex m;
      std::condition_variable big_in;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      {
        io::Stdout out(out_fd);
        auto r = cmd::each<int>(out, files, cli::RunArgs{jobs, quiet, cli::DiagnosticFormat::Short}, "",
                                [&](cmd::Sink& sink, const std::string& path) -> Result<int> {
                                  {
                                    std::unique_lock lock(m);
                                    if (path == files[30]) {
                                      big_started = started++;
                                      big_in.notify_all();
                                    } else {
                                      if (jobs > 1) big_in.wait_until(lock, until, [&] { return big_started >= 0; });
                                      started++;
                                    }
                                  }
                                  (void)sink.out.write(fmt::format("{}\n", path));
                                  return 0;
                                });
        EXPECT_TRUE(r.ok());
        (void)out.flush();
      }
      p.out = Captured::read_all(out_fd);
      ::close(out_fd);
      return p;
    };
    Pass one = ran(1);
    started = 0;
    big_started = -1;
    Pass two = ran(2);
    EXPECT_EQ(two.out, one.out);
    EXPECT_LT(big_started, 2) << "taken first, so one of the first two to start";
  }
}

// A worker that cannot start leaves the pass to those that did, or to the
// main thread when none did: the pass writes what one thread writes, after
// one warning line; a pass on one thread needs no worker.
TEST(Driver, ThreadThatCannotStart) {
  const std::string reason = "(Resource temporarily unavailable (os error 11))";
  struct Row {
    uint64_t jobs;
    size_t refused, files;
    std::string warning;
  } rows[] = {
      {4, 0, 3,
       "vemra: 0 of 3 worker thread(s) could start " + reason + ", so the run goes on with the main thread alone\n"},
      {8, 2, 20, "vemra: 2 of 8 worker thread(s) could start " + reason + ", so the run goes on with those\n"},
      {0, 0, 20,
       fmt::format("vemra: 0 of {} worker thread(s) could start {}, so the run goes on with the main thread alone\n",
                   vemra_pipeline::pool::Pool::wanted(0, 20), reason)},
      {1, 0, 20, ""},
      {8, 0, 1, ""},
  };
  static size_t refused;
  refused = 0;
  for (const Row& r : rows) {
    std::vector<std::string> files;
    for (size_t i = 0; i < r.files; ++i)
      files.push_back(std::string(i % 7 == 3 ? "diag" : i % 5 == 4 ? "fail" : "f") + std::to_string(i));
    const Pass one = pass(files, 1, false);
    refused = r.refused;
    vemra_pipeline::pool::detail::refuse_start = [](size_t worker) { return worker == refused ? EAGAIN : 0; };
    std::atomic<int> calls = 0;
    Pass p = pass(files, r.jobs, false, &calls);
    vemra_pipeline::pool::detail::refuse_start = nullptr;
    const std::string what = fmt::format("-j {}, worker {} refused, {} files", r.jobs, r.refused, r.files);
    EXPECT_EQ(p.result, one.result) << what;
    EXPECT_EQ(calls, static_cast<int>(r.files)) << what;
    EXPECT_EQ(p.out, one.out) << what;
    EXPECT_EQ(p.err, r.warning + one.err) << what;
    EXPECT_EQ(p.done, one.done) << what;
  }
}

// An exception thrown by a worker's file comes out of the pass on the main
// thread in file order, after the files before it were written.
TEST(Driver, ExceptionFromAWorker) {
  std::vector<std::string> files = {"a", "b", "throw", "c", "d"};
  int out_fd = ::memfd_create("stdout", 0);
  {
    io::Stdout out(out_fd);
    auto f = [](cmd::Sink& sink, const std::string& path) -> Result<int> {
      if (path == "throw") throw std::runtime_error("thrown");
      (void)sink.out.write(path);
      return 0;
    };
    EXPECT_THROW((void)cmd::each<int>(out, files, cli::RunArgs{4, true, cli::DiagnosticFormat::Short}, "", f),
                 std::runtime_error);
    (void)out.flush();
  }
  EXPECT_EQ(Captured::read_all(out_fd), "ab");
  ::close(out_fd);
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
// before takes the same threads; a pass on another number starts new ones;
// a pool that starts short says so once, and no later pass asks for more.
TEST(Driver, PassesReuseTheirWorkers) {
  io::Stdout out(::memfd_create("stdout", 0));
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
    cmd::Workers workers;
    auto threads = [&](uint64_t jobs) {
      std::set<std::thread::id> ids;
      std::mutex m;
      auto pool = workers.pool(out, jobs, 50);
      EXPECT_TRUE(pool.ok()) << r.what;
      if (!pool.ok()) return ids;
      // Every worker runs a launched job once.
      pool.value()->launch([&](size_t) {
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
      });
      pool.value()->wait();
      EXPECT_EQ(ids.size(), jobs) << r.what;
      return ids;
    };
    std::set<std::thread::id> first = threads(r.first), second = threads(r.second);
    EXPECT_EQ(first == second, r.same) << r.what;
  }

  Captured err;
  cmd::Workers workers;
  static std::atomic<int> asked;
  asked = 0;
  vemra_pipeline::pool::detail::refuse_start = [](size_t worker) {
    ++asked;
    return worker >= 2 ? EAGAIN : 0;
  };
  auto short_pool = workers.pool(out, 4, 50);
  ASSERT_TRUE(short_pool.ok());
  EXPECT_EQ(short_pool.value()->workers(), 2u);
  EXPECT_EQ(asked, 3);
  auto again = workers.pool(out, 4, 50);
  auto more = workers.pool(out, 8, 50);
  vemra_pipeline::pool::detail::refuse_start = nullptr;
  ASSERT_TRUE(again.ok() && more.ok());
  EXPECT_EQ(again.value()->workers(), 2u);
  EXPECT_EQ(more.value()->workers(), 2u);
  EXPECT_EQ(asked, 3) << "no later pass tries to start more";
  EXPECT_EQ(err.text(),
            "vemra: 2 of 4 worker thread(s) could start (Resource temporarily unavailable (os error 11)), "
            "so the run goes on with those\n");
}

}  // namespace
