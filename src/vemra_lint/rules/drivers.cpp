// Driver rules: signals read and never written, outputs never driven, and
// variables driven by two constructs that can act at once. They judge the
// reads and writes the access walk recorded for the file.
//
// Two drivers act at once when they write a common part of a variable (all
// of it, or one member or constant index of it) and the ways to their
// writes can be built together: only arms whose conditions provably
// exclude each other keep two writes apart (conditions.hpp), and a write in
// the body of a loop generate is built once per iteration.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "vemra_lint/rules/conditions.hpp"
#include "vemra_lint/rules/unused.hpp"
#include "vemra_syntax/kind.hpp"

namespace vemra_lint::rules::drivers {

namespace hir = vemra_sema::hir;
using hir::Member;
using hir::SymbolKind;
using vemra_sema::access::Access;
using vemra_sema::access::Driver;
using vemra_syntax::SyntaxKind;
using vemra_text::span::Span;

namespace {

// One step on the way to a write: into an arm of a generate construct (the
// construct's position among its scope's members, that scope and the arm's
// position), into the body of a loop generate (its position, its scope and
// LOOP), or into an arm of an if or case inside a process whose choice is
// settled when the design is built (the statement, IN_PROCESS and the arm's
// position).
struct Step {
  uint32_t at;
  uint32_t scope;
  uint32_t arm;
  friend bool operator==(const Step&, const Step&) = default;
};
constexpr uint32_t IN_PROCESS = UINT32_MAX;
constexpr uint32_t LOOP = UINT32_MAX;
using Path = std::vector<Step>;

struct Placement {
  Path path;                          // the enclosing generate arms and loops, outermost first
  std::optional<SyntaxKind> keyword;  // a process's keyword
};

using Placements = std::unordered_map<Driver, Placement>;

// Records where every driver under the scope lies in the generate structure.
void place(const hir::Hir& h, hir::ScopeId scope, Path& path, Placements& out) {
  const std::span<const Member> members = h.members_of(scope);
  for (uint32_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    if (const auto* sym = m.as<Member::Symbol>()) {
      const SymbolKind& k = h[sym->id].kind;
      if (const auto* def = k.as<SymbolKind::Definition>()) place(h, def->scope, path, out);
      else if (k.is<SymbolKind::Instance>()) out[Driver::instance(sym->id)] = {path, std::nullopt};
    } else if (const auto* c = m.as<Member::ContinuousAssign>()) {
      for (hir::ExprId a : h[c->assigns]) out[Driver::continuous_assign(a)] = {path, std::nullopt};
    } else if (const auto* p = m.as<Member::Process>()) {
      out[Driver::process(p->stmt)] = {path, p->keyword};
    } else if (m.is<Member::IfGenerate>() || m.is<Member::CaseGenerate>()) {
      const auto* g = m.as<Member::IfGenerate>();
      const std::span<const hir::GenerateArm> arms = g ? h[g->arms] : h[m.as<Member::CaseGenerate>()->arms];
      for (uint32_t a = 0; a < arms.size(); ++a) {
        path.push_back({i, hir::index(scope), a});
        place(h, arms[a].scope, path, out);
        path.pop_back();
      }
    } else if (const auto* l = m.as<Member::LoopGenerate>()) {
      path.push_back({i, hir::index(scope), LOOP});
      place(h, l->body, path, out);
      path.pop_back();
    } else if (const auto* inner = m.as<Member::Scope>()) {
      place(h, inner->id, path, out);
    }
  }
}

// Whether the expression's value is settled when the design is built:
// literals, parameters, genvars and enum constants, and what operators,
// selects, member accesses and constant system functions make of them.
bool elaboration_constant(const rule::DesignCx& cx, hir::ExprId root) {
  using K = hir::ExprKind;
  const hir::Hir& h = cx.hir();
  std::vector<hir::ExprId> todo{root};
  auto push_args = [&](hir::List<hir::Arg> args) {
    for (const hir::Arg& a : h[args]) {
      const hir::Opt<hir::ExprId>* v = nullptr;
      if (const auto* o = a.as<hir::Arg::Ordered>()) v = &o->value;
      else if (const auto* n = a.as<hir::Arg::Named>()) v = &n->value;
      if (!v) return false;
      if (*v) todo.push_back(**v);
    }
    return true;
  };
  bool constant = true;
  auto no = [&](const auto&) { constant = false; };
  while (constant && !todo.empty()) {
    const hir::ExprId e = todo.back();
    todo.pop_back();
    auto named = [&] {
      const auto r = cx.names.at(e);
      if (!r.is(vemra_sema::resolve::Resolution::Tag::Symbol)) return no(e);
      const SymbolKind& sk = cx.linter.design().symbol(r.ref()).kind;
      if (!sk.is<SymbolKind::Parameter>() && !sk.is<SymbolKind::Genvar>() && !sk.is<SymbolKind::EnumMember>()) no(e);
    };
    const hir::Cases cases{
        hir::Skip<K::Literal, K::Type>{},
        [&](const K::Name&) { named(); },
        [&](const K::Scoped&) { named(); },
        [&](const K::Member& m) { todo.push_back(m.base); },
        [&](const K::Unary& u) { todo.push_back(u.operand); },
        [&](const K::Binary& b) {
          todo.insert(todo.end(), {b.lhs, b.rhs});
        },
        [&](const K::Conditional& c) {
          todo.insert(todo.end(), {c.cond, c.then, c.else_});
        },
        [&](const K::Select& sel) {
          todo.insert(todo.end(), {sel.base, sel.index});
          if (sel.range) todo.push_back(h[*sel.range].bound);
        },
        [&](const K::Cast& cast) {
          todo.insert(todo.end(), {cast.target, cast.operand});
        },
        [&](const K::Concat& cat) {
          for (hir::ExprId i : h[cat.items]) todo.push_back(i);
        },
        [&](const K::Replication& rep) {
          todo.insert(todo.end(), {rep.count, rep.operand});
        },
        [&](const K::Inside& in) {
          todo.push_back(in.expr);
          for (hir::ExprId i : h[in.set]) todo.push_back(i);
        },
        [&](const K::Call& call) {
          const auto* sys = h[call.callee].kind.as<K::System>();
          if (!sys) return no(call);
          const std::string_view f = h[sys->text];
          // Sizes and bounds are constant whatever they measure.
          if (f == "$bits" || f == "$size" || f == "$left" || f == "$right" || f == "$high" || f == "$low" ||
              f == "$increment" || f == "$dimensions" || f == "$unpacked_dimensions")
            return;
          if (f != "$clog2" && f != "$signed" && f != "$unsigned" && f != "$countones" && f != "$onehot" &&
              f != "$onehot0")
            return no(call);
          if (!push_args(call.args)) no(call);
        },
        // Whatever may change while the design runs, or is not taken apart.
        [&](const K::System& x) { no(x); },
        [&](const K::Keyword& x) { no(x); },
        [&](const K::Postfix& x) { no(x); },
        [&](const K::Stream& x) { no(x); },
        [&](const K::Pattern& x) { no(x); },
        [&](const K::Assignment& x) { no(x); },
        [&](const K::Tagged& x) { no(x); },
        [&](const K::Opaque& x) { no(x); },
    };
    hir::visit(h[e].kind, cases);
  }
  return constant;
}

// An arm of an if or case inside a process whose choice is settled when the
// design is built: the text of the arm and the arm enclosing it, if any.
struct Arm {
  Span span;
  uint32_t parent;  // NO_ARM at the outermost
  Step step;
};
constexpr uint32_t NO_ARM = UINT32_MAX;

// The settled arms of a process's statement.
std::vector<Arm> settled_arms(const rule::DesignCx& cx, hir::StmtId root) {
  using K = hir::StmtKind;
  const hir::Hir& h = cx.hir();
  std::vector<Arm> arms;
  std::vector<std::pair<hir::StmtId, uint32_t>> todo{{root, NO_ARM}};  // with its enclosing arm
  auto arm = [&](hir::StmtId at, uint32_t n, std::optional<hir::StmtId> body, uint32_t parent) {
    if (!body) return;
    arms.push_back({h[h[*body].span], parent, {hir::index(at), IN_PROCESS, n}});
    todo.emplace_back(*body, static_cast<uint32_t>(arms.size() - 1));
  };
  while (!todo.empty()) {
    const auto [s, in] = todo.back();
    todo.pop_back();
    const hir::StmtKind& k = h[s].kind;
    auto visit = [&](std::optional<hir::StmtId> body) {
      if (body) todo.emplace_back(*body, in);
    };
    if (const auto* i = k.as<K::If>()) {
      if (elaboration_constant(cx, i->cond)) {
        arm(s, 0, i->then, in);
        arm(s, 1, i->else_, in);
      } else {
        visit(i->then);
        visit(i->else_);
      }
    } else if (const auto* c = k.as<K::Case>()) {
      const std::span<const hir::CaseItem> items = h[c->items];
      bool settled = c->selector && elaboration_constant(cx, *c->selector);
      for (const hir::CaseItem& item : items)
        for (hir::ExprId e : h[item.exprs]) settled = settled && elaboration_constant(cx, e);
      for (uint32_t n = 0; n < items.size(); ++n)
        if (settled) arm(s, n, items[n].stmt, in);
        else visit(items[n].stmt);
    } else if (const auto* b = k.as<K::Block>()) {
      for (hir::StmtId x : h[b->stmts]) todo.emplace_back(x, in);
    } else if (const auto* f = k.as<K::For>()) {
      visit(f->body);
    } else if (const auto* f = k.as<K::Foreach>()) {
      visit(f->body);
    } else if (const auto* l = k.as<K::Loop>()) {
      visit(l->body);
    } else if (const auto* t = k.as<K::Timed>()) {
      visit(t->body);
    } else if (const auto* w = k.as<K::Wait>()) {
      visit(w->body);
    } else if (const auto* a = k.as<K::Assert>()) {
      visit(a->pass);
      visit(a->fail);
    }
  }
  return arms;
}

bool within(const Span& inner, const Span& outer) {
  return inner.source == outer.source && outer.start <= inner.start && inner.end <= outer.end;
}

// The settled arms a write lies in, outermost first. Arms that hold the
// write nest, so the innermost is the one that starts last.
Path arms_of(const std::vector<Arm>& arms, const Span& write) {
  uint32_t at = NO_ARM;
  for (uint32_t i = 0; i < arms.size(); ++i)
    if (within(write, arms[i].span) &&
        (at == NO_ARM || arms[i].span.start > arms[at].span.start ||
         (arms[i].span.start == arms[at].span.start && arms[i].span.end < arms[at].span.end)))
      at = i;
  Path path;
  for (; at != NO_ARM; at = arms[at].parent) path.push_back(arms[at].step);
  std::reverse(path.begin(), path.end());
  return path;
}

// The driver as a message names it.
std::string what(const hir::Hir& h, const Placements& placements, Driver d) {
  switch (d.tag()) {
    case Driver::Tag::Process: {
      auto at = placements.find(d);
      if (at != placements.end() && at->second.keyword)
        return fmt::format("an `{}`", vemra_syntax::kind::text(*at->second.keyword));
      return "a process";
    }
    case Driver::Tag::ContinuousAssign:
      return "a continuous assignment";
    case Driver::Tag::Instance:
      return fmt::format("instance `{}`", h.name_of(hir::SymbolId{d.payload()}));
    default:
      return "something else";
  }
}

// A variable, or an output declared as one: the symbols one driver at most
// may write.
bool single_driver(const hir::Symbol& s) {
  if (s.kind.is<SymbolKind::Variable>()) return true;
  const auto* p = s.kind.as<SymbolKind::Port>();
  return p && p->direction == SyntaxKind::OUTPUT_KW && (!p->net || *p->net == SyntaxKind::VAR_KW) &&
         !p->ty.kind.is<hir::TypeKind::Implicit>();
}

bool counted(Driver d) {
  return d.tag() == Driver::Tag::Process || d.tag() == Driver::Tag::ContinuousAssign ||
         d.tag() == Driver::Tag::Instance;
}

// Which part of a variable a write covers: all of it, the part that a path
// of members and constant indices names, or a part not known (a select by
// a variable index, a range, an unknown connection), which is never proven
// to meet another part.
struct Part {
  struct Piece {
    std::string_view field;  // empty for an index
    int64_t index = 0;
    friend bool operator==(const Piece&, const Piece&) = default;
  };
  bool known = true;
  std::vector<Piece> pieces;  // outermost first; none: the whole variable
  friend bool operator==(const Part&, const Part&) = default;
};

// The variable's name with the part: `s.a[0]`.
std::string named(std::string_view name, const Part& p) {
  std::string out(name);
  for (const Part::Piece& piece : p.pieces)
    out += piece.field.empty() ? fmt::format("[{}]", piece.index) : fmt::format(".{}", piece.field);
  return out;
}

bool overlap(const Part& a, const Part& b) {
  if ((a.known && a.pieces.empty()) || (b.known && b.pieces.empty())) return true;
  if (!a.known || !b.known) return false;
  const size_t n = std::min(a.pieces.size(), b.pieces.size());
  return std::equal(a.pieces.begin(), a.pieces.begin() + static_cast<ptrdiff_t>(n), b.pieces.begin());
}

// The part each name that a driver's assignments write through a member
// access or a select covers, by the name's place (the span the access walk
// records). Names that a macro expansion writes share the place of the
// macro's argument: one place that one driver writes as two parts is a
// part not known.
class Parts {
 public:
  explicit Parts(const rule::DesignCx& cx) : cx_(cx) {}

