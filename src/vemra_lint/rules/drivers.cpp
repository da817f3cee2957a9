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

// One generate arm on the way to a driver: the if- or case-generate's
// position among its scope's members, that scope, and the arm's position.
struct Step {
  uint32_t member;
  hir::ScopeId scope;
  uint32_t arm;
  friend bool operator==(const Step&, const Step&) = default;
};

struct Placement {
  std::vector<Step> path;              // the enclosing generate arms, outermost first
  std::optional<SyntaxKind> keyword;  // a process's keyword
};

using Placements = std::unordered_map<Driver, Placement>;

// Records where every driver under the scope lies in the generate structure.
void place(const hir::Hir& h, hir::ScopeId scope, std::vector<Step>& path, Placements& out) {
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
        path.push_back({i, scope, a});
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
};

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
  // Different arms of one generate construct are never built together.
  const std::vector<Step>& x = pa->second.path;
  const std::vector<Step>& y = pb->second.path;
  const size_t n = std::min(x.size(), y.size());
  return std::equal(x.begin(), x.begin() + n, y.begin());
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
  for (const Access& a : cx.accesses) {
    if (!a.write || !a.certain || !counted(a.driver) || a.target.file != cx.file) continue;
    if (!single_driver(h[a.target.symbol])) continue;
    auto [at, fresh] = target_at.try_emplace(hir::index(a.target.symbol), targets.size());
    if (fresh) targets.push_back({a.target.symbol, {}});
    std::vector<Driving>& drivers = targets[at->second].drivers;
    auto same = std::find_if(drivers.begin(), drivers.end(), [&](const Driving& d) { return d.driver == a.driver; });
    if (same != drivers.end()) same->whole = same->whole || a.whole;
    else drivers.push_back({a.driver, a.whole, a.span});
  }

  if (std::none_of(targets.begin(), targets.end(), [](const Target& t) { return t.drivers.size() > 1; })) return;
  Placements placements;
  std::vector<Step> path;
  place(h, hir::FILE_SCOPE, path, placements);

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
