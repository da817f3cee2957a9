// What a name stands for in a design, and the ids that name symbols across
// the files of a design. The design's lookups return these; the resolver
// gives one per name of a file.
#pragma once

#include <cstdint>
#include <functional>

#include "vemra_sema/hir.hpp"

namespace vemra_sema::design {

// A file's position in the run's file list.
enum class FileId : uint32_t {};

// One symbol anywhere in the design.
struct SymbolRef {
  FileId file{};
  hir::SymbolId symbol{};
  friend bool operator==(const SymbolRef&, const SymbolRef&) = default;
};

}  // namespace vemra_sema::design

template <>
struct std::hash<vemra_sema::design::SymbolRef> {
  size_t operator()(const vemra_sema::design::SymbolRef& r) const noexcept {
    uint64_t x = (uint64_t{static_cast<uint32_t>(r.file)} << 32) | static_cast<uint32_t>(r.symbol);
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x ^ (x >> 32));
  }
};

namespace vemra_sema::resolve {

// A tag and up to two 32-bit words. `Absent` marks "not resolved" in lists
// that hold one resolution per expression.
class Resolution {
 public:
  enum class Tag : uint32_t {
    Symbol = 0,      // a declared symbol
    Local = 1,       // an implicit net of the file, by the expression of its first use
    Unknown = 2,     // the design cannot decide; never reported
    Undeclared = 3,  // nothing in the design can supply the name
    Pending = 4,     // a first pass could not decide without the design: a question of its file
    Absent = 0xFFFF'FFFFu,
  };

  static constexpr Resolution symbol(design::SymbolRef r) {
    return {Tag::Symbol, static_cast<uint32_t>(r.file), hir::index(r.symbol)};
  }
  static constexpr Resolution local(hir::ExprId e) { return {Tag::Local, hir::index(e), 0}; }
  static constexpr Resolution unknown() { return {Tag::Unknown, 0, 0}; }
  static constexpr Resolution undeclared() { return {Tag::Undeclared, 0, 0}; }
  static constexpr Resolution absent() { return {Tag::Absent, 0, 0}; }
  // `how` says what the design's answer becomes (resolve.hpp, `Pending`).
  static constexpr Resolution pending(uint32_t question, uint32_t how = 0) { return {Tag::Pending, question, how}; }

  constexpr Tag tag() const { return tag_; }
  constexpr bool is(Tag t) const { return tag_ == t; }
  // Meaningful for Symbol.
  constexpr design::SymbolRef ref() const { return {static_cast<design::FileId>(a_), static_cast<hir::SymbolId>(b_)}; }
  // Meaningful for Local.
  constexpr hir::ExprId expr() const { return static_cast<hir::ExprId>(a_); }
  // Meaningful for Pending: the index of its question, and how its answer
  // is taken.
  constexpr uint32_t question() const { return a_; }
  constexpr uint32_t how() const { return b_; }

  friend constexpr bool operator==(const Resolution&, const Resolution&) = default;

 private:
  constexpr Resolution(Tag t, uint32_t a, uint32_t b) : tag_(t), a_(a), b_(b) {}
  Tag tag_;
  uint32_t a_;
  uint32_t b_;
};

}  // namespace vemra_sema::resolve
