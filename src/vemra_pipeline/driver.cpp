/*
 * Schedules per-file work on a pool of workers and accounts for its memory, while output is
 * written in file order. `take_order` moves large files ahead so they start early, and `Flight`
 * caps the input bytes in work at once. `Workers` keeps one pool across passes. `Ledger` is shared
 * under `m_`: workers take files with `next`, send output chunks with `flow` and finish with
 * `done`. The main thread pours the next file's chunks with `drain`, retires it with `written`,
 * and `stop` ends it all. Three condition variables wait on one mutex: `takers_` for takers,
 * `flowing_` for blocked writers and `awaiting_` for the main thread.
 */
#include "vemra_pipeline/driver.hpp"

#include <sys/stat.h>

namespace vemra_pipeline::driver {

// With no files there is no cap. Otherwise the cap is room for the largest file (twice, past four
// workers) plus one average file per worker: sizes 10, 20 and 90 on 8 workers give 2*90 + 8*40 =
// 500.
Flight::Flight(std::span<const uint64_t> sizes, size_t workers) : cap_(UINT64_MAX) {
  if (sizes.empty()) return;
  uint64_t largest = 0, total = 0;
  for (uint64_t s : sizes) {
    largest = std::max(largest, s);
    total += s;
  }
  const uint64_t large = workers > 4 ? 2 : 1;
  cap_ = large * largest + workers * (total / sizes.size());
}

std::vector<size_t> take_order(std::span<const uint64_t> sizes, size_t workers) {
  const size_t n = sizes.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  uint64_t total = 0;
  for (uint64_t s : sizes) total += s;
  // The order is left as given with no files, all-empty files or a single worker.
  if (n == 0 || total == 0 || workers < 2) return order;
  // Where each file is taken, in files from the start; a file's lead is
  // counted in average files.
  const double average = static_cast<double>(total) / static_cast<double>(n);
  std::vector<double> start(n);
  for (size_t i = 0; i < n; ++i) {
    // A file larger than average starts earlier by (workers-1) times its excess in average files.
    // Sizes 10, 10, 10 and 50 on 3 workers (average 20) give file 3 a start of 3 - 2*(2.5-1) = 0,
    // so the order is 0, 3, 1, 2.
    double lead = static_cast<double>(workers - 1) * (static_cast<double>(sizes[i]) / average - 1);
    start[i] = static_cast<double>(i) - std::max(0.0, lead);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start[a] < start[b]; });
  return order;
}

std::vector<uint64_t> sizes_of(Pool& pool, std::span<const std::string> paths) {
  std::vector<uint64_t> sizes(paths.size());
  pool.run(paths.size(), [&](size_t i) {
    struct stat st;
    // A path that cannot be stat'ed, or is not a regular file, counts as zero.
    if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes[i] = static_cast<uint64_t>(st.st_size);
  });
  return sizes;
}

uint64_t total_size(std::span<const std::string> paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
  }
  return total;
}

Pool* Workers::pool(uint64_t jobs, size_t files, const Told& told) {
  // The kept pool is reused when it already has the worker count this run would get, capped by
  // `most_`.
  if (kept_ && kept_->workers() == std::min(Pool::wanted(jobs, files), most_)) return kept_.get();
  // The old pool is let go before the new one starts.
  kept_.reset();
  kept_ = Pool::start(jobs, files, most_);
  if (const auto& refused = kept_->refused()) {
    // A pool that started short lowers `most_`, so later passes do not ask for more; `told` may
    // refuse, which returns null.
    most_ = refused->started;
    if (told && !told(*refused)) return nullptr;
  }
  return kept_.get();
}

Ledger::Ledger(size_t workers, size_t files, std::vector<size_t> order, uint64_t budget, std::vector<uint64_t> sizes)
    : window_(workers, budget),
      flight_(sizes, workers),
      workers_(workers),
      files_(files),
      order_(std::move(order)),
      sizes_(std::move(sizes)),
      taken_(files, FREE) {}

std::optional<size_t> Ledger::next(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    // `first_` moves past taken files; a leading file it passes stops counting as leading.
    for (; first_ < files_ && taken_[first_] != FREE; ++first_) {
      if (taken_[first_] == LEADING) {
        taken_[first_] = TAKEN;
        --leading_;
      }
    }
    if (stopped_ || first_ >= files_) return std::nullopt;
    size_t pick = files_;
    // One worker is always left for the first file not taken.
    const bool may_lead = leading_ + 1 < workers_;
    // A file is taken ahead only while the window has room and fewer than workers-1 are leading.
    // The first of up to `LOOK_AHEAD` free files in take order that fits the flight cap is chosen.
    if (window_.room() && may_lead) {
      while (taken_[at(cursor_)] != FREE) ++cursor_;
      for (size_t k = cursor_, looked = 0; k < files_ && looked < LOOK_AHEAD; ++k) {
        const size_t i = at(k);
        if (taken_[i] != FREE) continue;
        ++looked;
        if (flight_.fits(size(i))) {
          pick = i;
          break;
        }
      }
    } else if (window_.open(first_, written_) && flight_.fits(size(first_))) {
      pick = first_;
    }
    // A worker waits for the file written next to be written: it goes now,
    // past the bound of input in work, which waits for files in work to end.
    if (pick == files_ && first_ == written_ && blocked_ > 0) pick = first_;
    if (pick < files_) {
      if (pick == first_) {
        taken_[pick] = TAKEN;
      } else {
        taken_[pick] = LEADING;
        ++leading_;
      }
      flight_.start(size(pick));
      while (queue_.size() <= pick - written_) queue_.emplace_back();
      return pick;
    }
    takers_wait_ = true;
    takers_.wait(lock);
  }
}

