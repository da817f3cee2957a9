#include "vemra_pipeline/pool.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vemra_pipeline::pool {

struct Pool::Impl {
  std::mutex m;
  std::condition_variable work, idle;
  std::function<void(size_t)> body;
  uint64_t generation = 0;
  size_t running = 0;  // workers not yet back from the current job
  bool quit = false;
  std::exception_ptr thrown;
  std::vector<pthread_t> threads;
  struct Start {
    Impl* impl;
    size_t index;
  };
  std::vector<Start> starts;  // sized before any thread starts: never moves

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
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

Pool::Pool(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pool::~Pool() { impl_->join(); }

size_t Pool::wanted(uint64_t jobs, size_t files) {
  return static_cast<size_t>(std::min<uint64_t>(jobs == 0 ? available_cores() : jobs, std::max<size_t>(files, 1)));
}

std::variant<std::unique_ptr<Pool>, Refused> Pool::start(uint64_t jobs, size_t files) {
  const uint64_t want = wanted(jobs, files);
  auto impl = std::make_unique<Impl>();
  impl->starts.resize(want);
  impl->threads.reserve(want);
  pthread_attr_t attr;
  int failed = pthread_attr_init(&attr);
  if (failed == 0) {
    failed = pthread_attr_setstacksize(&attr, WORKER_STACK);
    for (size_t k = 0; failed == 0 && k < want; ++k) {
      impl->starts[k] = Impl::Start{impl.get(), k};
      if (detail::refuse_start) failed = detail::refuse_start(k);
      pthread_t t;
      if (failed == 0) failed = pthread_create(&t, &attr, &Impl::entry, &impl->starts[k]);
      if (failed == 0) impl->threads.push_back(t);
    }
    pthread_attr_destroy(&attr);
  }
  if (failed != 0) {
    impl->join();
    return Refused{jobs, failed};
  }
  return std::unique_ptr<Pool>(new Pool(std::move(impl)));
}

size_t Pool::workers() const { return impl_->threads.size(); }

void Pool::launch(std::function<void(size_t)> body) {
  {
    std::unique_lock lock(impl_->m);
    impl_->idle.wait(lock, [&] { return impl_->running == 0; });
    impl_->body = std::move(body);
    ++impl_->generation;
    impl_->running = impl_->threads.size();
  }
  impl_->work.notify_all();
}

void Pool::wait() {
  std::unique_lock lock(impl_->m);
  impl_->idle.wait(lock, [&] { return impl_->running == 0; });
  if (impl_->thrown) std::rethrow_exception(std::exchange(impl_->thrown, nullptr));
}

void Pool::run(size_t count, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next = 0;
  launch([&](size_t) {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
  });
  wait();
}

std::optional<Refused> on_default_pool(size_t count, const std::function<void(size_t)>& work) {
  auto pool = Pool::start(0, count);
  if (auto* refused = std::get_if<Refused>(&pool)) return *refused;
  std::get<0>(pool)->run(count, work);
  return std::nullopt;
}

}  // namespace vemra_pipeline::pool