  Part of(const Access& a) {
    if (a.whole) return {};
    auto [it, fresh] = by_driver_.try_emplace(a.driver);
    if (fresh) gather(a.driver, it->second);
    auto at = it->second.find(key(a.span));
    return at == it->second.end() ? Part{false, {}} : at->second;
  }

 private:
  using Map = std::unordered_map<uint64_t, Part>;
  static uint64_t key(const Span& s) { return uint64_t{vemra_text::span::raw(s.source)} << 32 | s.start; }

  void gather(Driver d, Map& out) {
    const hir::Hir& h = cx_.hir();
    if (d.tag() == Driver::Tag::ContinuousAssign) return assignment(hir::ExprId{d.payload()}, out);
    if (d.tag() != Driver::Tag::Process) return;
    using K = hir::StmtKind;
    std::vector<hir::StmtId> todo{hir::StmtId{d.payload()}};
    auto push = [&](hir::Opt<hir::StmtId> s) {
      if (s) todo.push_back(*s);
    };
    while (!todo.empty()) {
      const hir::StmtKind& k = h[todo.back()].kind;
      todo.pop_back();
      if (const auto* e = k.as<K::Expr>()) assignment(e->expr, out);
      else if (const auto* b = k.as<K::Block>()) todo.insert(todo.end(), h[b->stmts].begin(), h[b->stmts].end());
      else if (const auto* i = k.as<K::If>()) push(i->then), push(i->else_);
      else if (const auto* c = k.as<K::Case>())
        for (const hir::CaseItem& item : h[c->items]) push(item.stmt);
      else if (const auto* f = k.as<K::For>()) push(f->body);
      else if (const auto* f = k.as<K::Foreach>()) push(f->body);
      else if (const auto* l = k.as<K::Loop>()) push(l->body);
      else if (const auto* t = k.as<K::Timed>()) push(t->body);
      else if (const auto* w = k.as<K::Wait>()) push(w->body);
      else if (const auto* a = k.as<K::Assert>()) push(a->pass), push(a->fail);
    }
  }

