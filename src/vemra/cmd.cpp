#include "vemra/cmd.hpp"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <exception>
#include <thread>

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
  return out.write(::fmt::format("{}=== {} ===\n", prefix, vemra_text::utf8::shown(path)));
}

}  // namespace detail

Window::Window(size_t workers, size_t files)
    : workers_(workers),
      files_(files),
      width_(FIRST_BATCH_PER_WORKER * workers),
      group_end_(std::min(files, width_)) {}

void Window::wrote(uint64_t out_bytes) {
  group_bytes_ += out_bytes;
  if (++written_ != group_end_) return;
  width_ = next_batch(group_bytes_, group_end_ - group_start_, workers_);
  group_start_ = group_end_;
  group_end_ = std::min(files_, group_end_ + width_);
  group_bytes_ = 0;
}

Handover::Handover(size_t workers, size_t files)
    : window_(workers, files),
      workers_(workers),
      files_(files),
      ready_(std::max<size_t>(1, std::min(files, MAX_BATCH_PER_WORKER * workers))) {}

std::optional<size_t> Handover::take() {
  std::unique_lock lock(m_);
  for (;;) {
    if (stopped_ || next_ >= files_) return std::nullopt;
    if (next_ < window_.limit()) return next_++;
    takers_wait_ = true;
    takers_.wait(lock);
  }
}

void Handover::done(size_t i) {
  std::lock_guard lock(m_);
  ready_[i % ready_.size()] = 1;
  if (waiting_for_ == i) awaiting_.notify_one();
}

void Handover::await(size_t i) {
  std::unique_lock lock(m_);
  waiting_for_ = i;
  awaiting_.wait(lock, [&] { return ready_[i % ready_.size()] != 0; });
  waiting_for_ = SIZE_MAX;
}

void Handover::wrote(std::string&& out, std::string&& diagnostics) {
  std::lock_guard lock(m_);
  ready_[written_++ % ready_.size()] = 0;
  window_.wrote(out.size());
  // Spares save the workers growing fresh buffers; they are few, and hold
  // no more than one batch's output budget between them.
  for (std::string* b : {&out, &diagnostics}) {
    if (b->capacity() == 0 || spare_.size() >= 2 * workers_ ||
        spare_bytes_ + b->capacity() > BATCH_OUTPUT_BUDGET)
      continue;
    b->clear();
    spare_bytes_ += b->capacity();
    spare_.push_back(std::move(*b));
  }
  if (takers_wait_) {
    takers_wait_ = false;
    takers_.notify_all();
  }
}

void Handover::stop() {
  std::lock_guard lock(m_);
  stopped_ = true;
  takers_.notify_all();
}

std::string Handover::buffer() {
  std::lock_guard lock(m_);
  if (spare_.empty()) return {};
  std::string b = std::move(spare_.back());
  spare_.pop_back();
  spare_bytes_ -= b.capacity();
  return b;
}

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

Result<std::unique_ptr<Pool>> Pool::start(uint64_t jobs, size_t files) {
  const uint64_t want = std::min<uint64_t>(jobs == 0 ? available_cores() : jobs, std::max<size_t>(files, 1));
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
    return Error::message(
        ::fmt::format("could not start {} thread(s): {}", jobs, error::IoError::from_errno(failed).to_string()));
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

Status on_default_pool(size_t count, const std::function<void(size_t)>& work) {
  auto pool = Pool::start(0, count);
  if (!pool.ok()) return std::move(pool.error());
  pool.value()->run(count, work);
  return {};
}

}  // namespace vemra::cmd
