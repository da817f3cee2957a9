/*
 * Lowers a parsed syntax tree into the HIR's flat arenas: scopes, symbols, expressions,
 * statements, types and an interned string pool, all addressed by 32-bit ids. `lower` first
 * collects the file's directives, then builds a `Lower`, whose `file` walks top-level items and
 * `definition` opens one scope per design unit, lowering header items, parameters, ports and body
 * items in that order. Each scope's members gather in `members_`, kept index-aligned with
 * `hir_.scopes`, and `finish` moves them into HIR lists once the walk is done. Source spans come
 * from a piece table indexed by token offset, or from the parse's own span lookup.
 */
#include "vemra_sema/lower.hpp"

#include <algorithm>
#include <array>

#include "vemra_sema/lower/context.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_sema::lower {

using hir::Member;
using hir::SymbolKind;

namespace {

// Bound on the last piece's offset up to which the constructor builds a per-offset table.
constexpr uint32_t PIECE_TABLE_LIMIT = 64u << 20;

bool is_definition(SyntaxKind k) { return facts::DESIGN_UNITS.has(k); }

// Where a definition is written: from its first significant token, so that
// a directive before it, held as its leading trivia, lies outside.
vemra_syntax::tree::TextRange written(const Node& n) {
  vemra_syntax::tree::TextRange r = n.range();
  // With no significant token the node's full range is kept.
  if (std::optional<Token> first = facts::first_significant(n)) r.start = first->offset();
  return r;
}

// Appends to an arena; the new element's id.
template <class Id, class T>
Id append(std::vector<T>& arena, T value) {
  // The id is the index the value will take.
  const Id id{static_cast<uint32_t>(arena.size())};
  arena.push_back(std::move(value));
  return id;
}

}  // namespace

// One pass over all tokens; `switches` gets entries in token order, so their offsets ascend, which
// `implicit_nets_at` relies on.
Directives directives(const SyntaxNode& root) {
  Directives d;
  bool pending = false;  // a "`default_nettype" waits for its value
  uint32_t at = 0;
  for (std::optional<Token> t = root.first_token(); t; t = t->next_token()) {
    // A comment may stand between a directive and its value.
    if (t->kind() == K::WHITESPACE || t->kind() == K::BLOCK_COMMENT) continue;
    // Every tick identifier is kept as unknown, whatever else happens to it below.
    if (t->kind() == K::TICK_IDENT) d.unknown.push_back(*t);
    std::string_view text = t->text();
    if (pending) {
      // The switch is placed at the directive's offset, not its value's: any value but "none"
      // allows implicit nets.
      d.switches.emplace_back(at, text != "none");
      pending = false;
      continue;
    }
    if (text.empty() || text[0] != '`') continue;
    if (text == "`include") {
      d.includes.push_back(t->offset());
      d.unknown.push_back(*t);
    } else if (text == "`default_nettype") {
      pending = true;
      at = t->offset();
    } else if (text == "`resetall") {
      d.switches.emplace_back(t->offset(), true);
    }
  }
  // A `default_nettype with no following token counts as allowing implicit nets.
  if (pending) d.switches.emplace_back(at, true);
  return d;
}

// Finds a label written as the block's third significant leading token after a colon, as in `begin
// : blk`, giving `blk`; leading tokens stop at the first child node.
std::optional<SyntaxToken> block_label(const SyntaxNode& block) {
  int seen = 0;
  for (const auto& e : block.children_with_tokens()) {
    if (e.is_node()) break;
    if (is_trivia(e.kind())) continue;
    ++seen;
    if (seen == 2 && e.kind() != K::COLON) return std::nullopt;
    if (seen == 3) return is_name(e.kind()) ? e.as_token() : std::nullopt;
  }
  return std::nullopt;
}

hir::Hir lower(const vemra_parse::Parsed& parsed) {
  const Node root = parsed.root();
  std::optional<Span> fallback;
  // The first token that has a source span anchors every span that cannot be found otherwise.
  for (std::optional<Token> t = root.first_token(); t && !fallback; t = t->next_token()) fallback = parsed.span(*t);
  // A file with no spanned token yields just an empty file scope.
  if (!fallback) {
    hir::Hir empty;
    empty.scopes.push_back(hir::Scope{});
    return empty;
  }
  Lower cx(parsed, *fallback, parsed.directives ? directives(root) : Directives{});
  cx.file(root);
  return std::move(cx).finish();
}

