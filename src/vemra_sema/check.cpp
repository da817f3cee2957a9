/*
 * Checks one file of a design in two steps that share a `Prepared` record. `prepare` reads the
 * file alone: it runs a first name pass, keeps findings it can already make, and records entries
 * for what only the design can decide (pending questions, `p::n` prefixes and members, `.*`
 * connections). It also records each scope's early imports and first opaque member, and each
 * instance with its connection ranges. `finish` replays those entries in order against the built
 * design, adds at most one unchecked-scope finding per scope, checks imports and instances in
 * scope order, then sorts and drops repeats. Indexes in `entries`, `items` and the from/count
 * ranges into `connections` must match the order in which `prepare` pushed them.
 */
#include "vemra_sema/check.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "vemra_sema/diagnostics.hpp"
#include "vemra_sema/resolve.hpp"
#include "vemra_sema/table.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_sema::check {

using hir::Arg;
using hir::Member;
using hir::SymbolKind;
using vemra_text::diagnostic::Severity;
using vemra_text::utf8::cut;

namespace {

// True only for a Definition symbol whose keyword is `package`; any other kind makes `as` return
// null and so gives false.
bool is_package(const hir::Symbol& s) {
  const SymbolKind::Definition* def = s.kind.as<SymbolKind::Definition>();
  return def && def->keyword == vemra_syntax::SyntaxKind::PACKAGE_KW;
}

// What `Design::instantiated` finds, from what the first step found in the file.
std::optional<design::SymbolRef> instantiated_by(const design::Design& d, design::FileId file,
                                                 hir::Opt<hir::SymbolId> local, std::string_view name) {
  // A definition that the file's own first pass found around the instance takes precedence;
  // otherwise the name is looked up across the design, which may find nothing.
  if (local) return design::SymbolRef{file, *local};
  return d.definition(name);
}

// Applied to every finding of an instance that elaboration may not build: it lowers the finding to
// a warning and adds the note that explains why.
void conditional_finding(Diagnostic& f) {
  f.severity = Severity::Warning;
  f.note(diagnostics::GENERATE_NOTE);
}

// The findings of one instance; `conditional` when elaboration builds it
// only on a condition.
void instance(const design::Design& d, design::FileId file, bool conditional, const Prepared& p,
              const Prepared::Instance& inst, std::vector<Diagnostic>& out) {
  const hir::Hir& h = d.file(file);
  const std::string_view name = h[inst.definition];
  std::optional<design::SymbolRef> def = instantiated_by(d, file, inst.local, name);
  if (!def) {
    // In a generate construct, or in a definition only such a construct
    // builds, a missing definition is a fault only if elaboration builds
    // the instance: a warning, at any depth alike.
    if (d.opaque_name(name)) return;
    Diagnostic f = diagnostics::unknown_definition(name, inst.written);
    if (conditional) conditional_finding(f);
    out.push_back(std::move(f));
    return;
  }
  // Assumes what was found is a Definition, as `instantiated` also does; its `ports_known` and
  // `params_known` flags decide whether surplus or unknown connections are reported.
  const SymbolKind::Definition& target = *d.symbol(*def).kind.as<SymbolKind::Definition>();
  Instantiated takes = instantiated(d, *def);
  const std::span<const Connection> connections = p.connections;
  // Findings are gathered here first so that the conditional downgrade can be applied to each one
  // before it is appended.
  std::vector<Diagnostic> found;
  // Port counts are reported at the instance's whole span and parameter counts at the written
  // definition name. Local parameters apply only to the parameter list, so the port list is given
  // an empty `locals`.
  Takes ports{std::move(takes.ports), {}, "port", name, target.ports_known};
  ports.given(h, inst.positional_ports, connections.subspan(inst.ports_from, inst.ports_count), inst.whole, found);
  Takes params{std::move(takes.params), std::move(takes.locals), "parameter", name, target.params_known};
  params.given(h, inst.positional_params, connections.subspan(inst.params_from, inst.params_count), inst.written,
               found);
  for (Diagnostic& f : found) {
    if (conditional) conditional_finding(f);
    out.push_back(std::move(f));
  }
}

// A known package with a named item reports the item only if the package does not declare it; a
// wildcard import of a known package passes. An unknown package is reported unless it is the
// builtin one or may be declared in opaque text.
void import(const design::Design& d, const hir::Hir& h, const hir::Import& i, std::vector<Diagnostic>& out) {
  const std::string_view package = h[i.package];
  // `*` as the package name returns at once, without any check.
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
bool conditional(const design::Design& d, design::FileId file, hir::ScopeId scope) {
  const hir::Hir& h = d.file(file);
  // The file's own generate nesting decides first. Otherwise the design decides whether it only
  // instantiates the enclosing definition conditionally; with no enclosing definition the result
  // is false.
  if (hir::in_generate(h, scope)) return true;
  std::optional<hir::SymbolId> holder = hir::enclosing_definition(h, scope);
  return holder && d.conditional({file, *holder});
}

}  // namespace

void Takes::given(const hir::Hir& h, uint64_t positional, std::span<const Connection> named, Span count_at,
                  std::vector<Diagnostic>& out) const {
  // Only a complete list reports surplus. For example, 3 positional entries against 2 names gives
  // too_many(3, kind, definition, 2) at `count_at`.
  if (complete && positional > names.size())
    out.push_back(diagnostics::too_many(positional, kind, definition, names.size(), count_at));

  // Positional counting is already done, so a list with no named connections needs nothing more.
  if (named.empty()) return;
  // Probed once per connection: an instance may connect thousands by name.
  enum class Known : uint8_t { Taken, Local };
  table::TextMap<Known> known;
  known.reserve(names.size() + locals.size());
  for (std::string_view n : names) known.insert(n, Known::Taken);
  for (std::string_view n : locals) known.insert(n, Known::Local);
  table::TextMap<Span> first;
  first.reserve(named.size());
  for (const Connection& c : named) {
    const std::string_view text = h[c.name];
    // The first connection of each name keeps its span. A later repeat is reported against that
    // first span and is not checked further, so `.a(x), .a(y)` gives a single connected_twice at
    // the second.
    if (auto [at, fresh] = first.insert(text, c.span); !fresh) {
      out.push_back(diagnostics::connected_twice(kind, text, c.span, *at));
      continue;
    }
    const Known* k = known.find(text);
    // Names the definition takes pass. A local parameter connected by name is reported even when
    // the list is incomplete; an unknown name is reported only when the list is complete.
    if (k && *k == Known::Taken) continue;
    if (k) out.push_back(diagnostics::local_parameter(text, definition, c.span));
    else if (complete) out.push_back(diagnostics::unknown_connection(definition, kind, text, c.span));
  }
}

// Ports come straight from the definition's port list, and parameters from its parameter list with
// local ones dropped. Local parameters are gathered separately, from the symbol members of the
// body scope.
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

// Marks an expression that belongs to no open `p::n`.
constexpr uint32_t NONE = UINT32_MAX;

// A connection list's connections by name, appended to `out`; returns how
// many entries are positional.
uint64_t connections(const hir::Hir& h, std::span<const Arg> list, std::vector<Connection>& out) {
  // For example, `(a, .b(x), .c)` counts 1 positional entry and appends `b` and `c`; a `.*` entry
  // is neither counted nor appended.
  uint64_t positional = 0;
  for (const Arg& a : list) {
    // The bool converts to 0 or 1, so this counts the Ordered entries.
    positional += a.is<Arg::Ordered>();
    if (const Arg::Named* named = a.as<Arg::Named>()) out.push_back({named->name.text, h[named->name.span]});
    else if (const Arg::Implicit* implicit = a.as<Arg::Implicit>())
      out.push_back({implicit->name.text, h[implicit->name.span]});
  }
  return positional;
}

// The names that may resolve to no declaration, in the order their
// findings are made: names and `p::n` by expression, then the ports `.*`
// connects, then the names held only as text.
void names(const hir::Hir& h, const design::Scopes& scopes, const resolve::Names& names, Prepared& p) {
  using Entry = Prepared::Entry;
  // Set for every expression that is the prefix of some `p::n`, so an undeclared bare name in that
  // position is reported as an unknown package rather than an undeclared name.
  std::vector<bool> prefix(h.exprs.size());
  for (const hir::Expr& e : h.exprs)
    if (const hir::ExprKind::Scoped* s = e.kind.as<hir::ExprKind::Scoped>()) prefix[hir::index(s->prefix)] = true;
  // A `p::n` left open speaks for its prefix and its member.
  std::vector<uint32_t> open(p.open.scoped.empty() ? 0 : h.exprs.size(), NONE);
  for (const resolve::Open::Scoped& o : p.open.scoped) {
    const hir::ExprKind::Scoped& s = *h[o.expr].kind.as<hir::ExprKind::Scoped>();
    const hir::Name& member = h[s.member];
    // The prefix expression and the whole `p::n` map to the same `scoped` index, so the walk emits
    // a Prefix entry at the prefix and a Member entry at the scoped expression.
    open[hir::index(s.prefix)] = open[hir::index(o.expr)] = static_cast<uint32_t>(p.scoped.size());
    p.scoped.push_back(
        {h[s.prefix].kind.as<hir::ExprKind::Name>()->text, member.text, h[h[s.prefix].span], h[member.span], o.prefix});
  }
  // Stores a finding made now together with an entry that points at it, so the finding keeps its
  // place among entries that are decided later.
  auto found = [&](Diagnostic f) {
    p.entries.push_back({Entry::Kind::Found, static_cast<uint32_t>(p.found.size()), {}, {}});
    p.found.push_back(std::move(f));
  };
  // Walks expressions in index order, which fixes the order of all expression entries.
  for (uint32_t i = 0; i < h.exprs.size(); ++i) {
    const hir::Expr& e = h.exprs[i];
    if (!open.empty() && open[i] != NONE) {
      const bool member = e.kind.is<hir::ExprKind::Scoped>();
      p.entries.push_back({member ? Entry::Kind::Member : Entry::Kind::Prefix, open[i], {}, {}});
      continue;
    }
    const resolve::Resolution r = names.resolutions[i];
    // Only a bare name may be left pending by the first pass; anything else stops with an internal
    // error.
    if (r.is(resolve::Resolution::Tag::Pending)) {
      const hir::ExprKind::Name* n = e.kind.as<hir::ExprKind::Name>();
      if (!n) vemra_text::fatal::internal_error("a first pass left open what is not a name");
      p.entries.push_back({prefix[i] ? Entry::Kind::Package : Entry::Kind::Name, r.question(), n->text, h[e.span]});
      continue;
    }
    // Any resolved result other than Undeclared needs no finding.
    if (!r.is(resolve::Resolution::Tag::Undeclared)) continue;
    if (const hir::ExprKind::Name* n = e.kind.as<hir::ExprKind::Name>()) {
      const std::string_view text = h[n->text];
      if (prefix[i]) found(diagnostics::unknown_package(text, h[e.span]));
      else found(diagnostics::undeclared_name(text, h[e.span]));
    } else if (const hir::ExprKind::Scoped* s = e.kind.as<hir::ExprKind::Scoped>()) {
      const hir::Name& member = h[s->member];
      // A `p::n` whose prefix is neither a name nor a system name gets no finding.
      if (const hir::ExprKind::Name* pn = h[s->prefix].kind.as<hir::ExprKind::Name>())
        found(diagnostics::not_in_package(h[pn->text], h[member.text], h[member.span]));
      else if (h[s->prefix].kind.is<hir::ExprKind::System>())  // $unit::x
        found(diagnostics::undeclared_name(h[member.text], h[member.span]));
    }
  }
  // What `.*` connects: a port with no signal of its name in scope, once
  // the design names the definition. By instance, each once.
  std::vector<resolve::Open::Wildcards> stars = std::move(p.open.wildcards);
  // The stable sort groups each instance's wildcard records together. The loop keeps only the last
  // record of each group, so every instance yields at most one Wildcard entry.
  std::stable_sort(stars.begin(), stars.end(),
                   [](const auto& a, const auto& b) { return hir::index(a.instance) < hir::index(b.instance); });
  for (size_t i = 0; i < stars.size(); ++i) {
    if (i + 1 < stars.size() && stars[i + 1].instance == stars[i].instance) continue;
    const SymbolKind::Instance& inst = *h[stars[i].instance].kind.as<SymbolKind::Instance>();
    std::optional<Span> star;
    bool positional = false;
    for (const Arg& a : h[inst.ports]) {
      // Keeps the span of the first `.*` if there is more than one.
      if (const Arg::Wildcard* w = a.as<Arg::Wildcard>(); w && !star) star = h[w->span];
      positional |= a.is<Arg::Ordered>();
    }
    // Beside positional entries (which it may not be mixed with) which port
    // `.*` reaches is not known.
    if (positional || !star) continue;
    const hir::Str definition = h[inst.definition].text;
    // `named_from` is taken before the append below, so the range covers exactly this instance's
    // named connections.
    Prepared::Wildcard w{stars[i].scope, definition, scopes.local_definition(h, stars[i].scope, h[definition]), *star,
                         static_cast<uint32_t>(p.connections.size())};
    // No Ordered entry was seen here, so only the named connections matter; the returned count is
    // zero.
    connections(h, h[inst.ports], p.connections);
    w.named_count = static_cast<uint32_t>(p.connections.size()) - w.named_from;
    p.entries.push_back({Entry::Kind::Wildcard, static_cast<uint32_t>(p.wildcards.size()), {}, {}});
    p.wildcards.push_back(w);
  }
  // Names held only as text come after every expression and wildcard entry.
  for (const resolve::Loose& l : names.loose) {
    if (l.resolution.is(resolve::Resolution::Tag::Pending))
      p.entries.push_back({Entry::Kind::Name, l.resolution.question(), l.name, l.span});
    else if (l.resolution.is(resolve::Resolution::Tag::Undeclared))
      found(diagnostics::undeclared_name(h[l.name], l.span));
  }
}

// The names left open, decided on the design.
void names(const design::Design& d, design::FileId file, Prepared& p, std::vector<Diagnostic>& out) {
  using Entry = Prepared::Entry;
  using Tag = resolve::Resolution::Tag;
  const hir::Hir& h = d.file(file);
  // One memo slot per question, filled on first use, so each question is answered at most once
  // however many entries share it; `at` throws on an index out of range.
  std::vector<resolve::Resolution> answered(p.open.questions.size(), resolve::Resolution::absent());
  // `p.open` is moved into the resolver and must not be read after this line.
  const resolve::Resolver answers(d, file, std::move(p.open));
  auto answer = [&](uint32_t q) {
    resolve::Resolution& r = answered.at(q);
    if (r.is(Tag::Absent)) r = answers.answer(q);
    return r;
  };
  // Whether `p` of a `p::n` names something of its scope rather than a
  // package.
  auto declared_here = [&](const Prepared::Scoped& sc) {
    const resolve::Resolution r = sc.prefix.is(Tag::Pending) ? answer(sc.prefix.question()) : sc.prefix;
    // A prefix that resolves to a symbol other than a definition makes `p::n` a path through that
    // symbol, not through a package, so neither Prefix nor Member reports it.
    return r.is(Tag::Symbol) && !d.symbol(r.ref()).kind.is<SymbolKind::Definition>();
  };
  for (const Entry& e : p.entries) {
    switch (e.kind) {
      // Each stored finding is moved out, so each Found entry must be replayed only once.
      case Entry::Kind::Found: out.push_back(std::move(p.found[e.at])); break;
      case Entry::Kind::Name:
        if (answer(e.at).is(Tag::Undeclared)) out.push_back(diagnostics::undeclared_name(h[e.text], e.span));
        break;
      case Entry::Kind::Package:
        if (answer(e.at).is(Tag::Undeclared)) out.push_back(diagnostics::unknown_package(h[e.text], e.span));
        break;
      case Entry::Kind::Prefix: {
        const Prepared::Scoped& sc = p.scoped[e.at];
        const std::string_view package = h[sc.package];
        // A package the design declares, or the builtin one, passes. Otherwise a report is made
        // only when the prefix was pending and the design answers Undeclared; a prefix recorded as
        // Unknown gives nothing.
        if (declared_here(sc) || d.package(package) || package == design::BUILTIN_PACKAGE) break;
        if (sc.prefix.is(Tag::Pending) && answer(sc.prefix.question()).is(Tag::Undeclared))
          out.push_back(diagnostics::unknown_package(package, sc.package_span));
        break;
      }
      case Entry::Kind::Member: {
        const Prepared::Scoped& sc = p.scoped[e.at];
        const std::string_view package = h[sc.package];
        // A package the design does not declare is left to the matching Prefix entry, so its
        // members are not reported as well.
        if (declared_here(sc) || !d.package(package)) break;
        if (d.member_of(package, h[sc.member], 0).is(Tag::Undeclared))
          out.push_back(diagnostics::not_in_package(package, h[sc.member], sc.member_span));
        break;
      }
      case Entry::Kind::Wildcard: {
        const Prepared::Wildcard& w = p.wildcards[e.at];
        std::optional<design::SymbolRef> def = instantiated_by(d, file, w.local, h[w.definition]);
        // An unknown definition is reported, if at all, by `instance`.
        if (!def) break;
        const hir::Hir& dh = d.file(def->file);
        table::TextMap<bool> named;
        named.reserve(w.named_count);
        // The connection names were recorded in this file and are read through `h`, while the
        // ports are read through `dh`, the definition's file.
        for (const Connection& c : std::span<const Connection>(p.connections).subspan(w.named_from, w.named_count))
          named.insert(h[c.name], true);
        for (hir::SymbolId port : dh[dh[def->symbol].kind.as<SymbolKind::Definition>()->ports]) {
          const std::string_view name = dh.name_of(port);
          // An explicit connection by name overrides `.*` for that port.
          if (named.contains(name)) continue;
          // The port name is looked up from the instance's scope outwards; only Undeclared is
          // reported, with the note that explains `.*`.
          if (answers.lookup(w.scope, name).is(Tag::Undeclared))
            out.push_back(diagnostics::undeclared_name(name, w.star).note(diagnostics::WILDCARD_NOTE));
        }
        break;
      }
    }
  }
}

// What a construct kept only as the names in it is.
std::string_view construct_word(vemra_syntax::SyntaxKind k) {
  using K = vemra_syntax::SyntaxKind;
  // Any design-unit kind is tested before the switch and reads as an unnamed definition.
  if (vemra_syntax::facts::DESIGN_UNITS.has(k)) return "a definition without a name";
  switch (k) {
    case K::PARAM_PORT_LIST: return "an entry of the parameter list";
    case K::PORT: return "a port without a name";
    case K::DECLARATOR: return "a declaration without a name";
    case K::ENUM_VARIANT: return "an enum constant without a name";
    case K::CLASS_DECL: return "a class without a name";
    case K::TYPEDEF: return "a typedef without a name";
    case K::FUNCTION_DECL: return "a function";
    case K::TASK_DECL: return "a task";
    case K::LET_DECL:
    case K::COVERGROUP_DECL:
    case K::PROPERTY_DECL:
    case K::SEQUENCE_DECL:
    case K::NETTYPE_DECL:
    case K::PARAM_DECL:
    case K::MODPORT: return "a declaration without a name";
    case K::CLOCKING_DECL: return "a clocking block";
    case K::LABELED_STMT: return "a labeled item";
    case K::INSTANTIATION: return "an instantiation";
    case K::INSTANCE: return "an instance without a name";
    case K::PROCEDURAL_BLOCK: return "a procedure";
    case K::CASE_STMT:
    case K::FOR_STMT: return "a generate construct";
    case K::CONSTRAINT_DECL:
    case K::CONSTRAINT_BLOCK:
    case K::CONSTRAINT_EXPR:
    case K::IMPLICATION:
    case K::SOLVE_BEFORE: return "a constraint";
    case K::COVERPOINT:
    case K::CROSS:
    case K::BINS: return "a coverage item";
    case K::CLOCKING_ITEM: return "a clocking item";
    case K::DIRECTIVE:
    case K::CONDITIONAL_REGION: return "a directive";
    case K::RANDSEQUENCE_STMT:
    case K::FOREACH_STMT:
    case K::WHILE_STMT:
    case K::DO_WHILE_STMT:
    case K::REPEAT_STMT:
    case K::FOREVER_STMT:
    case K::RETURN_STMT:
    case K::BREAK_STMT:
    case K::CONTINUE_STMT:
    case K::DISABLE_STMT:
    case K::WAIT_STMT:
    case K::EVENT_TRIGGER:
    case K::TIMING_STMT:
    case K::PROCEDURAL_ASSIGN: return "a statement outside a procedure";
    default: return "a construct";
  }
}

// What a construct that may declare any name is, as the reason a scope
// holding it is not fully checked.
std::string why_unread(hir::Kept k, vemra_syntax::SyntaxKind what) {
  // Only Construct depends on `what`; any Kept value not listed gives an empty reason.
  switch (k) {
    case hir::Kept::Text: return "text is kept as written";
    case hir::Kept::Macro: return "a macro used here is not defined";
    case hir::Kept::Include: return "an included file was not read";
    case hir::Kept::Construct: return fmt::format("{} is kept only as the names in it", construct_word(what));
    default: return "";
  }
}

std::string_view keyword_word(vemra_syntax::SyntaxKind k) {
  switch (k) {
    case vemra_syntax::SyntaxKind::INTERFACE_KW: return "interface";
    case vemra_syntax::SyntaxKind::PROGRAM_KW: return "program";
    case vemra_syntax::SyntaxKind::PACKAGE_KW: return "package";
    case vemra_syntax::SyntaxKind::CHECKER_KW: return "checker";
    case vemra_syntax::SyntaxKind::FUNCTION_KW: return "function";
    case vemra_syntax::SyntaxKind::TASK_KW: return "task";
    // Any other keyword, module among them, reads as "module".
    default: return "module";
  }
}

// The scope as a user names it: its nearest named enclosing construct.
std::string scope_phrase(const hir::Hir& h, hir::ScopeId scope) {
  // Walks outwards through parents, skipping scopes with no owner and owners that are not
  // definitions, subroutines or blocks. For example, a scope inside function `f` in module `m`
  // gives "in function `f`".
  for (std::optional<hir::ScopeId> s = scope; s; s = h[*s].parent) {
    const hir::Scope& sc = h[*s];
    if (!sc.owner) continue;
    const SymbolKind& k = h[*sc.owner].kind;
    const std::string_view name = h.name_of(*sc.owner);
    if (const auto* def = k.as<SymbolKind::Definition>())
      return fmt::format("in {} `{}`", keyword_word(def->keyword), cut(name));
    if (const auto* sub = k.as<SymbolKind::Subroutine>())
      return fmt::format("in {} `{}`", keyword_word(sub->keyword), cut(name));
    if (k.is<SymbolKind::Block>()) return fmt::format("in block `{}`", cut(name));
  }
  // Reached when no enclosing scope has a named owner of those kinds.
  return "at file level";
}

// Once per scope that holds a construct which may declare any name (every
// kind of them, so that no scope is passed over in silence), or imports a
// package the design declares more than once or whose exports lead a
// lookup past the depth it follows, so that an undeclared name there goes
// unreported: say so, at the first such construct or import.
void unchecked(const design::Design& d, const hir::Hir& h, const Prepared& p, std::vector<Diagnostic>& out) {
  struct First {
    Span at;
    std::string why;
  };
  // At most one reason per scope, indexed by ScopeId.
  std::vector<std::optional<First>> first(h.scopes.size());
  for (const Prepared::Members& m : p.members) {
    std::optional<First>& f = first[hir::index(m.scope)];
    // Stops at the first import that sets a reason. Only the imports before the scope's first
    // opaque member are listed.
    for (uint32_t k = m.imports_from; k < m.imports_from + m.imports_count && !f; ++k) {
      const hir::Import& i = h[p.imports[k]];
      const std::string_view package = h[i.package];
      // Which of the packages an import reads is not known.
      if (d.duplicate_package(package)) {
        f = First{h[i.package_span], fmt::format("package `{}` is declared more than once", cut(package))};
        continue;
      }
      // Nor what it finds past the exports a lookup follows.
      using Exports = design::Design::Exports;
      // An export, or a package the design does not declare, counts as Within, so only imports of
      // declared packages can give the cycle or depth reasons.
      const Exports how = i.export_ || !d.package(package) ? Exports::Within : d.exports(package);
      if (how == Exports::Cycle)
        f = First{h[i.package_span], fmt::format("the exports behind package `{}` run round a cycle", cut(package))};
      else if (how == Exports::TooDeep)
        f = First{h[i.package_span], fmt::format("the exports behind package `{}` run more than {} deep", cut(package),
                                                 design::EXPORT_DEPTH)};
      // Nor, through a wildcard import, what a package behind it leaves
      // undecided: text kept only as names, a second declaration, a
      // package declared nowhere (each said where that package is).
      else if (i.export_ || i.item) continue;
      else if (std::optional<std::string_view> behind = d.undecided_behind(package))
        f = First{h[i.package_span],
                  *behind == package
                      ? fmt::format("the names of package `{}` are not all known", cut(package))
                      : fmt::format("package `{}` passes on the names of package `{}`, which are not all known",
                                    cut(package), cut(*behind))};
      else if (!d.package(package) && d.left_out_name(package))
        f = First{h[i.package_span],
                  fmt::format("package `{}` is declared in a file left out of the design", cut(package))};
      else if (!d.package(package) && d.opaque_name(package))
        f = First{h[i.package_span],
                  fmt::format("package `{}` is declared, if at all, in text kept only as names", cut(package))};
    }
    // The imports come before the opaque member, so a reason from an import takes precedence.
    if (!f && m.opaque) f = First{m.at, why_unread(m.kept, m.what)};
  }
  for (const Prepared::Unread& u : p.unread) {
    std::optional<First>& f = first[hir::index(u.scope)];
    // An unread statement replaces a member reason only if it starts earlier. For example, a
    // member at offset 40 gives way to an unread statement at offset 10.
    if (!f || u.at.start < f->at.start) f = First{u.at, why_unread(u.kept, vemra_syntax::SyntaxKind::VERBATIM)};
  }
  // One finding per scope that has a reason, in ScopeId order; the final sort reorders them.
  for (uint32_t s = 0; s < h.scopes.size(); ++s)
    if (first[s])
      out.push_back(diagnostics::unchecked_scope(scope_phrase(h, hir::ScopeId{s}), first[s]->why, first[s]->at));
}

}  // namespace

