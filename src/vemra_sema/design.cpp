/*
 * Joins the lowered files of one run into name tables that answer lookups across files. A Scopes
 * object is built from one file's Hir alone and holds per-scope name tables, import slices and
 * opaque flags, plus three short lists (top_, instances_, definitions_) that only build reads.
 * build then reads each file's top_ into the design-wide tables, where a later declaration
 * replaces an earlier one. find_deep_exports and find_undecided then work out which packages'
 * exports are too deep, cyclic or undecided, and find_conditional works out which definitions are
 * reached only through generate instances. Each step frees the lists it consumed, so the steps run
 * once, in that order. After that, imported and member_of recurse through exports, and each lookup
 * remembers its answers in its own Visits.
 */
#include "vemra_sema/design.hpp"

#include <algorithm>

#include "vemra_text/fatal.hpp"

namespace vemra_sema::design {

using hir::Member;
using hir::ScopeId;
using hir::SymbolId;
using hir::SymbolKind;

namespace {

// Null when the symbol is not a definition, so callers use the result both as a kind test and as
// access to the definition's body scope.
const SymbolKind::Definition* definition_of(const hir::Symbol& s) { return s.kind.as<SymbolKind::Definition>(); }

bool is_package(const SymbolKind::Definition& d) { return d.keyword == vemra_syntax::SyntaxKind::PACKAGE_KW; }

}  // namespace

Scopes::Scopes(const hir::Hir& h) {
  // Every later step indexes scope 0 as the file scope, so a file without scopes is a broken
  // invariant.
  if (h.scopes.empty()) vemra_text::fatal::internal_error("a lowered file has no file scope");
  // The table lives as long as the design: sized once to the names it
  // holds, not to every symbol of the file.
  size_t entries = 0;
  // Counts one entry per Symbol member over all scopes, so the table is allocated once and never
  // grows during the inserts below.
  for (uint32_t s = 0; s < h.scopes.size(); ++s)
    for (const Member& m : h.members_of(ScopeId{s})) entries += m.is<Member::Symbol>();
  names_.reserve(entries);
  // One flag per scope, set when the scope holds an Opaque member that declares anything.
  // member_of and find_undecided read it to turn "not found" into "unknown".
  holds_opaque_.assign(h.scopes.size(), false);
  // One start offset per scope plus a closing sentinel. For example, if scope 0 has two imports
  // and scope 1 has none, import_from_ ends as {0, 2, 2}.
  import_from_.reserve(h.scopes.size() + 1);
  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    const ScopeId scope{s};
    import_from_.push_back(static_cast<uint32_t>(imports_.size()));
    for (const Member& m : h.members_of(scope)) {
      if (const Member::Import* imp = m.as<Member::Import>()) imports_.push_back(hir::index(imp->id));
      // An Opaque member that declares nothing leaves the scope decidable.
      if (const Member::Opaque* o = m.as<Member::Opaque>(); o && hir::declares_anything(o->kept))
        holds_opaque_[s] = true;
      const Member::Symbol* sym = m.as<Member::Symbol>();
      if (!sym) continue;
      std::string_view name = h.name_of(sym->id);
      // The key mixes in the scope index, so the same name in two scopes is two entries. Because
      // build treats an unsuccessful insert as keeping the existing entry, the first symbol of a
      // name in a scope stays, as declared promises.
      names_.insert(table::hash(name, s), Declared{scope, sym->id},
                    [&](const Declared& d) { return d.scope == scope && h.name_of(d.symbol) == name; });
    }
  }
  // The sentinel lets imports(s) read import_from_[s + 1] for the last scope too.
  import_from_.push_back(static_cast<uint32_t>(imports_.size()));
  imports_.shrink_to_fit();

