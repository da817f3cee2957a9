/*
 * Turns literal texts into integers, builds and combines ascending range lists, and reads
 * conditions into facts over expression nodes. Reader::node interns each expression once into the
 * shared `nodes` vector through `seen_`, so repeated reads of one expression give one index.
 * Reader::facts walks `!`, `&&`, `||` and comparisons into facts over those indices. CaseFacts
 * must be asked item by item in ascending order, since its `earlier_` labels only grow. Judge
 * later compares facts by intersecting their ranges, with `same` deciding whether two node trees
 * stand for one expression.
 */
#include "vemra_lint/rules/conditions.hpp"

#include <algorithm>

#include "vemra_syntax/kind.hpp"

namespace vemra_lint::rules::conditions {

using K = hir::ExprKind;
using vemra_sema::resolve::Resolution;
using vemra_syntax::SyntaxKind;

namespace {

// Underscores are dropped first, so "8'h_f0" reads as "8'hf0"; text with no quote is plain
// decimal, otherwise an optional size precedes the quote and a base letter with digits follows it.
std::optional<uint64_t> unsigned_value(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c != '_') digits += c;
  auto number = [](std::string_view s, unsigned base) -> std::optional<uint64_t> {
    // Empty digits give none, so "4'h" or a lone "'" is refused.
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else return std::nullopt;  // x, z, ?, a point, a unit
      // v * base + d fits in 64 bits only when v <= (UINT64_MAX - d) / base; a digit not below the
      // base, such as '9' in an octal literal, gives none.
      if (d >= base || v > (UINT64_MAX - d) / base) return std::nullopt;
      v = v * base + d;
    }
    return v;
  };
  const size_t quote = digits.find('\'');
  if (quote == std::string::npos) return number(digits, 10);
  std::string_view rest = std::string_view(digits).substr(quote + 1);
  // "'0" is zero whatever its width; "'1" falls to the switch below, whose default refuses '1' as
  // a base letter.
  if (rest == "0") return 0;
  // A signed marker does not change the value read.
  if (!rest.empty() && (rest[0] == 's' || rest[0] == 'S')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  unsigned base = 0;
  switch (rest[0]) {
    case 'b':
    case 'B': base = 2; break;
    case 'o':
    case 'O': base = 8; break;
    case 'd':
    case 'D': base = 10; break;
    case 'h':
    case 'H': base = 16; break;
    default: return std::nullopt;
  }
  std::optional<uint64_t> v = number(rest.substr(1), base);
  // With no size before the quote, the value is kept uncut: "'hff" gives 255.
  if (!v || quote == 0) return v;
  std::optional<uint64_t> size = number(std::string_view(digits).substr(0, quote), 10);
  // A size of 0, or one that is not decimal, gives none.
  if (!size || *size == 0) return std::nullopt;
  // The value is cut to its size: "4'hff" gives 255 & 15 = 15; sizes of 64 and more keep it whole,
  // as shifting by 64 would be undefined.
  return *size >= 64 ? *v : *v & ((uint64_t{1} << *size) - 1);
}

std::vector<Range> point(int64_t v) { return {{v, v}}; }

// Every value but those of the ranges.
std::vector<Range> complement(const std::vector<Range>& r) {
  // The input must be ascending and apart. For [{3,5}] the result is [{LOWEST,2},{6,HIGHEST}];
  // once a range reaches HIGHEST, `open` turns false so x.hi + 1 is never taken.
  std::vector<Range> out;
  int64_t from = LOWEST;
  bool open = true;  // `from` is still reachable
  for (const Range& x : r) {
    if (open && x.lo > from) out.push_back({from, x.lo - 1});
    open = x.hi < HIGHEST;
    if (open) from = x.hi + 1;
  }
  if (open) out.push_back({from, HIGHEST});
  return out;
}

// The points, sorted and joined into ranges.
std::vector<Range> points(std::vector<int64_t> v) {
  // Duplicates and neighbours join: {5,3,4,9} gives [{3,5},{9,9}]. The values come from literals,
  // which lie below HIGHEST, so hi + 1 does not overflow.
  std::sort(v.begin(), v.end());
  std::vector<Range> out;
  for (int64_t x : v)
    if (out.empty() || x > out.back().hi + 1) out.push_back({x, x});
    else out.back().hi = std::max(out.back().hi, x);
  return out;
}

// The values both range lists hold, walking both in order.
std::vector<Range> intersection(const std::vector<Range>& p, const std::vector<Range>& q) {
  std::vector<Range> out;
  size_t i = 0, j = 0;
  // The list whose current range ends first advances, as that range cannot meet any later range of
  // the other: [{0,5}] with [{3,4},{5,9}] gives [{3,4},{5,5}].
  while (i < p.size() && j < q.size()) {
    const int64_t lo = std::max(p[i].lo, q[j].lo), hi = std::min(p[i].hi, q[j].hi);
    if (lo <= hi) out.push_back({lo, hi});
    if (p[i].hi < q[j].hi) ++i;
    else ++j;
  }
  return out;
}

}  // namespace