Prepared prepare(const hir::Hir& h, const design::Scopes& scopes) {
  Prepared p;
  // The first pass fills `p.open` and returns the resolutions that `names` turns into entries and
  // findings.
  names(h, scopes, resolve::Resolver(h, scopes, p.open).run(), p);
  // The first statement held as text of each block and subroutine body.
  auto statements = [&](hir::ScopeId scope, hir::List<hir::StmtId> list) {
    // Records only the first opaque statement of a list that may declare something, then returns.
    for (hir::StmtId id : h[list]) {
      const hir::StmtKind::Opaque* o = h[id].kind.as<hir::StmtKind::Opaque>();
      if (!o || !hir::declares_anything(o->kept)) continue;
      p.unread.push_back({scope, h[h[id].span], o->kept});
      return;
    }
  };
  // Nested blocks are reached because every statement of the file is walked as one flat list.
  for (const hir::Stmt& st : h.stmts)
    if (const auto* b = st.kind.as<hir::StmtKind::Block>()) statements(b->scope, b->stmts);
  for (const hir::Symbol& sym : h.symbols)
    if (const auto* sub = sym.kind.as<SymbolKind::Subroutine>()) statements(sub->scope, sub->stmts);
  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    const hir::ScopeId scope{s};
    // `imports_from` is taken before this scope's imports are pushed.
    Prepared::Members said{scope, static_cast<uint32_t>(p.imports.size()), 0, false, {}, hir::Kept::Silent};
    for (const Member& m : h.members_of(scope)) {
      // Imports after the first such member are not collected. A scope with neither imports nor
      // such a member gets no Members record.
      if (const Member::Opaque* o = m.as<Member::Opaque>(); o && hir::declares_anything(o->kept)) {
        said.opaque = true;
        said.at = h[o->span];
        said.kept = o->kept;
        said.what = o->what;
        break;
      }
      if (const Member::Import* i = m.as<Member::Import>()) p.imports.push_back(i->id);
    }
    said.imports_count = static_cast<uint32_t>(p.imports.size()) - said.imports_from;
    if (said.opaque || said.imports_count != 0) p.members.push_back(said);

    // A second pass in member order builds the items: an import by its ImportId, an instance by
    // its index in `instances`.
    for (const Member& m : h.members_of(scope)) {
      if (const Member::Import* imp = m.as<Member::Import>()) {
        p.items.push_back({scope, hir::index(imp->id), false});
        continue;
      }
      const Member::Symbol* sym = m.as<Member::Symbol>();
      const SymbolKind::Instance* inst = sym ? h[sym->id].kind.as<SymbolKind::Instance>() : nullptr;
      if (!inst) continue;
      const hir::Name& written = h[inst->definition];
      p.items.push_back({scope, static_cast<uint32_t>(p.instances.size()), true});
      Prepared::Instance i{written.text, scopes.local_definition(h, scope, h[written.text]), h[written.span],
                           h[h[sym->id].span]};
      // Port connections, then parameter connections, are appended as contiguous ranges of
      // `connections`.
      i.ports_from = static_cast<uint32_t>(p.connections.size());
      i.positional_ports = connections(h, h[inst->ports], p.connections);
      i.ports_count = static_cast<uint32_t>(p.connections.size()) - i.ports_from;
      i.params_from = static_cast<uint32_t>(p.connections.size());
      i.positional_params = connections(h, h[inst->params], p.connections);
      i.params_count = static_cast<uint32_t>(p.connections.size()) - i.params_from;
      p.instances.push_back(i);
    }
  }
  // Kept for the whole read of the design: sized to what it holds.
  auto fit = [](auto&... v) { (v.shrink_to_fit(), ...); };
  // Frees spare capacity in every vector the record carries until `finish`.
  fit(p.open.env.opaque, p.open.env.excused, p.open.env.candidates, p.open.env.steps, p.open.questions, p.open.scoped,
      p.entries, p.found, p.scoped, p.wildcards, p.unread, p.members, p.imports, p.items, p.instances, p.connections);
  return p;
}

