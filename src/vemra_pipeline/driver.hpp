// The per-file driver's scheduling: which worker takes which file of a
// pass and when, and the hand-over of each file's work to the main thread,
// which writes the files in file order, so a run on many workers writes the
// same bytes as a run on one. It writes nothing itself: a pass is a record
// of the caller's functions (`Pass`), which make each file's work and write
// it, and `run` calls them on the main thread or on a pool of workers.
//
//   driver::Workers workers;                      // kept for the whole run
//   driver::Pass<Item> pass{alone, work, write, told};
//   if (!driver::run(workers, n, {.jobs = jobs, .paths = paths}, pass)) ... a write failed ...
//
// The front end builds its per-file driver (headers, error lines and
// diagnostics in file order) on it, and the design pass its findings.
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
#include <utility>
#include <vector>

#include "vemra_pipeline/blocks.hpp"
#include "vemra_pipeline/outlet.hpp"
#include "vemra_pipeline/pool.hpp"

namespace vemra_pipeline::driver {

using pool::Pool;

// What the files done or in work on the pool but not yet written may hold
// between them before workers stop taking files, or writing, further ahead.
inline constexpr uint64_t HELD_BUDGET = 64ull << 20;

// Says that a pool started with fewer workers than asked for, after what
// standard output holds; false when that write failed, which ends the pass.
using Told = std::function<bool(const pool::Refused&)>;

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
  // call. A pool that starts short is told once (`told`, when given); null
  // when that failed.
  Pool* pool(uint64_t jobs, size_t files, const Told& told);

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
// pool: which file a worker takes next and what the files taken and not yet
// written hold, the output a file hands over while in work (Outlet), and
// which files are done. Thread-safe.
//
// What is held back is bounded by the budget, however much a file writes:
// the output of the file written next goes on to the main thread as it is
// made (its worker waiting while the main thread has not taken the last
// few chunks), and a worker whose file is further ahead waits once what is
// held reaches the budget, until its file is the next or room is made. So
// that the file written next is never left untaken while every worker
// waits, at most one worker fewer than there are may work on files taken
// ahead of the first file not yet taken, and once a worker waits, the file
// written next is taken whatever the bound of input in work.
class Ledger {
 public:
  // Files are taken in `order` (a permutation of the file indices), or in
  // file order when it is empty, within the bound of `sizes` (each file's
  // size in bytes; none: no bound).
  Ledger(size_t workers, size_t files, std::vector<size_t> order = {}, uint64_t budget = HELD_BUDGET,
         std::vector<uint64_t> sizes = {});

  // A worker has finished file i, whose item holds `bytes` until written.
  void done(size_t i, uint64_t bytes);
  // What file i's output handed over in work goes to, in order, on the
  // main thread: its bytes, taken over (null: dropped); false when writing
  // them failed, which stops the pass.
  using Pour = std::function<bool(std::string&)>;
  // The main thread: blocks until file i, the next to write, is done,
  // pouring out what it hands over meanwhile. Once a pour fails, the rest
  // is dropped, no file is taken any more and the workers' outlets say so,
  // so file i ends soon.
  void drain(size_t i, const Pour& pour);
  // No file is taken any more, and no worker waits to hand output over.
  void stop();

 protected:
  // A worker's next file, with the lock held: while the window has room,
  // the next in the taking order that fits in the bound of files in work
  // (looking a few files ahead past one that does not); else the first file
  // not yet taken once the window lets it in and it fits (so the file to
  // write next is never stuck behind files taken early). Nothing when all
  // are taken or the pass has stopped.
  std::optional<size_t> next(std::unique_lock<std::mutex>& lock);
  // The main thread has written the next file, with the lock held.
  void written();

  std::mutex m_;
  size_t written_ = 0;

 private:
  friend class Outlet;
  // File i's worker hands over what `buffer` holds (see Outlet).
  bool flow(size_t i, std::string& buffer);
  void stop_locked();

