#include "vemra/cmd.hpp"

#include <climits>
#include <exception>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "vemra_text/utf8.hpp"

namespace vemra::cmd {

Status finish(uint64_t done, uint64_t failed, uint64_t with_errors) {
  uint64_t total = done + failed;
  if (failed != 0) {
    if (total == 1) return Error::silent();
    if (with_errors != 0)
      return Error::message(::fmt::format("{} of {} file(s) failed, and {} have errors", failed, total, with_errors));
    return Error::message(::fmt::format("{} of {} file(s) failed", failed, total));
  }
  if (with_errors == 0) return {};
  if (total == 1) return Error::silent();
  return Error::message(::fmt::format("{} of {} file(s) have errors", with_errors, total));
}

std::string files_phrase(uint64_t done, uint64_t failed) {
  if (failed == 0) return ::fmt::format("{} file(s)", done);
  return ::fmt::format("{} of {} file(s)", done, done + failed);
}

size_t next_batch(uint64_t out_bytes, size_t files, size_t workers) {
  uint64_t average = files ? out_bytes / files : 0;
  if (average == 0) return MAX_BATCH_PER_WORKER * workers;
  uint64_t q = BATCH_OUTPUT_BUDGET / average;
  return static_cast<size_t>(std::clamp<uint64_t>(q, workers, MAX_BATCH_PER_WORKER * workers));
}

namespace detail {

Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first) {
  if (!first)
    if (Status s = out.write("\n"); !s.ok()) return s;
  return out.write(::fmt::format("{}=== {} ===\n", prefix, vemra_text::utf8::lossy(path)));
}

}  // namespace detail

struct ThreadSettings::Impl {
  tbb::global_control stack{tbb::global_control::thread_stack_size, WORKER_STACK};
};

ThreadSettings::ThreadSettings() : impl_(std::make_unique<Impl>()) {}
ThreadSettings::~ThreadSettings() = default;

struct Pool::Impl {
  // Present when more workers are asked for than the machine has cores;
  // oneTBB caps its workers at the core count otherwise.
  std::optional<tbb::global_control> parallelism;
  tbb::task_arena arena;
  size_t workers = 1;
};

Pool::Pool(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pool::~Pool() = default;

Result<std::unique_ptr<Pool>> Pool::start(uint64_t jobs, size_t files) {
  try {
    auto impl = std::make_unique<Impl>();
    uint64_t cores = static_cast<uint64_t>(std::max(1, tbb::info::default_concurrency()));
    uint64_t want = jobs == 0 ? cores : jobs;
    want = std::min<uint64_t>({want, std::max<size_t>(files, 1), static_cast<uint64_t>(INT_MAX)});
    if (want > cores) impl->parallelism.emplace(tbb::global_control::max_allowed_parallelism, want);
    // One slot is the main thread's: it joins the work while it waits.
    impl->arena.initialize(static_cast<int>(want), 1);
    impl->workers = static_cast<size_t>(want);
    return std::unique_ptr<Pool>(new Pool(std::move(impl)));
  } catch (const std::exception& e) {
    return Error::message(::fmt::format("could not start {} thread(s): {}", jobs, e.what()));
  }
}

size_t Pool::workers() const { return impl_->workers; }

void Pool::run(size_t count, const std::function<void(size_t)>& work) {
  impl_->arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1),
                      [&](const tbb::blocked_range<size_t>& r) {
                        for (size_t i = r.begin(); i != r.end(); ++i) work(i);
                      },
                      tbb::simple_partitioner());
  });
}

}  // namespace vemra::cmd
