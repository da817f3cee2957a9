// Unused-declaration rules: imports, parameters and signals nothing in the
// file uses. Use is judged from the file's resolved names and recorded
// reads; what other files may use is left to Linter::maybe_used.
#include "vemra_lint/rules/unused.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules::unused {

namespace hir = vemra_sema::hir;
using hir::Member;
using hir::SymbolKind;
using vemra_sema::resolve::Resolution;
using vemra_syntax::SyntaxKind;
// Names from the source: a message stays a line however long the name.
using vemra_text::utf8::cut;

namespace {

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

// What unused-signal weighs: nets, variables and inputs.
bool unread_signal(const hir::Symbol& s) {
  if (s.kind.is<SymbolKind::Net>() || s.kind.is<SymbolKind::Variable>()) return true;
  const auto* p = s.kind.as<SymbolKind::Port>();
  return p && p->direction == SyntaxKind::INPUT_KW;
}

bool unused_parameter_candidate(const hir::Symbol& s) { return s.kind.is<SymbolKind::Parameter>(); }

// Reports each candidate nothing reads.
void never_read(rule::DesignCx& cx, bool (*keep)(const hir::Symbol&), bool parameters) {
  const hir::Hir& h = cx.hir();
  const std::vector<bool>& read = cx.read;
  for (const Declared& d : declared(cx, keep)) {
    if (read[hir::index(d.symbol)] || excused(cx, d)) continue;
    const hir::Symbol& s = h[d.symbol];
    const std::string_view name = h[s.name];
    if (parameters) cx.report(h[s.span], fmt::format("parameter `{}` is never used", cut(name)));
    else
      cx.report(h[s.span],
                fmt::format("{} `{}` is never read", s.kind.is<SymbolKind::Port>() ? "input" : "signal", cut(name)));
  }
}

struct PairHash {
  size_t operator()(const std::pair<std::string_view, std::string_view>& p) const noexcept {
    const size_t a = std::hash<std::string_view>()(p.first);
    return a ^ (std::hash<std::string_view>()(p.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  }
};

}  // namespace

std::vector<Declared> declared(const rule::DesignCx& cx, bool (*keep)(const hir::Symbol&)) {
  const hir::Hir& h = cx.hir();
  std::vector<Declared> out;
  for (const Declared& d : cx.prepared.unused.declared)
    if (keep(h[d.symbol])) out.push_back(d);
  return out;
}

bool undriven_candidate(const hir::Symbol& s) {
  if (s.kind.is<SymbolKind::Variable>()) return true;
  if (const auto* n = s.kind.as<SymbolKind::Net>())
    return n->keyword != SyntaxKind::SUPPLY0_KW && n->keyword != SyntaxKind::SUPPLY1_KW &&
           n->keyword != SyntaxKind::TRI0_KW && n->keyword != SyntaxKind::TRI1_KW;
  const auto* p = s.kind.as<SymbolKind::Port>();
  return p && p->direction == SyntaxKind::OUTPUT_KW;
}

bool excused(const rule::DesignCx& cx, const Declared& d) {
  const hir::Symbol& s = cx.hir()[d.symbol];
  const std::string_view name = cx.hir()[s.name];
  // No character outside ASCII lower-cases to a letter of "unused", so an
  // ASCII fold decides the test as a full Unicode one would.
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (folded.find("unused") != std::string::npos) return true;
  if (cx.expanded(cx.hir()[s.span])) return true;
  return cx.linter.maybe_used(cx.file, name) || cx.linter.bound(cx.file, d.definition, name);
}

void unused_signal(rule::DesignCx& cx) { never_read(cx, unread_signal, false); }

void unused_parameter(rule::DesignCx& cx) { never_read(cx, unused_parameter_candidate, true); }

void unused_import(rule::DesignCx& cx) {
  const Record& record = cx.prepared.unused;
  if (record.imports.empty()) return;
  const hir::Hir& h = cx.hir();
  const auto& design = cx.linter.design();

  // What the file uses from packages through imports: (package, member)
  // pairs, and the packages named by any of them.
  std::unordered_set<std::pair<std::string_view, std::string_view>, PairHash> used;
  std::unordered_set<std::string_view> used_packages;
  for (const Resolution u : record.uses) {
    const Resolution r = cx.answers(u);
    if (!r.is(Resolution::Tag::Symbol)) continue;
    std::optional<std::string_view> package = cx.linter.package_of(r.ref());
    if (!package) continue;
    used.emplace(*package, design.file(r.ref().file).name_of(r.ref().symbol));
    used_packages.insert(*package);
  }

  for (const hir::ImportId id : record.imports) {
    const hir::Import& import = h[id];
    const std::string_view package = h[import.package];
    // Packages the design cannot see whole.
    std::optional<SymbolRef> def = design.package(package);
    if (!def || design.duplicate_package(package)) continue;
    if (!design.symbol(*def).kind.is<SymbolKind::Definition>() || cx.linter.opaque_package(*def)) continue;

    if (import.item) {
      const std::string_view item = h[*import.item];
      if (!used.contains({package, item}))
        cx.report(h[import.item_span], fmt::format("`{}::{}` is imported and never used", cut(package), cut(item)));
    } else if (!used_packages.contains(package)) {
      cx.report(h[import.package_span], fmt::format("nothing imported from `{}` is used", cut(package)));
    }
  }
}

}  // namespace vemra_lint::rules::unused

namespace vemra_lint::rules::unused {

Record prepare(const rule::PrepareCx& cx) {
  const bool signals = cx.enabled("unused-signal"), parameters = cx.enabled("unused-parameter"),
             undriven = cx.enabled("undriven-signal"), imports = cx.enabled("unused-import");
  Record out;
  if (!signals && !parameters && !undriven && !imports) return out;
  const hir::Hir& h = cx.hir;

  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    const hir::ScopeId scope{s};
    const std::optional<hir::SymbolId> def = hir::enclosing_definition(h, scope);
    if (!def) continue;
    const auto& element = *h[*def].kind.as<SymbolKind::Definition>();
    const std::span<const Member> members = h.members_of(scope);
    // Only scopes in the body of a design element, and not of one whose
    // text is not fully known: what it holds may use or drive anything.
    if ((signals || parameters || undriven) && design_element(element.keyword) && element.unknown_text == UINT32_MAX &&
        !bodiless(h, scope)) {
      for (const Member& m : members) {
        const auto* sym = m.as<Member::Symbol>();
        if (!sym) continue;
        const hir::Symbol& symbol = h[sym->id];
        if ((parameters && unused_parameter_candidate(symbol)) || (signals && unread_signal(symbol)) ||
            (undriven && undriven_candidate(symbol)))
          out.declared.push_back({sym->id, *def});
      }
    }
    if (imports && (design_element(element.keyword) || element.keyword == SyntaxKind::PACKAGE_KW)) {
      for (const Member& m : members) {
        const hir::Import* import = hir::import_of(h, m);
        if (!import || import->export_) continue;
        const std::string_view package = h[import->package];
        // Passed on by an export of the same scope.
        const bool exported = std::any_of(members.begin(), members.end(), [&](const Member& other) {
          const hir::Import* e = hir::import_of(h, other);
          return e && e->export_ && (h[e->package] == package || h[e->package] == "*");
        });
        if (exported || cx.expanded(h[import->item ? import->item_span : import->package_span])) continue;
        out.imports.push_back(m.as<Member::Import>()->id);
      }
    }
  }
  if (out.imports.empty()) return out;