  struct Entry {
    std::vector<std::string> chunks;  // handed over, not yet poured
    uint64_t pending = 0;             // what they hold
    uint64_t bytes = 0;               // held by the item, once done
    bool ready = false;
  };
  // What the file written next may have handed over before the main thread
  // takes it: beyond, its worker waits, as writing it waits at -j 1.
  static constexpr uint64_t POURING = 4 * Outlet::CHUNK;
  // A file's state in taking: not taken, taken, or taken ahead of the first
  // file not taken (counted in `leading_`).
  enum Taken : uint8_t { FREE, TAKEN, LEADING };
  // Files looked at past one that does not fit in the bound.
  static constexpr size_t LOOK_AHEAD = 64;
  std::condition_variable takers_, awaiting_, flowing_;
  Window window_;
  Flight flight_;
  size_t workers_;
  size_t files_;
  size_t waiting_for_ = SIZE_MAX;  // the file the main thread awaits
  size_t leading_ = 0;             // files in work taken ahead
  size_t blocked_ = 0;             // workers waiting to hand output over
  bool takers_wait_ = false;
  bool stopped_ = false;
  size_t at(size_t k) const { return order_.empty() ? k : order_[k]; }
  uint64_t size(size_t i) const { return sizes_.empty() ? 0 : sizes_[i]; }
  void wake_takers();
  std::vector<size_t> order_;
  std::vector<uint64_t> sizes_;
  std::vector<uint8_t> taken_;
  size_t first_ = 0;         // no file below it is left to take
  size_t cursor_ = 0;        // no file before it in the taking order is left to take
  std::deque<Entry> queue_;  // files written_ up to the last taken
  // Chunks poured, emptied, for the workers' next ones: a file handing over
  // hundreds of megabytes does not allocate and fault in each chunk anew.
  std::vector<std::string> empty_;
};

// The ledger with an Item per file taken and not yet written, which a
// worker fills without the lock: safe, as the items only grow at their back
// and shrink at their front, where the file written last was.
template <class Item>
class Handover : public Ledger {
 public:
  using Ledger::Ledger;

  // A worker's next file (Ledger::next) and its item.
  std::optional<std::pair<size_t, Item*>> take() {
    std::unique_lock lock(m_);
    std::optional<size_t> i = next(lock);
    if (!i) return std::nullopt;
    while (items_.size() <= *i - written_) items_.emplace_back();
    return std::pair{*i, &items_[*i - written_]};
  }
  // The main thread: file i's item once it is done (Ledger::drain).
  Item& await(size_t i, const Pour& pour = {}) {
    drain(i, pour);
    std::lock_guard lock(m_);
    return items_.front();
  }
  // The main thread has written the next file: what it held is free.
  void wrote() {
    std::lock_guard lock(m_);
    items_.pop_front();
    written();
  }

 private:
  std::deque<Item> items_;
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

// The output buffers of written files, handed out again to the workers so
// they do not grow fresh ones; few, and holding no more than `budget`
// between them. Thread-safe.
class Spares {
 public:
  Spares(size_t most, uint64_t budget) : most_(most), budget_(budget) {}
  // An empty buffer, with the capacity of a spare if any.
  std::string take();
  // A written file's buffer, kept when there is room.
  void give(std::string&& buffer);

