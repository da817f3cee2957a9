// The lowering context of one file: the Hir under construction, the state
// carried through one definition or subroutine, and every lowering step as
// a method. Private to lowering; `vemra_sema::lower::lower` is the entry.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_sema/lower.hpp"
#include "vemra_sema/table.hpp"
#include "vemra_syntax/ast.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_sema::lower {

using hir::ExprId;
using hir::List;
using hir::Name;
using hir::PackedSpan;
using hir::ScopeId;
using hir::StmtId;
using hir::SymbolId;
using vemra_syntax::SyntaxKind;
using vemra_text::span::Span;
using Node = SyntaxNode;
using Token = SyntaxToken;
using K = SyntaxKind;

// Small readers of a node's direct children.

// The first direct child token whose kind is one of `kinds`.
inline std::optional<Token> token(const Node& n, std::initializer_list<SyntaxKind> kinds) {
  return vemra_syntax::ast::support::token(n, kinds);
}
inline std::optional<Token> token(const Node& n, const vemra_syntax::kind::KindSet& kinds) {
  return vemra_syntax::ast::support::token(n, kinds);
}
// The first direct child node accepted by `ok`, skipping `skip` of them.
template <class Pred>
std::optional<Node> child_if(const Node& n, Pred ok, size_t skip = 0) {
  for (const Node& c : n.children())
    if (ok(c.kind()) && skip-- == 0) return c;
  return std::nullopt;
}
inline std::optional<Node> child(const Node& n, SyntaxKind k, size_t skip = 0) {
  return child_if(
      n, [k](SyntaxKind c) { return c == k; }, skip);
}
inline bool is_item(SyntaxKind k) { return vemra_syntax::ast::Item::can_cast(k); }
inline bool is_expr(SyntaxKind k) { return vemra_syntax::ast::Expr::can_cast(k); }
inline bool is_data_type(SyntaxKind k) { return vemra_syntax::ast::DataType::can_cast(k); }
inline bool is_type_or_expr(SyntaxKind k) { return is_expr(k) || is_data_type(k); }
inline std::optional<Node> nth_item(const Node& n, size_t i) { return child_if(n, is_item, i); }
inline std::optional<Node> nth_expr(const Node& n, size_t i) { return child_if(n, is_expr, i); }
using vemra_syntax::facts::is_name;
namespace facts = vemra_syntax::facts;
using vemra_syntax::kind::is_trivia;

namespace ast = vemra_syntax::ast;

// Tokens of a node in order, from its first to its last.
template <class F>
void each_token(const Node& n, F&& f) {
  std::optional<Token> last = n.last_token();
  for (std::optional<Token> t = n.first_token(); t; t = t->next_token()) {
    f(*t);
    if (*t == *last) break;
  }
}

// A declarator's name: the token its view's `name` gives, read straight
// from its children, which every declaration of a file asks for.
inline std::optional<Token> name_of(const ast::Declarator& d) { return token(d.syntax(), facts::NAME_TOKENS); }

// The view of a node whose kind the caller has tested.
template <class V>
V view(const Node& n) {
  std::optional<V> v = V::cast(n);
  if (!v) vemra_text::fatal::internal_error("a node was read through the view of another kind");
  return *v;
}
// The node of an optional view.
template <class V>
std::optional<Node> node_of(const std::optional<V>& v) {
  if (!v) return std::nullopt;
  return v->syntax();
}

// One named declarator of a declaration: its name, the declaration's type
// with the declarator's unpacked dimensions, and its value after `=`.
struct Declared {
  Name name;
  hir::Type ty;
  std::optional<ExprId> value;
};

// What one parameter declaration of a parameter port list hands on to the
// next: its type (without unpacked dimensions), its symbols and flags.
struct ParamStyle {
  hir::Type ty;
  std::vector<SymbolId> ids;
  bool local = false;
  bool is_type = false;
  // Every declarator had a name, and there was one: else what the
  // declaration declares is not known.
  bool named = true;
};

