// Unused-declaration rules: imports, parameters and signals nothing in the
// file uses. Use is judged from the file's resolved names and recorded
// reads; what other files may use is left to Linter::maybe_used.
#include "vemra_lint/rules/unused.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

namespace vemra_lint::rules::unused {

namespace hir = vemra_sema::hir;
using hir::Member;
using hir::SymbolKind;
using vemra_sema::resolve::Resolution;
using vemra_syntax::SyntaxKind;

namespace {

// The keyword of the definition whose body holds the scope, if any.
std::optional<SyntaxKind> definition_keyword(const hir::Hir& h, hir::ScopeId scope) {
  std::optional<hir::SymbolId> def = hir::enclosing_definition(h, scope);
  if (!def) return std::nullopt;
  return h[*def].kind.as<SymbolKind::Definition>()->keyword;
}

bool design_element(std::optional<SyntaxKind> keyword) {
  return keyword == SyntaxKind::MODULE_KW || keyword == SyntaxKind::INTERFACE_KW || keyword == SyntaxKind::PROGRAM_KW;
}

// The scope of a function or task that has nothing but its ports: a DPI
// import or another prototype, whose ports the foreign or later body uses,
// or an empty stub.
bool bodiless(const hir::Hir& h, hir::ScopeId scope) {
  const hir::Scope& s = h[scope];
  if (s.kind != hir::ScopeKind::Subroutine || !s.owner) return false;
  const auto* sub = h[*s.owner].kind.as<SymbolKind::Subroutine>();
  if (!sub || !sub->stmts.empty()) return false;
  for (const Member& m : h.members_of(scope)) {
    const auto* sym = m.as<Member::Symbol>();
    if (!sym || !h[sym->id].kind.is<SymbolKind::Port>()) return false;
  }
  return true;
}

// Reports each candidate nothing reads.
void never_read(rule::DesignCx& cx, bool (*keep)(const hir::Symbol&), bool parameters) {
  const hir::Hir& h = cx.hir();
  const std::vector<bool>& read = cx.read;
  for (const SymbolRef& r : declared(cx, keep)) {
    if (read[hir::index(r.symbol)] || excused(cx, r.symbol)) continue;
    const hir::Symbol& s = h[r.symbol];
    const std::string_view name = h[s.name];
    if (parameters) cx.report(h[s.span], fmt::format("parameter `{}` is never used", name));
    else cx.report(h[s.span], fmt::format("{} `{}` is never read", s.kind.is<SymbolKind::Port>() ? "input" : "signal", name));
  }
}

struct PairHash {
  size_t operator()(const std::pair<std::string_view, std::string_view>& p) const noexcept {
    const size_t a = std::hash<std::string_view>()(p.first);
    return a ^ (std::hash<std::string_view>()(p.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  }
};

}  // namespace

std::vector<SymbolRef> declared(const rule::DesignCx& cx, bool (*keep)(const hir::Symbol&)) {
  const hir::Hir& h = cx.hir();
  if (!cx.weighed_scopes) {
    // Only scopes in the body of a design element, and not of one whose
    // text is not fully known: what it holds may use or drive anything.
    // The same for each rule that asks, so worked out once per file.
    std::vector<hir::ScopeId>& weighed = cx.weighed_scopes.emplace();
    for (uint32_t s = 0; s < h.scopes.size(); ++s) {
      const hir::ScopeId scope{s};
      const std::optional<hir::SymbolId> def = hir::enclosing_definition(h, scope);
      if (!def) continue;
      const auto& element = *h[*def].kind.as<SymbolKind::Definition>();
      if (design_element(element.keyword) && element.unknown_text == UINT32_MAX && !bodiless(h, scope))
        weighed.push_back(scope);
    }
  }
  std::vector<SymbolRef> out;
  for (const hir::ScopeId scope : *cx.weighed_scopes) {
    for (const Member& m : h.members_of(scope))
      if (const auto* sym = m.as<Member::Symbol>())
        if (keep(h[sym->id])) out.push_back({cx.file, sym->id});
  }
  return out;
}

bool excused(const rule::DesignCx& cx, hir::SymbolId symbol) {
  const hir::Symbol& s = cx.hir()[symbol];
  const std::string_view name = cx.hir()[s.name];
  // No character outside ASCII lower-cases to a letter of "unused", so an
  // ASCII fold decides the test as a full Unicode one would.
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (folded.find("unused") != std::string::npos) return true;
  if (cx.expanded(cx.hir()[s.span])) return true;
  return cx.linter.maybe_used(cx.file, name);
}

void unused_signal(rule::DesignCx& cx) {
  never_read(
      cx,
      [](const hir::Symbol& s) {
        if (s.kind.is<SymbolKind::Net>() || s.kind.is<SymbolKind::Variable>()) return true;
        const auto* p = s.kind.as<SymbolKind::Port>();
        return p && p->direction == SyntaxKind::INPUT_KW;
      },
      false);
}

void unused_parameter(rule::DesignCx& cx) {
  never_read(cx, [](const hir::Symbol& s) { return s.kind.is<SymbolKind::Parameter>(); }, true);
}

void unused_import(rule::DesignCx& cx) {
  const hir::Hir& h = cx.hir();
  const auto& design = cx.linter.design();
  if (std::none_of(h.members.begin(), h.members.end(), [](const Member& m) { return m.is<Member::Import>(); })) return;

  // What the file uses from packages through imports: (package, member)
  // pairs, and the packages named by any of them.
  std::unordered_set<std::pair<std::string_view, std::string_view>, PairHash> used;
  std::unordered_set<std::string_view> used_packages;
  auto use = [&](Resolution r) {
    if (!r.is(Resolution::Tag::Symbol)) return;
    std::optional<std::string_view> package = cx.linter.package_of(r.ref());
    if (!package) return;
    used.emplace(*package, design.file(r.ref().file).name_of(r.ref().symbol));
    used_packages.insert(*package);
  };
  for (uint32_t e = 0; e < h.exprs.size(); ++e)
    if (h.exprs[e].kind.is<hir::ExprKind::Name>()) use(cx.names.at(hir::ExprId{e}));
  for (const auto& l : cx.names.loose) use(l.resolution);

  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    const hir::ScopeId scope{s};
    const std::optional<SyntaxKind> keyword = definition_keyword(h, scope);
    if (!design_element(keyword) && keyword != SyntaxKind::PACKAGE_KW) continue;
    const std::span<const Member> members = h.members_of(scope);
    for (const Member& m : members) {
      const hir::Import* import = hir::import_of(h, m);
      if (!import || import->export_) continue;
      const std::string_view package = h[import->package];
      // Passed on by an export of the same scope.
      const bool exported = std::any_of(members.begin(), members.end(), [&](const Member& other) {
        const hir::Import* e = hir::import_of(h, other);
        return e && e->export_ && (h[e->package] == package || h[e->package] == "*");
      });
      if (exported) continue;
      // Packages the design cannot see whole.
      std::optional<SymbolRef> def = design.package(package);
      if (!def || design.duplicate_package(package)) continue;
      const auto* body = design.symbol(*def).kind.as<SymbolKind::Definition>();
      if (!body) continue;
      const auto inside = design.file(def->file).members_of(body->scope);
      if (std::any_of(inside.begin(), inside.end(), [](const Member& x) { return x.is<Member::Opaque>(); })) continue;

      if (import->item) {
        if (cx.expanded(h[import->item_span])) continue;
        const std::string_view item = h[*import->item];
        if (!used.contains({package, item}))
          cx.report(h[import->item_span], fmt::format("`{}::{}` is imported and never used", package, item));
      } else {
        if (cx.expanded(h[import->package_span])) continue;
        if (!used_packages.contains(package))
          cx.report(h[import->package_span], fmt::format("nothing imported from `{}` is used", package));
      }
    }
  }
}

}  // namespace vemra_lint::rules::unused

namespace vemra_lint::rules::unused {

Record prepare(const rule::PrepareCx&) { return {}; }

}  // namespace vemra_lint::rules::unused
