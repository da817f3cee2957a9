// The per-file driver shared by every command that works on files, and the
// records around it: the command context (Ctx), the per-file output handle
// (Sink), one file's finished work on a pool worker (Done) and the outcome
// of a pass (Outcome).
//
// `each` calls a command's per-file function for every file, on the main
// thread or on a pool of workers created for the pass, and writes each
// file's header, output, error line and diagnostics in file order, so a run
// on many workers prints the same bytes as a run on one. A failed write ends
// the pass; any other error fails that file alone.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vemra/cli.hpp"
#include "vemra/error.hpp"
#include "vemra/io.hpp"
#include "vemra/blocks.hpp"
#include "vemra/sources.hpp"
#include "vemra_pipeline/design.hpp"
#include "vemra_sema/check.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_pipeline/pool.hpp"
#include "vemra_preproc/build.hpp"

namespace vemra::cmd {

using error::Error;
using error::Result;
using error::Status;

using vemra_pipeline::file::File;
using vemra_pipeline::file::Form;

// Reads one file of the run (vemra_pipeline::file::open); fails with the
// path and the reason it cannot be read.
Result<File> open(const std::string& path, const vemra_preproc::build::Build& build);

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

// What the files done on the pool but not yet written may hold between
// them before workers stop taking files further ahead.
inline constexpr uint64_t HELD_BUDGET = 64ull << 20;

// One file of `check` or `lint` with design rules once read: its part of
// the design, and what it holds back to be written with its design findings.
//
// A file whose expansion stopped at the size limit is left out of the
// design: what it holds of its expansion is cut off where it stopped, and
// its model and origins would grow with the expansion, not with the file
// (an include diamond of a kilobyte reaches the limit). Its model is empty,
// it keeps no origins, and it holds the line that says so in place of its
// findings.
struct Designed {
  vemra_pipeline::design::Lowered lowered;
  // `check`'s first step, made before the model was cut to its outline.
  std::unique_ptr<vemra_sema::check::Prepared> prepared;
  std::string held;     // rendered diagnostics, written just before the findings
  uint64_t errors = 0;  // errors among the file's own diagnostics, written or held

  // Whether the file gets design findings: it is not left out.
  bool checked() const { return lowered.origins != nullptr; }
};

// Whether a file's expansion stopped at the size limit, as the diagnostics
// of its expansion say.
bool expansion_stopped(std::span<const vemra_text::diagnostic::Diagnostic> diagnostics);
// A file left out of the design (see Designed), whose own diagnostics held
// `errors` errors: "vemra: {path}: its expansion stops at the size limit,
// so it is left out of the design", held.
Designed left_out(std::string_view path, uint64_t errors);

class Workers;
using vemra_pipeline::pool::Pool;

// One file's design findings, found on any worker.
using Findings = std::function<std::vector<vemra_text::diagnostic::Diagnostic>(vemra_pipeline::design::FileId)>;

// The end of `check` and of `lint` with design rules, once every file is read
// without failure: the design is built from the files' models in file order;
// `finder` (given the design, on the main thread) gives what finds one
// file's findings, which runs for every file on the run's workers (`jobs`
// of them, as the read of the files) and is rendered there after what the
// file held; then standard output is flushed and each file's text written
// to standard error in file order. Succeeds, or fails with the summary of
// the files with errors (a file counts once, for its own diagnostics or its
// findings), or with a failed write.
Status design_pass(io::Stdout& out, std::vector<Designed>& files,
                   const std::function<Findings(const vemra_pipeline::design::Design&)>& finder, uint64_t jobs,
                   Workers& workers);

// The workers of a run, kept from one pass to the next: a later pass on as
// many workers (check's design pass after its read) takes the same threads,
// and what their allocator kept of the files before, instead of starting
// threads that fault in memory afresh. When the system starts fewer workers
// than a pass asks for, the run goes on with those that started (with none,
// on the main thread alone), and no later pass asks for more.
class Workers {
 public:
  // A pool for a pass over `files` files on `jobs` workers (0 = one per
  // available core): the kept one when it has as many workers as the pass
  // would start, else a new one, kept in its place. Valid until the next
  // call. A pool that starts short says so in one line on standard error
  // ("vemra: {started} of {wanted} worker thread(s) could start ({reason}),
  // so the run goes on with those", or "with the main thread alone"), after
  // flushing standard output; a failed write is the error.
  Result<Pool*> pool(io::Stdout& out, uint64_t jobs, size_t files);