class Lower {
 public:
  Lower(const vemra_parse::Parsed& parsed, Span fallback, Directives directives);

  // The finished Hir: scope member lists laid out, arenas trimmed.
  hir::Hir finish() &&;

  // --- The file and its definitions (lower.cpp) ---
  SymbolId declare(ScopeId scope, hir::SymbolKind kind, Name name);
  void push(ScopeId scope, hir::Member member);
  // A Loop scope under `parent`.
  ScopeId scope(ScopeId parent) { return open(parent, hir::ScopeKind::Loop); }
  ScopeId open(ScopeId parent, hir::ScopeKind kind);
  ExprId expr(hir::ExprKind kind, PackedSpan span);
  StmtId stmt(hir::StmtKind kind, PackedSpan span);
  hir::TypeId type(hir::Type ty);
  // Records kept by id in arenas of their own.
  hir::TimingId hold(hir::Timing t);
  hir::ForId hold(hir::For f);
  hir::ImportId hold(hir::Import i);
  hir::RangeId hold(hir::Range r);
  hir::NameId hold(Name n);
  Name name(const Token& t);
  // Where a node or token is written, packed into the Hir.
  PackedSpan span(const Node& n) { return hir_.pack(whole(n)); }
  PackedSpan span(const Token& t) { return hir_.pack(source(t).value_or(fallback_)); }
  Span whole(const Node& n);
  // The token's source span, as Parsed::span gives it.
  std::optional<Span> source(const Token& t);
  // The names written inside a node, `skip` left out.
  List<Name> opaque(const Node& n, std::optional<Token> skip = std::nullopt);
  hir::Str intern(std::string_view text);
  template <class T>
  List<T> list(const std::vector<T>& items) {
    return hir_.add(std::span<const T>(items));
  }
  void file(const Node& root);
  // Where the include directive at a tree offset inside `within` is written.
  PackedSpan include_span(const Node& within, uint32_t offset);
  void definition(ScopeId s0, const Node& node, std::optional<Token> keyword, std::optional<Token> name,
                  std::optional<Node> params, std::optional<Node> ports);
  // Whether a definition whose keyword stands at this tree offset may hold
  // implicit nets: the last `default_nettype or `resetall before it decides.
  bool implicit_nets_at(uint32_t offset) const;

  // --- Members, generate constructs, instances, imports (lower/member.cpp) ---
  void member(ScopeId s, const Node& item);
  void continuous_assign(ScopeId s, const Node& node);
  void instantiation(ScopeId s, const Node& node);
  void procedure(ScopeId s, const Node& node);
  void labeled_item(ScopeId s, const Node& node);
  void generate_if(ScopeId s, const Node& node, std::vector<hir::GenerateArm>& arms);
  void case_generate(ScopeId s, const Node& node);
  void loop_generate(ScopeId s, const Node& node);
  ScopeId generate_body(ScopeId s, std::optional<Node> item);
  ScopeId generate_block(ScopeId s, const Node& block, std::optional<Token> label);
  void opaque_member(ScopeId s, const Node& node);
  // A gate instance, kept as written: what it declares, reads and names by path.
  void gate(ScopeId s, const Node& node);
  // A net alias: the nets it joins, each maybe an implicit one.
  void alias(ScopeId s, const Node& node);
  // A checker kept as written: a definition of its name; false when it has none.
  bool checker(ScopeId s, const Node& node, const Token& keyword);
  void other(ScopeId s, const Node& node, std::optional<Token> name);
  List<hir::Arg> args(ScopeId s, const Node& arg_list);
  void import(ScopeId s, const Node& node);
  // A bind directive: a member kept by its names, and the names it reads
  // in its target (Hir::binds).
  void bind(ScopeId s, const Node& node);

  // --- Data types (lower/type.cpp) ---
  hir::Type data_type(ScopeId s, std::optional<Node> node);
  List<hir::Field> fields(ScopeId s, std::optional<Node> first);
  hir::Dim dim(ScopeId s, const Node& dimension);
  hir::Type with_unpacked(ScopeId s, hir::Type ty, std::optional<Node> declarator);

