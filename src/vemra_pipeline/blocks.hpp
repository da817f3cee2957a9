// Large blocks of memory, shared by every thread of the run.
//
// What one file makes and drops in bulk (its text, token lists, event lists,
// node tables) the next file makes again, on whichever worker takes it. The
// allocator keeps memory freed on a thread with that thread, so each worker
// ends up holding the most its largest file took, and a block freed on one
// worker is faulted in afresh on another. The program's operator new
// therefore takes blocks of `LARGE` bytes or more from one `Region` for the
// whole process: a freed block's pages go to the next block asked for, by
// any thread, without being handed back to the system and faulted in again;
// adjacent freed blocks merge, so a list that grows by doubling fits where
// its smaller copies were. A worker first takes back what it freed itself
// last (`Recent`), which its core still holds. The driver hands the pages
// of freed blocks back to the system at the end of each pass over the files.
//
// Libraries and tests allocate as usual: a region is used only once
// installed, and a request it has no room for goes to the allocator.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vemra_pipeline::blocks {

// Requests below this size never come here.
inline constexpr size_t LARGE = size_t{16} << 10;

inline constexpr size_t PAGE = 4096;

// A range of memory cut into blocks of whole pages. Thread-safe; allocates
// nothing of its own.
class Region {
 public:
  constexpr Region() = default;
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Gives the region the pages [base, base + bytes) to cut blocks from, and
  // what hands a span of them back to the system (their contents may go;
  // their addresses stay usable). Called once, before any `take`. Where the
  // system maps the pages in units larger than a page, `unit` is the pages
  // of one (a power of two; `base` aligned to it): `trim` then hands back
  // only whole units, as handing back part of one makes the system split
  // it, which costs more than the pages saved.
  void attach(std::byte* base, size_t bytes, void (*discard)(std::byte* start, size_t bytes), size_t unit = 1);

  // A block of at least `bytes`, aligned to 16: the smallest freed span it
  // fits in, else pages above every block taken so far. Null when the
  // region has no room, or no pages yet.
  void* take(size_t bytes);
  // The same from freed spans only: null where none fits.
  void* take_freed(size_t bytes);
  // Whether `p` points into the region: then it is a block `take` gave.
  bool holds(const void* p) const {
    return base_ != nullptr && static_cast<const std::byte*>(p) >= base_ &&
           static_cast<const std::byte*>(p) < base_ + pages_ * PAGE;
  }
  // Frees a block `take` gave. Its pages stay in place for later blocks.
  void give(void* block);
  // Hands the pages of every freed span back to the system, in whole units.
  void trim();

  // The pages a block of `bytes` takes, and those of a block `take` gave.
  static size_t pages_for(size_t bytes);
  static size_t pages_of(const void* block);
  // Cuts a block to its first `pages` (fewer than it has): the rest is a
  // block of its own, handed back, to give.
  static void* split(void* block, size_t pages);

  // Pages from the start up to the end of the highest block.
  size_t extent() const;
  // Pages from the start up to the highest touched since the last trim.
  size_t high_water() const;
  // Freed spans, merged where adjacent.
  size_t free_spans() const;

 private:
  struct Span {
    uint32_t start = 0, pages = 0;
  };
  static constexpr size_t MAX_SPANS = 4096;
  void discard_span(Span s) const;
  void* take(size_t bytes, bool grow);
  // The whole units within the span.
  void discard_units(Span s) const;
  // The first page of a unit at or after `page`.
  uint32_t round_up(uint32_t page) const;

  mutable std::mutex m_;
  std::byte* base_ = nullptr;
  size_t pages_ = 0;
  void (*discard_)(std::byte*, size_t) = nullptr;
  uint32_t unit_ = 1;  // pages the system maps at once
  uint32_t top_ = 0;   // no block at or above this page
  uint32_t high_ = 0;  // pages touched since the last trim lie below this one
  size_t nfree_ = 0;
  std::array<Span, MAX_SPANS> free_{};  // freed spans below top_, by address, none adjacent
};

// A region's blocks, each thread taking again those it gave back last.
//
// A worker makes the lists of one file, drops them, and makes them again
// for its next file. Best fit in the region hands it a block some other
// worker freed, whose lines sit in that core's cache or in none, and every
// write to the new list fetches them first: on eight workers that was a
// sixth of the time of a pass. So each thread keeps the last few blocks of
// up to `BLOCK_PAGES` it gave back, `KEPT_PAGES` in all, and takes a block
// from them when one is at most twice the size asked for (the rest goes
// back to the region, as a kept list would hold it to the end of the run).
// Kept blocks are still the run's: the region takes them all back before
// it grows, and when it is trimmed.
class Recent {
 public:
  // A block no larger than this is kept for its thread ...
  static constexpr size_t BLOCK_PAGES = 128;
  // ... up to this much per thread.
  static constexpr size_t KEPT_PAGES = 512;

  constexpr explicit Recent(Region& region) : region_(region) {}
  Recent(const Recent&) = delete;
  Recent& operator=(const Recent&) = delete;

  // As Region's: a block of the thread's own, else the region's.
  void* take(size_t bytes);
  bool holds(const void* p) const { return region_.holds(p); }
  void give(void* block);
  // Every thread's kept blocks go back to the region, which is trimmed.
  void trim();
  // While one thread alone takes blocks, it keeps none: no other thread
  // would take them from it, and best fit in the region packs what the run
  // keeps more tightly than the newest block that fits.
  void alone(bool alone);

  // Blocks kept by all threads.
  size_t kept() const;

 private:
  static constexpr size_t SLOTS = 16;
  // One thread's blocks, newest last. Threads past the number of lists
  // share one; the lock is only contended then, or when a thread takes
  // back every list before the region grows.
  struct alignas(64) List {
    std::mutex m;
    std::atomic<uint32_t> count{0};
    uint32_t pages = 0;
    std::array<void*, SLOTS> blocks{};
    std::array<uint32_t, SLOTS> sizes{};
    // Takes the block at `i` out, the others keeping their order.
    void* remove(uint32_t i);
  };
  static constexpr size_t LISTS = 64;

  List& mine();
  // Hands every kept block back to the region; whether there were any.
  bool drain();

  Region& region_;
  std::atomic<bool> alone_{false};
  std::array<List, LISTS> lists_{};
};

// Makes `r` the process's blocks, which `trim` trims.
void install(Recent* r);
// Trims the installed blocks, if any.
void trim();
// Tells the installed blocks, if any, that one thread alone takes blocks
// from now on (a pass on the main thread), or no longer.
void alone(bool alone);

// A run that keeps most of what it allocates to its end (the models of a
// design) touches hundreds of megabytes once each: in pages of 4 KiB that
// is a fault per page, which costs many times more while every worker
// faults at once. The program installs what backs the allocator's memory
// with large pages from then on, which the driver calls (`keep`) with the
// files a pass reads and keeps and their bytes, before reading them. A run that
// drops each file after it is done stays in small pages, where its few live
// pages are all it holds, and so does a run expected to keep less than
// `KEEP_FROM`: its faults cost little, and large pages, each filled only in
// part, would hold twice what it keeps. A run keeps about eight times its
// input and eight KiB a file (measured on `check` and `lint`).
inline constexpr uint64_t KEEP_FROM = uint64_t{32} << 20;
void on_keep(void (*backing)());
// Runs what `on_keep` installed, if anything, for a run reading `files`
// files of `input_bytes` bytes in all.
void keep(uint64_t input_bytes, uint64_t files);

}  // namespace vemra_pipeline::blocks