  // Only file-scope members feed the design-wide tables; definitions nested deeper stay reachable
  // through local_definition.
  for (const Member& m : h.members_of(hir::FILE_SCOPE)) {
    if (const Member::Opaque* o = m.as<Member::Opaque>()) {
      // LeftOut entries later go into both opaque_names_ and left_out_names_, while Opaque entries
      // go only into the first.
      const Top::Kind kind = o->kept == hir::Kept::LeftOut ? Top::Kind::LeftOut : Top::Kind::Opaque;
      // Each name the opaque member may declare becomes its own entry with an empty symbol, since
      // there is no symbol behind it.
      for (const hir::Name& n : hir::may_declare(h, *o)) top_.push_back(Top{kind, {}, n.text, table::hash(h[n.text])});
      continue;
    }
    const Member::Symbol* sym = m.as<Member::Symbol>();
    // File-level symbols that are not definitions, such as plain declarations, take no part in
    // cross-file lookup.
    const SymbolKind::Definition* def = sym ? definition_of(h[sym->id]) : nullptr;
    if (!def) continue;
    const hir::Str name = h[sym->id].name;
    top_.push_back(
        Top{is_package(*def) ? Top::Kind::Package : Top::Kind::Definition, sym->id, name, table::hash(h[name])});
  }
  // Scans every symbol at any depth in increasing index, so definitions_ comes out sorted by id.
  // find_conditional's lower_bound depends on that order. Packages are left out because nothing
  // instantiates them.
  for (uint32_t i = 0; i < h.symbols.size(); ++i) {
    const SymbolKind::Definition* def = definition_of(h.symbols[i]);
    if (def && !is_package(*def)) definitions_.push_back(SymbolId{i});
  }

  // Once every scope's table is in: where each instance's definition is
  // found without looking beyond the file.
  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    const ScopeId scope{s};
    for (const Member& m : h.members_of(scope)) {
      const Member::Symbol* sym = m.as<Member::Symbol>();
      const SymbolKind::Instance* inst = sym ? h[sym->id].kind.as<SymbolKind::Instance>() : nullptr;
      if (!inst) continue;
      // The text the instance uses for its definition. It is kept even when local resolves, and
      // find_conditional uses it when local is empty.
      const hir::Str name = h[inst->definition].text;
      // All scope tables are filled by now, so local_definition sees declarations that come after
      // the instance in member order. A none local means the name is looked up among file-level
      // definitions at build time.
      instances_.push_back(Instance{hir::enclosing_definition(h, scope), local_definition(h, scope, h[name]), name,
                                    hir::in_generate(h, scope)});
    }
  }
}

std::optional<SymbolId> Scopes::local_definition(const hir::Hir& h, ScopeId scope, std::string_view name) const {
  // File-level definitions are the design's, found across files, so that
  // the later of two declarations wins wherever it is instantiated.
  for (std::optional<ScopeId> at = scope; at && *at != hir::FILE_SCOPE; at = h[*at].parent) {
    std::optional<SymbolId> id = declared(h, *at, name);
    if (!id) continue;
    const SymbolKind::Definition* def = definition_of(h[*id]);
    // A package or other symbol found under the name does not end the walk; the enclosing scope is
    // tried next.
    if (def && !is_package(*def)) return id;
  }
  return std::nullopt;
}

std::optional<SymbolId> Scopes::declared(const hir::Hir& h, ScopeId scope, std::string_view name) const {
  (void)h[scope];
  // Uses the same key and equality that the constructor's insert used, so only an entry of this
  // very scope can match.
  const Declared* d = names_.find(table::hash(name, hir::index(scope)),
                                  [&](const Declared& e) { return e.scope == scope && h.name_of(e.symbol) == name; });
  if (!d) return std::nullopt;
  return d->symbol;
}

std::span<const uint32_t> Scopes::imports(ScopeId scope) const {
  const uint32_t s = hir::index(scope);
  // Rejects an index at or past the scope count, so the s + 1 read below is always in range.
  if (s + 1 >= import_from_.size()) vemra_text::fatal::internal_error("a ScopeId names no scope of its file");
  // With import_from_ = {0, 2, 2}, scope 0 gets imports_[0..2) and scope 1 an empty span.
  return std::span<const uint32_t>(imports_).subspan(import_from_[s], import_from_[s + 1] - import_from_[s]);
}

// Builds a new table from the kept scopes only and then replaces names_, so the old table's memory
// is freed rather than merely emptied.
void Scopes::keep_names(const hir::Hir& h, const std::vector<bool>& keep) {
  size_t entries = 0;
  // keep.at checks every flag against the scope count in this first pass, so the unchecked keep[s]
  // in the second pass stays in range.
  for (uint32_t s = 0; s < h.scopes.size(); ++s)
    if (keep.at(s))
      for (const Member& m : h.members_of(ScopeId{s})) entries += m.is<Member::Symbol>();
  table::Table<Declared> kept;
  kept.reserve(entries);
  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    if (!keep[s]) continue;
    const ScopeId scope{s};
    for (const Member& m : h.members_of(scope)) {
      const Member::Symbol* sym = m.as<Member::Symbol>();
      if (!sym) continue;
      std::string_view name = h.name_of(sym->id);
      kept.insert(table::hash(name, s), Declared{scope, sym->id},
                  [&](const Declared& d) { return d.scope == scope && h.name_of(d.symbol) == name; });
    }
  }
  names_ = std::move(kept);
}

