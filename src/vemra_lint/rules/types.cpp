// Type rules: enums without typedef, untyped parameters and arguments, range ordering.
#include "vemra_lint/rules/types.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::rules::types {

using vemra_syntax::ast::DataType;
using vemra_syntax::ast::Expr;
using vemra_syntax::ast::TypeOrExpr;
using vemra_syntax::kind::is_trivia;
using enum vemra_syntax::kind::SyntaxKind;

namespace {

// The first direct child token of kind k.
std::optional<SyntaxToken> token(const SyntaxNode& n, SyntaxKind k) {
  return vemra_syntax::ast::support::token(n, {k});
}

// The value of a bound written as one plain decimal literal: `7`, `1_000`, `+3`. Sized and based
// literals, names and expressions have none, and so has a number past 64 bits.
std::optional<uint64_t> value(const SyntaxNode& bound) {
  if (bound.kind() != LITERAL_EXPR) return std::nullopt;
  Tokens tokens(bound);
  std::optional<SyntaxToken> only = tokens.next();
  if (!only || only->kind() != INT_LITERAL || tokens.next()) return std::nullopt;
  std::string_view text = only->text();
  if (text.starts_with('+')) text.remove_prefix(1);
  uint64_t v = 0;
  bool any = false;
  for (char c : text) {
    if (c == '_') continue;
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
    any = true;
  }
  if (!any) return std::nullopt;
  return v;
}

// Whether a declaration or port names a data type: a data-type child holding a token of its own
// other than `signed` and `unsigned`. Dimensions alone, or a type written as a macro usage, do not.
bool explicit_type(const SyntaxNode& n) {
  for (const SyntaxNode& c : n.children()) {
    if (!DataType::can_cast(c.kind())) continue;
    for (const SyntaxToken& t : Tokens(c))
      if (t.kind() != SIGNED_KW && t.kind() != UNSIGNED_KW) return true;
  }
  return false;
}

struct Range {
  SyntaxNode dimension;
  SyntaxNode first;
  SyntaxNode second;
};

// The dimensions with two bounds, packed ones (of a data type) or unpacked ones (of a declarator).
std::vector<Range> ranges(const Cx& cx, bool packed) {
  std::vector<Range> out;
  for (const SyntaxNode& d : cx.nodes(DIMENSION)) {
    std::optional<SyntaxNode> parent = d.parent();
    if (!parent) continue;
    if (packed ? !DataType::can_cast(parent->kind()) : parent->kind() != DECLARATOR) continue;
    std::optional<SyntaxNode> bounds[3];
    size_t n = 0;
    for (const SyntaxNode& c : d.children())
      if (Expr::can_cast(c.kind())) {
        if (n < 3) bounds[n] = c;
        ++n;
      }
    if (n == 2) out.push_back({d, *bounds[0], *bounds[1]});
  }
  return out;
}

// Whether a parameter entry says what it declares: a keyword, `type` or a data type of its own.
bool own_declaration(const SyntaxNode& param) {
  if (token(param, PARAMETER_KW) || token(param, LOCALPARAM_KW) || token(param, SPECPARAM_KW) || token(param, TYPE_KW))
    return true;
  for (const SyntaxNode& c : param.children())
    if (DataType::can_cast(c.kind())) return true;
  return false;
}

std::optional<SyntaxToken> name_of(const SyntaxNode& declarator) {
  return vemra_syntax::ast::support::token(declarator, vemra_syntax::facts::NAME_TOKENS);
}

}  // namespace

SyntaxNode declaration_of(const SyntaxNode& param) {
  std::optional<SyntaxNode> list = param.parent();
  if (!list || list->kind() != PARAM_PORT_LIST) return param;
  SyntaxNode at = param;
  while (!own_declaration(at)) {
    std::optional<SyntaxNode> before = at.prev_sibling();
    while (before && before->kind() != PARAM_DECL) before = before->prev_sibling();
    if (!before) break;
    at = *before;
  }
  return at;
}