std::optional<int64_t> literal_value(std::string_view text) {
  std::optional<uint64_t> v = unsigned_value(text);
  // Values at or above HIGHEST are refused, so the cast stays non-negative and the k + 1 and k - 1
  // used for comparison ranges stay in range.
  if (!v || *v >= static_cast<uint64_t>(HIGHEST)) return std::nullopt;
  return static_cast<int64_t>(*v);
}

std::optional<int64_t> Reader::constant(hir::ExprId e) const {
  // Only a literal counts as a constant here; a parameter or expression is not folded.
  if (const auto* l = h_[e].kind.as<K::Literal>()) return literal_value(h_[l->text]);
  return std::nullopt;
}

uint32_t Reader::node(hir::ExprId e) {
  // The memo makes one expression one node, which is what lets `same` treat equal indices as
  // equal.
  if (auto at = seen_.find(hir::index(e)); at != seen_.end()) return at->second;
  Node n;
  const hir::ExprKind& k = h_[e].kind;
  if (k.is<K::Name>() || k.is<K::Scoped>()) {
    n.kind = Node::Kind::Name;
    n.name = names_.at(e);
  } else if (const auto* m = k.as<K::Member>()) {
    n.kind = Node::Kind::Member;
    n.member = h_[m->name].text;
    // Children are interned before their parent is pushed, so a node's kids always have lower
    // indices than the node itself.
    n.kids[0] = node(m->base);
  } else if (const auto* s = k.as<K::Select>()) {
    n.kind = Node::Kind::Select;
    n.kids[0] = node(s->base);
    n.kids[1] = node(s->index);
    if (s->range) {
      const hir::Range& r = h_[*s->range];
      n.ranged = true;
      n.op = r.op;
      n.kids[2] = node(r.bound);
    }
  } else if (k.is<K::Literal>()) {
    n.kind = Node::Kind::Literal;
    n.value = constant(e);
  } else if (const auto* u = k.as<K::Unary>()) {
    n.kind = Node::Kind::Unary;
    n.op = u->op;
    n.kids[0] = node(u->operand);
  } else if (const auto* b = k.as<K::Binary>()) {
    n.kind = Node::Kind::Binary;
    n.op = b->op;
    n.kids[0] = node(b->lhs);
    n.kids[1] = node(b->rhs);
  } else if (const auto* c = k.as<K::Conditional>()) {
    n.kind = Node::Kind::Conditional;
    n.kids[0] = node(c->cond);
    n.kids[1] = node(c->then);
    n.kids[2] = node(c->else_);
  }
  // Calls, casts and the rest are not compared: Other.
  const uint32_t at = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back(n);
  seen_.emplace(hir::index(e), at);
  return at;
}