void Ledger::wake_takers() {
  if (!takers_wait_) return;
  takers_wait_ = false;
  takers_.notify_all();
}

void Ledger::done(size_t i, uint64_t bytes) {
  std::lock_guard lock(m_);
  Entry& e = queue_[i - written_];
  e.ready = true;
  // The entry's size is counted even for empty output and stays held until `written` releases it.
  e.bytes = bytes + sizeof(Entry);
  window_.hold(e.bytes);
  flight_.end(size(i));
  if (taken_[i] == LEADING) {
    taken_[i] = TAKEN;
    --leading_;
  }
  if (waiting_for_ == i) awaiting_.notify_one();
  wake_takers();
}

bool Ledger::flow(size_t i, std::string& buffer) {
  std::unique_lock lock(m_);
  if (stopped_) {
    // Nothing more is written.
    buffer.clear();
    return false;
  }
  // Capacity rather than size is charged, since that is what the chunk holds in memory.
  const uint64_t bytes = buffer.capacity();
  window_.hold(bytes);
  Entry& e = queue_[i - written_];  // stays put while the queue changes at its ends
  e.chunks.push_back(std::move(buffer));
  e.pending += bytes;
  if (i == written_ && waiting_for_ == i) awaiting_.notify_one();
  // The file written next goes on while the main thread keeps up with it;
  // one further ahead while there is room.
  auto go = [&] { return stopped_ || (i == written_ ? e.pending <= POURING : window_.room()); };
  if (!go()) {
    // Takers are woken because `next` lets the first file through past the flight cap while a
    // writer is blocked.
    ++blocked_;
    wake_takers();
    flowing_.wait(lock, go);
    --blocked_;
  }
  const bool stopped = stopped_;
  buffer = std::string();
  if (!stopped && !empty_.empty()) {
    buffer = std::move(empty_.back());
    empty_.pop_back();
  }
  lock.unlock();
  // A fresh buffer of one and a half chunks is reserved outside the lock when no empty one is
  // left.
  if (!stopped && buffer.capacity() == 0) buffer.reserve(Outlet::CHUNK + Outlet::CHUNK / 2);
  return !stopped;
}

void Ledger::drain(size_t i, const Pour& pour) {
  std::unique_lock lock(m_);
  waiting_for_ = i;
  bool pouring = static_cast<bool>(pour);
  for (;;) {
    // `drain` reads the queue's front, so `i` must be the file written next; it returns once that
    // entry is ready and holds no chunks.
    awaiting_.wait(lock, [&] { return !queue_.empty() && (queue_.front().ready || !queue_.front().chunks.empty()); });
    Entry& e = queue_.front();
    std::vector<std::string> chunks = std::move(e.chunks);
    e.chunks.clear();
    if (chunks.empty()) break;
    e.pending = 0;
    if (blocked_ > 0) flowing_.notify_all();
    lock.unlock();
    uint64_t bytes = 0;
    for (std::string& c : chunks) {
      bytes += c.capacity();
      // After the first failed pour, the remaining chunks are only cleared; the failure stops the
      // ledger once their bytes are released.
      if (pouring && !pour(c)) pouring = false;
      c.clear();
    }
    const bool failed = static_cast<bool>(pour) && !pouring;
    lock.lock();
    window_.release(bytes);
    for (std::string& c : chunks) {
      // At most 2*workers+4 empty buffers are kept, and only those of at most two chunks.
      if (empty_.size() >= 2 * workers_ + 4) break;
      if (c.capacity() <= 2 * Outlet::CHUNK) empty_.push_back(std::move(c));
    }
    // The rest is let go without the lock.
    lock.unlock();
    chunks.clear();
    lock.lock();
    if (failed) stop_locked();
    if (blocked_ > 0) flowing_.notify_all();
    wake_takers();
  }
  waiting_for_ = SIZE_MAX;
}

void Ledger::written() {
  // This releases what `done` charged for the entry and moves the queue's base to the next file.
  window_.release(queue_.front().bytes);
  queue_.pop_front();
  ++written_;
  if (blocked_ > 0) flowing_.notify_all();
  wake_takers();
}

void Ledger::stop() {
  std::lock_guard lock(m_);
  stop_locked();
}

void Ledger::stop_locked() {
  // Waiting takers and blocked writers are woken so they see `stopped_` and return.
  stopped_ = true;
  takers_.notify_all();
  flowing_.notify_all();
}

bool Outlet::flow(std::string& buffer) { return ledger_->flow(file_, buffer); }

std::string Spares::take() {
  std::lock_guard lock(m_);
  if (spare_.empty()) return {};
  std::string b = std::move(spare_.back());
  spare_.pop_back();
  bytes_ -= b.capacity();
  return b;
}

void Spares::give(std::string&& buffer) {
  std::lock_guard lock(m_);
  // Empty buffers are dropped, as is any that would pass the count or byte budget; a kept buffer
  // is cleared but keeps its capacity, which is what `bytes_` counts.
  if (buffer.capacity() == 0 || spare_.size() >= most_ || bytes_ + buffer.capacity() > budget_) return;
  buffer.clear();
  bytes_ += buffer.capacity();
  spare_.push_back(std::move(buffer));
}

}  // namespace vemra_pipeline::driver
