/*
 * Runs the design-rule pass. The constructor joins every file's facts into cross-file tables:
 * member names, names in opaque text, opaque packages, packages of symbols and bind targets. Those
 * facts come either from prepared results or from gathering each file's HIR. Per file, prepare
 * resolves names with their questions left open in p.open, records accesses, gathers facts, runs
 * the rule preparations and then slims the access records. finish answers the open questions
 * against the whole design, settles accesses, derives read and written flags, runs the enabled
 * design rules, drops waived findings, adds not-checked notes and sorts. lint does prepare and
 * finish in one call; outline trims a file's HIR to the scopes that lookups from elsewhere need.
 */
#include "vemra_lint/linter.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "vemra_lint/diagnostics.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint {

namespace hir = vemra_sema::hir;
using rule::CheckKind;
using rule::RULES;
// Names from the source: a message stays a line however long the name.
using vemra_syntax::SyntaxKind;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::utf8::cut;

namespace {

using UncheckedMacro = vemra_text::diagnostic::Worded<diagnostics::wording::UNCHECKED_MACRO>;
using UncheckedInclude = vemra_text::diagnostic::Worded<diagnostics::wording::UNCHECKED_INCLUDE>;
using UncheckedUnnamedInclude = vemra_text::diagnostic::Worded<diagnostics::wording::UNCHECKED_UNNAMED_INCLUDE>;

// The file an include directive names, as written with its quotes or
// angle brackets, from the text after the directive; empty when it names
// none there (a macro).
std::string_view include_name(std::string_view after) {
  // Example: ` "a.svh" x` gives i 1 and end 7, so the result is `"a.svh"` with its quotes. A
  // missing closing quote before the line ends gives empty.
  size_t i = after.find_first_not_of(" \t");
  if (i == std::string_view::npos || (after[i] != '"' && after[i] != '<')) return {};
  const size_t end = after.find_first_of(after[i] == '"' ? "\"\n" : ">\n", i + 1);
  if (end == std::string_view::npos || after[end] == '\n') return {};
  return after.substr(i, end + 1 - i);
}

// Collects a file's facts in one pass each over symbols, expressions, members, statements and
// binds. Names held by class and other symbols, and by opaque expressions, members and statements,
// go into held.
Facts gather(const hir::Hir& h) {
  Facts out;
  auto names = [&](hir::List<hir::Name> list) {
    for (const hir::Name& n : h[list]) out.held.push_back(h[n.text]);
  };
  for (uint32_t s = 0; s < h.symbols.size(); ++s) {
    const hir::SymbolKind& k = h.symbols[s].kind;
    if (const auto* def = k.as<hir::SymbolKind::Definition>()) {
      if (def->keyword != SyntaxKind::PACKAGE_KW) continue;
      // The list is allocated only at the first package, so a file without packages leaves it
      // empty, and package_of later reads empty as no package. Otherwise it has one entry per
      // symbol, NO_PACKAGE unless set.
      if (out.package_of.empty()) out.package_of.assign(h.symbols.size(), rule::PrepareCx::NO_PACKAGE);
      bool opaque = false;
      for (const hir::Member& m : h.members_of(def->scope)) {
        // Only direct symbol members of the package are mapped to its index s. A package with any
        // opaque member goes on the opaque list.
        if (const auto* sym = m.as<hir::Member::Symbol>()) out.package_of[hir::index(sym->id)] = s;
        opaque = opaque || m.is<hir::Member::Opaque>();
      }
      if (opaque) out.opaque_packages.push_back(hir::SymbolId{s});
    } else if (const auto* c = k.as<hir::SymbolKind::Class>()) {
      names(c->names);
    } else if (const auto* o = k.as<hir::SymbolKind::Other>()) {
      names(o->names);
    }
  }
  for (const hir::Expr& e : h.exprs) {
    if (const auto* m = e.kind.as<hir::ExprKind::Member>()) out.members.push_back(h[h[m->name].text]);
    else if (const auto* o = e.kind.as<hir::ExprKind::Opaque>()) names(o->names);
  }
  for (const hir::Member& m : h.members)
    if (const auto* o = m.as<hir::Member::Opaque>()) names(o->names);
  for (const hir::Stmt& st : h.stmts)
    if (const auto* o = st.kind.as<hir::StmtKind::Opaque>()) names(o->names);
  for (const hir::Bind& b : h.binds) {
    Facts::Bind& bind = out.binds.emplace_back();
    // A bind without a target is keyed by the empty name, which bound() checks for every
    // definition.
    bind.target = b.target ? h[*b.target] : std::string_view();
    bind.bound = h[b.bound];
    bind.all_ports = b.all_ports;
    for (const hir::Name& n : h[b.names]) bind.names.push_back(h[n.text]);
  }
  // Both lists are sorted and deduplicated, so each name is joined once per file.
  for (std::vector<std::string_view>* v : {&out.members, &out.held}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  return out;
}

// Only the accesses that may drive their targets, or whose modes the
// design decides, stay records; of the rest only what they read and write
// is kept.
void keep_drivers(const hir::Hir& h, Prepared& p) {
  using vemra_sema::access::Recorded;
  using vemra_sema::resolve::Resolution;
  // The uses list gets one bit set per symbol (READ and WRITTEN), all clear at first.
  p.uses.assign(h.symbols.size(), 0);
  std::vector<Recorded> kept;
  auto bits = [](const Recorded& r) {
    return static_cast<uint8_t>((r.mode.read ? Prepared::READ : 0) | (r.mode.write ? Prepared::WRITTEN : 0));
  };
  using rules::drivers::counted;
  auto one_driver = [&](hir::SymbolId s) { return rules::drivers::single_driver(h[s]); };
  // A target the design decides is one of the file's variables one driver
  // at most may write only through a package the file declares, or a
  // declaration further out that its lookup reaches.
  const bool packages = std::any_of(h.symbols.begin(), h.symbols.end(), [](const hir::Symbol& sym) {
    const auto* def = sym.kind.as<hir::SymbolKind::Definition>();
    return def && def->keyword == SyntaxKind::PACKAGE_KW;
  });
  auto may_be_own = [&](Resolution target) {
    if (packages) return true;
    // A target pending as a prefix or whole-name lookup is taken as not the file's own. Otherwise
    // it is the file's own when some step of its lookup plan declares a symbol that one driver at
    // most may write.
    if (target.how() & (vemra_sema::resolve::Pending::PREFIX | vemra_sema::resolve::Pending::WHOLE)) return false;
    const vemra_sema::resolve::Plan& plan = p.open.questions.at(target.question()).plan;
    for (uint32_t i = plan.first; i < plan.first + plan.count; ++i) {
      const vemra_sema::resolve::Step& step = p.open.env.steps[i];
      if ((step.what & vemra_sema::resolve::Step::DECLARED) && one_driver(*step.declared)) return true;
    }
    return false;
  };
  for (const Recorded& r : p.recording.accesses) {
    // Only what one driver at most may write can have one too many: a net
    // written by a counted driver is only written.
    const bool may_drive =
        r.mode.write && counted(r.driver) &&
        (r.target.is(Resolution::Tag::Symbol) ? one_driver(r.target.ref().symbol) : may_be_own(r.target));
    // A record stays whole when its mode is not yet decided, it has wildcards, or it may drive.
    // The rest fold into bits: resolved symbols into uses, unresolved targets into pending_uses.
    if (r.mode.deferred != Recorded::DECIDED || r.wildcards || may_drive) {
      kept.push_back(r);
    } else if (r.target.is(Resolution::Tag::Symbol)) {
      p.uses[hir::index(r.target.ref().symbol)] |= bits(r);
    } else {
      p.pending_uses.emplace_back(r.target, bits(r));
    }
  }
  // The key orders every field the pairs compare on, so unique then leaves one entry per target
  // and bits.
  std::sort(p.pending_uses.begin(), p.pending_uses.end(), [](const auto& a, const auto& b) {
    const auto key = [](const auto& x) {
      return std::tuple(static_cast<uint32_t>(x.first.tag()), x.first.question(), x.first.how(), x.second);
    };
    return key(a) < key(b);
  });
  p.pending_uses.erase(std::unique(p.pending_uses.begin(), p.pending_uses.end()), p.pending_uses.end());
  // Releases the spare capacity of the slimmed lists held in Prepared until finish.
  p.pending_uses.shrink_to_fit();
  kept.shrink_to_fit();
  p.recording.accesses = std::move(kept);
}

}  // namespace

// Merges one file's facts into the cross-file tables, leaving the facts empty. Files must be
// joined in ascending order, so that each held name's file list is sorted for maybe_used's binary
// search.
void Linter::join(size_t file, Facts&& facts) {
  for (std::string_view name : facts.members) member_names_.insert(name);
  for (std::string_view name : facts.held) opaque_names_[name].push_back(static_cast<uint32_t>(file));
  for (hir::SymbolId p : facts.opaque_packages) opaque_packages_.insert({FileId{static_cast<uint32_t>(file)}, p});
  // package_of_ must already have a slot per file; both constructors resize it first.
  package_of_[file] = std::move(facts.package_of);
  for (const Facts::Bind& b : facts.binds) {
    std::unordered_set<std::string_view>& names = bound_[b.target];
    names.insert(b.names.begin(), b.names.end());
    if (!b.all_ports) continue;
    // `.*` connects the bound definition's ports by their names.
    const std::optional<SymbolRef> def = design_.definition(b.bound);
    const auto* d = def ? design_.symbol(*def).kind.as<hir::SymbolKind::Definition>() : nullptr;
    // When the bound definition or its ports are unknown, the target counts as binding every name.
    if (!d || !d->ports_known) {
      bound_anything_.insert(b.target);
      continue;
    }
    const hir::Hir& h = design_.file(def->file);
    for (hir::SymbolId port : h[d->ports]) names.insert(h.name_of(port));
  }
  facts = Facts();
}

// The facts are moved out of each Prepared, so joining must come after every prepare has run.
Linter::Linter(const vemra_sema::design::Design& design, std::span<Prepared* const> prepared) : design_(design) {
  if (prepared.size() != design.file_count())
    vemra_text::fatal::internal_error("a linter over a design of other files than those prepared");
  package_of_.resize(prepared.size());
  // In file order, so each name's list of files comes out ascending.
  for (size_t i = 0; i < prepared.size(); ++i) join(i, std::move(prepared[i]->facts));
}

// Used when nothing was prepared: the facts are gathered from each file's HIR directly.
Linter::Linter(const vemra_sema::design::Design& design) : design_(design) {
  package_of_.resize(design.file_count());
  for (size_t i = 0; i < design.file_count(); ++i) join(i, gather(design.file(FileId{static_cast<uint32_t>(i)})));
}

Prepared Linter::prepare(const hir::Hir& h, const vemra_sema::design::Scopes& scopes, FileId file,
                         const vemra_text::origins::Origins& origins, const config::Config& config) {
  Prepared p;
  const vemra_sema::resolve::Names names =
      vemra_sema::resolve::Resolver(h, scopes, p.open, file, vemra_sema::resolve::Resolver::KeepAll{}).run();
  vemra_sema::access::Walk walk(h, scopes, file, names);
  walk.scope(hir::FILE_SCOPE);
  p.recording = std::move(walk.recording);
  p.facts = gather(h);
  // The rule preparations see every recorded access; keep_drivers must run after them, as it
  // replaces the access list.
  const rule::PrepareCx cx{h, names, p.recording.accesses, origins, config, file, p.facts.package_of};
  p.unused = rules::unused::prepare(cx);
  p.drivers = rules::drivers::prepare(cx);

  keep_drivers(h, p);
  return p;
}

void Linter::outline(hir::Hir& h, vemra_sema::design::Scopes& scopes, const Prepared& prepared) {
  std::vector<bool> keep(h.scopes.size());
  for (const hir::Symbol& sym : h.symbols) {
    const auto* def = sym.kind.as<hir::SymbolKind::Definition>();
    if (!def) continue;
    // Packages are looked into by name; so are the bodies of definitions
    // whose functions and tasks are called on their instances.
    bool keeps = def->keyword == SyntaxKind::PACKAGE_KW;
    // For a package the loop runs over an empty span, since the package is kept already. Any other
    // definition is kept when it has a subroutine member.
    for (const hir::Member& m : keeps ? std::span<const hir::Member>() : h.members_of(def->scope))
      if (const auto* s = m.as<hir::Member::Symbol>(); s && h[s->id].kind.is<hir::SymbolKind::Subroutine>())
        keeps = true;
    if (keeps) keep[hir::index(def->scope)] = true;
  }
  // The ports `.*` connects are looked up from the instance outwards.
  for (const vemra_sema::access::Star& star : prepared.recording.stars)
    for (std::optional<hir::ScopeId> s = star.scope; s; s = h[*s].parent) keep[hir::index(*s)] = true;
  // The keep marks go to the scope table before the HIR is outlined.
  scopes.keep_names(h, keep);
  h.outline();
}

void Linter::unchecked(FileId file, const vemra_text::origins::Origins& origins, const waiver::Waivers& waivers,
                       const config::Config& config, std::vector<Diagnostic>& out) const {
  // Said when a rule it silences runs, unless waivers silence all of those.
  constexpr size_t SILENCING[] = {rule::index_of("undriven-signal"), rule::index_of("unused-parameter"),
                                  rule::index_of("unused-signal")};
  std::vector<const rule::Rule*> silenced;
  for (size_t i : SILENCING)
    if (config.enabled(i)) silenced.push_back(&RULES[i]);
  // No silencing rule is enabled, so no note is given.
  if (silenced.empty()) return;
  const hir::Hir& h = design_.file(file);
  for (const hir::Symbol& s : h.symbols) {
    const auto* def = s.kind.as<hir::SymbolKind::Definition>();
    // Skips non-definitions, packages, and definitions with no unknown text (UINT32_MAX).
    if (!def || def->unknown_text == UINT32_MAX || def->keyword == SyntaxKind::PACKAGE_KW) continue;
    const vemra_text::span::Span at = h.unknown_text.at(def->unknown_text);
    // The note is dropped only when the waivers of every enabled silencing rule cover the span.
    if (std::all_of(silenced.begin(), silenced.end(),
                    [&](const rule::Rule* r) { return waivers.cover_span(*r, origins, at); }))
      continue;
    const std::string_view text = origins.text(at.source);
    const std::string_view written = text.substr(at.start, at.end - at.start);
    const std::string_view name = h[s.name];
    // The span's text picks the wording. Anything but exactly "`include" is macro text; an include
    // with a literal name names the file; an include without one does not.
    if (written != "`include") {
      out.push_back(UncheckedMacro::at(at, UncheckedMacro::message(cut(name), cut(written)), {},
                                       UncheckedMacro::note(cut(name))));
    } else if (const std::string_view file = include_name(text.substr(at.end)); !file.empty()) {
      out.push_back(UncheckedInclude::at(at, UncheckedInclude::message(cut(name), cut(file)), {},
                                         UncheckedInclude::note(cut(name))));
    } else {
      out.push_back(UncheckedUnnamedInclude::at(at, UncheckedUnnamedInclude::message(cut(name)), {},
                                                UncheckedUnnamedInclude::note(cut(name))));
    }
  }
}

bool Linter::maybe_used(FileId file, std::string_view name) const {
  // A name used as a member anywhere counts in every file; a name in opaque text counts only in
  // the files holding it.
  if (member_names_.contains(name)) return true;
  auto at = opaque_names_.find(name);
  return at != opaque_names_.end() &&
         std::binary_search(at->second.begin(), at->second.end(), static_cast<uint32_t>(file));
}

bool Linter::bound(FileId file, hir::SymbolId definition, std::string_view name) const {
  if (bound_.empty()) return false;
  // Checks the definition's own name, then the empty target that untargeted binds use. Either may
  // bind anything, or list the name.
  for (std::string_view target : {design_.file(file).name_of(definition), std::string_view()}) {
    if (bound_anything_.contains(target)) return true;
    auto at = bound_.find(target);
    if (at != bound_.end() && at->second.contains(name)) return true;
  }
  return false;
}

std::optional<std::string_view> Linter::package_of(SymbolRef symbol) const {
  const std::vector<uint32_t>& of = package_of_.at(static_cast<uint32_t>(symbol.file));
  // An empty list means the file declares no package.
  if (of.empty() || of.at(hir::index(symbol.symbol)) == rule::PrepareCx::NO_PACKAGE) return std::nullopt;
  return design_.file(symbol.file).name_of(hir::SymbolId{of[hir::index(symbol.symbol)]});
}

std::vector<Diagnostic> Linter::lint(FileId file, const vemra_text::origins::Origins& origins,
                                     const waiver::Waivers& waivers, const config::Config& config) const {
  if (static_cast<size_t>(file) >= design_.file_count())
    vemra_text::fatal::internal_error(fmt::format("no file {} in the design", static_cast<uint32_t>(file)));
  // One-file path: prepare the file's HIR, then finish it at once.
  return finish(file, prepare(design_.file(file), design_.scopes(file), file, origins, config), origins, waivers,
                config);
}

std::vector<Diagnostic> Linter::finish(FileId file, Prepared&& prepared, const vemra_text::origins::Origins& origins,
                                       const waiver::Waivers& waivers, const config::Config& config) const {
  if (static_cast<size_t>(file) >= design_.file_count())
    vemra_text::fatal::internal_error(fmt::format("no file {} in the design", static_cast<uint32_t>(file)));
  // Answers the questions prepare left open, now against the whole design, then settles the
  // recorded accesses with them.
  const vemra_sema::resolve::Answers answers(design_, file, std::move(prepared.open));
  std::vector<vemra_sema::access::Access> accesses =
      vemra_sema::access::settle(design_, file, prepared.recording, answers);
  // What the file's own symbols are read and written by.
  const size_t symbols = prepared.uses.size();
  std::vector<bool> read(symbols), written(symbols);
  // Only resolutions to the file's own symbols set flags; the flags are sized by the file's symbol
  // count.
  auto use = [&](vemra_sema::resolve::Resolution r, uint8_t bits) {
    if (!r.is(vemra_sema::resolve::Resolution::Tag::Symbol) || r.ref().file != file) return;
    const uint32_t i = hir::index(r.ref().symbol);
    if (bits & Prepared::READ) read[i] = true;
    if (bits & Prepared::WRITTEN) written[i] = true;
  };
  // Decided accesses were folded into bits by keep_drivers; these are replayed here. Pending ones
  // are replayed once their targets are answered.
  for (uint32_t i = 0; i < symbols; ++i)
    use(vemra_sema::resolve::Resolution::symbol({file, hir::SymbolId{i}}), prepared.uses[i]);
  for (const auto& [r, bits] : prepared.pending_uses) use(answers(r), bits);
  // Each settled access also sets flags. Accesses whose targets lie in other files are then
  // dropped from the list the rules see.
  std::erase_if(accesses, [&](const vemra_sema::access::Access& a) {
    use(vemra_sema::resolve::Resolution::symbol(a.target),
        static_cast<uint8_t>((a.read ? Prepared::READ : 0) | (a.write ? Prepared::WRITTEN : 0)));
    return a.target.file != file;
  });

  std::vector<Diagnostic> result, found;
  for (size_t i = 0; i < RULES.size(); ++i) {
    const config::Level level = config.level(i);
    // Only design rules at a level above allow run. level() gives allow for rows beyond the
    // config.
    if (level == config::Level::Allow || RULES[i].check.kind != CheckKind::Design) continue;
    found.clear();
    rule::DesignCx cx{*this,    origins, accesses, read, written, RULES[i], found, file, config::severity(level),
                      prepared, answers};
    RULES[i].check.design(cx);
    for (Diagnostic& d : found)
      if (!waivers.cover_span(RULES[i], origins, d.span)) result.push_back(std::move(d));
  }

  // The notes go in before the sort, so they are ordered among the findings.
  unchecked(file, origins, waivers, config, result);

  vemra_text::diagnostic::sort(result);
  return result;
}

}  // namespace vemra_lint

namespace vemra_lint::rule {

bool PrepareCx::enabled(std::string_view rule) const {
  // A name missing from the table counts as off.
  const std::optional<size_t> i = rule::rule_named(rule);
  return i && config.enabled(*i);
}

// Codes the finding with the rule's name at the pass's severity. The returned reference can be
// invalidated by the next report, as the vector may grow.
Diagnostic& DesignCx::report(vemra_text::span::Span at, std::string message) {
  return out.emplace_back(std::move(message), vemra_text::diagnostic::Code(rule.name), severity, at);
}

}  // namespace vemra_lint::rule
