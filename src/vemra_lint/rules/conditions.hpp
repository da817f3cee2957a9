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
//
// The facts of a condition are exact when together they say all the
// condition says: not so for `A || B` holding, `A && B` failing, or a case
// item some of whose labels, or of the earlier items' labels, are not
// literals. Only exact facts can show that two conditions hold together:
// one's facts imply the other's, or all of them are about one expression
// whose value ranges meet. Facts about two expressions say nothing of
// each other, as one may be made from the other (a parameter derived from
// another).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolve.hpp"

namespace vemra_lint::rules::conditions {

namespace hir = vemra_sema::hir;

// Closed ranges of values, ascending and apart; the ends stand for no
// bound.
struct Range {
  int64_t lo, hi;
};
inline constexpr int64_t LOWEST = INT64_MIN, HIGHEST = INT64_MAX;

// An expression a fact is about, kept apart from the file's body: as much
// of its shape as comparing two of them reads, with each name as what it
// resolves to (possibly Pending until the design is built). One expression
// is one node, so that it is the same as itself whatever it holds.
struct Node {
  static constexpr uint32_t NONE = UINT32_MAX;
  enum class Kind : uint8_t { Name, Member, Select, Literal, Unary, Binary, Conditional, Other };
  Kind kind = Kind::Other;
  bool ranged = false;            // a select with a second bound
  vemra_syntax::SyntaxKind op{};  // of a unary or binary operator, or of a select's second bound
  // Member: the base; Select: the base, the index and the second bound;
  // Unary: the operand; Binary: both sides; Conditional: its three parts.
  uint32_t kids[3] = {NONE, NONE, NONE};
  // Name: what it resolves to.
  vemra_sema::resolve::Resolution name = vemra_sema::resolve::Resolution::absent();
  hir::Str member{};             // Member: the member's name
  std::optional<int64_t> value;  // Literal: its value, if it has one
};

struct Fact {
  uint32_t subject;           // a node
  std::vector<Range> values;  // what the subject may be when the fact holds
  // With another node, the values are those of subject - other, which only
  // tell their order: below 0, 0 or above 0.
  uint32_t other = Node::NONE;
};

// The value of an integer literal as written ("12", "4'b1010", "'0",
// "8'sh_f0"), cut to its size; none for one with x, z or ? digits, an
// unbased all-ones "'1", a real number, or one past 63 bits.
std::optional<int64_t> literal_value(std::string_view text);

// Reads conditions of a file's body into facts, their expressions into
// `nodes`.
class Reader {
 public:
  Reader(const hir::Hir& h, const vemra_sema::resolve::Names& names, std::vector<Node>& nodes)
      : h_(h), names_(names), nodes_(nodes) {}

  // The facts `cond` gives when it holds (or fails); whether they are
  // exact.
  bool facts(hir::ExprId cond, bool holds, std::vector<Fact>& out);

 private:
  friend class CaseFacts;
  std::optional<int64_t> constant(hir::ExprId e) const;
  uint32_t node(hir::ExprId e);

  const hir::Hir& h_;
  const vemra_sema::resolve::Names& names_;
  std::vector<Node>& nodes_;
  std::unordered_map<uint32_t, uint32_t> seen_;  // expression -> its node
};

// The facts of the items of one case on `selector`, the items in order (a
// default item has no labels), asked for item by item in ascending order:
// the labels of each item are read once, and an item whose labels are all
// literals gets one fact as long as its labels (the selector is one of
// them that no earlier item has), so a case of thousands of items costs
// what it holds.
class CaseFacts {
 public:
  CaseFacts(Reader& reader, hir::ExprId selector, std::vector<hir::List<hir::ExprId>> items)
      : reader_(reader), selector_(selector), items_(std::move(items)) {}

  // The facts of item `item`, not below any item asked for before; whether
  // they are exact.
  bool facts(size_t item, std::vector<Fact>& out);

 private:
  // The values of the labels of the items read so far.
  struct Labels {
    size_t read = 0;                    // items read
    bool all_known = true;              // every label read is a literal
    std::map<int64_t, int64_t> values;  // lo -> hi, apart and not adjacent
    bool has(int64_t v) const;
    void add(int64_t v);
  };
  void read_to(Labels& l, size_t item) const;
  // Every value but the labels'.
  static std::vector<Range> others(const Labels& l);

  Reader& reader_;
  hir::ExprId selector_;
  std::vector<hir::List<hir::ExprId>> items_;
  Labels earlier_;               // of the items before the last one asked for
  std::optional<Labels> every_;  // of all items, for a default item
};

// Judges facts once the design is built, each name by its final answer.
class Judge {
 public:
  // `h` is the file's model (its outline will do): member names are read
  // from its texts.
  Judge(std::span<const Node> nodes, const hir::Hir& h, const vemra_sema::resolve::Answers& answers)
      : nodes_(nodes),
        h_(h),
        answers_(answers),
        answered_(nodes.size(), false),
        names_(nodes.size(), vemra_sema::resolve::Resolution::absent()) {}

  // Whether the two facts cannot both hold.
  bool exclusive(const Fact& a, const Fact& b) const;
  // Whether every fact of `q` holds wherever the facts of `p` hold: each
  // is about the expression of a fact of `p` whose values it takes in.
  bool implies(std::span<const Fact> p, std::span<const Fact> q) const;
  // Whether the facts, at least one, are all about one expression and
  // their value ranges have a value in common.
  bool meet_on_one(std::span<const Fact> facts) const;
  // Whether two expressions are written alike over the same symbols.
  bool same(uint32_t a, uint32_t b) const;

 private:
  // The values of `f` as those of `base`'s expression: f's own when both
  // are about one expression, turned over when f compares the same two
  // expressions the other way round; none when f is about another.
  std::optional<std::vector<Range>> values_as(const Fact& f, const Fact& base) const;
  // The answer of a Name node's resolution, asked once.
  vemra_sema::resolve::Resolution name(uint32_t node) const;

  std::span<const Node> nodes_;
  const hir::Hir& h_;
  const vemra_sema::resolve::Answers& answers_;
  mutable std::vector<bool> answered_;  // per node
  mutable std::vector<vemra_sema::resolve::Resolution> names_;
};

}  // namespace vemra_lint::rules::conditions