 private:
  std::unique_ptr<Pool> kept_;
  size_t most_ = SIZE_MAX;  // the workers that could start, once some could not
};

// How far ahead of the file being written workers may take files while the
// pool runs a pass. It is bounded by what the files done and not yet written
// hold (their buffers and their place in the queue), not by how many they
// are: files that write little (or nothing, under --quiet) never hold the
// workers back, however large the file being waited for. The files just
// past the one written next, one per worker, may always be taken, so the
// pass moves on even when a single file's output exceeds the budget; files
// in work hold nothing yet, so at most one file per worker more is held.
class Window {
 public:
  Window(size_t workers, uint64_t budget) : workers_(workers), budget_(budget) {}
  // Whether the file at index `next` may be taken once `written` are written.
  bool open(size_t next, size_t written) const { return next < written + workers_ || room(); }
  // Whether any file at all may be taken.
  bool room() const { return held_ < budget_; }
  // A file done: it holds `bytes` until written.
  void hold(uint64_t bytes) { held_ += bytes; }
  // A file written: the `bytes` it held are free.
  void release(uint64_t bytes) { held_ -= bytes; }
  uint64_t held() const { return held_; }

 private:
  size_t workers_;
  uint64_t budget_;
  uint64_t held_ = 0;
};

// How much input the files in work may hold between them. A file's lists
// (text, tokens, events, nodes) grow with its size, so a pass on one thread
// needs room for its largest file; on many workers the largest files would
// all be in work at once, each needing that room. The files in work may
// hold the largest file and a file of the average size per worker, and on
// more than four workers a second of the largest (so small files in work do
// not keep it waiting, and the large files, taken early, do not finish one
// after another at the end); a file that would go past that waits, while
// smaller ones are taken, unless nothing is in work. On four workers or
// fewer a second large file saves no time: it leaves the small files fewer
// workers, and its lists compete with the first's for the shared cache.
class Flight {
 public:
  // No sizes: no bound.
  Flight(std::span<const uint64_t> sizes, size_t workers);
  bool fits(uint64_t size) const { return in_work_ == 0 || in_work_ + size <= cap_; }
  void start(uint64_t size) { in_work_ += size; }
  void end(uint64_t size) { in_work_ -= size; }
  uint64_t cap() const { return cap_; }

 private:
  uint64_t cap_;
  uint64_t in_work_ = 0;
};

// The order in which workers take files, given each file's size in bytes
// (its share of the work). Files are written in file order, so a large file
// taken at its turn keeps one worker busy long after the others have run out
// of files, or holds up the writing while they wait for it. Each file is
// therefore taken as many files early as the other workers get through
// while it is in work: (workers - 1) times its size over the average size.
// Files of about the average size or less keep their order.
std::vector<size_t> take_order(std::span<const uint64_t> sizes, size_t workers);

// The size of each file at `paths` (0 for one that cannot be looked at),
// looked up on the pool's workers.
std::vector<uint64_t> sizes_of(Pool& pool, std::span<const std::string> paths);
// The sizes of the files together, as sizes_of finds them, on this thread.
uint64_t total_size(std::span<const std::string> paths);

// The hand-over between the workers and the main thread in a pass on the
// pool: which file a worker takes next and where its work goes, which are
// done, and the spare output buffers that go back to the workers once
// written. Thread-safe. An Item per file taken and not yet written lives in
// a queue; a worker fills its file's item without the lock, which is safe as
// the queue only grows at its back and shrinks at its front, where the file
// written last was.
template <class Item>
class Handover {
 public:
  // Files are taken in `order` (a permutation of the file indices), or in
  // file order when it is empty, within the bound of `sizes` (each file's
  // size in bytes; none: no bound).
  Handover(size_t workers, size_t files, std::vector<size_t> order = {}, uint64_t budget = HELD_BUDGET,
           std::vector<uint64_t> sizes = {})
      : window_(workers, budget),
        flight_(sizes, workers),
        workers_(workers),
        files_(files),
        budget_(budget),
        order_(std::move(order)),
        sizes_(std::move(sizes)),
        taken_(files, false) {}