  void assignment(hir::ExprId e, Map& out) {
    if (const auto* a = cx_.hir()[e].kind.as<hir::ExprKind::Assignment>()) target(a->lhs, {}, true, out);
  }

  void target(hir::ExprId e, std::vector<Part::Piece> outer, bool known, Map& out) {
    using K = hir::ExprKind;
    const hir::Hir& h = cx_.hir();
    const hir::ExprKind& k = h[e].kind;
    if (k.is<K::Name>() || k.is<K::Scoped>()) {
      std::reverse(outer.begin(), outer.end());
      Part part{known, known ? std::move(outer) : std::vector<Part::Piece>{}};
      auto [at, fresh] = out.try_emplace(key(h[h[e].span]), part);
      if (!fresh && !(at->second == part)) at->second = Part{false, {}};
    } else if (const auto* m = k.as<K::Member>()) {
      outer.push_back({h[h[m->name].text], 0});
      target(m->base, std::move(outer), known, out);
    } else if (const auto* s = k.as<K::Select>()) {
      std::optional<int64_t> at;
      if (const auto* l = h[s->index].kind.as<K::Literal>(); l && !s->range) at = conditions::literal_value(h[l->text]);
      if (at) outer.push_back({{}, *at});
      target(s->base, std::move(outer), known && at.has_value(), out);
    } else if (const auto* c = k.as<K::Concat>()) {
      for (hir::ExprId i : h[c->items]) target(i, outer, known, out);
    }
  }

