// What the conditions of generate constructs, and of ifs and cases whose
// choice the design's build settles, tell about each other: whether two of
// them provably exclude each other, so that what stands under one is never
// built together with what stands under the other.
//
// A condition is read as facts of the form "this expression's value lies
// in these ranges": `if (C)` says C is not 0 in its then arm and is 0 in
// its else arm, `!` turns a fact over, `&&` holding gives the facts of both
// sides (and `||` failing those of both negated), `X == k`, `X != k`,
// `X < k` and the like with an integer literal k say what they say of X
// (and `X < Y` and the like which of X and Y is larger, if either),
// and a case item says its selector is one of its labels and none of the
// earlier items' labels. Values are the numbers the literals write. Nothing
// else is concluded: two facts exclude each other only about one
// expression (the same symbols, members, operators and constants) with
// value ranges that cannot meet.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vemra_lint/linter.hpp"

namespace vemra_lint::rules::conditions {

namespace hir = vemra_sema::hir;

// Closed ranges of values, ascending and apart; the ends stand for no
// bound.
struct Range {
  int64_t lo, hi;
};
inline constexpr int64_t LOWEST = INT64_MIN, HIGHEST = INT64_MAX;

struct Fact {
  hir::ExprId subject;
  std::vector<Range> values;  // what the subject may be when the fact holds
  // With another expression, the values are those of subject - other,
  // which only tell their order: below 0, 0 or above 0.
  hir::Opt<hir::ExprId> other = std::nullopt;
};

// The value of an integer literal as written ("12", "4'b1010", "'0",
// "8'sh_f0"), cut to its size; none for one with x, z or ? digits, an
// unbased all-ones "'1", a real number, or one past 63 bits.
std::optional<int64_t> literal_value(std::string_view text);

class Reader {
 public:
  explicit Reader(const rule::DesignCx& cx) : cx_(cx) {}

  // The facts `cond` gives when it holds (or fails).
  void facts(hir::ExprId cond, bool holds, std::vector<Fact>& out) const;
  // The facts of case item `item` of a case on `selector`, the items in
  // order (a default item has no labels).
  void case_facts(hir::ExprId selector, const std::vector<hir::List<hir::ExprId>>& items, size_t item,
                  std::vector<Fact>& out) const;
  // Whether the two facts cannot both hold.
  bool exclusive(const Fact& a, const Fact& b) const;
  // Whether two expressions are written alike over the same symbols.
  bool same(hir::ExprId a, hir::ExprId b) const;

 private:
  std::optional<int64_t> constant(hir::ExprId e) const;
  const rule::DesignCx& cx_;
};

}  // namespace vemra_lint::rules::conditions