void typedef_enums(Cx& cx) {
  for (const SyntaxNode& e : cx.nodes(ENUM_TYPE)) {
    std::optional<SyntaxNode> parent = e.parent();
    if (parent && parent->kind() == TYPEDEF) continue;
    if (std::optional<SyntaxToken> kw = token(e, ENUM_KW))
      cx.report(cx.finding("an `enum` without a `typedef`", kw->range())
                    .pointing("declare it as a type: `typedef enum ... name_e;`"));
  }
}

void explicit_parameter_storage_type(Cx& cx) {
  for (const SyntaxNode& decl : cx.nodes(PARAM_DECL)) {
    SyntaxNode owner = declaration_of(decl);
    if (token(owner, TYPE_KW) || explicit_type(owner)) continue;
    for (const SyntaxNode& d : decl.children()) {
      if (d.kind() != DECLARATOR) continue;
      // A parameter whose value starts with a string literal needs no type.
      std::optional<SyntaxNode> value;
      for (const SyntaxNode& c : d.children())
        if (TypeOrExpr::can_cast(c.kind())) {
          value = c;
          break;
        }
      if (value) {
        std::optional<SyntaxToken> first = vemra_syntax::facts::first_significant(*value);
        if (first && first->kind() == STRING_LITERAL) continue;
      }
      if (std::optional<SyntaxToken> name = name_of(d))
        cx.report(cx.finding(fmt::format("parameter `{}` without a type", cut(name->text())), name->range())
                      .pointing("give it one, as `int` or `logic [7:0]`"));
    }
  }
}

void packed_dimensions_range_ordering(Cx& cx) {
  for (const Range& r : ranges(cx, true)) {
    std::optional<uint64_t> l = value(r.first), h = value(r.second);
    if (l && ((h && *h > *l) || (!h && *l == 0)))
      cx.report(
          cx.finding("a packed range in ascending order", Cx::range(r.dimension)).pointing("write it `[high:low]`"));
  }
}

void unpacked_dimensions_range_ordering(Cx& cx) {
  for (const Range& r : ranges(cx, false)) {
    std::optional<uint64_t> l = value(r.first), h = value(r.second);
    if (h && ((l && *l > *h) || (!l && *h == 0)))
      cx.report(cx.finding("an unpacked range in descending order", Cx::range(r.dimension))
                    .pointing("write it `[0:N-1]`, or as a size, `[N]`"));
  }
}

void explicit_function_task_parameter_type(Cx& cx) {
  for (SyntaxKind kind : {FUNCTION_DECL, TASK_DECL})
    for (const SyntaxNode& sub : cx.nodes(kind)) {
      // The argument list's items, then the argument declarations of the body.
      std::vector<SyntaxNode> ports;
      for (const SyntaxNode& c : sub.children())
        if (c.kind() == PORT_LIST)
          for (const SyntaxNode& p : c.children()) ports.push_back(p);
      for (const SyntaxNode& c : sub.children())
        if (c.kind() == PORT_DECL) ports.push_back(c);

      // An argument with neither type nor direction takes the type of the one before it.
      bool typed = false;
      for (const SyntaxNode& p : ports) {
        bool has_direction = vemra_syntax::ast::support::token(p, {INPUT_KW, OUTPUT_KW, INOUT_KW, REF_KW}).has_value();
        if (explicit_type(p)) {
          typed = true;
          continue;
        }
        if (!has_direction && typed) continue;
        for (const SyntaxNode& d : p.children()) {
          if (d.kind() != DECLARATOR) continue;
          if (std::optional<SyntaxToken> name = name_of(d))
            cx.report(cx.finding(fmt::format("argument `{}` without a type", cut(name->text())), name->range())
                          .pointing("give it one, as `logic` or `int`"));
        }
        typed = false;
      }
    }
}

}  // namespace vemra_lint::rules::types
