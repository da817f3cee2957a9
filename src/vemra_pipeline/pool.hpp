// The worker threads of a run: a pool started for one pass, and the
// process's default pool (one worker per available core) on which the
// design passes check every file at once. Threads come from nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vemra_pipeline::pool {

// The stack of every worker: deep enough for the deepest trees the stages
// walk recursively.
inline constexpr size_t WORKER_STACK = 64u << 20;

// Why a pool could not start: the workers asked for (0 for one per available
// core) and the system's error number.
struct Refused {
  uint64_t jobs = 0;
  int os_error = 0;
};

// The worker threads of one pass. All are started up front, so a thread
// that cannot start is reported before any file is touched; none starts
// later, on the way.
class Pool {
 public:
  // `jobs` workers (0 = one per available core), never more than `files`.
  static std::variant<std::unique_ptr<Pool>, Refused> start(uint64_t jobs, size_t files);
  // The workers `start` starts for these.
  static size_t wanted(uint64_t jobs, size_t files);
  // Waits for the job in hand, then ends and joins the workers.
  ~Pool();

  size_t workers() const;
  // Starts body(worker) on every worker and returns at once; one job at a
  // time. An exception `body` throws is kept and rethrown by `wait`.
  void launch(std::function<void(size_t)> body);
  // Blocks until every worker has returned from the job.
  void wait();
  // Runs work(0) .. work(count - 1) on the workers and waits for them.
  void run(size_t count, const std::function<void(size_t)>& work);

 private:
  struct Impl;
  explicit Pool(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Runs work(0) .. work(count - 1) on the process's default pool, one worker
// per available core, and waits for them; the caller collects results by
// index. Runs nothing when a worker cannot start, and says why.
std::optional<Refused> on_default_pool(size_t count, const std::function<void(size_t)>& work);

namespace detail {

// For tests: when set, asked before each worker thread is started; an error
// number other than 0 fails that start as the system would.
inline int (*refuse_start)(size_t worker) = nullptr;

}  // namespace detail

}  // namespace vemra_pipeline::pool