bool Reader::facts(hir::ExprId cond, bool holds, std::vector<Fact>& out) {
  const hir::ExprKind& k = h_[cond].kind;
  // `!C` holding is C failing, and the reverse.
  if (const auto* u = k.as<K::Unary>(); u && u->op == SyntaxKind::BANG) return facts(u->operand, !holds, out);
  if (const auto* b = k.as<K::Binary>()) {
    switch (b->op) {
      case SyntaxKind::AMP_AMP:
        // A failing `&&` pushes no facts and is reported inexact.
        if (!holds) return false;  // one side fails: which is not known
        {
          // Both sides are read into locals before combining, so a first side that is inexact
          // still adds its facts from the second.
          const bool lhs = facts(b->lhs, true, out);
          const bool rhs = facts(b->rhs, true, out);
          return lhs && rhs;
        }
      case SyntaxKind::PIPE_PIPE:
        if (holds) return false;  // one side holds: which is not known
        {
          // A failing `||` means both sides fail.
          const bool lhs = facts(b->lhs, false, out);
          const bool rhs = facts(b->rhs, false, out);
          return lhs && rhs;
        }
      case SyntaxKind::EQ_EQ:
      case SyntaxKind::EQ_EQ_EQ:
      case SyntaxKind::BANG_EQ:
      case SyntaxKind::BANG_EQ_EQ:
      case SyntaxKind::LT:
      case SyntaxKind::LT_EQ:
      case SyntaxKind::GT:
      case SyntaxKind::GT_EQ: {
        // With the constant on the right: X op k.
        SyntaxKind op = b->op;
        // Comparisons are turned into `subject op k`; with the literal on the left the order
        // operators are mirrored, so `3 < X` becomes `X > 3`.
        hir::ExprId subject = b->lhs;
        std::optional<int64_t> k = constant(b->rhs);
        if (!k) {
          k = constant(b->lhs);
          subject = b->rhs;
          if (op == SyntaxKind::LT) op = SyntaxKind::GT;
          else if (op == SyntaxKind::GT) op = SyntaxKind::LT;
          else if (op == SyntaxKind::LT_EQ) op = SyntaxKind::GT_EQ;
          else if (op == SyntaxKind::GT_EQ) op = SyntaxKind::LT_EQ;
        }
        if (!k) {
          // Two expressions: which one is larger, if either.
          std::vector<Range> order;
          // With no literal on either side, the fact is about lhs - rhs, so the unmirrored
          // operator applies: `A < B` gives A - B in [LOWEST,-1].
          switch (b->op) {
            case SyntaxKind::EQ_EQ:
            case SyntaxKind::EQ_EQ_EQ: order = point(0); break;
            case SyntaxKind::BANG_EQ:
            case SyntaxKind::BANG_EQ_EQ: order = complement(point(0)); break;
            case SyntaxKind::LT: order = {{LOWEST, -1}}; break;
            case SyntaxKind::LT_EQ: order = {{LOWEST, 0}}; break;
            case SyntaxKind::GT: order = {{1, HIGHEST}}; break;
            default: order = {{0, HIGHEST}}; break;
          }
          // Failing takes the complement: `A < B` failing gives [{0,HIGHEST}].
          out.push_back({node(b->lhs), holds ? std::move(order) : complement(order), node(b->rhs)});
          return true;
        }
        // Bounds one past a literal stay inside the range: literals are below HIGHEST.
        std::vector<Range> r;
        // For `X < 4` holding, r is [{LOWEST,3}]; failing, it is [{4,HIGHEST}].
        switch (op) {
          case SyntaxKind::EQ_EQ:
          case SyntaxKind::EQ_EQ_EQ: r = point(*k); break;
          case SyntaxKind::BANG_EQ:
          case SyntaxKind::BANG_EQ_EQ: r = complement(point(*k)); break;
          case SyntaxKind::LT: r = {{LOWEST, *k - 1}}; break;
          case SyntaxKind::LT_EQ: r = {{LOWEST, *k}}; break;
          case SyntaxKind::GT: r = {{*k + 1, HIGHEST}}; break;
          default: r = {{*k, HIGHEST}}; break;
        }
        out.push_back({node(subject), holds ? std::move(r) : complement(r)});
        return true;
      }
      default: break;
    }
  }
  // Any other condition is read as in `if (C)`: holding says C is not 0, failing says C is 0; this
  // is exact.
  out.push_back({node(cond), holds ? complement(point(0)) : point(0)});
  return true;
}