size_t Scopes::memory_bytes() const {
  // vector<bool> capacity counts bits, so dividing by 8 gives bytes, rounded down.
  return names_.memory_bytes() + (import_from_.capacity() + imports_.capacity()) * sizeof(uint32_t) +
         holds_opaque_.capacity() / 8 + instances_.capacity() * sizeof(Instance) + top_.capacity() * sizeof(Top) +
         definitions_.capacity() * sizeof(SymbolId);
}

namespace {

// Moves each Hir onto the heap, so that its address stays fixed while files_ is built up and used.
std::vector<std::unique_ptr<hir::Hir>> owned(std::vector<hir::Hir> files) {
  std::vector<std::unique_ptr<hir::Hir>> out;
  out.reserve(files.size());
  for (hir::Hir& h : files) out.push_back(std::make_unique<hir::Hir>(std::move(h)));
  return out;
}

// Builds every file's Scopes in turn on this thread; the other constructor accepts Scopes built
// elsewhere.
std::vector<std::unique_ptr<Scopes>> scopes_of(const std::vector<std::unique_ptr<hir::Hir>>& files) {
  std::vector<std::unique_ptr<Scopes>> out;
  out.reserve(files.size());
  for (const auto& h : files) out.push_back(std::make_unique<Scopes>(*h));
  return out;
}

}  // namespace

Design::Design(std::vector<hir::Hir> files) : files_(owned(std::move(files))) {
  scopes_ = scopes_of(files_);
  build();
}

Design::Design(std::vector<std::unique_ptr<hir::Hir>> files, std::vector<std::unique_ptr<Scopes>> scopes)
    : files_(std::move(files)), scopes_(std::move(scopes)) {
  build();
}

void Design::build() {
  // Both constructors end up here, so the pairing of files with Scopes and the absence of nulls
  // are checked once for either path.
  if (scopes_.size() != files_.size() || std::find(scopes_.begin(), scopes_.end(), nullptr) != scopes_.end() ||
      std::find(files_.begin(), files_.end(), nullptr) != files_.end())
    vemra_text::fatal::internal_error("a design's files and scopes differ in number");
  std::vector<SymbolRef> declared_packages;
  for (uint32_t f = 0; f < files_.size(); ++f) {
    const hir::Hir& h = *files_[f];
    if (h.scopes.empty()) vemra_text::fatal::internal_error("a lowered file has no file scope");
    // A Scopes built from another Hir would almost surely have a different scope count. Checking
    // import_from_ catches the mismatch before any offset into it is used.
    if (scopes_[f]->import_from_.size() != h.scopes.size() + 1)
      vemra_text::fatal::internal_error("a file's scopes were built from another model");
    const FileId file{f};
    // Files are read in order and Top entries in member order, so an overwriting insert leaves the
    // last declaration of each name in place.
    for (const Scopes::Top& top : scopes_[f]->top_) {
      const std::string_view name = h[top.name];
      if (top.kind == Scopes::Top::Kind::Opaque || top.kind == Scopes::Top::Kind::LeftOut) {
        const auto same = [&](const Named& e) { return text(e) == name; };
        // Only whether a name is present matters here, so a repeated opaque name keeps its first
        // entry.
        opaque_names_.insert(top.hash, Named{file, top.name}, same);
        if (top.kind == Scopes::Top::Kind::LeftOut) left_out_names_.insert(top.hash, Named{file, top.name}, same);
        continue;
      }
      const SymbolRef ref{file, top.symbol};
      auto same = [&](const SymbolRef& r) { return name_of(r) == name; };
      if (top.kind == Scopes::Top::Kind::Package) {
        // Every package declaration is recorded, the replaced ones included; find_deep_exports
        // then keeps only the winner of each name.
        declared_packages.push_back(ref);
        auto [at, inserted] = packages_.insert(top.hash, ref, same);
        // For example, package p in file 0 and again in file 2: the second insert fails, at points
        // at file 0's entry, that entry is overwritten with file 2's ref, and p is recorded as a
        // duplicate.
        if (!inserted) {
          *at = ref;
          duplicate_packages_.insert(top.hash, Named{file, top.name}, [&](const Named& e) { return text(e) == name; });
        }
      } else {
        auto [at, inserted] = definitions_.insert(top.hash, ref, same);
        // Duplicate definitions are replaced in the same way, but nothing records that the name
        // was declared twice.
        if (!inserted) *at = ref;
      }
    }
    // Swapping with an empty vector releases the capacity, which clear would keep.
    std::vector<Scopes::Top>().swap(scopes_[f]->top_);
  }
  // Needs the loop above to have finished for every file, since find_undecided asks
  // duplicate_package about names from any file.
  find_deep_exports(declared_packages);
  find_conditional();
}