  const rule::DesignCx& cx_;
  std::unordered_map<Driver, Map> by_driver_;
};

// One write of a variable by one driver: where, which part, and the steps
// that lead to it (the driver's generate path, then the settled arms of its
// process around the write).
struct Write {
  Span span;
  Part part;
  Path steps;
};

// One driver of one variable, with its counted writes that differ in part
// or steps, in order.
struct Driving {
  Driver driver;
  std::vector<Write> writes;
};

// Whether two ways to a write can never both be built: both pass through
// different arms of one construct, or through arms whose conditions
// exclude each other.
class Exclusion {
 public:
  explicit Exclusion(const rule::DesignCx& cx) : cx_(cx), reader_(cx) {}

  bool apart(const Path& a, const Path& b) {
    for (const Step& x : a)
      for (const Step& y : b)
        if (x.at == y.at && x.scope == y.scope && x.arm != y.arm && x.arm != LOOP && y.arm != LOOP) return true;
    for (const Step& x : a)
      for (const Step& y : b)
        for (const conditions::Fact& f : facts(x))
          for (const conditions::Fact& g : facts(y))
            if (reader_.exclusive(f, g)) return true;
    return false;
  }

 private:
  struct StepHash {
    size_t operator()(const Step& s) const {
      return std::hash<uint64_t>()((uint64_t{s.at} << 32 | s.scope) * 0x9E3779B97F4A7C15ull ^ s.arm);
    }
  };

