// Data types: a type as written, its dimensions, struct and union members,
// and enum constants (declared in the scope of the declaration that holds
// the type, before that declaration's own symbol).
#include "vemra_sema/lower/context.hpp"

namespace vemra_sema::lower {

using hir::Dim;
using hir::ExprKind;
using hir::Type;
using hir::TypeKind;

// Lowers the syntax of a data type into an hir::Type. data_type chooses by node kind: a type
// reference becomes TypeOf its operand, a struct or union becomes an Aggregate of lowered fields
// with its packed dimensions, an enum becomes a base type plus constants declared as symbols in
// scope s, and a type name goes through named_type; anything else is kept Opaque over the node.
// dim turns one dimension into Unsized, Size or Range, and with_unpacked adds a declarator's own
// dimensions after those of the type.
Type Lower::data_type(ScopeId s, std::optional<Node> node) {
  if (!node) return Type{};
  switch (node->kind()) {
    case K::TYPE_REFERENCE: {
      if (std::optional<Node> operand = child_if(*node, is_type_or_expr))
        return Type{{}, TypeKind::TypeOf{type_or_expr(s, *operand)}};
      // Without a type or expression operand the reference is kept Opaque.
      return Type{{}, TypeKind::Opaque{opaque(*node)}};
    }
    case K::STRUCT_TYPE:
    case K::UNION_TYPE: {
      // fields walks the siblings from the first child and keeps only STRUCT_MEMBER nodes, so
      // other children are skipped there; the loop below gathers the dimensions.
      List<hir::Field> f = fields(s, node->first_child());
      std::vector<Dim> dims;
      for (const Node& c : node->children())
        if (c.kind() == K::DIMENSION) dims.push_back(dim(s, c));
      const SyntaxKind kw = node->kind() == K::STRUCT_TYPE ? K::STRUCT_KW : K::UNION_KW;
      return Type{list(dims), TypeKind::Aggregate{kw, f}};
    }
    case K::ENUM_TYPE: {
      const auto e = view<ast::EnumType>(*node);
      Type base = data_type(s, node_of(e.base()));
      std::vector<SymbolId> members;
      for (const ast::EnumVariant variant : e.variants()) {
        const Node& v = variant.syntax();
        std::optional<Token> t = token(v, {K::IDENT});
        // A variant without an identifier declares no constant and is left out of the member list;
        // opaque_member takes it instead.
        if (!t) {
          opaque_member(s, v);
          continue;
        }
        std::optional<ExprId> value;
        if (std::optional<Node> e = nth_expr(v, 0)) value = expr_of(s, *e);
        members.push_back(declare(s, hir::SymbolKind::EnumMember{value}, name(*t)));
      }
      return Type{{}, TypeKind::Enum{type(std::move(base)), list(members)}};
    }
    case K::TYPE_REF: return named_type(s, *node);
    default: return Type{{}, TypeKind::Opaque{opaque(*node)}};
  }
}

Type Lower::named_type(ScopeId s, const Node& type_ref) {
  std::optional<ExprId> built;
  std::optional<SyntaxKind> keyword, signing;
  SyntaxKind separator = K::LAST;  // LAST: none pending
  bool simple = true;
  std::vector<Dim> dims;
  // Example: `pkg::t [3:0]` gives Name pkg, then `::` waits as the separator, then t wraps the
  // name into Scoped{t, pkg}; the dimension is gathered separately, so the result is Named with
  // one dimension.
  for (const auto& e : type_ref.children_with_tokens()) {
    const SyntaxKind k = e.kind();
    if (std::optional<Node> n = e.as_node()) {
      if (k == K::DIMENSION) {
        dims.push_back(dim(s, *n));
      } else if (k == K::ARG_LIST && built) {
        const PackedSpan at = hir_[*built].span;
        List<hir::Arg> a = args(s, *n);
        // The call takes the span of the expression it wraps, not that of the argument list. An
        // argument list that comes before any name breaks the shape.
        built = expr(ExprKind::Call{a, *built}, at);
      } else {
        simple = false;
      }
      continue;
    }
    const Token t = *e.as_token();
    if (is_trivia(k) || k == K::HASH || k == K::VIRTUAL_KW || k == K::INTERFACE_KW) continue;
    if (k == K::SIGNED_KW || k == K::UNSIGNED_KW) {
      signing = k;
    } else if (is_name(k)) {
      const Name n = name(t);
      if (!built) built = expr(ExprKind::Name{n.text}, n.span);
      else if (separator == K::DOT) built = expr(ExprKind::Member{hold(n), *built}, n.span);
      else if (separator == K::COLON_COLON) built = expr(ExprKind::Scoped{hold(n), *built}, n.span);
      else simple = false;
      separator = K::LAST;
    } else if (k == K::SYSTEM_IDENT) {
      if (!built) built = expr(ExprKind::System{intern(t.text())}, span(t));
      else simple = false;
    } else if (k == K::DOT || k == K::COLON_COLON) {
      if (built) separator = k;
      else simple = false;
    } else if (vemra_syntax::kind::is_keyword(k) || k == K::ONE_STEP_KW) {
      // Only one keyword is allowed, and only before any name. `int unsigned` gives keyword int
      // with signing unsigned; a second keyword makes the type Opaque.
      if (!keyword && !built) keyword = k;
      else simple = false;
    } else {
      simple = false;
    }
  }
  List<Dim> dim_list = list(dims);
  // A separator with no name after it, as in a trailing `::`, makes the whole reference Opaque, as
  // does any piece out of shape; the dimensions are kept either way.
  if (!simple || separator != K::LAST) return Type{dim_list, TypeKind::Opaque{opaque(type_ref)}};
  if (built) {
    if (keyword) return Type{dim_list, TypeKind::Opaque{opaque(type_ref)}};
    return Type{dim_list, TypeKind::Named{*built}};
  }
  if (keyword) return Type{dim_list, TypeKind::Builtin{signing, *keyword}};
  // With neither keyword nor name, as in `signed [7:0]`, the result is an Implicit type that
  // carries only the signing.
  return Type{dim_list, TypeKind::Implicit{signing}};
}

List<hir::Field> Lower::fields(ScopeId s, std::optional<Node> first) {
  std::vector<hir::Field> out;
  for (std::optional<Node> m = first; m; m = m->next_sibling()) {
    if (m->kind() != K::STRUCT_MEMBER) continue;
    const auto member = view<ast::StructMember>(*m);
    const Type ty = data_type(s, node_of(member.type()));
    for (const ast::Declarator d : member.declarators())
      if (name_of(d)) out.push_back(hir::Field{with_unpacked(s, ty, d.syntax())});
  }
  return list(out);
}

Dim Lower::dim(ScopeId s, const Node& dimension) {
  std::optional<Node> a, b;
  // Operands fill a first, then b. `[7:0]` gives Range{7, 0}, `[N]` gives a Size, and `[]` gives
  // Unsized; a third operand turns the whole dimension into one opaque Size.
  for (const Node& c : dimension.children()) {
    if (!is_type_or_expr(c.kind())) continue;
    if (b) return Dim::Size{expr(ExprKind::Opaque{opaque(dimension)}, span(dimension))};
    (a ? b : a) = c;
  }
  if (!a) return Dim::Unsized{};
  if (!b) return Dim::Size{type_or_expr(s, *a)};
  const ExprId left = type_or_expr(s, *a);
  return Dim::Range{left, type_or_expr(s, *b)};
}

Type Lower::with_unpacked(ScopeId s, Type ty, std::optional<Node> declarator) {
  if (!declarator) return ty;
  std::vector<Dim> dims;
  for (const ast::Dimension d : view<ast::Declarator>(*declarator).dims()) dims.push_back(dim(s, d.syntax()));
  if (dims.empty()) return ty;
  // The type's own dimensions go first, so for `logic [3:0] m [2]` the field's type holds [3:0]
  // and then [2].
  std::span<const Dim> packed = hir_[ty.dims];
  dims.insert(dims.begin(), packed.begin(), packed.end());
  ty.dims = list(dims);
  return ty;
}

}  // namespace vemra_sema::lower
