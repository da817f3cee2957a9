/*
 * Implements the Hir's out-of-line parts: the lookup of an assignment's timing, trimming and
 * measuring the arenas, cutting a model to its outline, and three queries that walk scope parents
 * outwards. `shrink` and `memory_bytes` each name every arena, so a new arena must be added to
 * both. `outline` builds new `names` and `members` vectors and re-points instance definitions and
 * scope member ranges into them before replacing the old ones.
 */
#include "vemra_sema/hir.hpp"

#include <algorithm>

#include "vemra_text/fatal.hpp"

namespace vemra_sema::hir {

Opt<TimingId> Hir::timing_of(ExprId assignment) const {
  // The binary search needs `assignment_timings` sorted by expression index. For entries at ids 3
  // and 9, asking for 5 lands on 9, which does not match, so the result is none.
  auto it = std::lower_bound(assignment_timings.begin(), assignment_timings.end(), assignment,
                             [](const Timed& t, ExprId e) { return index(t.assignment) < index(e); });
  if (it == assignment_timings.end() || it->assignment != assignment) return std::nullopt;
  return it->timing;
}

// Reached from every accessor given an index past its arena; it does not return.
void Hir::out_of_range() { vemra_text::fatal::internal_error("an id or range indexes no element of its Hir"); }

namespace {

template <class... V>
void shrink_all(V&... v) {
  (v.shrink_to_fit(), ...);
}

template <class... V>
size_t bytes_of(const V&... v) {
  // Capacity rather than size, so reserved but unused room counts too: the room `shrink` gives
  // back.
  return ((v.capacity() * sizeof(typename V::value_type)) + ...);
}

}  // namespace

void Hir::shrink() {
  shrink_all(scopes, symbols, stmts, exprs, types, timings, fors, imports, members, symbol_lists, stmt_lists,
             expr_lists, names, args, dims, fields, events, case_items, arms, pattern_items, unknown_text, binds, pool,
             long_spans, ranges, assignment_timings);
}

void Hir::outline() {
  // An instance keeps the name of what it instantiates, which a call of a
  // function or task on it from another file looks up.
  std::vector<Name> instantiated;
  for (Symbol& sym : symbols)
    if (auto* inst = sym.kind.as<SymbolKind::Instance>()) {
      instantiated.push_back((*this)[inst->definition]);
      // The i-th instance in symbol order now names entry i of the new names arena; for example,
      // definitions read from names 7 and 2 become 0 and 1.
      inst->definition = NameId{static_cast<uint32_t>(instantiated.size() - 1)};
    }
  // Assigning a fresh vector, unlike clear(), also frees the heap storage.
  auto drop = [](auto&... v) { ((v = std::remove_reference_t<decltype(v)>()), ...); };
  drop(stmts, exprs, types, timings, fors, ranges, assignment_timings, stmt_lists, expr_lists, names, args, dims,
       fields, events, case_items, arms, pattern_items, binds);
  // Done after `drop`, which emptied `names`.
  names = std::move(instantiated);
  // An instance's parameters are checked against its definition's local
  // parameters: the only members another file reads.
  std::vector<Member> kept;
  for (Scope& s : scopes) {
    const uint32_t first = static_cast<uint32_t>(kept.size());
    if (s.kind == ScopeKind::Definition)
      for (const Member& m : (*this)[s.members]) {
        const Member::Symbol* sym = m.as<Member::Symbol>();
        // A member that is not a symbol, or a symbol that is not a parameter, gives null and is
        // dropped.
        const SymbolKind::Parameter* param = sym ? (*this)[sym->id].kind.as<SymbolKind::Parameter>() : nullptr;
        if (param && param->local) kept.push_back(m);
      }
    // A scope that is not a definition gets an empty range starting at the current end of `kept`.
    s.members = List<Member>{first, static_cast<uint32_t>(kept.size()) - first};
  }
  kept.shrink_to_fit();
  members = std::move(kept);
}

size_t Hir::memory_bytes() const {
  return bytes_of(scopes, symbols, stmts, exprs, types, timings, fors, imports, members, symbol_lists, stmt_lists,
                  expr_lists, names, args, dims, fields, events, case_items, arms, pattern_items, unknown_text, binds,
                  pool, long_spans, ranges, assignment_timings);
}

bool in_generate(const Hir& h, ScopeId scope) {
  for (std::optional<ScopeId> s = scope; s; s = h[*s].parent) {
    switch (h[*s].kind) {
      case ScopeKind::Subroutine:
      // A function, task or procedural block does not decide; the search goes on to its parent.
      case ScopeKind::Block: continue;
      case ScopeKind::Generate:
      case ScopeKind::Loop: return true;
      case ScopeKind::File:
      case ScopeKind::Definition: return false;
    }
  }
  // Reached only when the parent chain ends before any deciding scope.
  return false;
}

std::optional<SymbolId> enclosing_definition(const Hir& h, ScopeId scope) {
  for (std::optional<ScopeId> s = scope; s; s = h[*s].parent) {
    const Scope& sc = h[*s];
    // Any owner of Definition kind counts, checkers included; scopes owned by blocks or
    // subroutines are passed over.
    if (sc.owner && h[*sc.owner].kind.is<SymbolKind::Definition>()) return sc.owner;
  }
  return std::nullopt;
}

}  // namespace vemra_sema::hir

namespace vemra_sema::hir {

std::span<const Name> may_declare(const Hir& h, const Member::Opaque& o) {
  const std::span<const Name> names = h[o.names];
  switch (o.kept) {
    case Kept::Text:
    case Kept::Macro:
    case Kept::Include:
    case Kept::LeftOut:
    case Kept::Construct:
    case Kept::Gate:
    case Kept::Terminal: return names;
    // `std::min` keeps `first` within an empty name list.
    case Kept::Primitive: return names.first(std::min<size_t>(names.size(), 1));
    case Kept::Silent: return {};
  }
  return {};
}

}  // namespace vemra_sema::hir
