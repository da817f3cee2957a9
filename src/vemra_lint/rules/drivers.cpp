// Driver rules: signals read and never written, outputs never driven, and
// variables driven by two constructs that can act at once. They judge the
// reads and writes the access walk recorded for the file.
//
// Two drivers act at once when they write a common part of a variable (all
// of it, or one member or constant index of it) and the ways to their
// writes are built together: one lies on the other's way, or the arms of
// separate constructs they stand in have conditions that provably hold
// together (conditions.hpp); where that is not known, nothing is said. A
// write in the body of a loop generate known to run more than once is
// built once per iteration.
//
// What multiple-drivers needs of the file's body is read by `prepare` while
// the body is there (drivers_record.hpp); the rule itself reads that record,
// the final accesses and the answers of the names the record kept.
#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "vemra_lint/rules/conditions.hpp"
#include "vemra_lint/rules/unused.hpp"
#include "vemra_sema/table.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules::drivers {

namespace hir = vemra_sema::hir;
using hir::Member;
using hir::SymbolKind;
using vemra_sema::access::Access;
using vemra_sema::access::Driver;
using vemra_sema::access::Recorded;
using vemra_sema::resolve::Resolution;
using vemra_syntax::SyntaxKind;
using vemra_text::span::Span;
// Names from the source: a message stays a line however long the name.
using vemra_text::utf8::cut;

