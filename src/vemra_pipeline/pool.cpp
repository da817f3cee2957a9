/*
 * Starts the worker threads of one pass and hands them jobs. `start` sizes the thread count from
 * the cores, the files, the caller's cap and the address-space room, then creates pthreads with
 * WORKER_STACK stacks until one fails. All shared state sits in Impl under one mutex: `launch`
 * raises `generation` and sets `running` to the thread count, each worker runs the body once per
 * generation and counts itself back, and `wait` blocks until `running` is zero. `run` deals out
 * indices from a shared counter, or loops on the caller's thread when no worker started; the
 * destructor finishes the job in hand before joining.
 */
#include "vemra_pipeline/pool.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "vemra_preproc/expand.hpp"

namespace vemra_pipeline::pool {

struct Pool::Impl {
  std::mutex m;
  std::condition_variable work, idle;
  std::function<void(size_t)> body;
  // Each launch raises it; a worker runs the body only when it differs from the last value it saw,
  // so a spurious wake-up runs nothing.
  uint64_t generation = 0;
  size_t running = 0;  // workers not yet back from the current job
  bool quit = false;
  std::exception_ptr thrown;
  std::vector<pthread_t> threads;
  struct Start {
    Impl* impl;
    size_t index;
  };
  // Every thread holds a pointer into this vector, so growing it after a thread starts would leave
  // that pointer dangling.
  std::vector<Start> starts;  // sized before any thread starts: never moves
  std::optional<Refused> refused;

  static void* entry(void* p) {
    auto* s = static_cast<Start*>(p);
    s->impl->serve(s->index);
    return nullptr;
  }

  void serve(size_t index) {
    uint64_t seen = 0;
    std::unique_lock lock(m);
    for (;;) {
      work.wait(lock, [&] { return quit || generation != seen; });
      if (quit) return;
      seen = generation;
      lock.unlock();
      try {
        body(index);
      } catch (...) {
        lock.lock();
        // Only the first exception is kept; those thrown later by other workers are dropped.
        if (!thrown) thrown = std::current_exception();
        lock.unlock();
      }
      lock.lock();
      if (--running == 0) idle.notify_all();
    }
  }

  void join() {
    {
      std::unique_lock lock(m);
      // Waiting for the job in hand first means quit is only ever seen between jobs.
      idle.wait(lock, [&] { return running == 0; });
      quit = true;
    }
    work.notify_all();
    for (pthread_t t : threads) pthread_join(t, nullptr);
    threads.clear();
  }
};

namespace {

size_t available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<size_t>(CPU_COUNT(&set));
  // hardware_concurrency may report 0, hence the floor of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

static_assert(WORKER_ROOM >= WORKER_STACK + vemra_preproc::expand::SIZE_BASE + (32u << 20),
              "a worker has room for its stack, a file stopped at the expansion's size limit and one unit "
              "of its allocator");

// How many workers the address-space limit leaves room for (WORKER_ROOM
// each, and once more for the main thread), beside what the process uses
// now; no bound without a limit, or when the mapping cannot be read.
size_t room_for_workers() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  // The first field of statm: the pages the process maps.
  char text[64];
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SIZE_MAX;
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  uint64_t pages = 0;
  // from_chars stops at the space after the first field, so only the mapped page count is parsed.
  if (n <= 0 || std::from_chars(text, text + n, pages).ec != std::errc{}) return SIZE_MAX;
  uint64_t used = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  // Clamped so that a reserve larger than the mapping yields 0 rather than wrapping.
  if (unused_reserve) used -= std::min<uint64_t>(used, unused_reserve());
  const uint64_t cap = limit.rlim_cur;
  // One WORKER_ROOM is kept back for the main thread. With a 1 GiB limit, 200 MiB used and 112 MiB
  // per worker: (1024 - 200 - 112) / 112 = 6 workers.
  if (used + WORKER_ROOM >= cap) return 0;
  return static_cast<size_t>((cap - used - WORKER_ROOM) / WORKER_ROOM);
}

}  // namespace

Pool::Pool(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pool::~Pool() { impl_->join(); }

size_t Pool::wanted(uint64_t jobs, size_t files) {
  // With jobs 0 on 8 cores and 3 files this gives 3; with no files it still gives 1.
  return static_cast<size_t>(std::min<uint64_t>(jobs == 0 ? available_cores() : jobs, std::max<size_t>(files, 1)));
}

std::unique_ptr<Pool> Pool::start(uint64_t jobs, size_t files, size_t most) {
  const size_t want = std::min(wanted(jobs, files), most);
  const size_t room = std::min(want, room_for_workers());
  auto impl = std::make_unique<Impl>();
  impl->starts.resize(want);
  impl->threads.reserve(want);
  pthread_attr_t attr;
  int failed = pthread_attr_init(&attr);
  if (failed == 0) {
    failed = pthread_attr_setstacksize(&attr, WORKER_STACK);
    // The first worker that will not start ends the starting: the next
    // would meet the same limit.
    for (size_t k = 0; failed == 0 && k < want; ++k) {
      // Reaching the room the limit leaves counts as the system refusing the start, so it is
      // reported as ENOMEM.
      if (k == room) {
        failed = ENOMEM;
        break;
      }
      impl->starts[k] = Impl::Start{impl.get(), k};
      if (detail::refuse_start) failed = detail::refuse_start(k);
      pthread_t t;
      if (failed == 0) failed = pthread_create(&t, &attr, &Impl::entry, &impl->starts[k]);
      if (failed == 0) impl->threads.push_back(t);
    }
    pthread_attr_destroy(&attr);
  }
  if (failed != 0) impl->refused = Refused{want, impl->threads.size(), failed};
  return std::unique_ptr<Pool>(new Pool(std::move(impl)));
}

size_t Pool::workers() const { return impl_->threads.size(); }

const std::optional<Refused>& Pool::refused() const { return impl_->refused; }

void Pool::launch(std::function<void(size_t)> body) {
  {
    std::unique_lock lock(impl_->m);
    // Without this wait, a new body could replace the one that workers of the previous job are
    // still running.
    impl_->idle.wait(lock, [&] { return impl_->running == 0; });
    impl_->body = std::move(body);
    ++impl_->generation;
    // With no thread this is 0, so the body never runs and wait returns at once.
    impl_->running = impl_->threads.size();
  }
  impl_->work.notify_all();
}

void Pool::wait() {
  std::unique_lock lock(impl_->m);
  impl_->idle.wait(lock, [&] { return impl_->running == 0; });
  // exchange clears the kept exception, so a later wait does not throw it again.
  if (impl_->thrown) std::rethrow_exception(std::exchange(impl_->thrown, nullptr));
}

void Pool::run(size_t count, const std::function<void(size_t)>& work) {
  if (impl_->threads.empty()) {
    for (size_t i = 0; i < count; ++i) work(i);
    return;
  }
  // `next` and `work` live in this frame, which outlives the job because wait returns only after
  // every worker has left the body.
  std::atomic<size_t> next = 0;
  launch([&](size_t) {
    // Each worker claims indices until the counter passes count, so each index runs exactly once,
    // on whichever worker takes it first.
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
  });
  wait();
}

}  // namespace vemra_pipeline::pool