void Design::find_deep_exports(const std::vector<SymbolRef>& declared) {
  // The packages a name reaches, numbered; an edge runs from a package to
  // each package a lookup of a name it does not declare goes on to: the
  // one an export names, and for `export *::*` each one the package
  // imports. A lookup is cut where it reaches, EXPORT_DEPTH edges on, a
  // package that has exports.
  std::vector<SymbolRef> nodes;
  table::Table<uint32_t> number;
  for (SymbolRef r : declared) {
    const std::string_view name = name_of(r);
    // An earlier declaration that a later one replaced gets no node, so each package name has at
    // most one node.
    if (package(name) != r) continue;  // the later declaration of the name
    // The equality never matches, so each insert adds an entry; the names are unique here already.
    number.insert(table::hash(name), static_cast<uint32_t>(nodes.size()), [](uint32_t) { return false; });
    nodes.push_back(r);
  }
  auto numbered = [&](std::string_view name) -> std::optional<uint32_t> {
    const uint32_t* n = number.find(table::hash(name), [&](uint32_t e) { return name_of(nodes[e]) == name; });
    return n ? std::optional<uint32_t>(*n) : std::nullopt;
  };
  std::vector<std::vector<uint32_t>> edges(nodes.size());
  // The edges that pass on every name of a package (`export q::*`, and
  // `export *::*` of `import q::*`), backwards: from the package passed on
  // to each that passes it on. A package not declared is passed on as a
  // name only.
  std::vector<std::vector<uint32_t>> passed_to(nodes.size());
  std::vector<std::optional<Named>> passes_missing(nodes.size());
  std::vector<bool> exports(nodes.size());
  for (uint32_t n = 0; n < nodes.size(); ++n) {
    const hir::Hir& h = file(nodes[n].file);
    // The imports and exports written inside the package body.
    const std::span<const uint32_t> members = imports_of(nodes[n].file, definition_of(h[nodes[n].symbol])->scope);
    // Adds an edge when the target package is declared. A wildcard edge is also recorded backwards
    // in passed_to, or, when its target is undeclared and not BUILTIN_PACKAGE, the first such name
    // is kept in passes_missing.
    auto to = [&](hir::Str package, bool every) {
      std::optional<uint32_t> m = numbered(h[package]);
      if (m) edges[n].push_back(*m);
      if (!every) return;
      if (m) passed_to[*m].push_back(n);
      else if (!passes_missing[n] && h[package] != BUILTIN_PACKAGE) passes_missing[n] = Named{nodes[n].file, package};
    };
    for (uint32_t at : members) {
      const hir::Import& e = h[hir::ImportId{at}];
      if (!e.export_) continue;
      exports[n] = true;
      // `export q::x` gives an edge only, while `export q::*` also passes every name of q on.
      if (h[e.package] != "*") {
        to(e.package, !e.item);
        continue;
      }
      // `export *::*` passes on what the package's own imports bring. For example, `import a::*;
      // import b::x; export *::*;` gives p→a as a wildcard edge and p→b as an edge only.
      for (uint32_t from : members) {
        const hir::Import& i = h[hir::ImportId{from}];
        if (!i.export_) to(i.package, !i.item);
      }
    }
  }
  // find_undecided uses only the backward edges, so it can run before the depth walk.
  find_undecided(nodes, passed_to, passes_missing);

  // The longest way from each package to one with exports, counted up to
  // EXPORT_DEPTH, by a walk that keeps its own stack; a way back to a
  // package still open is a cycle, which every package before it reaches.
  enum : uint8_t { NEW, OPEN, DONE };
  // An explicit stack replaces recursion, so long export chains cannot exhaust the call stack.
  std::vector<uint8_t> state(nodes.size(), NEW);
  std::vector<uint32_t> depth(nodes.size(), 0);
  std::vector<bool> cycle(nodes.size());
  auto merge = [&](uint32_t v, uint32_t w) {
    // A step counts only when it leads into a package that has exports, and the count is capped.
    // For example, with p→q→r where q and r both export and r leads nowhere, depth[r] is 0,
    // depth[q] is 1 and depth[p] is 2.
    if (exports[w]) depth[v] = std::min(EXPORT_DEPTH, std::max(depth[v], depth[w] + 1));
    if (cycle[w]) cycle[v] = true;
  };
  std::vector<std::pair<uint32_t, uint32_t>> stack;  // a package, its next edge
  for (uint32_t root = 0; root < nodes.size(); ++root) {
    if (state[root] != NEW) continue;
    state[root] = OPEN;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      // These references point into stack. They are not used after the push_back below, which may
      // reallocate it.
      auto& [v, next] = stack.back();
      if (next < edges[v].size()) {
        const uint32_t w = edges[v][next++];
        if (state[w] == NEW) {
          state[w] = OPEN;
          stack.push_back({w, 0});
        } else if (state[w] == OPEN) {
          // The edge leads back to a package still on the stack, so v lies on a cycle. Each
          // package below it on the stack inherits the flag through merge when it is popped.
          cycle[v] = true;
        } else {
          // The package is already finished, so its final depth and cycle flag are merged
          // directly.
          merge(v, w);
        }
        continue;
      }
      const uint32_t done = v;
      state[done] = DONE;
      stack.pop_back();
      // A finished package passes its depth and cycle flag to the package that reached it.
      if (!stack.empty()) merge(stack.back().first, done);
    }
  }
  for (uint32_t n = 0; n < nodes.size(); ++n) {
    // Only packages that have exports are recorded, and only when they lie on or before a cycle or
    // reach the cap. Cycle is reported in preference to TooDeep.
    if (!exports[n] || (!cycle[n] && depth[n] < EXPORT_DEPTH)) continue;
    const hir::Hir& h = file(nodes[n].file);
    const hir::Str name = h[nodes[n].symbol].name;
    deep_exports_.insert(table::hash(h[name]),
                         Deep{Named{nodes[n].file, name}, cycle[n] ? Exports::Cycle : Exports::TooDeep},
                         [](const Deep&) { return false; });
  }
}