  // A symbol of this file is a package's member only when a package of
  // this file declares it; most names stand for the file's own signals.
  auto in_package = [&](hir::SymbolId s) {
    return !cx.package_of.empty() && cx.package_of[hir::index(s)] != rule::PrepareCx::NO_PACKAGE;
  };
  auto use = [&](Resolution r) {
    if (r.is(Resolution::Tag::Symbol)) {
      if (r.ref().file == cx.file && !in_package(r.ref().symbol)) return;
    } else if (!r.is(Resolution::Tag::Pending)) {
      return;
    }
    out.uses.push_back(r);
  };
  for (uint32_t e = 0; e < h.exprs.size(); ++e)
    if (h.exprs[e].kind.is<hir::ExprKind::Name>()) use(cx.names.at(hir::ExprId{e}));
  for (const auto& l : cx.names.loose) use(l.resolution);
  // Each once: a file names the same few things over and over.
  auto key = [](Resolution r) {
    return r.is(Resolution::Tag::Symbol)
               ? std::tuple(r.tag(), static_cast<uint32_t>(r.ref().file), hir::index(r.ref().symbol))
               : std::tuple(r.tag(), r.question(), r.how());
  };
  std::sort(out.uses.begin(), out.uses.end(), [&](Resolution a, Resolution b) { return key(a) < key(b); });
  out.uses.erase(std::unique(out.uses.begin(), out.uses.end()), out.uses.end());
  out.uses.shrink_to_fit();
  return out;
}

}  // namespace vemra_lint::rules::unused
