// The front end's per-file driver: summaries, headers, error lines and
// diagnostics, and that every number of workers writes the same bytes in
// file order.
#include "vemra/cmd.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/folder.hpp"

namespace {

using namespace vemra;
using cmd::Error;
using cmd::Result;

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
    auto r = cmd::each<std::string>(out, files, run, "// ",
                                    [&](cmd::Sink& sink, const std::string& path) -> Result<std::string> {
                                      if (calls) ++*calls;
                                      size_t repeat = path.starts_with("big") ? 5000 : 1;
                                      for (size_t i = 0; i < repeat; ++i)
                                        if (auto s = sink.out.write(fmt::format("output of {}\n", path)); !s.ok())
                                          return std::move(s.error());
                                      if (path.starts_with("diag")) {
                                        sink.diagnostics += fmt::format("{}:1:1: error[x]: y\n", path);
                                        sink.errors += 1;
                                      }
                                      if (path.starts_with("warn"))
                                        sink.diagnostics += fmt::format("{}:1:1: warning[x]: y\n", path);
                                      if (path.starts_with("fail"))
                                        return Error::message(fmt::format("{} failed", path));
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
    files.push_back(i % 97 == 0   ? fmt::format("fail{}", i)
                    : i % 50 == 0 ? fmt::format("big{}", i)
                                  : fmt::format("f{}", i));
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
  auto r = cmd::each<int>(out, files, cli::RunArgs{2, true, cli::DiagnosticFormat::Short}, "",
                          [&](cmd::Sink&, const std::string& path) -> Result<int> {
                            std::unique_lock lock(m);
                            if (path == "f9") {
                              nine_started = true;
                              cv.notify_all();
                            }
                            if (path == "f7")
                              seen = cv.wait_for(lock, std::chrono::seconds(60), [&] { return nine_started; });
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
  const uint64_t cap_two = vemra_pipeline::driver::Flight(sizes, 2).cap(),
                 cap_eight = vemra_pipeline::driver::Flight(sizes, 8).cap();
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

// A pool that starts short says so once, and no later pass asks for more.
TEST(Driver, ShortPoolIsToldOnce) {
  io::Stdout out(::memfd_create("stdout", 0));
  auto told = [&](const vemra_pipeline::pool::Refused& r) { return cmd::told(out, r).ok(); };
  Captured err;
  cmd::Workers workers;
  static std::atomic<int> asked;
  asked = 0;
  vemra_pipeline::pool::detail::refuse_start = [](size_t worker) {
    ++asked;
    return worker >= 2 ? EAGAIN : 0;
  };
  auto* short_pool = workers.pool(4, 50, told);
  ASSERT_NE(short_pool, nullptr);
  EXPECT_EQ(short_pool->workers(), 2u);
  EXPECT_EQ(asked, 3);
  auto* again = workers.pool(4, 50, told);
  auto* more = workers.pool(8, 50, told);
  vemra_pipeline::pool::detail::refuse_start = nullptr;
  ASSERT_TRUE(again && more);
  EXPECT_EQ(again->workers(), 2u);
  EXPECT_EQ(more->workers(), 2u);
  EXPECT_EQ(asked, 3) << "no later pass tries to start more";
  EXPECT_EQ(err.text(),
            "vemra: 2 of 4 worker thread(s) could start (Resource temporarily unavailable (os error 11)), "
            "so the run goes on with those\n");
}

}  // namespace