void Design::find_undecided(const std::vector<SymbolRef>& nodes, const std::vector<std::vector<uint32_t>>& passed_to,
                            const std::vector<std::optional<Named>>& passes_missing) {
  // A walk backwards from the packages whose names are not all known, the
  // nearest first: those with a member kept only as names or declared more
  // than once, then those that pass on a package not declared. The first
  // to reach a package names the one behind it.
  std::vector<std::optional<Named>> behind(nodes.size());
  std::vector<uint32_t> reached;
  // reached grows while it is read, which gives a breadth-first walk. A package keeps the first
  // behind it receives, so the nearest source wins. reached is emptied for the next seed.
  auto walk = [&] {
    for (size_t k = 0; k < reached.size(); ++k)
      for (uint32_t from : passed_to[reached[k]])
        if (!behind[from]) {
          behind[from] = behind[reached[k]];
          reached.push_back(from);
        }
    reached.clear();
  };
  for (uint32_t n = 0; n < nodes.size(); ++n) {
    const hir::Hir& h = file(nodes[n].file);
    const hir::Str name = h[nodes[n].symbol].name;
    const hir::ScopeId body = definition_of(h[nodes[n].symbol])->scope;
    // All seeds of this first kind are placed and walked before any missing-package seed, so they
    // take precedence wherever both reach.
    if (duplicate_package(h[name]) || scopes_[file_index(nodes[n].file)]->holds_opaque_[hir::index(body)]) {
      behind[n] = Named{nodes[n].file, name};
      reached.push_back(n);
    }
  }
  walk();
  // Missing-package seeds go one at a time, in node order, each walked at once, so an earlier
  // node's answer is not replaced.
  for (uint32_t n = 0; n < nodes.size(); ++n)
    if (!behind[n] && passes_missing[n]) {
      behind[n] = passes_missing[n];
      reached.push_back(n);
      walk();
    }
  for (uint32_t n = 0; n < nodes.size(); ++n) {
    if (!behind[n]) continue;
    const Named name{nodes[n].file, file(nodes[n].file)[nodes[n].symbol].name};
    undecided_.insert(table::hash(text(name)), Undecided{name, *behind[n]}, [](const Undecided&) { return false; });
  }
}

