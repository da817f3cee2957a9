#include "vemra_fmtcheck/kept.hpp"

#include <algorithm>

#include "vemra_syntax/ast_generated.hpp"
#include "vemra_syntax/kind.hpp"

namespace vemra_fmtcheck::kept {

using vemra_syntax::SyntaxKind;
using vemra_syntax::kind::KindSet;
using Node = vemra_syntax::tree::SyntaxNode;

namespace {

// The kinds no layout rule reads inside: the formatter prints them as the
// input wrote them, blanks and line breaks included. The one table of them.
const KindSet AS_WRITTEN(SyntaxKind::VERBATIM, SyntaxKind::DIRECTIVE, SyntaxKind::MACRO_BODY,
                         SyntaxKind::MACRO_ARG_LIST, SyntaxKind::MACRO_ARG, SyntaxKind::STREAM_EXPR,
                         SyntaxKind::INSIDE_EXPR, SyntaxKind::RANGE_LIST, SyntaxKind::DIST_EXPR, SyntaxKind::DIST_ITEM,
                         SyntaxKind::WITH_CLAUSE, SyntaxKind::ATTRIBUTES, SyntaxKind::ATTRIBUTE_SPEC,
                         SyntaxKind::TYPE_REFERENCE, SyntaxKind::NETTYPE_DECL, SyntaxKind::LET_DECL,
                         SyntaxKind::PORT_DECL, SyntaxKind::PROPERTY_SPEC, SyntaxKind::PROPERTY_BIN_EXPR,
                         SyntaxKind::PROPERTY_UNARY_EXPR, SyntaxKind::PROPERTY_PAREN, SyntaxKind::PROPERTY_IF,
                         SyntaxKind::CLOCKED_PROPERTY, SyntaxKind::SEQUENCE_DELAY, SyntaxKind::CYCLE_DELAY,
                         SyntaxKind::REPETITION, SyntaxKind::TRANS_SET, SyntaxKind::BINSOF_EXPR,
                         SyntaxKind::RANDSEQUENCE_STMT, SyntaxKind::PRODUCTION, SyntaxKind::PRODUCTION_RULE,
                         SyntaxKind::PRODUCTION_BLOCK, SyntaxKind::PRODUCTION_IF, SyntaxKind::PRODUCTION_REPEAT,
                         SyntaxKind::PRODUCTION_CASE, SyntaxKind::PRODUCTION_CASE_ITEM, SyntaxKind::BREAK_STMT,
                         SyntaxKind::CONTINUE_STMT, SyntaxKind::EVENT_TRIGGER, SyntaxKind::REPEAT_CONTROL);

}  // namespace

bool skipped(const Node& n) {
  using vemra_syntax::ast::AstChildren;
  using vemra_syntax::ast::Attributes;
  for (const Attributes& attrs : AstChildren<Attributes>(n))
    for (const auto& attribute : attrs.specs())
      // The attribute's name is its first significant child.
      for (const vemra_syntax::tree::SyntaxElement& e : attribute.syntax().children_with_tokens()) {
        if (vemra_syntax::kind::is_trivia(e.kind())) continue;
        if (auto t = e.as_token(); t && t->text() == "vemra_fmt_skip") return true;
        break;
      }
  return false;
}

bool as_written(const Node& n) {
  if (AS_WRITTEN.has(n.kind())) return true;
  // A type's parameter values (a class's base, a typedef's class type).
  if (n.kind() == SyntaxKind::ARG_LIST) {
    const std::optional<Node> p = n.parent();
    return p && p->kind() == SyntaxKind::TYPE_REF;
  }
  if (n.kind() != SyntaxKind::CONDITIONAL_BRANCH) return false;
  const std::optional<Node> p = n.parent();
  return !p || p->kind() != SyntaxKind::CONDITIONAL_REGION;
}

bool own(const Node& n) {
  switch (n.kind()) {
    case SyntaxKind::VERBATIM:
    case SyntaxKind::DIRECTIVE:
    case SyntaxKind::MACRO_BODY: return true;
    default: return skipped(n);
  }
}

int32_t opened_blocks(const Node& verbatim, int32_t open) {
  verbatim.each_entered([](const Node&) {},
                        [&](const vemra_syntax::tree::SyntaxToken& t) {
                          switch (t.kind()) {
                            case SyntaxKind::BEGIN_KW:
                            case SyntaxKind::FORK_KW: ++open; break;
                            case SyntaxKind::END_KW:
                            case SyntaxKind::JOIN_KW:
                            case SyntaxKind::JOIN_ANY_KW:
                            case SyntaxKind::JOIN_NONE_KW: open = std::max(open - 1, 0); break;
                            default: break;
                          }
                        });
  return open;
}

bool shifted(const text::Text& in, const text::Text& out, const vemra_syntax::tree::SyntaxNode& n) {
  // Comments before the node are laid out with it, not kept.
  const uint32_t first = out.code_span(n).first, last = out.span(n).second;
  if (first >= last || last - first < 2) return false;
  const text::Tok& head = out.tok(first);
  const text::Tok& in_head = in.tok(first);
  if (out.tok(last - 1).last_line == head.line) return false;
  bool shift_known = false;
  int64_t shift = 0;
  uint32_t least = UINT32_MAX;  // the least indentation of a later line, as written
  for (uint32_t k = first; k < last; ++k) {
    const text::Tok& o = out.tok(k);
    const text::Tok& i = in.tok(k);
    if (o.line - head.line != i.line - in_head.line || o.last_line - o.line != i.last_line - i.line) return false;
    if (k > first && !o.first) {
      // The same blanks as written between two tokens of a line.
      const text::Tok& op = out.tok(k - 1);
      const text::Tok& ip = in.tok(k - 1);
      // A comment that ends the node's text trails it and is placed as
      // comments are, one blank after the code.
      const bool trailing = k + 1 == last && o.comment();
      if (!trailing && out.text().substr(op.end, o.start - op.end) != in.text().substr(ip.end, i.start - ip.end))
        return false;
    } else if (o.first && o.line != head.line) {
      const int64_t s = int64_t{o.col} - int64_t{i.col};
      if (shift_known && s != shift) return false;
      shift = s;
      shift_known = true;
      least = std::min(least, i.col);
    }
  }
  if (!shift_known) return true;
  // Kept text continues where the layout places its first token: its later
  // lines move with that token when none is less indented than it, else
  // with the indentation of its first line, or so that the least indented
  // one starts at the token when that would put it further right. A list
  // kept whole moves with the indentation of its first line whatever its
  // lines' (its parenthesis lands on the line before). Any other shift is
  // a layout's, not kept text.
  const int64_t c = head.col, C = in_head.col, m = least;
  const bool covered = out.line(head.line).covered || in.line(in_head.line).covered;
  const uint32_t lo = out.line(head.line).first, li = in.line(in_head.line).first;
  const int64_t by_line = covered ? 0 : int64_t{out.tok(lo).col} - int64_t{in.tok(li).col};
  if (m >= C) return shift == c - C || (!covered && shift == by_line);
  if (covered) return false;
  return shift == (m + by_line - c <= 0 ? by_line : c - m);
}

}  // namespace vemra_fmtcheck::kept