namespace {

using Path = std::vector<Step>;

// Drivers in the order the record keeps them.
uint64_t order(Driver d) { return uint64_t{static_cast<uint32_t>(d.tag())} << 32 | d.payload(); }

// Where a name is written: its view and start. Names that a macro
// expansion writes share the place of the macro's argument.
uint64_t place_of(const Span& s) { return uint64_t{vemra_text::span::raw(s.source)} << 32 | s.start; }

// The first step: reading the body.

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

// Whether the expression's value may be settled when the design is built:
// literals, parameters, genvars and enum constants, and what operators,
// selects, member accesses and constant system functions make of them. It
// is when each name it reads stands for a parameter, a genvar or an enum
// constant: the file decides that of its own symbols here, and the names it
// cannot decide are added to `names`, once each.
bool elaboration_constant(const rule::PrepareCx& cx, hir::ExprId root, std::vector<Resolution>& names) {
  using K = hir::ExprKind;
  const hir::Hir& h = cx.hir;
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
      const Resolution r = cx.names.at(e);
      if (r.is(Resolution::Tag::Symbol) && r.ref().file == cx.file) {
        const SymbolKind& sk = h[r.ref().symbol].kind;
        if (!sk.is<SymbolKind::Parameter>() && !sk.is<SymbolKind::Genvar>() && !sk.is<SymbolKind::EnumMember>()) no(e);
      } else if (r.is(Resolution::Tag::Symbol) || r.is(Resolution::Tag::Pending)) {
        if (std::find(names.begin(), names.end(), r) == names.end()) names.push_back(r);
      } else {
        no(e);
      }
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

// Records the arms of a process's ifs and cases whose choice the design's
// build may settle, in the order met, each with the nearest enclosing one.
void settled_arms(const rule::PrepareCx& cx, hir::StmtId root, Record& out) {
  using K = hir::StmtKind;
  const hir::Hir& h = cx.hir;
  const uint32_t first = static_cast<uint32_t>(out.arms.size());
  std::vector<std::pair<hir::StmtId, uint32_t>> todo{{root, NONE}};  // with its enclosing arm
  std::vector<Resolution> names;
  auto condition = [&] {
    out.conditions.push_back({static_cast<uint32_t>(out.names.size()), static_cast<uint32_t>(names.size())});
    out.names.insert(out.names.end(), names.begin(), names.end());
    return static_cast<uint32_t>(out.conditions.size() - 1);
  };
  auto arm = [&](hir::StmtId at, uint32_t n, std::optional<hir::StmtId> body, uint32_t parent, uint32_t c) {
    if (!body) return;
    out.arms.push_back({h[h[*body].span], parent, {hir::index(at), IN_PROCESS, n}, c});
    todo.emplace_back(*body, static_cast<uint32_t>(out.arms.size() - 1 - first));
  };
  while (!todo.empty()) {
    const auto [s, in] = todo.back();
    todo.pop_back();
    const hir::Statements inner{[&](hir::StmtId body) { todo.emplace_back(body, in); }};
    const hir::Cases own{
        [&](const K::If& i) {
          names.clear();
          if (!elaboration_constant(cx, i.cond, names)) return hir::parts(h, s, hir::FILE_SCOPE, inner);
          const uint32_t c = condition();
          arm(s, 0, i.then, in, c);
          arm(s, 1, i.else_, in, c);
        },
        [&](const K::Case& c) {
          const std::span<const hir::CaseItem> items = h[c.items];
          names.clear();
          bool settled = c.selector && elaboration_constant(cx, *c.selector, names);
          for (const hir::CaseItem& item : items)
            for (hir::ExprId e : h[item.exprs]) settled = settled && elaboration_constant(cx, e, names);
          if (!settled) return hir::parts(h, s, hir::FILE_SCOPE, inner);
          const uint32_t at = condition();
          for (uint32_t n = 0; n < items.size(); ++n) arm(s, n, items[n].stmt, in, at);
        },
    };
    hir::walk(h, s, hir::FILE_SCOPE, inner, own);
  }
  const uint32_t count = static_cast<uint32_t>(out.arms.size()) - first;
  if (count > 0) out.processes.push_back({hir::index(root), first, count});
}

// What holds in the arms steps enter, asked for in step order, so that the
// arms of one case are those of one construct in ascending order: each case
// is read once, however many of its arms are asked for.
class Arms {
 public:
  Arms(const hir::Hir& h, conditions::Reader& reader) : h_(h), reader_(reader) {}

  // What holds in the arm the step enters; whether it is all the arm's
  // condition says.
  bool holds(const Step& step, std::vector<conditions::Fact>& out) {
    if (step.scope == IN_PROCESS) {
      const hir::StmtKind& k = h_[hir::StmtId{step.at}].kind;
      if (const auto* i = k.as<hir::StmtKind::If>()) return reader_.facts(i->cond, step.arm == 0, out);
      if (const auto* c = k.as<hir::StmtKind::Case>(); c && c->selector)
        return of_case(step, *c->selector,
                       [&](std::vector<hir::List<hir::ExprId>>& items) {
                         for (const hir::CaseItem& item : h_[c->items]) items.push_back(item.exprs);
                       })
            .facts(step.arm, out);
      return false;
    }
    const Member& m = h_.members_of(hir::ScopeId{step.scope})[step.at];
    if (const auto* g = m.as<Member::IfGenerate>()) {
      const std::span<const hir::GenerateArm> arms = h_[g->arms];
      bool exact = true;
      for (uint32_t j = 0; j <= step.arm && j < arms.size(); ++j)
        for (hir::ExprId c : h_[arms[j].conditions]) exact = reader_.facts(c, j == step.arm, out) && exact;
      return exact;
    }
    if (const auto* c = m.as<Member::CaseGenerate>())
      return of_case(step, c->selector,
                     [&](std::vector<hir::List<hir::ExprId>>& items) {
                       for (const hir::GenerateArm& arm : h_[c->arms]) items.push_back(arm.conditions);
                     })
          .facts(step.arm, out);
    return false;
  }

 private:
  // The case the step is an arm of, read from the first of its arms asked for.
  template <class Items>
  conditions::CaseFacts& of_case(const Step& step, hir::ExprId selector, Items items) {
    if (!case_ || case_->first.at != step.at || case_->first.scope != step.scope) {
      std::vector<hir::List<hir::ExprId>> list;
      items(list);
      case_.emplace(step, conditions::CaseFacts(reader_, selector, std::move(list)));
    }
    return case_->second;
  }

  const hir::Hir& h_;
  conditions::Reader& reader_;
  std::optional<std::pair<Step, conditions::CaseFacts>> case_;
};

// The part each name that a driver's assignments write through a member
// access or a select covers, by the name's place. One place that one
// driver writes as two parts is a part not known.
class Parts {
 public:
  struct Part {
    bool known = true;
    std::vector<Piece> pieces;  // outermost first; none: the whole variable
  };

  explicit Parts(const hir::Hir& h) : h_(h) {}

  // The part the driver's write at the place covers; null where it writes
  // no name through a member access or a select.
  const Part* at(Driver d, uint64_t place) {
    auto [it, fresh] = by_driver_.try_emplace(d);
    if (fresh) gather(d, it->second);
    auto at = it->second.find(place);
    return at == it->second.end() ? nullptr : &at->second;
  }

 private:
  using Map = std::unordered_map<uint64_t, Part>;

  bool same(const Part& a, const Part& b) const {
    return a.known == b.known &&
           std::equal(a.pieces.begin(), a.pieces.end(), b.pieces.begin(), b.pieces.end(),
                      [&](const Piece& x, const Piece& y) { return h_[x.field] == h_[y.field] && x.index == y.index; });
  }

  void gather(Driver d, Map& out) {
    const hir::Hir& h = h_;
    if (d.tag() == Driver::Tag::ContinuousAssign) return assignment(hir::ExprId{d.payload()}, out);
    if (d.tag() != Driver::Tag::Process) return;
    std::vector<hir::StmtId> todo{hir::StmtId{d.payload()}};
    const hir::Statements inner{[&](hir::StmtId s) { todo.push_back(s); }};
    const hir::Cases own{[&](const hir::StmtKind::Expr& e) { assignment(e.expr, out); }};
    while (!todo.empty()) {
      const hir::StmtId s = todo.back();
      todo.pop_back();
      hir::walk(h, s, hir::FILE_SCOPE, inner, own);
    }
  }

  void assignment(hir::ExprId e, Map& out) {
    if (const auto* a = h_[e].kind.as<hir::ExprKind::Assignment>()) target(a->lhs, {}, true, out);
  }

  void target(hir::ExprId e, std::vector<Piece> outer, bool known, Map& out) {
    using K = hir::ExprKind;
    const hir::Hir& h = h_;
    const hir::ExprKind& k = h[e].kind;
    if (k.is<K::Name>() || k.is<K::Scoped>()) {
      std::reverse(outer.begin(), outer.end());
      Part part{known, known ? std::move(outer) : std::vector<Piece>{}};
      auto [at, fresh] = out.try_emplace(place_of(h[h[e].span]), part);
      if (!fresh && !same(at->second, part)) at->second = Part{false, {}};
    } else if (const auto* m = k.as<K::Member>()) {
      outer.push_back({h[m->name].text, 0});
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

  const hir::Hir& h_;
  std::unordered_map<Driver, Map> by_driver_;
};

// A loop generate's body and, when it reads plainly, its header.
Loop loop_of(const rule::PrepareCx& cx, const Step& step, std::vector<Init>& inits) {
  using K = hir::ExprKind;
  const hir::Hir& h = cx.hir;
  const auto& member = *h.members_of(hir::ScopeId{step.scope})[step.at].as<Member::LoopGenerate>();
  Loop loop{step.at, step.scope, member.body};
  const hir::For& header = h[member.header];
  if (!header.cond) return loop;
  const auto* cmp = h[*header.cond].kind.as<K::Binary>();
  if (!cmp) return loop;
  if (!h[cmp->lhs].kind.is<K::Name>()) return loop;
  // The bound: a literal, or a local parameter of the file set to one,
  // which no instance can change.
  hir::ExprId bound_expr = cmp->rhs;
  if (h[bound_expr].kind.is<K::Name>()) {
    const Resolution r = cx.names.at(bound_expr);
    if (!r.is(Resolution::Tag::Symbol) || r.ref().file != cx.file) return loop;
    const auto* p = h[r.ref().symbol].kind.as<SymbolKind::Parameter>();
    if (!p || !p->local || p->is_type || !p->default_) return loop;
    bound_expr = *p->default_;
  }
  const auto* bound = h[bound_expr].kind.as<K::Literal>();
  if (!bound) return loop;
  const std::optional<int64_t> last = conditions::literal_value(h[bound->text]);
  if (!last || (cmp->op != SyntaxKind::LT && cmp->op != SyntaxKind::LT_EQ && cmp->op != SyntaxKind::GT &&
                cmp->op != SyntaxKind::GT_EQ))
    return loop;
  loop.plain = true;
  loop.op = cmp->op;
  loop.last = *last;
  loop.variable = cx.names.at(cmp->lhs);
  loop.first = static_cast<uint32_t>(inits.size());
  for (hir::ExprId e : h[header.init])
    if (const auto* a = h[e].kind.as<K::Assignment>()) {
      const auto* l = h[a->rhs].kind.as<K::Literal>();
      inits.push_back({cx.names.at(a->lhs), l ? conditions::literal_value(h[l->text]) : std::nullopt});
    }
  loop.count = static_cast<uint32_t>(inits.size()) - loop.first;
  return loop;
}

// The second step: judging the record.

template <class T, class Key, class KeyOf>
const T* find(const std::vector<T>& v, const Key& key, KeyOf key_of) {
  auto at = std::lower_bound(v.begin(), v.end(), key, [&](const T& x, const Key& k) { return key_of(x) < k; });
  return at != v.end() && key_of(*at) == key ? &*at : nullptr;
}

const Placed* placed_of(const Record& r, Driver d) {
  return find(r.placed, order(d), [](const Placed& p) { return order(p.driver); });
}

Path path_of(const Record& r, const Placed& p) {
  return Path(r.paths.begin() + p.first, r.paths.begin() + p.first + p.count);
}

// The driver as a message names it.
std::string what(const hir::Hir& h, const Record& record, Driver d) {
  switch (d.tag()) {
    case Driver::Tag::Process: {
      const Placed* at = placed_of(record, d);
      if (at && at->keyword) return fmt::format("an `{}`", vemra_syntax::kind::text(*at->keyword));
      return "a process";
    }
    case Driver::Tag::ContinuousAssign: return "a continuous assignment";
    case Driver::Tag::Instance: return fmt::format("instance `{}`", cut(h.name_of(hir::SymbolId{d.payload()})));
    default: return "something else";
  }
}

// Whether a settled choice is: each name it reads stands for a parameter, a
// genvar or an enum constant.
bool settled(const rule::DesignCx& cx, const Condition& c) {
  const Record& r = cx.prepared.drivers;
  for (uint32_t i = c.first; i < c.first + c.count; ++i) {
    const Resolution a = cx.answers(r.names[i]);
    if (!a.is(Resolution::Tag::Symbol)) return false;
    const SymbolKind& sk = cx.linter.design().symbol(a.ref()).kind;
    if (!sk.is<SymbolKind::Parameter>() && !sk.is<SymbolKind::Genvar>() && !sk.is<SymbolKind::EnumMember>())
      return false;
  }
  return true;
}

// An arm of an if or case inside a process whose choice is settled when the
// design is built: the text of the arm and the arm enclosing it, if any.
struct Settled {
  Span span;
  uint32_t parent;  // NONE at the outermost
  Step step;
};

bool within(const Span& inner, const Span& outer) {
  return inner.source == outer.source && outer.start <= inner.start && inner.end <= outer.end;
}

bool before(const Span& a, const Span& b) {
  if (a.source != b.source) return vemra_text::span::raw(a.source) < vemra_text::span::raw(b.source);
  return a.start != b.start ? a.start < b.start : a.end > b.end;
}

// The settled arms of a process's statement, with what finds the arms
// around a write without passing over every arm: a process may hold a case
// of thousands of items, each writing the same variable.
class ProcessArms {
 public:
  ProcessArms(const rule::DesignCx& cx, uint32_t stmt) {
    const Record& r = cx.prepared.drivers;
    const Process* p = find(r.processes, stmt, [](const Process& x) { return x.stmt; });
    if (!p) return;
    std::vector<uint32_t> at(p->count, NONE);  // each arm's place among the settled ones
    for (uint32_t i = 0; i < p->count; ++i) {
      const Arm& a = r.arms[p->first + i];
      if (!settled(cx, r.conditions[a.condition])) continue;
      uint32_t parent = a.parent;
      while (parent != NONE && at[parent] == NONE) parent = r.arms[p->first + parent].parent;
      at[i] = static_cast<uint32_t>(arms_.size());
      arms_.push_back({a.span, parent == NONE ? NONE : at[parent], a.step});
    }
    // The arms by start, the longer first among those that start together,
    // each with the nearest arm whose text holds it.
    order_.resize(arms_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](uint32_t x, uint32_t y) {
      return before(arms_[x].span, arms_[y].span) || (arms_[x].span == arms_[y].span && x < y);
    });
    holder_.assign(arms_.size(), NONE);
    std::vector<uint32_t> open;
    for (uint32_t i : order_) {
      const Span& s = arms_[i].span;
      while (!open.empty() && !within(s, arms_[open.back()].span)) {
        const Span& o = arms_[open.back()].span;
        // Texts that overlap without one holding the other, or twice the
        // same text, are not nested: `around` then looks at every arm.
        if (o.source == s.source && s.start < o.end) nested_ = false;
        open.pop_back();
      }
      if (!open.empty() && arms_[open.back()].span == s) nested_ = false;
      if (!open.empty()) holder_[i] = open.back();
      open.push_back(i);
    }
  }

  // The settled arms a write lies in, outermost first. Arms that hold the
  // write nest, so the innermost is the one that starts last (of two, the
  // shorter).
  Path around(const Span& write) const {
    uint32_t at = NONE;
    if (nested_) {
      // The last arm to start at or before the write; the innermost arm
      // that holds the write holds it too, so it is this arm or one that
      // holds it.
      auto next = std::partition_point(order_.begin(), order_.end(), [&](uint32_t i) {
        const Span& s = arms_[i].span;
        return s.source != write.source ? vemra_text::span::raw(s.source) < vemra_text::span::raw(write.source)
                                        : s.start <= write.start;
      });
      if (next != order_.begin()) at = *std::prev(next);
      while (at != NONE && !within(write, arms_[at].span)) at = holder_[at];
    } else {
      for (uint32_t i = 0; i < arms_.size(); ++i)
        if (within(write, arms_[i].span) &&
            (at == NONE || arms_[i].span.start > arms_[at].span.start ||
             (arms_[i].span.start == arms_[at].span.start && arms_[i].span.end < arms_[at].span.end)))
          at = i;
    }
    Path path;
    for (; at != NONE; at = arms_[at].parent) path.push_back(arms_[at].step);
    std::reverse(path.begin(), path.end());
    return path;
  }

 private:
  std::vector<Settled> arms_;
  std::vector<uint32_t> order_;   // arms by `before`
  std::vector<uint32_t> holder_;  // per arm: the nearest arm whose text holds it, by texts
  bool nested_ = true;            // every two arms' texts nest or lie apart
};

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

// The part an access writes.
Part part_of(const rule::DesignCx& cx, const Access& a) {
  if (a.whole) return {};
  const Record& r = cx.prepared.drivers;
  const std::pair<uint64_t, uint64_t> key{order(a.driver), place_of(a.span)};
  const Written* w = find(r.written, key, [](const Written& x) { return std::pair{order(x.driver), x.place}; });
  if (!w) return Part{false, {}};
  Part part{true, {}};
  const hir::Hir& h = cx.hir();
  for (uint32_t i = w->first; i < w->first + w->count; ++i)
    part.pieces.push_back({h[r.pieces[i].field], r.pieces[i].index});
  return part;
}

// The variable's name with the part: `s.a[0]`.
std::string named(std::string_view name, const Part& p) {
  std::string out = cut(name);
  for (const Part::Piece& piece : p.pieces)
    out += piece.field.empty() ? fmt::format("[{}]", piece.index) : fmt::format(".{}", cut(piece.field));
  return out;
}

bool overlap(const Part& a, const Part& b) {
  if ((a.known && a.pieces.empty()) || (b.known && b.pieces.empty())) return true;
  if (!a.known || !b.known) return false;
  const size_t n = std::min(a.pieces.size(), b.pieces.size());
  return std::equal(a.pieces.begin(), a.pieces.begin() + static_cast<ptrdiff_t>(n), b.pieces.begin());
}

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
  // The writes by a hash of their part and steps: a driver may write one
  // variable in each of thousands of arms.
  std::unordered_multimap<uint64_t, uint32_t> by_hash;

  // Appends the write unless one of the same part and steps is there.
  void add(Write w) {
    uint64_t key = w.part.known ? 1 : 2;
    auto mix = [&](uint64_t v) { key = (key ^ v) * 0x9E3779B97F4A7C15ull; };
    for (const Part::Piece& p : w.part.pieces) {
      mix(vemra_sema::table::hash(p.field));
      mix(static_cast<uint64_t>(p.index));
    }
    for (const Step& s : w.steps) mix(uint64_t{s.at} << 32 ^ uint64_t{s.scope} * 31 ^ s.arm);
    auto [from, to] = by_hash.equal_range(key);
    for (; from != to; ++from)
      if (writes[from->second].part == w.part && writes[from->second].steps == w.steps) return;
    by_hash.emplace(key, static_cast<uint32_t>(writes.size()));
    writes.push_back(std::move(w));
  }
};

// Whether two ways to a write are built together. Taking as given that
// each arm on them is built for some values of the parameters, they are
// when neither passes an arm the other's arms exclude, and one passes no
// arm the other does not (one way lies on the other), or what holds in the
// arms each passes alone provably holds together: one's conditions imply
// the other's, or all of them are about one expression whose ranges meet.
// Arms of separate constructs whose conditions are about different
// expressions are never taken to be built together: one parameter may be
// derived from the other so that they never are.
class Exclusion {
 public:
  explicit Exclusion(const rule::DesignCx& cx)
      : record_(cx.prepared.drivers), judge_(record_.nodes, cx.hir(), cx.answers) {}

  bool together(const Path& a, const Path& b) const {
    if (apart(a, b)) return false;
    std::vector<conditions::Fact> alone_a, alone_b;
    auto alone = [&](const Path& p, const Path& q, std::vector<conditions::Fact>& out, bool& any) {
      for (const Step& x : p) {
        if (x.arm == LOOP || std::find(q.begin(), q.end(), x) != q.end()) continue;
        any = true;
        const Holds* at = holds_at(x);
        if (!at || !at->exact) return false;
        out.insert(out.end(), record_.facts.begin() + at->first, record_.facts.begin() + at->first + at->count);
      }
      return true;
    };
    bool any_a = false, any_b = false;
    const bool exact_a = alone(a, b, alone_a, any_a), exact_b = alone(b, a, alone_b, any_b);
    if (!any_a || !any_b) return true;
    if (!exact_a || !exact_b) return false;
    if (judge_.implies(alone_a, alone_b) || judge_.implies(alone_b, alone_a)) return true;
    std::vector<conditions::Fact> both = std::move(alone_a);
    both.insert(both.end(), alone_b.begin(), alone_b.end());
    return judge_.meet_on_one(both);
  }

 private:
  // Whether the two ways can never both be built: they pass different arms
  // of one construct, or arms whose conditions exclude each other.
  bool apart(const Path& a, const Path& b) const {
    for (const Step& x : a)
      for (const Step& y : b)
        if (x.at == y.at && x.scope == y.scope && x.arm != y.arm && x.arm != LOOP && y.arm != LOOP) return true;
    for (const Step& x : a)
      for (const Step& y : b)
        for (const conditions::Fact& f : facts(x))
          for (const conditions::Fact& g : facts(y))
            if (judge_.exclusive(f, g)) return true;
    return false;
  }

  const Holds* holds_at(const Step& step) const {
    return find(record_.holds, step, [](const Holds& x) { return x.step; });
  }

  // What holds in the arm a step enters.
  std::span<const conditions::Fact> facts(const Step& step) const {
    if (step.arm == LOOP) return {};
    const Holds* at = holds_at(step);
    if (!at) return {};
    return {record_.facts.data() + at->first, at->count};
  }

  const Record& record_;
  conditions::Judge judge_;
};

bool sequential(const Placed& p) {
  return p.keyword == SyntaxKind::ALWAYS_COMB_KW || p.keyword == SyntaxKind::ALWAYS_FF_KW ||
         p.keyword == SyntaxKind::ALWAYS_LATCH_KW;
}

// Two writes, one of each driver, that are built together and cover a
// common part; none when the drivers may share the variable.
std::optional<std::pair<const Write*, const Write*>> conflict(const Record& record, const Exclusion& exclusion,
                                                              const Driving& a, const Driving& b) {
  const Placed* pa = placed_of(record, a.driver);
  const Placed* pb = placed_of(record, b.driver);
  if (!pa || !pb) return std::nullopt;
  // Plain always, initial and final blocks may share a variable.
  if (a.driver.tag() == Driver::Tag::Process && b.driver.tag() == Driver::Tag::Process && !sequential(*pa) &&
      !sequential(*pb))
    return std::nullopt;
  for (const Write& x : a.writes)
    for (const Write& y : b.writes)
      if (overlap(x.part, y.part) && exclusion.together(x.steps, y.steps)) return std::pair{&x, &y};
  return std::nullopt;
}

// How many times a loop generate builds its body, when its header says so
// plainly: one variable of the file from a literal, compared with a literal
// or a local parameter set to one.
std::optional<uint64_t> iterations(const rule::DesignCx& cx, const Loop& loop) {
  if (!loop.plain) return std::nullopt;
  const Record& record = cx.prepared.drivers;
  const Resolution r = cx.answers(loop.variable);
  if (!r.is(Resolution::Tag::Symbol) || r.ref().file != cx.file) return std::nullopt;
  std::optional<uint64_t> first;
  using Genvar = std::pair<hir::SymbolId, int64_t>;
  if (const Genvar* g = find(record.genvars, r.ref().symbol, [](const Genvar& x) { return x.first; }))
    first = static_cast<uint64_t>(g->second);
  for (uint32_t i = loop.first; i < loop.first + loop.count; ++i) {
    const Init& init = record.inits[i];
    if (cx.answers(init.target) == r)
      first = init.value ? std::optional<uint64_t>(static_cast<uint64_t>(*init.value)) : std::nullopt;
  }
  if (!first) return std::nullopt;
  const uint64_t a = *first, b = static_cast<uint64_t>(loop.last);
  switch (loop.op) {
    case SyntaxKind::LT: return b > a ? b - a : 0;
    case SyntaxKind::LT_EQ: return b >= a ? b - a + 1 : 0;
    case SyntaxKind::GT: return a > b ? a - b : 0;
    case SyntaxKind::GT_EQ: return a >= b ? a - b + 1 : 0;
    default: return std::nullopt;
  }
}

bool inside(const hir::Hir& h, hir::ScopeId scope, hir::ScopeId outer) {
  for (std::optional<hir::ScopeId> s = scope; s; s = h[*s].parent)
    if (*s == outer) return true;
  return false;
}

}  // namespace

void undriven_signal(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  const std::vector<bool>& read = cx.read;
  const std::vector<bool>& written = cx.written;
  for (const unused::Declared& d : unused::declared(cx, unused::undriven_candidate)) {
    const uint32_t i = hir::index(d.symbol);
    if (written[i]) continue;
    const hir::Symbol& s = h[d.symbol];
    const bool output = s.kind.is<SymbolKind::Port>();
    if (!output && !read[i]) continue;  // nothing reads it either: unused-signal's
    const std::string_view name = h[s.name];
    // A bind into its definition may connect it to an output of its own.
    if (cx.expanded(h[s.span]) || cx.linter.maybe_used(cx.file, name) || cx.linter.bound(cx.file, d.definition, name))
      continue;
    cx.report(h[s.span], output ? fmt::format("output `{}` is never driven", cut(name))
                                : fmt::format("signal `{}` is read and never written", cut(name)));
  }
}

void multiple_drivers(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  const Record& record = cx.prepared.drivers;
  // A connection to a `ref` port drives nothing: the instance shares the
  // variable, and whatever writes the port inside writes it there.
  auto drives = [&](const Access& a) {
    return a.write && a.certain && counted(a.driver) && !(a.reference && a.driver.tag() == Driver::Tag::Instance) &&
           a.target.file == cx.file && single_driver(h[a.target.symbol]);
  };
  if (std::none_of(cx.accesses.begin(), cx.accesses.end(), drives)) return;

  // The drivers of each variable, variables in the order of their first
  // counted write.
  struct Target {
    hir::SymbolId symbol;
    std::vector<Driving> drivers;
  };
  std::vector<Target> targets;
  std::unordered_map<uint32_t, size_t> target_at;
  std::unordered_map<uint32_t, ProcessArms> arms;  // per process statement
  for (const Access& a : cx.accesses) {
    if (!drives(a)) continue;
    auto [at, fresh] = target_at.try_emplace(hir::index(a.target.symbol), targets.size());
    if (fresh) targets.push_back({a.target.symbol, {}});
    std::vector<Driving>& drivers = targets[at->second].drivers;
    auto same = std::find_if(drivers.begin(), drivers.end(), [&](const Driving& d) { return d.driver == a.driver; });
    if (same == drivers.end()) same = drivers.insert(drivers.end(), Driving{a.driver, {}, {}});
    const Placed* placed = placed_of(record, a.driver);
    Write w{a.span, part_of(cx, a), placed ? path_of(record, *placed) : Path{}};
    if (a.driver.tag() == Driver::Tag::Process) {
      auto of = arms.find(a.driver.payload());
      if (of == arms.end()) of = arms.emplace(a.driver.payload(), ProcessArms(cx, a.driver.payload())).first;
      for (const Step& s : of->second.around(a.span)) w.steps.push_back(s);
    }
    same->add(std::move(w));
  }

  const Exclusion exclusion(cx);
  // A write of the variable, or of a fixed part of it, that a loop generate
  // known to run more than once builds in every iteration, where the
  // variable is declared outside the loop: the first such write, or null.
  auto every_iteration = [&](const Target& t, const Driving& d) -> const Write* {
    const Placed* placed = placed_of(record, d.driver);
    if (!placed || (d.driver.tag() == Driver::Tag::Process && !sequential(*placed))) return nullptr;
    for (const Write& w : d.writes) {
      if (!w.part.known) continue;
      for (size_t i = w.steps.size(); i-- > 0 && w.steps[i].arm == LOOP;) {
        const Step& s = w.steps[i];
        const Loop* loop = find(record.loops, s, [](const Loop& x) { return Step{x.at, x.scope, LOOP}; });
        if (!loop) vemra_text::fatal::internal_error("a loop generate that multiple-drivers did not record");
        using Declared = std::pair<hir::SymbolId, hir::ScopeId>;
        const Declared* declared = find(record.declared, t.symbol, [](const Declared& x) { return x.first; });
        if (!declared || inside(h, declared->second, loop->body)) continue;
        // Once per iteration is twice only when there are two.
        const std::optional<uint64_t> n = iterations(cx, *loop);
        if (n && *n > 1) return &w;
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
                                         named(h[s.name], w->part), what(h, record, second.driver)));
          return;
        }
        for (size_t a = 0; a < b; ++a) {
          const Driving& first = t.drivers[a];
          const auto writes = conflict(record, exclusion, first, second);
          if (!writes) continue;
          // The part both write: the wider of the two.
          const Part& x = writes->first->part;
          const Part& y = writes->second->part;
          const Part& common = x.pieces.size() <= y.pieces.size() ? x : y;
          cx.report(writes->second->span, fmt::format("`{}` is driven by {} and by {}", named(h[s.name], common),
                                                      what(h, record, first.driver), what(h, record, second.driver)))
              .label(writes->first->span, "driven here first");
          return;
        }
      }
    }();
  }
}

}  // namespace vemra_lint::rules::drivers