Lower::Lower(const vemra_parse::Parsed& parsed, Span fallback, Directives directives)
    : directives_(std::move(directives)), parsed_(parsed), fallback_(fallback) {
  // Scope 0 is the file scope; its member list is pushed alongside so the two vectors stay
  // aligned.
  hir_.scopes.push_back(hir::Scope{});
  members_.emplace_back();
  const auto& pieces = parsed.spans.pieces;
  // The table costs four bytes per byte of text: past a bound, search.
  if (!parsed.spans.whole && !pieces.empty() && pieces.back().first < PIECE_TABLE_LIMIT) {
    piece_at_.assign(size_t{pieces.back().first} + 1, 0);
    // Entries hold piece index plus one, so zero means no piece starts there: pieces at offsets 0,
    // 5 and 12 give a 13-entry table with slots 0, 5 and 12 set to 1, 2 and 3.
    for (uint32_t i = 0; i < pieces.size(); ++i) piece_at_[pieces[i].first] = i + 1;
  }
}

// Builds a standalone HIR whose file scope has one opaque member naming each declared string, all
// at the same span.
hir::Hir left_out(std::span<const std::string> declared, Span at) {
  hir::Hir h;
  h.scopes.push_back(hir::Scope{});
  if (declared.empty()) return h;
  const hir::PackedSpan span = h.pack(at);
  std::vector<hir::Name> names;
  names.reserve(declared.size());
  for (const std::string& text : declared) {
    // Pool offsets and lengths are 32-bit, so growth past that is fatal rather than wrapping.
    if (h.pool.size() + text.size() > UINT32_MAX) vemra_text::fatal::internal_error("a file's names pass 4 GiB");
    names.push_back(
        hir::Name{hir::Str{static_cast<uint32_t>(h.pool.size()), static_cast<uint32_t>(text.size())}, span});
    h.pool.insert(h.pool.end(), text.begin(), text.end());
  }
  const hir::List<hir::Name> list = h.add(std::span<const hir::Name>(names));
  const std::array<Member, 1> members = {Member::Opaque{list, span, hir::Kept::LeftOut}};
  h.scopes[0].members = h.add(std::span<const Member>(members));
  return h;
}

// Callable only on an rvalue, since it moves the HIR out and empties the member lists.
hir::Hir Lower::finish() && {
  // Relies on `members_` having exactly one entry per scope, kept by the constructor and `open`.
  for (size_t i = 0; i < members_.size(); ++i) hir_.scopes[i].members = list(members_[i]);
  members_.clear();
  hir_.shrink();
  return std::move(hir_);
}

SymbolId Lower::declare(ScopeId scope, hir::SymbolKind kind, Name name) {
  (void)hir_[scope];
  SymbolId id{static_cast<uint32_t>(hir_.symbols.size())};
  hir_.symbols.push_back(hir::Symbol{std::move(kind), name.text, name.span});
  // The symbol also becomes a member of its scope, in declaration order.
  members(scope).push_back(Member::Symbol{id});
  return id;
}

void Lower::push(ScopeId scope, Member member) {
  (void)hir_[scope];
  members(scope).push_back(std::move(member));
}

ScopeId Lower::open(ScopeId parent, hir::ScopeKind kind) {
  (void)hir_[parent];
  ScopeId id{static_cast<uint32_t>(hir_.scopes.size())};
  // The new scope has no owner yet; `definition` sets it after declaring the symbol.
  hir_.scopes.push_back(hir::Scope{{}, parent, std::nullopt, kind});
  members_.emplace_back();
  return id;
}

ExprId Lower::expr(hir::ExprKind kind, PackedSpan span) {
  return append<ExprId>(hir_.exprs, hir::Expr{std::move(kind), span});
}

StmtId Lower::stmt(hir::StmtKind kind, PackedSpan span) {
  return append<StmtId>(hir_.stmts, hir::Stmt{std::move(kind), span});
}

hir::TypeId Lower::type(hir::Type ty) { return append<hir::TypeId>(hir_.types, std::move(ty)); }

hir::TimingId Lower::hold(hir::Timing t) { return append<hir::TimingId>(hir_.timings, t); }

hir::ForId Lower::hold(hir::For f) { return append<hir::ForId>(hir_.fors, f); }

hir::NameId Lower::hold(Name n) { return append<hir::NameId>(hir_.names, n); }

hir::ImportId Lower::hold(hir::Import i) { return append<hir::ImportId>(hir_.imports, i); }

hir::RangeId Lower::hold(hir::Range r) { return append<hir::RangeId>(hir_.ranges, r); }

