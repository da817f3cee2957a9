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
// its smaller copies were. The driver hands the pages of freed blocks back
// to the system at the end of each pass over the files.
//
// Libraries and tests allocate as usual: a region is used only once
// installed, and a request it has no room for goes to the allocator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vemra::blocks {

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
  // Whether `p` points into the region: then it is a block `take` gave.
  bool holds(const void* p) const {
    return base_ != nullptr && static_cast<const std::byte*>(p) >= base_ &&
           static_cast<const std::byte*>(p) < base_ + pages_ * PAGE;
  }
  // Frees a block `take` gave. Its pages stay in place for later blocks.
  void give(void* block);
  // Hands the pages of every freed span back to the system, in whole units.
  void trim();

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

// Makes `r` the process's region, which `trim` trims.
void install(Region* r);
// Trims the installed region, if any.
void trim();

// A run that keeps most of what it allocates to its end (the models of a
// design) touches hundreds of megabytes once each: in pages of 4 KiB that
// is a fault per page, which costs many times more while every worker
// faults at once. The program installs what backs the allocator's memory
// with large pages from then on, which a command calls (`keep`) with the
// files it reads and keeps and their bytes, before reading them. A run that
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

}  // namespace vemra::blocks
