// The worker threads of a run: a pool started for one pass, with the
// workers the run's --jobs asks for. Threads come from nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vemra_pipeline::pool {

// The stack of every worker, and of the thread a run's main work runs on:
// deep enough for the deepest trees the stages walk recursively. Inputs
// nested as deep as the parser takes (2048 levels) use under 2 MiB of
// stack in an optimised build, and up to 32 MiB with the address
// sanitizer's larger frames. Every worker's stack is address space taken
// up front, so it is kept no larger than that calls for.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr size_t WORKER_STACK = 64u << 20;
#else
inline constexpr size_t WORKER_STACK = 16u << 20;
#endif

// What one more worker needs of the address space: its stack, the most one
// file's expansion may take (the expansion's size limit, which counts what
// the file takes once parsed), and one unit of what its allocator maps at
// a time. Under an address-space limit, a worker starts only while the
// limit leaves this much room beyond what the process uses, and as much
// again for the main thread's own work: workers that start and then find
// no memory to work in would end the run.
inline constexpr size_t WORKER_ROOM = WORKER_STACK + (64u << 20) + (32u << 20);

// Set by the entry point: the bytes of address space the allocator holds
// for the run but has not used yet. The memory of workers comes from there
// before more is mapped, so the room for workers counts them as free.
inline size_t (*unused_reserve)() = nullptr;

// Why a pool has fewer workers than it was asked for: how many it wanted,
// how many started, and the system's error number for the first that did
// not.
struct Refused {
  size_t wanted = 0;
  size_t started = 0;
  int os_error = 0;
};

// The worker threads of one pass. All are started up front; none starts
// later, on the way. A worker the system will not start leaves the pool
// with those started before it, which may be none: the caller then does
// the pass's work itself.
class Pool {
 public:
  // `jobs` workers (0 = one per available core), never more than `files`,
  // nor more than `most`; fewer when the system will not start them all,
  // or the address-space limit leaves no room for them (WORKER_ROOM).
  static std::unique_ptr<Pool> start(uint64_t jobs, size_t files, size_t most = SIZE_MAX);
  // The workers `start` asks for these.
  static size_t wanted(uint64_t jobs, size_t files);
  // Waits for the job in hand, then ends and joins the workers.
  ~Pool();

  size_t workers() const;
  // Why fewer workers started than were asked for; nothing when all did.
  const std::optional<Refused>& refused() const;
  // Starts body(worker) on every worker and returns at once; one job at a
  // time. An exception `body` throws is kept and rethrown by `wait`. With
  // no worker, `body` never runs.
  void launch(std::function<void(size_t)> body);
  // Blocks until every worker has returned from the job.
  void wait();
  // Runs work(0) .. work(count - 1) on the workers and waits for them; on
  // the calling thread when there is no worker.
  void run(size_t count, const std::function<void(size_t)>& work);

 private:
  struct Impl;
  explicit Pool(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

namespace detail {

// For tests: when set, asked before each worker thread is started; an error
// number other than 0 fails that start as the system would.
inline int (*refuse_start)(size_t worker) = nullptr;

}  // namespace detail

}  // namespace vemra_pipeline::pool