bool CaseFacts::Labels::has(int64_t v) const {
  // The range just before the first one starting above v is the only one that can hold v.
  auto next = values.upper_bound(v);
  return next != values.begin() && std::prev(next)->second >= v;
}

void CaseFacts::Labels::add(int64_t v) {
  if (has(v)) return;
  // Joined with the ranges just above and just below, as `points` joins
  // them; literals lie in [0, HIGHEST), so v + 1 does not overflow.
  int64_t hi = v;
  // With {1..2, 4..5} and v = 3, the range 4..5 is erased and hi becomes 5; then 1..2 ends at v -
  // 1 and is widened to 1..5.
  auto next = values.upper_bound(v);
  if (next != values.end() && next->first == v + 1) {
    hi = next->second;
    next = values.erase(next);
  }
  if (next != values.begin() && std::prev(next)->second + 1 == v) std::prev(next)->second = hi;
  else values.emplace(v, hi);
}

void CaseFacts::read_to(Labels& l, size_t item) const {
  // `l.read` persists between calls, so each item's labels are read once as long as `item` never
  // decreases.
  for (; l.read < item; ++l.read)
    for (hir::ExprId e : reader_.h_[items_[l.read]]) {
      if (const std::optional<int64_t> v = reader_.constant(e)) l.add(*v);
      else l.all_known = false;
    }
}

std::vector<Range> CaseFacts::others(const Labels& l) {
  std::vector<Range> r;
  r.reserve(l.values.size());
  for (const auto& [lo, hi] : l.values) r.push_back({lo, hi});
  return complement(r);
}

bool CaseFacts::facts(size_t item, std::vector<Fact>& out) {
  // An item is taken when no earlier one matched; the default when none did.
  if (items_[item].empty()) {
    if (!every_) {
      every_ = earlier_;
      read_to(*every_, items_.size());
    }
    if (!every_->values.empty()) out.push_back({reader_.node(selector_), others(*every_)});
    return every_->all_known;
  }
  // `earlier_` now covers the items before this one; it is never rewound for a smaller item.
  read_to(earlier_, item);
  std::vector<int64_t> own;
  bool exact = true;
  for (hir::ExprId e : reader_.h_[items_[item]]) {
    if (const std::optional<int64_t> v = reader_.constant(e)) own.push_back(*v);
    else exact = false;
  }
  if (exact) {
    // What its labels say and what the earlier items' say, in one: the
    // values of its labels that no earlier label has.
    std::erase_if(own, [&](int64_t v) { return earlier_.has(v); });
    out.push_back({reader_.node(selector_), points(std::move(own))});
  } else if (!earlier_.values.empty()) {
    // With some label that is not a literal, only "no earlier label matched" is known, and the
    // result is inexact.
    out.push_back({reader_.node(selector_), others(earlier_)});
  }
  return exact && earlier_.all_known;
}

std::optional<std::vector<Range>> Judge::values_as(const Fact& f, const Fact& base) const {
  // A fact about one expression and a fact about a difference of two are never compared.
  if ((f.other == Node::NONE) != (base.other == Node::NONE)) return std::nullopt;
  if (same(f.subject, base.subject) && (f.other == Node::NONE || same(f.other, base.other))) return f.values;
  if (f.other == Node::NONE || !same(f.subject, base.other) || !same(f.other, base.subject)) return std::nullopt;
  // Y - X is the negation of X - Y.
  auto negated = [](int64_t v) { return v == LOWEST ? HIGHEST : v == HIGHEST ? LOWEST : -v; };
  std::vector<Range> turned;
  // Walking backwards keeps the turned ranges ascending: [{1,HIGHEST}] turns into [{LOWEST,-1}].
  for (auto it = f.values.rbegin(); it != f.values.rend(); ++it) turned.push_back({negated(it->hi), negated(it->lo)});
  return turned;
}