void Design::find_conditional() {
  // Every module, interface and program gets a dense number; an edge runs
  // from the definition holding an instance to the one it instantiates.
  // Symbols are counted across files in one flat run: file f's start at
  // first_symbol_[f].
  first_symbol_.assign(files_.size() + 1, 0);
  // Running totals: files with 3 and 5 symbols give first_symbol_ = {0, 3, 8}.
  for (uint32_t f = 0; f < files_.size(); ++f)
    first_symbol_[f + 1] = first_symbol_[f] + static_cast<uint32_t>(files_[f]->symbols.size());
  auto flat = [&](SymbolRef r) { return first_symbol_[static_cast<uint32_t>(r.file)] + hir::index(r.symbol); };
  // A file's definitions are numbered from first_def[f], in the order of
  // their ids.
  std::vector<uint32_t> first_def(files_.size() + 1, 0);
  for (uint32_t f = 0; f < files_.size(); ++f)
    first_def[f + 1] = first_def[f] + static_cast<uint32_t>(scopes_[f]->definitions_.size());
  // A binary search of the sorted definitions_ list; UINT32_MAX when the id is not one of the
  // file's definitions.
  auto number = [&](uint32_t f, SymbolId id) {
    const std::vector<SymbolId>& of = scopes_[f]->definitions_;
    auto it = std::lower_bound(of.begin(), of.end(), id,
                               [](SymbolId a, SymbolId b) { return hir::index(a) < hir::index(b); });
    return it != of.end() && *it == id ? first_def[f] + static_cast<uint32_t>(it - of.begin()) : UINT32_MAX;
  };
  std::vector<SymbolRef> defs;
  defs.reserve(first_def.back());
  for (uint32_t f = 0; f < files_.size(); ++f)
    for (SymbolId id : scopes_[f]->definitions_) defs.push_back({FileId{f}, id});
  struct Edge {
    uint32_t from;  // UINT32_MAX: outside every definition
    uint32_t to;
    bool generate;
  };
  std::vector<Edge> edges;
  std::vector<bool> named(defs.size());
  for (uint32_t f = 0; f < files_.size(); ++f) {
    const hir::Hir& h = *files_[f];
    std::vector<Scopes::Instance>& instances = scopes_[f]->instances_;
    for (const Scopes::Instance& inst : instances) {
      // A definition found inside the instance's own file comes first. Otherwise the name is
      // looked up among the design's file-level definitions, and an instance that names nothing
      // found adds no edge.
      std::optional<SymbolRef> target =
          inst.local ? std::optional<SymbolRef>(SymbolRef{FileId{f}, *inst.local}) : definition(h[inst.name]);
      if (!target) continue;
      uint32_t from = inst.holder ? number(f, *inst.holder) : UINT32_MAX;
      uint32_t to = number(static_cast<uint32_t>(target->file), target->symbol);
      edges.push_back({from, to, inst.generate});
      // Any instance at all, in a generate construct or not, means the definition is not a top.
      named[to] = true;
    }
    std::vector<Scopes::Instance>().swap(instances);
  }
  // Sorting by holder keeps each holder's edges contiguous for the lower_bound below, with edges
  // from outside every definition placed last.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.from < b.from; });

  std::vector<bool> always(defs.size());
  std::vector<uint32_t> work;
  auto reach = [&](uint32_t d) {
    if (!always[d]) {
      always[d] = true;
      work.push_back(d);
    }
  };
  // Definitions that nothing instantiates are tops and are always built.
  for (uint32_t d = 0; d < defs.size(); ++d)
    if (!named[d]) reach(d);
  // An instance outside every definition and outside any generate construct builds its target
  // unconditionally as well.
  for (const Edge& e : edges)
    if (e.from == UINT32_MAX && !e.generate) reach(e.to);
  // Follows only non-generate edges. reach pushes each definition at most once, so the loop ends
  // after at most one visit per definition.
  while (!work.empty()) {
    const uint32_t d = work.back();
    work.pop_back();
    auto it = std::lower_bound(edges.begin(), edges.end(), d, [](const Edge& e, uint32_t v) { return e.from < v; });
    for (; it != edges.end() && it->from == d; ++it)
      if (!it->generate) reach(it->to);
  }

  // The array covers every symbol of every file, but only definitions that the walk never reached
  // are set.
  conditional_.assign(first_symbol_.back(), false);
  for (uint32_t d = 0; d < defs.size(); ++d)
    if (!always[d]) conditional_[flat(defs[d])] = true;
  // conditional_ now holds the answers, so the per-file definition lists are freed.
  for (const auto& s : scopes_) std::vector<SymbolId>().swap(s->definitions_);
}

bool Design::conditional(SymbolRef definition) const {
  (void)symbol(definition);
  // Same flat index as the flat lambda in find_conditional.
  return conditional_[first_symbol_[static_cast<uint32_t>(definition.file)] + hir::index(definition.symbol)];
}