 private:
  std::mutex m_;
  size_t most_;
  uint64_t budget_;
  uint64_t bytes_ = 0;
  std::vector<std::string> spare_;
};

// How one pass runs.
struct Settings {
  uint64_t jobs = 1;  // 0 = one worker per available core
  // What the files done or in work on the pool but not yet written may
  // hold between them (see Ledger).
  uint64_t budget = HELD_BUDGET;
  // The files' paths, when the pass reads them: workers take large files
  // early (take_order) within the bound of the input in work (Flight).
  // None: files are taken in file order, without that bound.
  std::span<const std::string> paths = {};
  // Whether the pass's results are kept for the rest of the run: the
  // allocator is told first what it is expected to keep (blocks::keep),
  // from the paths' sizes.
  bool kept = false;
  // Whether the freed blocks go back to the system when the pass ends
  // (blocks::trim), before the work after it needs memory of other shapes.
  bool trim = true;
};

// What a pass does with each file, `Item` being what a worker hands the
// main thread for one file. Each function but `work` runs on the main
// thread; each returning false stops the pass (a write failed; the caller
// keeps why).
template <class Item>
struct Pass {
  // File i on the main thread alone, written as it is made.
  std::function<bool(size_t i)> alone;
  // File i on a worker, into its item; returns the bytes the item holds
  // until it is written. Output it hands over through the outlet (which
  // goes nowhere unless the pass has `stream`) comes to `stream` first.
  std::function<uint64_t(size_t i, Item& item, Spares& spares, Outlet& outlet)> work;
  // Part of file i's output, handed over while the file is in work, in
  // order, before its item is written; false when writing it failed (the
  // pass then stops at file i, whose item `write` is still given). Optional.
  std::function<bool(size_t i, std::string& bytes)> stream;
  // File i's item once done, in file order.
  std::function<bool(size_t i, Item& item, Spares& spares)> write;
  // A pool that started short (see Workers::pool).
  Told told;
};

// Runs `pass` over files 0 .. n - 1 (the paths' files, when given): on the main thread with fewer than two files, one
// job, or a pool that could start no worker; else on the run's workers, which take files in the taking order while the
// main thread writes the done ones in file order (and what the file written next hands over while in work), nothing
// waiting for a batch to end. Returns false when the pass stopped. An exception thrown by a worker's file comes out on
// the main thread when that file's turn to be written comes.
template <class Item>
bool run(Workers& workers, size_t n, const Settings& settings, const Pass<Item>& pass) {
  struct Trim {
    bool on;
    ~Trim() {
      if (on) blocks::trim();
    }
  } trim{settings.trim};

  // On the main thread: one file at a time, its output straight out.
  auto alone = [&]() -> bool {
    struct Alone {
      Alone() { blocks::alone(true); }
      ~Alone() { blocks::alone(false); }
    } alone;
    if (settings.kept) blocks::keep(total_size(settings.paths), n);
    for (size_t i = 0; i < n; ++i)
      if (!pass.alone(i)) return false;
    return true;
  };
  if (n < 2 || settings.jobs == 1) return alone();

  Pool* started = workers.pool(settings.jobs, n, pass.told);
  if (started == nullptr) return false;
  Pool& pool = *started;
  if (pool.workers() == 0) return alone();
  struct Slot {
    Item item{};
    std::exception_ptr thrown;
  };
  std::vector<uint64_t> sizes;
  std::vector<size_t> order;
  if (!settings.paths.empty()) {
    sizes = sizes_of(pool, settings.paths);
    order = take_order(sizes, pool.workers());
  }
  if (settings.kept) {
    uint64_t total = 0;
    for (uint64_t size : sizes) total += size;
    blocks::keep(total, n);
  }
  // Declared before the hand-over, whose end waits for the workers.
  Spares spares(2 * pool.workers(), settings.budget);
  Handover<Slot> hand(pool.workers(), n, std::move(order), settings.budget, std::move(sizes));
  Finish<Handover<Slot>> finish{hand, pool};

  pool.launch([&](size_t) {
    for (std::optional<std::pair<size_t, Slot*>> taken; (taken = hand.take());) {
      auto [i, slot] = *taken;
      Outlet outlet = pass.stream ? Outlet(hand, i) : Outlet();
      uint64_t bytes = 0;
      try {
        bytes = pass.work(i, slot->item, spares, outlet);
      } catch (...) {
        slot->thrown = std::current_exception();
      }
      hand.done(i, bytes);
    }
  });

  for (size_t i = 0; i < n; ++i) {
    Ledger::Pour pour;
    if (pass.stream) pour = [&pass, i](std::string& bytes) { return pass.stream(i, bytes); };
    Slot& slot = hand.await(i, pour);
    if (slot.thrown) std::rethrow_exception(std::exchange(slot.thrown, nullptr));
    if (!pass.write(i, slot.item, spares)) return false;
    hand.wrote();
  }
  pool.wait();
  return true;
}

}  // namespace vemra_pipeline::driver
