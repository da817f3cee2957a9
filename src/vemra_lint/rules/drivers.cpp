// Driver rules: signals read and never written, outputs never driven, and
// variables driven by two constructs that can act at once. They judge the
// reads and writes the access walk recorded for the file.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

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

// One arm on the way to a write: of a generate construct, the construct's
// position among its scope's members, that scope and the arm's position; of
// an if or case inside a process whose choice is settled when the design is
// built, the statement, IN_PROCESS and the arm's position.
struct Step {
  uint32_t at;
  uint32_t scope;
  uint32_t arm;
  friend bool operator==(const Step&, const Step&) = default;
};
constexpr uint32_t IN_PROCESS = UINT32_MAX;
using Path = std::vector<Step>;

struct Placement {
  Path path;                          // the enclosing generate arms, outermost first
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
      place(h, l->body, path, out);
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
    hir::visit(
        h[e].kind,
        hir::Cases{
            hir::Skip<K::Literal, K::Type>{},
            [&](const K::Name&) { named(); },
            [&](const K::Scoped&) { named(); },
            [&](const K::Member& m) { todo.push_back(m.base); },
            [&](const K::Unary& u) { todo.push_back(u.operand); },
            [&](const K::Binary& b) { todo.insert(todo.end(), {b.lhs, b.rhs}); },
            [&](const K::Conditional& c) { todo.insert(todo.end(), {c.cond, c.then, c.else_}); },
            [&](const K::Select& sel) {
              todo.insert(todo.end(), {sel.base, sel.index});
              if (sel.bound) todo.push_back(*sel.bound);
            },
            [&](const K::Cast& cast) { todo.insert(todo.end(), {cast.target, cast.operand}); },
            [&](const K::Concat& cat) {
              for (hir::ExprId i : h[cat.items]) todo.push_back(i);
            },
            [&](const K::Replication& rep) { todo.insert(todo.end(), {rep.count, rep.operand}); },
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
        });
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
    arms.push_back({h[*body].span, parent, {hir::index(at), IN_PROCESS, n}});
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

// One driver of one variable.
struct Driving {
  Driver driver;
  bool whole;
  Span first;  // its first counted write
  // The settled arms inside a process that its writes lie in, each set
  // once; empty for other drivers.
  std::vector<Path> arms = {};
};

// Whether one path is a prefix of the other, each the driver's generate
// path followed by the settled arms of one of its writes.
bool built_together(const Path& a, const Path& a_arms, const Path& b, const Path& b_arms) {
  auto at = [](const Path& x, const Path& y, size_t i) -> const Step& { return i < x.size() ? x[i] : y[i - x.size()]; };
  const size_t n = std::min(a.size() + a_arms.size(), b.size() + b_arms.size());
  for (size_t i = 0; i < n; ++i)
    if (!(at(a, a_arms, i) == at(b, b_arms, i))) return false;
  return true;
}

bool conflict(const Placements& placements, const Driving& a, const Driving& b) {
  if (!a.whole && !b.whole) return false;
  auto pa = placements.find(a.driver), pb = placements.find(b.driver);
  if (pa == placements.end() || pb == placements.end()) return false;
  auto sequential = [](const Placement& p) {
    return p.keyword == SyntaxKind::ALWAYS_COMB_KW || p.keyword == SyntaxKind::ALWAYS_FF_KW ||
           p.keyword == SyntaxKind::ALWAYS_LATCH_KW;
  };
  // Plain always, initial and final blocks may share a variable.
  if (a.driver.tag() == Driver::Tag::Process && b.driver.tag() == Driver::Tag::Process &&
      !sequential(pa->second) && !sequential(pb->second))
    return false;
  // Different arms of one generate construct, or of an if or case whose
  // choice the design's build settles, are never built together.
  static const std::vector<Path> NOWHERE = {Path{}};
  const std::vector<Path>& xs = a.arms.empty() ? NOWHERE : a.arms;
  const std::vector<Path>& ys = b.arms.empty() ? NOWHERE : b.arms;
  for (const Path& x : xs)
    for (const Path& y : ys)
      if (built_together(pa->second.path, x, pb->second.path, y)) return true;
  return false;
}

}  // namespace