hir::Str Lower::intern(std::string_view text) {
  if (hir_.pool.size() + text.size() > UINT32_MAX) vemra_text::fatal::internal_error("a file's names pass 4 GiB");
  // One probe finds the text or files it: the pool only grows when it was
  // not there.
  const hir::Str fresh{static_cast<uint32_t>(hir_.pool.size()), static_cast<uint32_t>(text.size())};
  // The fresh Str points where the text would be appended; on a hit the existing entry is returned
  // and the pool is untouched.
  const auto [at, added] =
      strings_.insert(table::hash(text), fresh, [&](const hir::Str& e) { return hir_[e] == text; });
  if (added) hir_.pool.insert(hir_.pool.end(), text.begin(), text.end());
  return *at;
}

Name Lower::name(const Token& t) { return Name{intern(vemra_syntax::facts::name_key(t.text())), span(t)}; }

std::optional<Span> Lower::source(const Token& t) {
  const vemra_parse::SpanMap& map = parsed_.spans;
  const uint32_t start = t.offset();
  // A whole-file mapping needs no table: the span is the token's own offset and length in that
  // source.
  if (map.whole) return Span{*map.whole, start, start + t.text_len()};
  if (piece_at_.empty()) return parsed_.span(t);
  // Only tokens starting exactly at a piece's offset have a span here.
  if (start >= piece_at_.size() || piece_at_[start] == 0) return std::nullopt;
  return map.pieces[piece_at_[start] - 1].second;
}

// Spans a node from its first to its last spanned significant token, falling back to the file
// anchor when none has a span.
Span Lower::whole(const Node& n) {
  std::optional<Token> first = n.first_token();
  if (!first) return fallback_;
  const uint32_t end = n.range().end;
  std::optional<Span> f;
  std::optional<Token> at;
  for (std::optional<Token> t = first; t && t->offset() < end; t = t->next_token()) {
    if (!is_trivia(t->kind()))
      if ((f = source(*t))) {
        at = t;
        break;
      }
  }
  if (!f) return fallback_;
  // A node whose first token with a span is its last token: most names and
  // literals.
  if (at->offset() + at->text_len() == end) return *f;
  for (std::optional<Token> t = n.last_token(); t && !(*t == *at); t = t->prev_token()) {
    if (is_trivia(t->kind())) continue;
    std::optional<Span> e = source(*t);
    if (!e) continue;
    // Ends in different sources cannot be joined, so only the first token's span is used.
    if (e->source != f->source) return *f;
    // First {s, 10, 13} and last {s, 40, 42} give {s, 10, 42}.
    return Span{f->source, std::min(f->start, e->start), std::max(f->end, e->end)};
  }
  return *f;
}

// Every name token in the subtree is kept, in order, except the optional skipped token.
List<Name> Lower::opaque(const Node& n, std::optional<Token> skip) {
  std::vector<Name> names;
  each_token(n, [&](const Token& t) {
    if (is_name(t.kind()) && !(skip && *skip == t)) names.push_back(name(t));
  });
  return list(names);
}

PackedSpan Lower::include_span(const Node& within, uint32_t offset) {
  std::optional<Span> at;
  each_token(within, [&](const Token& t) {
    if (!at && t.offset() == offset) at = source(t);
  });
  // When no token begins at the include's offset, or it has no span, the whole node's span stands
  // in.
  return at ? hir_.pack(*at) : span(within);
}

void Lower::file(const Node& root) {
  std::vector<vemra_syntax::tree::TextRange> ranges;
  if (root.kind() == K::SOURCE_FILE) {
    for (const Node& c : root.children()) {
      if (!is_item(c.kind())) continue;
      // Definition ranges start at their first significant token, so an include written just
      // before a module counts as the file's.
      if (is_definition(c.kind())) ranges.push_back(written(c));
      member(hir::FILE_SCOPE, c);
    }
  }
  for (uint32_t o : directives_.includes) {
    bool inside = std::any_of(ranges.begin(), ranges.end(), [o](const auto& r) { return o >= r.start && o < r.end; });
    if (!inside) {
      // At most one include member is recorded for the file scope, for the first include outside
      // every definition.
      push(hir::FILE_SCOPE, Member::Opaque{{}, include_span(root, o), hir::Kept::Include});
      break;
    }
  }
}