  // What holds in the arm a step enters.
  const std::vector<conditions::Fact>& facts(const Step& step) {
    auto [it, fresh] = facts_.try_emplace(step);
    if (!fresh || step.arm == LOOP) return it->second;
    std::vector<conditions::Fact>& out = it->second;
    const hir::Hir& h = cx_.hir();
    if (step.scope == IN_PROCESS) {
      const hir::StmtKind& k = h[hir::StmtId{step.at}].kind;
      if (const auto* i = k.as<hir::StmtKind::If>()) {
        reader_.facts(i->cond, step.arm == 0, out);
      } else if (const auto* c = k.as<hir::StmtKind::Case>(); c && c->selector) {
        std::vector<hir::List<hir::ExprId>> items;
        for (const hir::CaseItem& item : h[c->items]) items.push_back(item.exprs);
        reader_.case_facts(*c->selector, items, step.arm, out);
      }
      return out;
    }
    const Member& m = h.members_of(hir::ScopeId{step.scope})[step.at];
    if (const auto* g = m.as<Member::IfGenerate>()) {
      const std::span<const hir::GenerateArm> arms = h[g->arms];
      for (uint32_t j = 0; j <= step.arm && j < arms.size(); ++j)
        for (hir::ExprId c : h[arms[j].conditions]) reader_.facts(c, j == step.arm, out);
    } else if (const auto* c = m.as<Member::CaseGenerate>()) {
      std::vector<hir::List<hir::ExprId>> items;
      for (const hir::GenerateArm& arm : h[c->arms]) items.push_back(arm.conditions);
      reader_.case_facts(c->selector, items, step.arm, out);
    }
    return out;
  }