  // --- Declarations, ports and subroutines (lower/decl.cpp) ---
  bool declaration(ScopeId s, const Node& item);
  void var_decl(ScopeId s, const Node& node);
  ParamStyle param_decl(ScopeId s, const Node& node, bool in_list, std::optional<ParamStyle> previous);
  // A declarator lowered against the declaration's type; without a name it
  // is kept as an opaque member of the scope instead.
  std::optional<Declared> declarator(ScopeId s, const ast::Declarator& decl, const hir::Type& ty);
  bool port_list(ScopeId s, const Node& list, SyntaxKind default_direction);
  // A port list entry without a declarator: `.p(x)`, or text kept as written.
  void port_expression(ScopeId s, const Node& port);
  void port_decl(ScopeId s, const Node& node);
  void subroutine(ScopeId s, const Node& node, std::optional<Token> keyword, std::optional<hir::Type> ret,
                  std::optional<Node> ports);

  // --- Procedural code (lower/body.cpp) ---
  std::optional<StmtId> body(ScopeId s, const Node& item);
  StmtId block(ScopeId s, const Node& node, std::optional<Token> label);
  // A block scope declaring the variables that the patterns written inside
  // `within` bind (`.v`), when there are any.
  std::optional<ScopeId> pattern_scope(ScopeId s, std::optional<Node> within);
  // The same, adding to `b` (opened under `s` at the first variable).
  void bind_patterns(std::optional<ScopeId>& b, ScopeId s, const Node& within);
  ExprId assignment(ScopeId s, const Node& node, hir::Opt<hir::TimingId> outer);
  std::pair<hir::For, ScopeId> for_header(ScopeId s, const Node& paren);
  ExprId condition(ScopeId s, std::optional<Node> paren, const Node& parent);
  std::optional<hir::Timing> timing(ScopeId s, std::optional<Node> delay, std::optional<Node> event,
                                    std::optional<Node> repeat);
  hir::Timing delay(ScopeId s, const Node& control);
  hir::Timing event(ScopeId s, const Node& control);

  // --- Expressions (lower/expr.cpp) ---
  ExprId expr_of(ScopeId s, const Node& node);
  ExprId opaque_expr(const Node& node);
  std::optional<ExprId> paren_inner(ScopeId s, const Node& paren);
  ExprId type_or_expr(ScopeId s, const Node& node);

  hir::Hir& hir() { return hir_; }
  std::vector<hir::Member>& members(ScopeId s) { return members_[hir::index(s)]; }

 private:
  std::optional<StmtId> statement(ScopeId s, const Node& item);
  std::optional<StmtId> labeled_stmt(ScopeId s, const Node& node);
  StmtId foreach_stmt(ScopeId s, const Node& node, PackedSpan at);
  hir::StmtKind case_stmt(ScopeId s, const Node& node);
  // The case selector, and a condition in parentheses.
  ExprId selector(ScopeId s, const Node& paren);
  // The port symbol of the innermost definition or subroutine named `name`,
  // for declarations in a definition or subroutine scope.
  std::optional<SymbolId> header_port(ScopeId s, std::string_view name);
  hir::Type named_type(ScopeId s, const Node& type_ref);
  ExprId expr_kind_of(ScopeId s, const Node& node, PackedSpan at);

  hir::Hir hir_;
  std::vector<std::vector<hir::Member>> members_;  // per scope, until `finish`
  table::Table<hir::Str> strings_;                 // the pool's texts, interned

  // Per definition or subroutine; saved and restored around each.
  std::vector<SymbolId> ports_;
  bool body_params_ = false;
  ScopeId definition_scope_ = hir::FILE_SCOPE;

  Directives directives_;
  const vemra_parse::Parsed& parsed_;
  Span fallback_;
  // For each tree offset where a piece of the span map starts, that piece's
  // index plus one (0: none), so that a token's span is one load.
  std::vector<uint32_t> piece_at_;
};

}  // namespace vemra_sema::lower
