/*
 * Allocates page-granular blocks from one attached range. Each block starts with a 16-byte header
 * holding its page count. Region keeps freed spans sorted by address and merges neighbours; it
 * takes the best-fitting span, else grows `top_`, and `trim` hands whole units of free pages back
 * to the system. Recent sits in front of the region with one small list of recently freed blocks
 * per thread slot; kept blocks go back to the region before it grows and on trim. The free
 * functions reach the one installed Recent through atomics.
 */
#include "vemra_pipeline/blocks.hpp"

#include <algorithm>
#include <atomic>

namespace vemra_pipeline::blocks {

namespace {

// Each block starts with its span's page count; the block proper follows,
// aligned as operator new's blocks are.
constexpr size_t HEADER = 16;

std::atomic<Recent*> INSTALLED = nullptr;
std::atomic<void (*)()> KEEP = nullptr;

}  // namespace

void Region::attach(std::byte* base, size_t bytes, void (*discard)(std::byte*, size_t), size_t unit) {
  std::lock_guard lock(m_);
  base_ = base;
  // Spans hold page numbers in 32 bits, so the region is capped at UINT32_MAX pages.
  pages_ = std::min<size_t>(bytes / PAGE, UINT32_MAX);
  discard_ = discard;
  unit_ = static_cast<uint32_t>(std::clamp<size_t>(unit, 1, pages_ == 0 ? 1 : pages_));
}

// The header counts toward the size: a 16 KiB request is (16384 + 16 + 4095) / 4096 = 5 pages, not
// 4.
size_t Region::pages_for(size_t bytes) { return (bytes + HEADER + PAGE - 1) / PAGE; }

// The caller must ask for fewer pages than the block has; the remainder gets its own header at the
// page boundary and is a block in its own right.
void* Region::split(void* block, size_t pages) {
  std::byte* at = static_cast<std::byte*>(block) - HEADER;
  const uint64_t whole = *reinterpret_cast<uint64_t*>(at);
  *reinterpret_cast<uint64_t*>(at) = pages;
  std::byte* rest = at + pages * PAGE;
  *reinterpret_cast<uint64_t*>(rest) = whole - pages;
  return rest + HEADER;
}

size_t Region::pages_of(const void* block) {
  return static_cast<size_t>(*reinterpret_cast<const uint64_t*>(static_cast<const std::byte*>(block) - HEADER));
}

void* Region::take(size_t bytes) { return take(bytes, true); }

void* Region::take_freed(size_t bytes) { return take(bytes, false); }

void* Region::take(size_t bytes, bool grow) {
  // Rejecting requests larger than the whole region first also keeps the sum in pages_for from
  // overflowing.
  if (bytes > pages_ * PAGE) return nullptr;
  const size_t pages = pages_for(bytes);
  uint32_t start = 0;
  {
    std::lock_guard lock(m_);
    size_t best = nfree_;
    // Ties go to the lowest address, because spans are scanned in address order and only a
    // strictly smaller span replaces the best.
    for (size_t i = 0; i < nfree_; ++i)
      if (free_[i].pages >= pages && (best == nfree_ || free_[i].pages < free_[best].pages)) best = i;
    if (best < nfree_) {
      Span& s = free_[best];
      start = s.start;
      if (s.pages == pages) {
        std::copy(free_.begin() + best + 1, free_.begin() + nfree_, free_.begin() + best);
        --nfree_;
      } else {
        // A larger span gives up its first pages; the order of the free list stays unchanged.
        s.start += pages;
        s.pages -= pages;
      }
    } else {
      if (!grow || pages > pages_ - top_) return nullptr;
      start = top_;
      top_ += pages;
      high_ = std::max(high_, top_);
    }
  }
  // The header is written outside the lock because the pages now belong only to the caller.
  std::byte* at = base_ + size_t{start} * PAGE;
  *reinterpret_cast<uint64_t*>(at) = pages;
  return at + HEADER;
}

void Region::give(void* block) {
  std::byte* at = static_cast<std::byte*>(block) - HEADER;
  Span freed{static_cast<uint32_t>((at - base_) / PAGE), static_cast<uint32_t>(*reinterpret_cast<uint64_t*>(at))};
  std::lock_guard lock(m_);
  // The first span after the freed one; merge with it and with the one before.
  size_t i = std::upper_bound(free_.begin(), free_.begin() + nfree_, freed.start,
                              [](uint32_t start, const Span& s) { return start < s.start; }) -
             free_.begin();
  // Merging keeps the invariant that no two spans are adjacent. For example, freeing pages 8 to 10
  // between spans [4,8) and [10,12) leaves a single span [4,12), and the list shrinks by one.
  const bool left = i > 0 && free_[i - 1].start + free_[i - 1].pages == freed.start;
  const bool right = i < nfree_ && freed.start + freed.pages == free_[i].start;
  if (left) {
    freed.start = free_[i - 1].start;
    freed.pages += free_[i - 1].pages;
  }
  if (right) freed.pages += free_[i].pages;
  // Drop the merged neighbours; the freed span takes the first place.
  const size_t from = left ? i - 1 : i, to = right ? i + 1 : i;
  // The free list holds only spans below top_, so a freed block that reaches the top lowers top_
  // instead of being recorded.
  if (freed.start + freed.pages == top_) {
    // The highest block went: what is free at the top is no span.
    std::copy(free_.begin() + to, free_.begin() + nfree_, free_.begin() + from);
    nfree_ -= to - from;
    top_ = freed.start;
    return;
  }
  if (to - from == 0) {
    if (nfree_ == MAX_SPANS) {
      // Too many holes to track: the pages go back and the addresses are
      // not used again.
      discard_span(freed);
      return;
    }
    std::copy_backward(free_.begin() + i, free_.begin() + nfree_, free_.begin() + nfree_ + 1);
    ++nfree_;
    free_[i] = freed;
    return;
  }
  free_[from] = freed;
  std::copy(free_.begin() + to, free_.begin() + nfree_, free_.begin() + from + 1);
  // With one neighbour merged the count is unchanged; with two it drops by one.
  nfree_ -= to - from - 1;
}

void Region::trim() {
  std::lock_guard lock(m_);
  for (size_t i = 0; i < nfree_; ++i) discard_units(free_[i]);
  // Above the highest block nothing is held: the unit it ends in stays.
  const uint32_t kept = std::min(high_, round_up(top_));
  if (high_ > kept) discard_span(Span{kept, high_ - kept});
  high_ = std::max(top_, kept);
}

// Clamping to pages_ lets the last, partial unit of the region count as whole.
uint32_t Region::round_up(uint32_t page) const {
  return static_cast<uint32_t>(std::min<size_t>((size_t{page} + unit_ - 1) / unit_ * unit_, pages_));
}

void Region::discard_units(Span s) const {
  // With units of 4 pages, the span [5,15) discards only [8,12).
  const uint32_t from = round_up(s.start), to = (s.start + s.pages) / unit_ * unit_;
  if (from < to) discard_span(Span{from, to - from});
}

void Region::discard_span(Span s) const {
  if (discard_ != nullptr && s.pages != 0) discard_(base_ + size_t{s.start} * PAGE, size_t{s.pages} * PAGE);
}

size_t Region::extent() const {
  std::lock_guard lock(m_);
  return top_;
}

size_t Region::high_water() const {
  std::lock_guard lock(m_);
  return high_;
}

size_t Region::free_spans() const {
  std::lock_guard lock(m_);
  return nfree_;
}

namespace {

std::atomic<uint32_t> THREADS{0};
// Each thread draws a number from the shared counter; mine() takes it modulo LISTS, so threads 0
// and 64 share a list.
thread_local uint32_t THREAD = THREADS.fetch_add(1, std::memory_order_relaxed);

}  // namespace

Recent::List& Recent::mine() { return lists_[THREAD % LISTS]; }

void* Recent::List::remove(uint32_t i) {
  // Callers hold the list's lock; count is atomic so that the unlocked peeks in take, drain and
  // kept can read it.
  const uint32_t n = count.load(std::memory_order_relaxed);
  void* block = blocks[i];
  pages -= sizes[i];
  std::copy(blocks.begin() + i + 1, blocks.begin() + n, blocks.begin() + i);
  std::copy(sizes.begin() + i + 1, sizes.begin() + n, sizes.begin() + i);
  count.store(n - 1, std::memory_order_relaxed);
  return block;
}

void* Recent::take(size_t bytes) {
  const size_t pages = Region::pages_for(bytes);
  // The unlocked count check avoids taking the lock on an empty list; a stale value only means a
  // missed reuse or an extra lock.
  if (pages <= BLOCK_PAGES && !alone_.load(std::memory_order_relaxed)) {
    List& list = mine();
    if (list.count.load(std::memory_order_relaxed) != 0) {
      std::lock_guard lock(list.m);
      // The newest that fits in no more than twice its size.
      for (uint32_t i = list.count.load(std::memory_order_relaxed); i-- > 0;) {
        const uint32_t size = list.sizes[i];
        // Needing 5 pages, a kept block of 5 to 10 pages qualifies; an 8-page block is cut to 5
        // and its last 3 pages go back to the region.
        if (size < pages || size > 2 * pages) continue;
        void* block = list.remove(i);
        // What the block does not need goes back at once: a list the run
        // keeps would hold it to the end.
        if (size > pages) region_.give(Region::split(block, pages));
        return block;
      }
    }
  }
  if (void* block = region_.take_freed(bytes)) return block;
  // The region would grow: what threads keep goes back to it first.
  if (drain())
    if (void* block = region_.take_freed(bytes)) return block;
  return region_.take(bytes);
}

void Recent::give(void* block) {
  const size_t pages = Region::pages_of(block);
  if (pages > BLOCK_PAGES || alone_.load(std::memory_order_relaxed)) return region_.give(block);
  std::array<void*, SLOTS> out;
  size_t evicted = 0;
  {
    List& list = mine();
    std::lock_guard lock(list.m);
    // The oldest go back to the region to make room.
    for (uint32_t n = list.count.load(std::memory_order_relaxed);
         n == SLOTS || (n != 0 && list.pages + pages > KEPT_PAGES); --n)
      out[evicted++] = list.remove(0);
    const uint32_t n = list.count.load(std::memory_order_relaxed);
    list.blocks[n] = block;
    list.sizes[n] = static_cast<uint32_t>(pages);
    list.pages += static_cast<uint32_t>(pages);
    list.count.store(n + 1, std::memory_order_relaxed);
  }
  // Evicted blocks are freed after the list's lock is released, so the region's lock is never
  // taken while holding it.
  for (size_t i = 0; i < evicted; ++i) region_.give(out[i]);
}

bool Recent::drain() {
  bool any = false;
  for (List& list : lists_) {
    if (list.count.load(std::memory_order_relaxed) == 0) continue;
    std::array<void*, SLOTS> out;
    uint32_t n = 0;
    {
      std::lock_guard lock(list.m);
      n = list.count.load(std::memory_order_relaxed);
      std::copy(list.blocks.begin(), list.blocks.begin() + n, out.begin());
      list.count.store(0, std::memory_order_relaxed);
      list.pages = 0;
    }
    // Blocks are handed back outside the list's lock, as in give.
    for (uint32_t i = 0; i < n; ++i) region_.give(out[i]);
    any = any || n != 0;
  }
  return any;
}

void Recent::trim() {
  // Draining first turns kept blocks into free spans, so that the region's trim can hand their
  // pages back.
  drain();
  region_.trim();
}

void Recent::alone(bool alone) {
  alone_.store(alone, std::memory_order_relaxed);
  if (alone) drain();
}

size_t Recent::kept() const {
  size_t n = 0;
  // Counts blocks, not pages, without locking, so the total is only approximate while other
  // threads run.
  for (const List& list : lists_) n += list.count.load(std::memory_order_relaxed);
  return n;
}

// The release store pairs with the acquire loads in trim and alone, so a thread that sees the
// pointer also sees the constructed Recent.
void install(Recent* r) { INSTALLED.store(r, std::memory_order_release); }

void trim() {
  if (Recent* r = INSTALLED.load(std::memory_order_acquire)) r->trim();
}

void alone(bool alone) {
  if (Recent* r = INSTALLED.load(std::memory_order_acquire)) r->alone(alone);
}

void on_keep(void (*backing)()) { KEEP.store(backing, std::memory_order_release); }

void keep(uint64_t input_bytes, uint64_t files) {
  // The estimate is eight bytes kept per input byte plus 8 KiB per file: 2 MiB read over 1000
  // files gives about 24 MiB, below KEEP_FROM, so nothing runs.
  const uint64_t kept = 8 * input_bytes + (files << 13);
  if (kept < KEEP_FROM) return;
  if (auto* backing = KEEP.load(std::memory_order_acquire)) backing();
}

}  // namespace vemra_pipeline::blocks