  const rule::DesignCx& cx_;
  conditions::Reader reader_;
  std::unordered_map<Step, std::vector<conditions::Fact>, StepHash> facts_;
};

bool sequential(const Placement& p) {
  return p.keyword == SyntaxKind::ALWAYS_COMB_KW || p.keyword == SyntaxKind::ALWAYS_FF_KW ||
         p.keyword == SyntaxKind::ALWAYS_LATCH_KW;
}

// Two writes, one of each driver, that can be built together and cover a
// common part; none when the drivers may share the variable.
std::optional<std::pair<const Write*, const Write*>> conflict(const Placements& placements, Exclusion& exclusion,
                                                              const Driving& a, const Driving& b) {
  auto pa = placements.find(a.driver), pb = placements.find(b.driver);
  if (pa == placements.end() || pb == placements.end()) return std::nullopt;
  // Plain always, initial and final blocks may share a variable.
  if (a.driver.tag() == Driver::Tag::Process && b.driver.tag() == Driver::Tag::Process &&
      !sequential(pa->second) && !sequential(pb->second))
    return std::nullopt;
  for (const Write& x : a.writes)
    for (const Write& y : b.writes)
      if (overlap(x.part, y.part) && !exclusion.apart(x.steps, y.steps)) return std::pair{&x, &y};
  return std::nullopt;
}

// How many times a loop generate builds its body, when its header says so
// plainly: one variable from a literal, compared with a literal.
std::optional<uint64_t> iterations(const rule::DesignCx& cx, const hir::For& header) {
  using K = hir::ExprKind;
  const hir::Hir& h = cx.hir();
  if (!header.cond) return std::nullopt;
  const auto* cmp = h[*header.cond].kind.as<K::Binary>();
  if (!cmp) return std::nullopt;
  const auto* bound = h[cmp->rhs].kind.as<K::Literal>();
  const auto r = cx.names.at(cmp->lhs);
  if (!bound || !h[cmp->lhs].kind.is<K::Name>() || !r.is(vemra_sema::resolve::Resolution::Tag::Symbol) ||
      r.ref().file != cx.file)
    return std::nullopt;
  const std::optional<uint64_t> last = conditions::literal_value(h[bound->text]);
  std::optional<uint64_t> first;
  auto literal = [&](hir::ExprId e) -> std::optional<uint64_t> {
    const auto* l = h[e].kind.as<K::Literal>();
    return l ? conditions::literal_value(h[l->text]) : std::nullopt;
  };
  if (const auto* g = h[r.ref().symbol].kind.as<SymbolKind::Genvar>(); g && g->init) first = literal(*g->init);
  for (hir::ExprId e : h[header.init])
    if (const auto* a = h[e].kind.as<K::Assignment>(); a && cx.names.at(a->lhs) == r) first = literal(a->rhs);
  if (!first || !last) return std::nullopt;
  const uint64_t a = *first, b = *last;
  switch (cmp->op) {
    case SyntaxKind::LT: return b > a ? b - a : 0;
    case SyntaxKind::LT_EQ: return b >= a ? b - a + 1 : 0;
    case SyntaxKind::GT: return a > b ? a - b : 0;
    case SyntaxKind::GT_EQ: return a >= b ? a - b + 1 : 0;
    default: return std::nullopt;
  }
}

// Where each symbol of the file is declared.
std::vector<uint32_t> declaring_scopes(const hir::Hir& h) {
  std::vector<uint32_t> out(h.symbols.size(), UINT32_MAX);
  for (uint32_t s = 0; s < h.scopes.size(); ++s)
    for (const Member& m : h.members_of(hir::ScopeId{s}))
      if (const auto* sym = m.as<Member::Symbol>()) out[hir::index(sym->id)] = s;
  return out;
}

bool inside(const hir::Hir& h, uint32_t scope, hir::ScopeId outer) {
  for (std::optional<hir::ScopeId> s = hir::ScopeId{scope}; s; s = h[*s].parent)
    if (*s == outer) return true;
  return false;
}

}  // namespace

void undriven_signal(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  const std::vector<bool>& read = cx.read;
  const std::vector<bool>& written = cx.written;
  for (const SymbolRef& r : unused::declared(cx, unused::undriven_candidate)) {
    const uint32_t i = hir::index(r.symbol);
    if (written[i]) continue;
    const hir::Symbol& s = h[r.symbol];
    const bool output = s.kind.is<SymbolKind::Port>();
    if (!output && !read[i]) continue;  // nothing reads it either: unused-signal's
    const std::string_view name = h[s.name];
    if (cx.expanded(h[s.span]) || cx.linter.maybe_used(cx.file, name)) continue;
    cx.report(h[s.span], output ? fmt::format("output `{}` is never driven", name)
                             : fmt::format("signal `{}` is read and never written", name));
  }
}

void multiple_drivers(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  auto drives = [&](const Access& a) {
    return a.write && a.certain && counted(a.driver) && a.target.file == cx.file && single_driver(h[a.target.symbol]);
  };
  if (std::none_of(cx.accesses.begin(), cx.accesses.end(), drives)) return;
  Placements placements;
  Path path;
  place(h, hir::FILE_SCOPE, path, placements);
  Parts parts(cx);

  // The drivers of each variable, variables in the order of their first
  // counted write.
  struct Target {
    hir::SymbolId symbol;
    std::vector<Driving> drivers;
  };
  std::vector<Target> targets;
  std::unordered_map<uint32_t, size_t> target_at;
  std::unordered_map<uint32_t, std::vector<Arm>> arms;  // per process statement
  for (const Access& a : cx.accesses) {
    if (!drives(a)) continue;
    auto [at, fresh] = target_at.try_emplace(hir::index(a.target.symbol), targets.size());
    if (fresh) targets.push_back({a.target.symbol, {}});
    std::vector<Driving>& drivers = targets[at->second].drivers;
    auto same = std::find_if(drivers.begin(), drivers.end(), [&](const Driving& d) { return d.driver == a.driver; });
    if (same == drivers.end()) same = drivers.insert(drivers.end(), Driving{a.driver, {}});
    auto placed = placements.find(a.driver);
    Write w{a.span, parts.of(a), placed == placements.end() ? Path{} : placed->second.path};
    if (a.driver.tag() == Driver::Tag::Process) {
      auto [of, first] = arms.try_emplace(a.driver.payload());
      if (first) of->second = settled_arms(cx, hir::StmtId{a.driver.payload()});
      for (const Step& s : arms_of(of->second, a.span)) w.steps.push_back(s);
    }
    if (std::none_of(same->writes.begin(), same->writes.end(),
                     [&](const Write& x) { return x.part == w.part && x.steps == w.steps; }))
      same->writes.push_back(std::move(w));
  }

  Exclusion exclusion(cx);
  std::optional<std::vector<uint32_t>> declared_in;
  // A write of the variable, or of a fixed part of it, that a loop generate
  // builds in every iteration, where the variable is declared outside the
  // loop: the first such write, or null.
  auto every_iteration = [&](const Target& t, const Driving& d) -> const Write* {
    auto placed = placements.find(d.driver);
    if (placed == placements.end() || (d.driver.tag() == Driver::Tag::Process && !sequential(placed->second)))
      return nullptr;
    for (const Write& w : d.writes) {
      if (!w.part.known) continue;
      for (size_t i = w.steps.size(); i-- > 0 && w.steps[i].arm == LOOP;) {
        const Step& s = w.steps[i];
        const auto& loop = *h.members_of(hir::ScopeId{s.scope})[s.at].as<Member::LoopGenerate>();
        if (!declared_in) declared_in = declaring_scopes(h);
        const uint32_t scope = (*declared_in)[hir::index(t.symbol)];
        if (scope == UINT32_MAX || inside(h, scope, loop.body)) continue;
        const std::optional<uint64_t> n = iterations(cx, h[loop.header]);
        if (!n || *n > 1) return &w;
      }
    }
    return nullptr;
  };

  for (const Target& t : targets) {
    const hir::Symbol& s = h[t.symbol];
    if (cx.expanded(h[s.span])) continue;
    [&] {
      for (size_t b = 0; b < t.drivers.size(); ++b) {
        const Driving& second = t.drivers[b];
        if (const Write* w = every_iteration(t, second)) {
          cx.report(w->span, fmt::format("`{}` is driven by {} in every iteration of a generate loop",
                                         named(h[s.name], w->part), what(h, placements, second.driver)));
          return;
        }
        for (size_t a = 0; a < b; ++a) {
          const Driving& first = t.drivers[a];
          const auto writes = conflict(placements, exclusion, first, second);
          if (!writes) continue;
          // The part both write: the wider of the two.
          const Part& x = writes->first->part;
          const Part& y = writes->second->part;
          const Part& common = x.pieces.size() <= y.pieces.size() ? x : y;
          cx.report(writes->second->span,
                    fmt::format("`{}` is driven by {} and by {}", named(h[s.name], common),
                                what(h, placements, first.driver), what(h, placements, second.driver)))
              .label(writes->first->span, "driven here first");
          return;
        }
      }
    }();
  }
}

}  // namespace vemra_lint::rules::drivers

namespace vemra_lint::rules::drivers {

Record prepare(const rule::PrepareCx&) { return {}; }

}  // namespace vemra_lint::rules::drivers