uint32_t Design::file_index(FileId f) const {
  if (static_cast<uint32_t>(f) >= files_.size())
    vemra_text::fatal::internal_error("a FileId names no file of the design");
  return static_cast<uint32_t>(f);
}

const hir::Hir& Design::file(FileId f) const { return *files_[file_index(f)]; }

const hir::Symbol& Design::symbol(SymbolRef r) const { return file(r.file)[r.symbol]; }

std::string_view Design::text(const Named& n) const { return file(n.file)[n.text]; }

std::string_view Design::name_of(SymbolRef r) const { return file(r.file).name_of(r.symbol); }

std::optional<SymbolRef> Design::find(const table::Table<SymbolRef>& t, const Design& d, std::string_view name) {
  const SymbolRef* r = t.find(table::hash(name), [&](const SymbolRef& e) { return d.name_of(e) == name; });
  if (!r) return std::nullopt;
  return *r;
}

std::optional<SymbolRef> Design::definition(std::string_view name) const { return find(definitions_, *this, name); }

std::optional<SymbolRef> Design::package(std::string_view name) const { return find(packages_, *this, name); }

bool Design::duplicate_package(std::string_view name) const {
  return duplicate_packages_.find(table::hash(name), [&](const Named& e) { return text(e) == name; }) != nullptr;
}

// A package that is not recorded, including an undeclared one, reports Within.
Design::Exports Design::exports(std::string_view package) const {
  const Deep* d = deep_exports_.find(table::hash(package), [&](const Deep& e) { return text(e.name) == package; });
  return d ? d->how : Exports::Within;
}

std::optional<std::string_view> Design::undecided_behind(std::string_view package) const {
  const Undecided* u =
      undecided_.find(table::hash(package), [&](const Undecided& e) { return text(e.name) == package; });
  if (!u) return std::nullopt;
  return text(u->behind);
}

bool Design::opaque_name(std::string_view name) const {
  return opaque_names_.find(table::hash(name), [&](const Named& e) { return text(e) == name; }) != nullptr;
}

bool Design::left_out_name(std::string_view name) const {
  return left_out_names_.find(table::hash(name), [&](const Named& e) { return text(e) == name; }) != nullptr;
}

std::optional<SymbolId> Design::declared(FileId f, ScopeId scope, std::string_view name) const {
  return scopes_[file_index(f)]->declared(file(f), scope, name);
}

std::optional<SymbolRef> Design::instantiated(FileId f, ScopeId scope, std::string_view name) const {
  if (std::optional<SymbolId> local = scopes(f).local_definition(file(f), scope, name)) return SymbolRef{f, *local};
  return definition(name);
}

std::span<const uint32_t> Design::imports_of(FileId f, ScopeId scope) const {
  return scopes_[file_index(f)]->imports(scope);
}

const Scopes& Design::scopes(FileId f) const { return *scopes_[file_index(f)]; }

// The answers one lookup has already found, keyed by package and depth: the
// answer of a package at a depth depends on nothing else, so a package met
// again along another path is not walked again. Empty (and allocating
// nothing) until a package with exports is walked.
struct Design::Visits {
  struct Entry {
    SymbolRef package;
    uint32_t depth;
    Resolution answer = Resolution::absent();
  };
  table::Table<Entry> answers;
  uint64_t walks = 0;

  static uint64_t key(SymbolRef p, uint32_t depth) {
    // Entries whose keys collide are still told apart by the full package and depth comparison
    // made at lookup.
    return table::hash({}, static_cast<uint32_t>(p.file) * 0x9E3779B9u ^ hir::index(p.symbol) * 31u ^ depth);
  }
};

Resolution Design::imported(FileId f, ScopeId scope, std::string_view name, uint32_t depth, uint64_t* walks) const {
  // Most scopes import nothing, and every name looked up passes them.
  if (imports_of(f, scope).empty()) return Resolution::undeclared();
  Visits v;
  Resolution r = imported(f, scope, name, depth, v);
  if (walks) *walks += v.walks;
  return r;
}

Resolution Design::member_of(std::string_view package_name, std::string_view name, uint32_t depth,
                             uint64_t* walks) const {
  Visits v;
  Resolution r = member_of(package_name, name, depth, v);
  if (walks) *walks += v.walks;
  return r;
}