bool Judge::exclusive(const Fact& a, const Fact& b) const {
  const std::optional<std::vector<Range>> v = values_as(b, a);
  // The facts exclude each other only when they are about one expression and share no value.
  return v && intersection(a.values, *v).empty();
}

bool Judge::implies(std::span<const Fact> p, std::span<const Fact> q) const {
  return std::all_of(q.begin(), q.end(), [&](const Fact& g) {
    return std::any_of(p.begin(), p.end(), [&](const Fact& f) {
      const std::optional<std::vector<Range>> v = values_as(f, g);
      // Each fact of `q` needs some fact of `p` about the same expression whose values lie wholly
      // inside its own, that is, f's values minus g's is empty.
      return v && intersection(*v, complement(g.values)).empty();
    });
  });
}

bool Judge::meet_on_one(std::span<const Fact> facts) const {
  if (facts.empty()) return false;
  // Every later fact is turned into the first one's terms; one fact about another expression makes
  // the answer false.
  std::vector<Range> common = facts.front().values;
  for (const Fact& f : facts.subspan(1)) {
    const std::optional<std::vector<Range>> v = values_as(f, facts.front());
    if (!v) return false;
    common = intersection(common, *v);
  }
  return !common.empty();
}

Resolution Judge::name(uint32_t node) const {
  // Answers are looked up lazily and cached per node in the mutable vectors, so a const Judge can
  // still fill them.
  if (!answered_[node]) {
    names_[node] = answers_(nodes_[node].name);
    answered_[node] = true;
  }
  return names_[node];
}

bool Judge::same(uint32_t a, uint32_t b) const {
  using Kind = Node::Kind;
  // An explicit stack keeps deep expressions from recursing.
  std::vector<std::pair<uint32_t, uint32_t>> todo{{a, b}};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    // Equal indices are one expression, as the Reader interned it once.
    if (x == y) continue;
    const Node& p = nodes_[x];
    const Node& q = nodes_[y];
    if (p.kind != q.kind) return false;
    switch (p.kind) {
      case Kind::Name: {
        // A name, plain or scoped, stands for the symbol it resolves to.
        const Resolution r = name(x);
        // Only names resolved to a symbol compare; a Pending or absent answer never proves two
        // names alike.
        if (!r.is(Resolution::Tag::Symbol) || !(r == name(y))) return false;
        break;
      }
      case Kind::Member:
        // Member names are compared by their text in the model.
        if (h_[p.member] != h_[q.member]) return false;
        todo.emplace_back(p.kids[0], q.kids[0]);
        break;
      case Kind::Select:
        if (p.ranged != q.ranged) return false;
        if (p.ranged) {
          if (p.op != q.op) return false;
          todo.emplace_back(p.kids[2], q.kids[2]);
        }
        todo.emplace_back(p.kids[0], q.kids[0]);
        todo.emplace_back(p.kids[1], q.kids[1]);
        break;
      case Kind::Literal:
        // A literal with no value, such as one with x digits, matches no other node.
        if (!p.value || p.value != q.value) return false;
        break;
      case Kind::Unary:
        if (p.op != q.op) return false;
        todo.emplace_back(p.kids[0], q.kids[0]);
        break;
      case Kind::Binary:
        if (p.op != q.op) return false;
        todo.emplace_back(p.kids[0], q.kids[0]);
        todo.emplace_back(p.kids[1], q.kids[1]);
        break;
      case Kind::Conditional:
        todo.insert(todo.end(), {{p.kids[0], q.kids[0]}, {p.kids[1], q.kids[1]}, {p.kids[2], q.kids[2]}});
        break;
      case Kind::Other:
        // Calls, casts and the rest are not compared: not proven alike.
        return false;
    }
  }
  return true;
}

}  // namespace vemra_lint::rules::conditions