void undriven_signal(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  std::vector<bool> read(h.symbols.size(), false), written(h.symbols.size(), false);
  for (const Access& a : cx.accesses) {
    if (a.target.file != cx.file) continue;
    if (a.read) read[hir::index(a.target.symbol)] = true;
    if (a.write) written[hir::index(a.target.symbol)] = true;
  }
  auto candidate = [](const hir::Symbol& s) {
    if (s.kind.is<SymbolKind::Variable>()) return true;
    if (const auto* n = s.kind.as<SymbolKind::Net>())
      return n->keyword != SyntaxKind::SUPPLY0_KW && n->keyword != SyntaxKind::SUPPLY1_KW &&
             n->keyword != SyntaxKind::TRI0_KW && n->keyword != SyntaxKind::TRI1_KW;
    const auto* p = s.kind.as<SymbolKind::Port>();
    return p && p->direction == SyntaxKind::OUTPUT_KW;
  };
  for (const SymbolRef& r : unused::declared(cx, candidate)) {
    const uint32_t i = hir::index(r.symbol);
    if (written[i]) continue;
    const hir::Symbol& s = h[r.symbol];
    const bool output = s.kind.is<SymbolKind::Port>();
    if (!output && !read[i]) continue;  // nothing reads it either: unused-signal's
    const std::string_view name = h[s.name];
    if (cx.expanded(s.span) || cx.linter.maybe_used(cx.file, name)) continue;
    cx.report(s.span, output ? fmt::format("output `{}` is never driven", name)
                             : fmt::format("signal `{}` is read and never written", name));
  }
}

void multiple_drivers(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  // The drivers of each variable, variables in the order of their first
  // counted write.
  struct Target {
    hir::SymbolId symbol;
    std::vector<Driving> drivers;
  };
  std::vector<Target> targets;
  std::unordered_map<uint32_t, size_t> target_at;
  auto drives = [&](const Access& a) {
    return a.write && a.certain && counted(a.driver) && a.target.file == cx.file && single_driver(h[a.target.symbol]);
  };
  for (const Access& a : cx.accesses) {
    if (!drives(a)) continue;
    auto [at, fresh] = target_at.try_emplace(hir::index(a.target.symbol), targets.size());
    if (fresh) targets.push_back({a.target.symbol, {}});
    std::vector<Driving>& drivers = targets[at->second].drivers;
    auto same = std::find_if(drivers.begin(), drivers.end(), [&](const Driving& d) { return d.driver == a.driver; });
    if (same != drivers.end()) same->whole = same->whole || a.whole;
    else drivers.push_back({a.driver, a.whole, a.span});
  }

  if (std::none_of(targets.begin(), targets.end(), [](const Target& t) { return t.drivers.size() > 1; })) return;
  Placements placements;
  Path path;
  place(h, hir::FILE_SCOPE, path, placements);

  // Where in its process each write of a variable with two drivers or more
  // lies among the settled arms.
  std::unordered_map<uint32_t, std::vector<Arm>> arms;  // per process statement
  for (const Access& a : cx.accesses) {
    if (!drives(a) || a.driver.tag() != Driver::Tag::Process) continue;
    Target& t = targets[target_at.at(hir::index(a.target.symbol))];
    if (t.drivers.size() < 2) continue;
    auto [of, fresh] = arms.try_emplace(a.driver.payload());
    if (fresh) of->second = settled_arms(cx, hir::StmtId{a.driver.payload()});
    Path in = arms_of(of->second, a.span);
    Driving& d = *std::find_if(t.drivers.begin(), t.drivers.end(), [&](const Driving& x) { return x.driver == a.driver; });
    if (std::find(d.arms.begin(), d.arms.end(), in) == d.arms.end()) d.arms.push_back(std::move(in));
  }

  for (const Target& t : targets) {
    const hir::Symbol& s = h[t.symbol];
    if (cx.expanded(s.span)) continue;
    [&] {
      for (size_t b = 1; b < t.drivers.size(); ++b)
        for (size_t a = 0; a < b; ++a) {
          const Driving& first = t.drivers[a];
          const Driving& second = t.drivers[b];
          if (!conflict(placements, first, second)) continue;
          cx.report(second.first, fmt::format("`{}` is driven by {} and by {}", h[s.name],
                                              what(h, placements, first.driver), what(h, placements, second.driver)))
              .label(first.first, "driven here first");
          return;
        }
    }();
  }
}

}  // namespace vemra_lint::rules::drivers