// An explicit `import p::name` decides the name ahead of every wildcard. If p does not declare it,
// the result is unknown rather than undeclared, because the import itself names it.
Resolution Design::imported(FileId f, ScopeId scope, std::string_view name, uint32_t depth, Visits& v) const {
  const hir::Hir& h = file(f);
  const std::span<const uint32_t> imports = imports_of(f, scope);
  for (uint32_t at : imports) {
    const hir::Import* i = &h[hir::ImportId{at}];
    // Exports of this scope do not make names visible inside it, so they are skipped.
    if (i->export_ || !i->item || h[*i->item] != name) continue;
    Resolution r = member_of(h[i->package], name, depth, v);
    return r.is(Resolution::Tag::Undeclared) ? Resolution::unknown() : r;
  }
  bool unknown = false;
  for (uint32_t at : imports) {
    const hir::Import* i = &h[hir::ImportId{at}];
    if (i->export_ || i->item) continue;
    Resolution r = member_of(h[i->package], name, depth, v);
    // The first wildcard that finds the name wins. An Unknown from one wildcard makes the whole
    // lookup unknown only when no later wildcard finds the name.
    if (r.is(Resolution::Tag::Symbol) || r.is(Resolution::Tag::Local)) return r;
    unknown |= r.is(Resolution::Tag::Unknown);
  }
  return unknown ? Resolution::unknown() : Resolution::undeclared();
}

Resolution Design::member_of(std::string_view package_name, std::string_view name, uint32_t depth, Visits& v) const {
  std::optional<SymbolRef> p = package(package_name);
  // A package that is not declared cannot decide any of its members.
  if (!p) return Resolution::unknown();
  const hir::Hir& h = file(p->file);
  const SymbolKind::Definition* def = definition_of(h[p->symbol]);
  if (!def) return Resolution::unknown();
  if (std::optional<SymbolId> id = declared(p->file, def->scope, name)) return Resolution::symbol({p->file, *id});

  // A duplicate declaration or an opaque member in the body means a name not found here may still
  // exist.
  bool maybe = duplicate_package(package_name) || scopes_[file_index(p->file)]->holds_opaque_[hir::index(def->scope)];
  const std::span<const uint32_t> exports = imports_of(p->file, def->scope);
  // A package with no exports decides at any depth; past the limit the
  // exports of one that has some are no longer followed.
  if (std::none_of(exports.begin(), exports.end(), [&](uint32_t at) { return h[hir::ImportId{at}].export_; }))
    return maybe ? Resolution::unknown() : Resolution::undeclared();
  // Every step through an export adds one to depth, so this check also ends recursion around
  // export cycles.
  if (depth >= EXPORT_DEPTH) return Resolution::unknown();

  const uint64_t key = Visits::key(*p, depth);
  auto same = [&](const Visits::Entry& e) { return e.package == *p && e.depth == depth; };
  // A package already answered at this depth within this lookup returns its stored answer without
  // walking again.
  if (const Visits::Entry* seen = v.answers.find(key, same)) return seen->answer;
  ++v.walks;
  Resolution answer = Resolution::absent();
  for (uint32_t at : exports) {
    const hir::Import* e = &h[hir::ImportId{at}];
    if (!e->export_) continue;
    std::string_view from = h[e->package];
    Resolution r = Resolution::undeclared();
    // `export *::*` looks the name up through the package's own imports, one level deeper.
    if (from == "*") r = imported(p->file, def->scope, name, depth + 1, v);
    else if (e->item && h[*e->item] != name) continue;
    else r = member_of(from, name, depth + 1, v);
    // The first export that yields a symbol decides; an Unknown only makes the fallback unknown.
    if (r.is(Resolution::Tag::Symbol)) {
      answer = r;
      break;
    }
    maybe |= r.is(Resolution::Tag::Unknown);
  }
  if (answer.is(Resolution::Tag::Absent)) answer = maybe ? Resolution::unknown() : Resolution::undeclared();
  // Stored only after the walk. A repeat visit at the same depth during the walk cannot happen,
  // because each nested call is one level deeper.
  v.answers.insert(key, Visits::Entry{*p, depth, answer}, same);
  return answer;
}

size_t Design::memory_bytes() const {
  size_t n = definitions_.memory_bytes() + packages_.memory_bytes() + duplicate_packages_.memory_bytes() +
             deep_exports_.memory_bytes() + undecided_.memory_bytes() + opaque_names_.memory_bytes() +
             left_out_names_.memory_bytes();
  // Counts each heap Hir's own size together with the memory it reports.
  for (const auto& h : files_) n += sizeof(hir::Hir) + h->memory_bytes();
  for (const auto& s : scopes_) n += sizeof(Scopes) + s->memory_bytes();
  return n;
}

}  // namespace vemra_sema::design