  // A worker's next file and its item: while the window has room, the next
  // in the taking order that fits in the bound of files in work (looking a
  // few files ahead past one that does not); else the first file not yet
  // taken once the window lets it in and it fits (so the file to write next
  // is never stuck behind files taken early). Nothing when all are taken or
  // the pass has stopped.
  std::optional<std::pair<size_t, Item*>> take() {
    std::unique_lock lock(m_);
    for (;;) {
      while (first_ < files_ && taken_[first_]) ++first_;
      if (stopped_ || first_ >= files_) return std::nullopt;
      size_t pick = files_;
      if (window_.room()) {
        while (taken_[at(cursor_)]) ++cursor_;
        for (size_t k = cursor_, looked = 0; k < files_ && looked < LOOK_AHEAD; ++k) {
          const size_t i = at(k);
          if (taken_[i]) continue;
          ++looked;
          if (flight_.fits(size(i))) {
            pick = i;
            break;
          }
        }
      } else if (window_.open(first_, written_) && flight_.fits(size(first_))) {
        pick = first_;
      }
      if (pick < files_) {
        taken_[pick] = true;
        flight_.start(size(pick));
        while (queue_.size() <= pick - written_) queue_.emplace_back();
        return std::pair{pick, &queue_[pick - written_].item};
      }
      takers_wait_ = true;
      takers_.wait(lock);
    }
  }
  // A worker has filled file i's item, which holds `bytes` until written.
  void done(size_t i, uint64_t bytes) {
    std::lock_guard lock(m_);
    Entry& e = queue_[i - written_];
    e.ready = true;
    e.bytes = bytes + sizeof(Entry);
    window_.hold(e.bytes);
    flight_.end(size(i));
    if (waiting_for_ == i) awaiting_.notify_one();
    if (takers_wait_) {
      takers_wait_ = false;
      takers_.notify_all();
    }
  }
  // The main thread: blocks until file i, the next to write, is done.
  Item& await(size_t i) {
    std::unique_lock lock(m_);
    waiting_for_ = i;
    awaiting_.wait(lock, [&] { return !queue_.empty() && queue_.front().ready; });
    waiting_for_ = SIZE_MAX;
    return queue_.front().item;
  }
  // The main thread has written the next file; its buffers become spares.
  void wrote(std::string&& out, std::string&& diagnostics) {
    std::lock_guard lock(m_);
    window_.release(queue_.front().bytes);
    queue_.pop_front();
    ++written_;
    // Spares save the workers growing fresh buffers; they are few, and hold
    // no more than the window's budget between them.
    for (std::string* b : {&out, &diagnostics}) {
      if (b->capacity() == 0 || spare_.size() >= 2 * workers_ || spare_bytes_ + b->capacity() > budget_) continue;
      b->clear();
      spare_bytes_ += b->capacity();
      spare_.push_back(std::move(*b));
    }
    if (takers_wait_) {
      takers_wait_ = false;
      takers_.notify_all();
    }
  }
  // No file is taken any more.
  void stop() {
    std::lock_guard lock(m_);
    stopped_ = true;
    takers_.notify_all();
  }
  // An empty buffer for a worker, with the capacity of a spare if any.
  std::string buffer() {
    std::lock_guard lock(m_);
    if (spare_.empty()) return {};
    std::string b = std::move(spare_.back());
    spare_.pop_back();
    spare_bytes_ -= b.capacity();
    return b;
  }