namespace vemra_lint::rules::drivers {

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

Record prepare(const rule::PrepareCx& cx) {
  Record out;
  if (!cx.enabled("multiple-drivers")) return out;
  const hir::Hir& h = cx.hir;
  // The places where a driver may write, once the design is built, a
  // variable of the file that one driver at most may write: a target the
  // design decides may be one, and so may any that `.*` reaches.
  struct At {
    Driver driver;
    uint64_t place;
    bool whole;  // every write there is of the whole name: its part is never asked for
    std::pair<uint64_t, uint64_t> key() const { return {order(driver), place}; }
  };
  std::vector<At> writes;
  for (const Recorded& r : cx.accesses) {
    if (!r.may_write() || !r.may_be_certain() || !counted(r.driver)) continue;
    const bool own = r.target.is(Resolution::Tag::Symbol) && r.target.ref().file == cx.file &&
                     single_driver(h[r.target.ref().symbol]);
    if (r.wildcards || r.target.is(Resolution::Tag::Pending) || own)
      writes.push_back({r.driver, place_of(r.span), r.whole});
  }
  if (writes.empty()) return out;
  std::sort(writes.begin(), writes.end(), [](const At& a, const At& b) { return a.key() < b.key(); });
  size_t kept = 0;
  for (size_t i = 0; i < writes.size(); ++i)
    if (kept > 0 && writes[kept - 1].key() == writes[i].key()) writes[kept - 1].whole &= writes[i].whole;
    else writes[kept++] = writes[i];
  writes.erase(writes.begin() + static_cast<ptrdiff_t>(kept), writes.end());

  Placements placements;
  Path path;
  place(h, hir::FILE_SCOPE, path, placements);
  Parts parts(h);
  std::vector<Step> steps, loops;  // those whose facts, and the loops, the rule may ask for
  for (size_t i = 0; i < writes.size(); ++i) {
    const Driver d = writes[i].driver;
    const uint64_t at = writes[i].place;
    if (i == 0 || !(writes[i - 1].driver == d)) {
      if (auto p = placements.find(d); p != placements.end()) {
        out.placed.push_back({d, static_cast<uint32_t>(out.paths.size()), static_cast<uint32_t>(p->second.path.size()),
                              p->second.keyword});
        for (const Step& s : p->second.path) {
          out.paths.push_back(s);
          (s.arm == LOOP ? loops : steps).push_back(s);
        }
      }
      if (d.tag() == Driver::Tag::Process) {
        const size_t before = out.arms.size();
        settled_arms(cx, hir::StmtId{d.payload()}, out);
        for (size_t a = before; a < out.arms.size(); ++a) steps.push_back(out.arms[a].step);
      }
    }
    const Parts::Part* part = writes[i].whole ? nullptr : parts.at(d, at);
    if (part && part->known) {
      out.written.push_back(
          {d, at, static_cast<uint32_t>(out.pieces.size()), static_cast<uint32_t>(part->pieces.size())});
      out.pieces.insert(out.pieces.end(), part->pieces.begin(), part->pieces.end());
    }
  }

  conditions::Reader reader(h, cx.names, out.nodes);
  Arms arms(h, reader);
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  for (const Step& s : steps) {
    const uint32_t first = static_cast<uint32_t>(out.facts.size());
    const bool exact = arms.holds(s, out.facts);
    if (out.facts.size() > first || exact)
      out.holds.push_back({s, first, static_cast<uint32_t>(out.facts.size()) - first, exact});
  }

  std::sort(loops.begin(), loops.end());
  loops.erase(std::unique(loops.begin(), loops.end()), loops.end());
  for (const Step& s : loops) out.loops.push_back(loop_of(cx, s, out.inits));
  if (!out.loops.empty()) {
    for (uint32_t s = 0; s < h.symbols.size(); ++s) {
      const auto* g = h.symbols[s].kind.as<SymbolKind::Genvar>();
      if (!g || !g->init) continue;
      const auto* l = h[*g->init].kind.as<hir::ExprKind::Literal>();
      if (const std::optional<int64_t> v = l ? conditions::literal_value(h[l->text]) : std::nullopt)
        out.genvars.emplace_back(hir::SymbolId{s}, *v);
    }
    // Where each such variable is declared; the last scope listing it, as
    // a symbol is listed once.
    std::vector<uint32_t> declared(h.symbols.size(), NONE);
    for (uint32_t s = 0; s < h.scopes.size(); ++s)
      for (const Member& m : h.members_of(hir::ScopeId{s}))
        if (const auto* sym = m.as<Member::Symbol>()) declared[hir::index(sym->id)] = s;
    for (uint32_t s = 0; s < declared.size(); ++s)
      if (declared[s] != NONE && single_driver(h.symbols[s]))
        out.declared.emplace_back(hir::SymbolId{s}, hir::ScopeId{declared[s]});
  }

  auto fit = [](auto&... v) { (v.shrink_to_fit(), ...); };
  fit(out.placed, out.paths, out.written, out.pieces, out.processes, out.arms, out.conditions, out.names, out.holds,
      out.facts, out.nodes, out.loops, out.inits, out.genvars, out.declared);
  return out;
}

}  // namespace vemra_lint::rules::drivers