std::vector<Diagnostic> finish(const design::Design& d, design::FileId file, Prepared&& prepared) {
  Prepared p = std::move(prepared);
  const hir::Hir& h = d.file(file);
  std::vector<Diagnostic> out;
  // Must run first: it moves `p.open` into the resolver and moves stored findings out of
  // `p.found`.
  names(d, file, p, out);
  unchecked(d, h, p, out);
  // Items come in scope order, so `conditional` is recomputed only when the scope changes.
  std::optional<hir::ScopeId> in;
  bool when = false;
  for (const Prepared::Item& item : p.items) {
    if (!item.instance) {
      import(d, h, h[hir::ImportId{item.at}], out);
      continue;
    }
    if (in != item.scope) {
      in = item.scope;
      when = conditional(d, file, item.scope);
    }
    instance(d, file, when, p, p.instances.at(item.at), out);
  }
  // Puts the findings in the stage's order and drops repeats.
  vemra_text::diagnostic::sort(out, vemra_text::diagnostic::Repeats::Drop);
  return out;
}

void outline(hir::Hir& h, design::Scopes& scopes, const Prepared& p) {
  // Marks the scopes whose name tables survive: package scopes, and every scope enclosing an
  // instance that connects `.*`.
  std::vector<bool> keep(h.scopes.size());
  for (const hir::Symbol& sym : h.symbols)
    if (is_package(sym)) keep[hir::index(sym.kind.as<SymbolKind::Definition>()->scope)] = true;
  // The ports `.*` connects are looked up from the instance outwards.
  for (const Prepared::Wildcard& w : p.wildcards)
    for (std::optional<hir::ScopeId> s = w.scope; s; s = h[*s].parent) keep[hir::index(*s)] = true;
  // Must be called before `h.outline()`, while the full model is still there to read.
  scopes.keep_names(h, keep);
  h.outline();
}

// Runs both steps over the whole model, with no outline in between.
std::vector<Diagnostic> check(const design::Design& d, design::FileId file) {
  return finish(d, file, prepare(d.file(file), d.scopes(file)));
}

}  // namespace vemra_sema::check