 private:
  struct Entry {
    Item item;
    uint64_t bytes = 0;
    bool ready = false;
  };
  // Files looked at past one that does not fit in the bound.
  static constexpr size_t LOOK_AHEAD = 64;
  std::mutex m_;
  std::condition_variable takers_, awaiting_;
  Window window_;
  Flight flight_;
  size_t workers_, files_;
  uint64_t budget_;
  size_t written_ = 0;
  size_t waiting_for_ = SIZE_MAX;  // the file the main thread awaits
  bool takers_wait_ = false;
  bool stopped_ = false;
  size_t at(size_t k) const { return order_.empty() ? k : order_[k]; }
  uint64_t size(size_t i) const { return sizes_.empty() ? 0 : sizes_[i]; }
  std::vector<size_t> order_;
  std::vector<uint64_t> sizes_;
  std::vector<bool> taken_;
  size_t first_ = 0;   // no file below it is left to take
  size_t cursor_ = 0;  // no file before it in the taking order is left to take
  std::deque<Entry> queue_;  // files written_ up to the last taken
  std::vector<std::string> spare_;
  uint64_t spare_bytes_ = 0;
};

// However a pass on the pool ends, no file is taken any more and every
// worker is back before what the workers use goes.
template <class Hand>
struct Finish {
  Hand& hand;
  Pool& pool;
  ~Finish() {
    hand.stop();
    try {
      pool.wait();
    } catch (...) {
      // Already leaving with an error or exception of the pass's own.
    }
  }
};

namespace detail {

// "{prefix}=== {path} ===\n", after a "\n" unless it is the pass's first file.
Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first);

// The end of writing one file, once its header and output are written: its
// result (kept, or its error line), then its diagnostics, then the pass
// stops if a write failed. `failed_write` is a failed write of this file's
// header or output; the diagnostics are still written after it.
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

// The per-file function on file i, given its index too when it takes one.
template <class F>
auto call(const F& f, Sink& sink, std::span<const std::string> files, size_t i) {
  if constexpr (std::is_invocable_v<const F&, Sink&, const std::string&, size_t>) return f(sink, files[i], i);
  else return f(sink, files[i]);
}

}  // namespace detail

