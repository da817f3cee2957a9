// The per-file driver shared by every command that works on files, and the
// records around it: the command context (Ctx), the per-file output handle
// (Sink), one file's finished work on a pool worker (Done) and the outcome
// of a pass (Outcome).
//
// `each` calls a command's per-file function for every file, on the main
// thread or on a work-stealing pool created for the pass, and writes each
// file's header, output, error line and diagnostics in file order, so a run
// on many workers prints the same bytes as a run on one. A failed write ends
// the pass; any other error fails that file alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "vemra/cli.hpp"
#include "vemra/error.hpp"
#include "vemra/io.hpp"

namespace vemra::cmd {

using error::Error;
using error::Result;
using error::Status;

// What every command's `run` receives.
struct Ctx {
  io::Stdout& out;
  const cli::RunArgs& run;
};

// The per-file output handle, made by the driver for one call.
struct Sink {
  io::Writer out;            // normal output: standard output, or a worker's buffer
  std::string& diagnostics;  // rendered diagnostics, later copied to standard error
  uint64_t errors = 0;       // errors among what `diagnostics` holds
};

// One file's work done on a pool worker.
template <class T>
struct Done {
  std::string out;
  std::string diagnostics;
  Result<T> result;
  uint64_t errors = 0;
};

// Turns an outcome's counts into the run's result: success, the silent
// failure, or a summary message.
Status finish(uint64_t done, uint64_t failed, uint64_t with_errors);
// "{} file(s)", or "{} of {} file(s)" when files failed.
std::string files_phrase(uint64_t done, uint64_t failed);

template <class T>
struct Outcome {
  std::vector<T> done;  // the successful files' results, in file order
  uint64_t failed = 0;
  uint64_t with_errors = 0;

  Status finish() const { return cmd::finish(done.size(), failed, with_errors); }
  std::string files() const { return files_phrase(done.size(), failed); }
};

// Batching constants.
inline constexpr size_t FIRST_BATCH_PER_WORKER = 4;
inline constexpr uint64_t BATCH_OUTPUT_BUDGET = 64ull << 20;
inline constexpr size_t MAX_BATCH_PER_WORKER = 64;

// The size of the next batch from the last one: `out_bytes` of normal
// output over `files` files, on `workers` workers.
size_t next_batch(uint64_t out_bytes, size_t files, size_t workers);

// The stack of every pool worker: deep enough for the deepest trees the
// stages walk recursively.
inline constexpr size_t WORKER_STACK = 64u << 20;

// Process-wide thread settings (the workers' stack size). The entry point
// keeps one alive for the whole run, made before any pool.
class ThreadSettings {
 public:
  ThreadSettings();
  ~ThreadSettings();
  ThreadSettings(const ThreadSettings&) = delete;
  ThreadSettings& operator=(const ThreadSettings&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A work-stealing pool for one pass: `jobs` workers (0 = one per available
// core), never more than `files`.
class Pool {
 public:
  // Fails with the pool's own reason.
  static Result<std::unique_ptr<Pool>> start(uint64_t jobs, size_t files);
  ~Pool();

  size_t workers() const;
  // Runs work(0) .. work(count - 1) on the pool and waits for all of them.
  void run(size_t count, const std::function<void(size_t)>& work);

 private:
  struct Impl;
  explicit Pool(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

namespace detail {

// "{prefix}=== {path} ===\n", after a "\n" unless it is the pass's first file.
Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first);

// Steps 3 to 5 of writing one file. `failed_write` is a failed write of this
// file's header or output; the diagnostics are still written after it.
template <class T>
Status settle(io::Stdout& out, Outcome<T>& outcome, Result<T>&& result, std::string_view diagnostics,
              uint64_t errors, Status failed_write) {
  Status stop = std::move(failed_write);
  if (stop.ok()) {
    if (result.ok()) {
      outcome.done.push_back(std::move(result.value()));
    } else if (result.error().template is<Error::Io>()) {
      stop = std::move(result.error());
    } else {
      Status s = out.flush();
      if (s.ok()) s = io::write_stderr(::fmt::format("vemra: {}\n", result.error()));
      if (s.ok()) ++outcome.failed;
      else stop = std::move(s);
    }
  }
  if (!diagnostics.empty()) {
    Status s = out.flush();
    if (s.ok()) s = io::write_stderr(diagnostics);
    if (s.ok()) outcome.with_errors += errors != 0;
    else stop = std::move(s);
  }
  return stop;
}

}  // namespace detail

// Runs one batch on the pool: each file's work with two fresh buffers, the
// results in the batch's order whatever order the workers finish in.
template <class T, class F>
std::vector<std::optional<Done<T>>> parallel(Pool& pool, std::span<const std::string> batch, const F& f) {
  std::vector<std::optional<Done<T>>> done(batch.size());
  pool.run(batch.size(), [&](size_t j) {
    std::string o, d;
    Sink sink{io::Writer(o), d, 0};
    Result<T> r = f(sink, batch[j]);
    done[j].emplace(Done<T>{std::move(o), std::move(d), std::move(r), sink.errors});
  });
  return done;
}

// Runs `f(Sink&, const std::string& path) -> Result<T>` over `files`.
// Returns the outcome, or the bare I/O error of a failed write, or the
// message of a pool that could not start.
template <class T, class F>
Result<Outcome<T>> each(io::Stdout& out, std::span<const std::string> files, const cli::RunArgs& run,
                        std::string_view prefix, const F& f) {
  Outcome<T> outcome;
  const size_t n = files.size();
  const bool headers = n >= 2 && !run.quiet;

  if (n < 2 || run.jobs == 1) {
    for (size_t i = 0; i < n; ++i) {
      if (headers)
        if (Status s = detail::header(out, prefix, files[i], i == 0); !s.ok()) return std::move(s.error());
      std::string diagnostics;
      Sink sink{io::Writer(out), diagnostics, 0};
      Result<T> r = f(sink, files[i]);
      Status s = detail::settle(out, outcome, std::move(r), diagnostics, sink.errors, {});
      if (!s.ok()) return std::move(s.error());
    }
    return outcome;
  }

  auto started = Pool::start(run.jobs, n);
  if (!started.ok()) return std::move(started.error());
  Pool& pool = *started.value();
  const size_t workers = pool.workers();
  size_t size = std::min(FIRST_BATCH_PER_WORKER * workers, n);
  for (size_t next = 0; next < n;) {
    const size_t k = std::min(size, n - next);
    std::vector<std::optional<Done<T>>> batch = parallel<T>(pool, files.subspan(next, k), f);
    uint64_t bytes = 0;
    for (const auto& d : batch) bytes += d->out.size();
    size = next_batch(bytes, k, workers);
    for (size_t j = 0; j < k; ++j) {
      Done<T>& d = *batch[j];
      Status wrote;
      if (headers) wrote = detail::header(out, prefix, files[next + j], next + j == 0);
      if (wrote.ok()) wrote = out.write(d.out);
      Status s = detail::settle(out, outcome, std::move(d.result), d.diagnostics, d.errors, std::move(wrote));
      if (!s.ok()) return std::move(s.error());
      batch[j].reset();
    }
    next += k;
  }
  return outcome;
}

}  // namespace vemra::cmd
