#include "vemra/blocks.hpp"

#include <algorithm>
#include <atomic>

namespace vemra::blocks {

namespace {

// Each block starts with its span's page count; the block proper follows,
// aligned as operator new's blocks are.
constexpr size_t HEADER = 16;

std::atomic<Region*> INSTALLED = nullptr;
std::atomic<void (*)()> KEEP = nullptr;

}  // namespace

void Region::attach(std::byte* base, size_t bytes, void (*discard)(std::byte*, size_t), size_t unit) {
  std::lock_guard lock(m_);
  base_ = base;
  pages_ = std::min<size_t>(bytes / PAGE, UINT32_MAX);
  discard_ = discard;
  unit_ = static_cast<uint32_t>(std::clamp<size_t>(unit, 1, pages_ == 0 ? 1 : pages_));
}

void* Region::take(size_t bytes) {
  if (bytes > pages_ * PAGE) return nullptr;
  const size_t pages = (bytes + HEADER + PAGE - 1) / PAGE;
  uint32_t start = 0;
  {
    std::lock_guard lock(m_);
    size_t best = nfree_;
    for (size_t i = 0; i < nfree_; ++i)
      if (free_[i].pages >= pages && (best == nfree_ || free_[i].pages < free_[best].pages)) best = i;
    if (best < nfree_) {
      Span& s = free_[best];
      start = s.start;
      if (s.pages == pages) {
        std::copy(free_.begin() + best + 1, free_.begin() + nfree_, free_.begin() + best);
        --nfree_;
      } else {
        s.start += pages;
        s.pages -= pages;
      }
    } else {
      if (pages > pages_ - top_) return nullptr;
      start = top_;
      top_ += pages;
      high_ = std::max(high_, top_);
    }
  }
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
  const bool left = i > 0 && free_[i - 1].start + free_[i - 1].pages == freed.start;
  const bool right = i < nfree_ && freed.start + freed.pages == free_[i].start;
  if (left) {
    freed.start = free_[i - 1].start;
    freed.pages += free_[i - 1].pages;
  }
  if (right) freed.pages += free_[i].pages;
  // Drop the merged neighbours; the freed span takes the first place.
  const size_t from = left ? i - 1 : i, to = right ? i + 1 : i;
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

uint32_t Region::round_up(uint32_t page) const {
  return static_cast<uint32_t>(std::min<size_t>((size_t{page} + unit_ - 1) / unit_ * unit_, pages_));
}

void Region::discard_units(Span s) const {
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

void install(Region* r) { INSTALLED.store(r, std::memory_order_release); }

void trim() {
  if (Region* r = INSTALLED.load(std::memory_order_acquire)) r->trim();
}

void on_keep(void (*backing)()) { KEEP.store(backing, std::memory_order_release); }

void keep(uint64_t input_bytes, uint64_t files) {
  const uint64_t kept = 8 * input_bytes + (files << 13);
  if (kept < KEEP_FROM) return;
  if (auto* backing = KEEP.load(std::memory_order_acquire)) backing();
}

}  // namespace vemra::blocks