// Runs `f(Sink&, const std::string& path) -> Result<T>` over `files`, or
// `f(Sink&, path, i)` with the file's index in `files`.
// Returns the outcome, or the bare I/O error of a failed write. A pool
// that could start no worker leaves the pass to the main thread.
//
// On the pool, workers take files in order, large ones early (take_order),
// while the main thread writes the done ones in file order; nothing waits
// for a batch to end.
//
// A pass whose results are all `kept` for the rest of the run first tells
// the allocator what it is expected to keep (blocks::keep), from the same
// sizes the pool's taking order is made of.
template <class T, class F>
Result<Outcome<T>> each(io::Stdout& out, std::span<const std::string> files, const cli::RunArgs& run,
                        std::string_view prefix, const F& f, Workers* workers = nullptr, bool kept = false) {
  // What the files dropped and was kept for the next ones goes back with
  // the pass, before the work that follows it needs memory of other shapes.
  struct Trim {
    ~Trim() { blocks::trim(); }
  } trim;
  Outcome<T> outcome;
  const size_t n = files.size();
  const bool headers = n >= 2 && !run.quiet;

  // On the main thread: one file at a time, its output straight out.
  auto alone = [&]() -> Result<Outcome<T>> {
    struct Alone {
      Alone() { blocks::alone(true); }
      ~Alone() { blocks::alone(false); }
    } alone;
    if (kept) blocks::keep(total_size(files), n);
    std::string diagnostics;
    for (size_t i = 0; i < n; ++i) {
      if (headers)
        if (Status s = detail::header(out, prefix, files[i], i == 0); !s.ok()) return std::move(s.error());
      diagnostics.clear();
      Sink sink{io::Writer(out), diagnostics, 0};
      Result<T> r = detail::call(f, sink, files, i);
      Status s = detail::settle(out, outcome, std::move(r), diagnostics, sink.errors, {});
      if (!s.ok()) return std::move(s.error());
    }
    return std::move(outcome);
  };
  if (n < 2 || run.jobs == 1) return alone();

  Workers own;
  auto started = (workers != nullptr ? *workers : own).pool(out, run.jobs, n);
  if (!started.ok()) return std::move(started.error());
  Pool& pool = *started.value();
  if (pool.workers() == 0) return alone();
  struct Slot {
    std::optional<Done<T>> done;
    std::exception_ptr thrown;
  };
  std::vector<uint64_t> sizes = sizes_of(pool, files);
  if (kept) {
    uint64_t total = 0;
    for (uint64_t size : sizes) total += size;
    blocks::keep(total, n);
  }
  std::vector<size_t> order = take_order(sizes, pool.workers());
  Handover<Slot> hand(pool.workers(), n, std::move(order), HELD_BUDGET, std::move(sizes));
  Finish<Handover<Slot>> finish{hand, pool};

  pool.launch([&](size_t) {
    for (std::optional<std::pair<size_t, Slot*>> taken; (taken = hand.take());) {
      auto [i, slot] = *taken;
      uint64_t bytes = 0;
      try {
        std::string o = hand.buffer(), d = hand.buffer();
        Sink sink{io::Writer(o), d, 0};
        Result<T> r = detail::call(f, sink, files, i);
        bytes = o.capacity() + d.capacity();
        slot->done.emplace(Done<T>{std::move(o), std::move(d), std::move(r), sink.errors});
      } catch (...) {
        slot->thrown = std::current_exception();
      }
      hand.done(i, bytes);
    }
  });

  for (size_t i = 0; i < n; ++i) {
    Slot& slot = hand.await(i);
    if (slot.thrown) std::rethrow_exception(std::exchange(slot.thrown, nullptr));
    Done<T> d = std::move(*slot.done);
    slot.done.reset();
    Status wrote;
    if (headers) wrote = detail::header(out, prefix, files[i], i == 0);
    if (wrote.ok()) wrote = out.write(d.out);
    Status s = detail::settle(out, outcome, std::move(d.result), d.diagnostics, d.errors, std::move(wrote));
    if (!s.ok()) return std::move(s.error());
    hand.wrote(std::move(d.out), std::move(d.diagnostics));
  }
  pool.wait();
  return outcome;
}

// How a command's passes write each file.
struct Writes {
  // Whether a file's own output is written; when it is not, no file gets a
  // header either, as under --quiet.
  bool output = true;
  std::string_view prefix = "";  // before "=== {path} ===" in a file's header
};

// The opening every command's `run` shares once its own options are read:
// its sources resolved, the build settings they give, and the settings of
// its passes of the driver over the files.
struct Inputs {
  sources::Resolved resolved;
  vemra_preproc::build::Build build;  // resolved.build(): one header cache for the run
  cli::RunArgs run;                   // the run's, quiet when no file's output is written
  std::string_view prefix;
  // The passes' workers, kept from one pass to the next.
  mutable std::unique_ptr<Workers> workers = std::make_unique<Workers>();

  // One pass of the driver (`each`) over the resolved files, or over `files`.
  template <class T, class F>
  Result<Outcome<T>> each(io::Stdout& out, const F& f) const {
    return cmd::each<T>(out, resolved.files, run, prefix, f, workers.get());
  }
  template <class T, class F>
  Result<Outcome<T>> each(io::Stdout& out, std::span<const std::string> files, const F& f) const {
    return cmd::each<T>(out, files, run, prefix, f, workers.get());
  }
  // The same over the resolved files, for a pass that keeps every file's
  // result for the rest of the run.
  template <class T, class F>
  Result<Outcome<T>> each_kept(io::Stdout& out, const F& f) const {
    return cmd::each<T>(out, resolved.files, run, prefix, f, workers.get(), true);
  }
};

// Resolves `sources` with `build` (sources::resolve), failing as it does.
Result<Inputs> inputs(const Ctx& ctx, const cli::Sources& sources, const cli::BuildArgs& build, Writes writes = {});

}  // namespace vemra::cmd