void Lower::definition(ScopeId s0, const Node& node, std::optional<Token> keyword, std::optional<Token> name_token,
                       std::optional<Node> params, std::optional<Node> ports) {
  // Without both a keyword and a name, the node is kept as an opaque construct listing its names.
  if (!keyword || !name_token) {
    push(s0, Member::Opaque{opaque(node), span(node), hir::Kept::Construct, node.kind()});
    return;
  }
  const Name nm = name(*name_token);
  const ScopeId s = open(s0, hir::ScopeKind::Definition);

  SymbolKind::Definition def;
  def.scope = s;
  def.keyword = keyword->kind();
  // Implicit nets depend on the last nettype switch before the keyword.
  def.implicit_nets = implicit_nets_at(keyword->offset());
  const vemra_syntax::tree::TextRange range = node.range();
  // Unknown directives are searched over the node's full range, leading trivia included, unlike
  // the include search below.
  auto unknown = std::find_if(directives_.unknown.begin(), directives_.unknown.end(),
                              [&](const Token& t) { return t.offset() >= range.start && t.offset() < range.end; });
  if (unknown != directives_.unknown.end()) {
    def.unknown_text = static_cast<uint32_t>(hir_.unknown_text.size());
    hir_.unknown_text.push_back(source(*unknown).value_or(fallback_));
  }
  // `declare` stores a copy of `def`; the fields filled in later reach the symbol only through the
  // write at the end.
  const SymbolId id = declare(s0, def, nm);
  hir_.scopes[hir::index(s)].owner = id;
  const vemra_syntax::tree::TextRange body = written(node);
  for (uint32_t o : directives_.includes)
    if (o >= body.start && o < body.end) {
      push(s, Member::Opaque{{}, include_span(node, o), hir::Kept::Include});
      break;
    }

  // Saved and restored around the body so nested definitions keep their own port list, parameter
  // mode and enclosing definition.
  std::vector<SymbolId> saved_ports = std::move(ports_);
  const bool saved_body_params = body_params_;
  const ScopeId saved_scope = definition_scope_;
  ports_.clear();
  // With no parameter port list, parameters declared in the body act as the definition's
  // parameters, except in packages.
  body_params_ = !params && keyword->kind() != K::PACKAGE_KW;
  definition_scope_ = s;

  std::optional<Token> semicolon = token(node, {K::SEMICOLON});
  const uint32_t header_end = semicolon ? semicolon->offset() : node.range().end;
  for (const Node& c : node.children())
    if (is_item(c.kind()) && c.range().end <= header_end) member(s, c);

  std::vector<SymbolId> param_ids;
  if (params) {
    std::optional<ParamStyle> style;
    for (const Node& c : params->children()) {
      if (c.kind() != K::PARAM_DECL) {
        push(s, Member::Opaque{opaque(c), span(c), hir::Kept::Construct, K::PARAM_PORT_LIST});
        def.params_known = false;
        continue;
      }
      // Each declaration receives the previous one's style, so settings carry over between
      // consecutive declarations.
      ParamStyle next = param_decl(s, c, true, std::move(style));
      // A parameter without a name, such as one a macro no definition
      // reached would have named, may be any of the names overridden.
      if (!next.named) def.params_known = false;
      param_ids.insert(param_ids.end(), next.ids.begin(), next.ids.end());
      style = std::move(next);
    }
  }
  if (ports) def.ports_known = port_list(s, *ports, K::INOUT_KW);

  for (const Node& c : node.children())
    if (is_item(c.kind()) && c.range().end > header_end) member(s, c);

  // Without a parameter list, the public parameters are the non-local parameter symbols in member
  // order; any opaque member may hide others, so they are then not known.
  if (!params) {
    bool opaque_seen = false;
    for (const Member& m : members(s)) {
      opaque_seen |= m.is<Member::Opaque>();
      const Member::Symbol* sym = m.as<Member::Symbol>();
      if (!sym) continue;
      const SymbolKind::Parameter* p = hir_.symbols[hir::index(sym->id)].kind.as<SymbolKind::Parameter>();
      if (p && !p->local) param_ids.push_back(sym->id);
    }
    def.params_known = !opaque_seen;
  }

  def.ports = list(ports_);
  def.params = list(param_ids);
  ports_ = std::move(saved_ports);
  body_params_ = saved_body_params;
  definition_scope_ = saved_scope;
  hir_.symbols[hir::index(id)].kind = def;
}

// The last switch strictly before the offset wins, defaulting to allowed: switches (10, false) and
// (50, true) give false at 30 and true at 60.
bool Lower::implicit_nets_at(uint32_t offset) const {
  bool allowed = true;
  for (const auto& [at, allows] : directives_.switches)
    if (at < offset) allowed = allows;
  return allowed;
}

// Searches the current definition's collected ports by name, only from a definition or subroutine
// scope; the first match is returned.
std::optional<SymbolId> Lower::header_port(ScopeId s, std::string_view name) {
  hir::ScopeKind k = hir_[s].kind;
  if (k != hir::ScopeKind::Definition && k != hir::ScopeKind::Subroutine) return std::nullopt;
  for (SymbolId id : ports_)
    if (hir_.name_of(id) == name) return id;
  return std::nullopt;
}

}  // namespace vemra_sema::lower
