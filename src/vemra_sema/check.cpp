#include "vemra_sema/check.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "vemra_sema/diagnostics.hpp"
#include "vemra_sema/resolve.hpp"

namespace vemra_sema::check {

using hir::Arg;
using hir::Member;
using hir::SymbolKind;
using vemra_text::diagnostic::Severity;

namespace {

bool contains(const std::vector<std::string_view>& names, std::string_view n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// When elaboration builds a scope's instances only on a condition.
enum class Built : uint8_t {
  Always,
  InGenerate,  // the scope lies in a generate construct
  WithHolder,  // the scope's definition is instantiated only in generate constructs
};

void conditional_finding(Diagnostic& f) {
  f.severity = Severity::Warning;
  f.note(diagnostics::GENERATE_NOTE);
}

void instance(const design::Design& d, design::FileId file, hir::ScopeId scope, hir::SymbolId id, Built built,
              std::vector<Diagnostic>& out) {
  const bool generate = built != Built::Always;
  const hir::Hir& h = d.file(file);
  const SymbolKind::Instance& inst = *h[id].kind.as<SymbolKind::Instance>();
  const hir::Name& written = h[inst.definition];
  const std::string_view name = h[written.text];
  std::optional<design::SymbolRef> def = d.instantiated(file, scope, name);
  if (!def) {
    // Inside a generate construct an instance of a missing definition is
    // usual (a choice between alternatives); at the top of a definition
    // that only such a construct builds it is a fault wherever it is built.
    if (built == Built::InGenerate || d.opaque_name(name)) return;
    Diagnostic f = diagnostics::unknown_definition(name, h[written.span]);
    if (built == Built::WithHolder) conditional_finding(f);
    out.push_back(std::move(f));
    return;
  }
  const SymbolKind::Definition& target = *d.symbol(*def).kind.as<SymbolKind::Definition>();
  Instantiated takes = instantiated(d, *def);
  std::vector<Diagnostic> found;
  Takes ports{std::move(takes.ports), {}, "port", name, target.ports_known};
  ports.given(h, h[inst.ports], h[h[id].span], found);
  Takes params{std::move(takes.params), std::move(takes.locals), "parameter", name, target.params_known};
  params.given(h, h[inst.params], h[written.span], found);
  for (Diagnostic& f : found) {
    if (generate) conditional_finding(f);
    out.push_back(std::move(f));
  }
}

void import(const design::Design& d, const hir::Hir& h, const hir::Import& i, std::vector<Diagnostic>& out) {
  const std::string_view package = h[i.package];
  if (package == "*") return;
  if (d.package(package)) {
    if (!i.item) return;
    const std::string_view item = h[*i.item];
    if (d.member_of(package, item, 0).is(resolve::Resolution::Tag::Undeclared))
      out.push_back(diagnostics::not_in_package(package, item, h[i.item_span]));
    return;
  }
  // The language's own package is known without a declaration.
  if (package == design::BUILTIN_PACKAGE || d.opaque_name(package)) return;
  out.push_back(diagnostics::unknown_package(package, h[i.package_span]));
}

// Whether elaboration builds what the scope holds only on a condition: the
// scope lies in a generate construct, or in a definition that only such a
// construct instantiates.
Built built(const design::Design& d, design::FileId file, hir::ScopeId scope) {
  const hir::Hir& h = d.file(file);
  if (hir::in_generate(h, scope)) return Built::InGenerate;
  std::optional<hir::SymbolId> holder = hir::enclosing_definition(h, scope);
  return holder && d.conditional({file, *holder}) ? Built::WithHolder : Built::Always;
}

}  // namespace

void Takes::given(const hir::Hir& h, std::span<const Arg> list, Span count_at, std::vector<Diagnostic>& out) const {
  uint64_t positional = 0;
  for (const Arg& a : list) positional += a.is<Arg::Ordered>();
  if (complete && positional > names.size())
    out.push_back(diagnostics::too_many(positional, kind, definition, names.size(), count_at));

  struct First {
    std::string_view name;
    Span span;
  };
  std::vector<First> seen;
  for (const Arg& a : list) {
    const hir::Name* n = nullptr;
    if (const Arg::Named* named = a.as<Arg::Named>()) n = &named->name;
    else if (const Arg::Implicit* implicit = a.as<Arg::Implicit>()) n = &implicit->name;
    if (!n) continue;
    const std::string_view text = h[n->text];
    auto first = std::find_if(seen.begin(), seen.end(), [&](const First& f) { return f.name == text; });
    if (first != seen.end()) {
      out.push_back(diagnostics::connected_twice(kind, text, h[n->span], first->span));
      continue;
    }
    seen.push_back({text, h[n->span]});
    if (contains(names, text)) continue;
    if (contains(locals, text)) out.push_back(diagnostics::local_parameter(text, definition, h[n->span]));
    else if (complete) out.push_back(diagnostics::unknown_connection(definition, kind, text, h[n->span]));
  }
}

Instantiated instantiated(const design::Design& d, design::SymbolRef definition) {
  const hir::Hir& h = d.file(definition.file);
  const SymbolKind::Definition& def = *h[definition.symbol].kind.as<SymbolKind::Definition>();
  Instantiated out;
  for (hir::SymbolId p : h[def.ports]) out.ports.push_back(h.name_of(p));
  for (hir::SymbolId p : h[def.params]) {
    const SymbolKind::Parameter* param = h[p].kind.as<SymbolKind::Parameter>();
    if (param && !param->local) out.params.push_back(h.name_of(p));
  }
  for (const Member& m : h.members_of(def.scope)) {
    const Member::Symbol* s = m.as<Member::Symbol>();
    if (!s) continue;
    const SymbolKind::Parameter* param = h[s->id].kind.as<SymbolKind::Parameter>();
    if (param && param->local) out.locals.push_back(h.name_of(s->id));
  }
  return out;
}

namespace {

// The names that resolve to no declaration: a name, a package prefix, a
// package member, or an implicit `.p` connection.
void names(const design::Design& d, const hir::Hir& h, const resolve::Names& names, std::vector<Diagnostic>& out) {
  std::vector<bool> prefix(h.exprs.size());
  for (const hir::Expr& e : h.exprs)
    if (const hir::ExprKind::Scoped* s = e.kind.as<hir::ExprKind::Scoped>()) prefix[hir::index(s->prefix)] = true;
  for (uint32_t i = 0; i < h.exprs.size(); ++i) {
    if (!names.resolutions[i].is(resolve::Resolution::Tag::Undeclared)) continue;
    const hir::Expr& e = h.exprs[i];
    if (const hir::ExprKind::Name* n = e.kind.as<hir::ExprKind::Name>()) {
      const std::string_view text = h[n->text];
      if (prefix[i]) out.push_back(diagnostics::unknown_package(text, h[e.span]));
      else out.push_back(diagnostics::undeclared_name(text, h[e.span]));
    } else if (const hir::ExprKind::Scoped* s = e.kind.as<hir::ExprKind::Scoped>()) {
      const hir::Name& member = h[s->member];
      if (const hir::ExprKind::Name* p = h[s->prefix].kind.as<hir::ExprKind::Name>())
        out.push_back(diagnostics::not_in_package(h[p->text], h[member.text], h[member.span]));
      else if (h[s->prefix].kind.is<hir::ExprKind::System>())  // $unit::x
        out.push_back(diagnostics::undeclared_name(h[member.text], h[member.span]));
    }
  }
  // What `.*` connects: a port with no signal of its name in scope.
  for (uint32_t i = 0; i < h.symbols.size(); ++i) {
    const hir::SymbolId id{i};
    const std::span<const resolve::Wildcard> reached = names.wildcards_of(id);
    if (reached.empty()) continue;
    std::optional<Span> star;
    bool positional = false;
    for (const Arg& a : h[h[id].kind.as<SymbolKind::Instance>()->ports]) {
      if (const Arg::Wildcard* w = a.as<Arg::Wildcard>(); w && !star) star = h[w->span];
      positional |= a.is<Arg::Ordered>();
    }
    // Beside positional entries (which it may not be mixed with) which port
    // `.*` reaches is not known.
    if (positional || !star) continue;
    for (const resolve::Wildcard& w : reached)
      if (w.resolution.is(resolve::Resolution::Tag::Undeclared))
        out.push_back(diagnostics::undeclared_name(d.file(w.port.file).name_of(w.port.symbol), *star)
                          .note(diagnostics::WILDCARD_NOTE));
  }
  for (const resolve::Loose& l : names.loose)
    if (l.resolution.is(resolve::Resolution::Tag::Undeclared)) out.push_back(diagnostics::undeclared_name(h[l.name], l.span));
}

// What a construct that may declare any name is, as the reason a scope
// holding it is not fully checked.
std::string_view unread(hir::Kept k) {
  switch (k) {
    case hir::Kept::Text: return "text is kept as written";
    case hir::Kept::Macro: return "a macro used here is not defined";
    case hir::Kept::Include: return "an included file was not read";
    default: return "";
  }
}

// Whether the scope holding the construct should say that it is not fully
// checked: text nothing reads. Constructs the analysis passes over on
// purpose are not worth a warning of their own.
bool worth_saying(hir::Kept k) { return k == hir::Kept::Text || k == hir::Kept::Macro || k == hir::Kept::Include; }

std::string_view keyword_word(vemra_syntax::SyntaxKind k) {
  switch (k) {
    case vemra_syntax::SyntaxKind::INTERFACE_KW: return "interface";
    case vemra_syntax::SyntaxKind::PROGRAM_KW: return "program";
    case vemra_syntax::SyntaxKind::PACKAGE_KW: return "package";
    case vemra_syntax::SyntaxKind::FUNCTION_KW: return "function";
    case vemra_syntax::SyntaxKind::TASK_KW: return "task";
    default: return "module";
  }
}

// The scope as a user names it: its nearest named enclosing construct.
std::string scope_phrase(const hir::Hir& h, hir::ScopeId scope) {
  for (std::optional<hir::ScopeId> s = scope; s; s = h[*s].parent) {
    const hir::Scope& sc = h[*s];
    if (!sc.owner) continue;
    const SymbolKind& k = h[*sc.owner].kind;
    const std::string_view name = h.name_of(*sc.owner);
    if (const auto* def = k.as<SymbolKind::Definition>())
      return fmt::format("in {} `{}`", keyword_word(def->keyword), name);
    if (const auto* sub = k.as<SymbolKind::Subroutine>())
      return fmt::format("in {} `{}`", keyword_word(sub->keyword), name);
    if (k.is<SymbolKind::Block>()) return fmt::format("in block `{}`", name);
  }
  return "at file level";
}

// Once per scope that holds text which may declare any name, or imports a
// package the design declares more than once, so that an undeclared name
// there goes unreported: say so, at the first such text or import.
void unchecked(const design::Design& d, const hir::Hir& h, std::vector<Diagnostic>& out) {
  struct First {
    Span at;
    std::string why;
  };
  std::vector<std::optional<First>> first(h.scopes.size());
  for (uint32_t s = 0; s < h.scopes.size(); ++s)
    for (const Member& m : h.members_of(hir::ScopeId{s})) {
      if (const Member::Opaque* o = m.as<Member::Opaque>(); o && worth_saying(o->kept)) {
        first[s] = First{h[o->span], std::string(unread(o->kept))};
        break;
      }
      // Which of the packages an import reads is not known.
      if (const hir::Import* i = hir::import_of(h, m); i && d.duplicate_package(h[i->package])) {
        first[s] = First{h[i->package_span], fmt::format("package `{}` is declared more than once", h[i->package])};
        break;
      }
    }
  auto statements = [&](hir::ScopeId scope, hir::List<hir::StmtId> list) {
    for (hir::StmtId id : h[list]) {
      const hir::StmtKind::Opaque* o = h[id].kind.as<hir::StmtKind::Opaque>();
      if (!o || !worth_saying(o->kept)) continue;
      std::optional<First>& f = first[hir::index(scope)];
      if (!f || h[h[id].span].start < f->at.start) f = First{h[h[id].span], std::string(unread(o->kept))};
      return;
    }
  };
  for (const hir::Stmt& st : h.stmts)
    if (const auto* b = st.kind.as<hir::StmtKind::Block>()) statements(b->scope, b->stmts);
  for (const hir::Symbol& sym : h.symbols)
    if (const auto* sub = sym.kind.as<SymbolKind::Subroutine>()) statements(sub->scope, sub->stmts);
  for (uint32_t s = 0; s < h.scopes.size(); ++s)
    if (first[s])
      out.push_back(diagnostics::unchecked_scope(scope_phrase(h, hir::ScopeId{s}), first[s]->why, first[s]->at));
}

}  // namespace

std::vector<Diagnostic> check(const design::Design& d, design::FileId file) {
  const hir::Hir& h = d.file(file);
  std::vector<Diagnostic> out;
  names(d, h, resolve::Resolver(d, file).run(), out);
  unchecked(d, h, out);
  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    const hir::ScopeId scope{s};
    std::optional<Built> when;
    for (const Member& m : h.members_of(scope)) {
      if (const Member::Symbol* sym = m.as<Member::Symbol>()) {
        if (!h[sym->id].kind.is<SymbolKind::Instance>()) continue;
        if (!when) when = built(d, file, scope);
        instance(d, file, scope, sym->id, *when, out);
      } else if (const hir::Import* i = hir::import_of(h, m)) {
        import(d, h, *i, out);
      }
    }
  }
  settle(out);
  return out;
}

void settle(std::vector<Diagnostic>& list) {
  // A finding is a large record: the sort orders positions, and each
  // finding moves once, into its place.
  std::vector<uint32_t> order(list.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    const Diagnostic& a = list[x];
    const Diagnostic& b = list[y];
    if (a.span.source != b.span.source) return vemra_text::span::raw(a.span.source) < vemra_text::span::raw(b.span.source);
    if (a.span.start != b.span.start) return a.span.start < b.span.start;
    return a.code.text() < b.code.text();
  });
  std::vector<Diagnostic> settled;
  settled.reserve(list.size());
  for (uint32_t i : order)
    if (settled.empty() || !(settled.back() == list[i])) settled.push_back(std::move(list[i]));
  list = std::move(settled);
}

}  // namespace vemra_sema::check
