// The generic forms: shapes shared by several node kinds, each checked
// before it is laid out; any other shape is printed as written.
#include <algorithm>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"

namespace vemra_fmt::rules {

using namespace children;

// Places `statement` after its header and picks one of four shapes: a braced block on the header's
// line, a statement the author put below its header, an empty statement, or a statement set by the
// printer's groups. `tail` holds the comments that trail the header and always comes right after
// it. With `after` false, the comments after the statement are left for the caller to place.
Doc Writer::body(Doc header, const SyntaxNode& statement, Doc tail, bool after) {
  const K k = statement.kind();
  // Constraint blocks count as braced like procedural blocks, so they too open on the header's
  // line.
  const bool braced = k == K::BLOCK || k == K::CONSTRAINT_BLOCK;
  std::optional<SyntaxToken> first = first_token(statement);
  // Where its author started the statement on a line below its header, it
  // stays there.
  const bool below = first && !claimed(*first) && broken_before(*first);
  if (braced) {
    if (!below) return Doc::cat(std::move(header), std::move(tail), Doc::space(), node_or_layout(statement, after));
    // A block below its header stands at the header's indentation, with
    // the comments above it.
    const uint8_t breaks = claim(*first);
    return Doc::cat(std::move(header), std::move(tail), Doc::hard_line(), comments_before(statement),
                    line_break(breaks), layout(statement), after_comments(statement, after));
  }
  if (below) {
    // One level deeper than the header, with all its lines.
    const uint8_t breaks = claim(*first);
    return Doc::cat(std::move(header), std::move(tail),
                    Doc::indent(Doc::cat(Doc::hard_line(), comments.take(comments.before(statement)),
                                         line_break(breaks), Doc::cont(layout(statement)))),
                    after_comments(statement, after));
  }
  // An empty statement stays on its header's line: alone on one of its
  // own it would read as a stray semicolon.
  if (is_empty_stmt(statement))
    return Doc::cat(std::move(header), std::move(tail), Doc::space(), node_or_layout(statement, after));
  // A simple statement on the header's line where all of it fits there;
  // any other where the header and its first line do. Else on the next
  // line, one level in, its lines indented from there.
  Doc laid = Doc::cat(comments.take(comments.before(statement)), Doc::anchor_after_break(Doc::cont(layout(statement))));
  // Here the group holds the statement as well, so the line becomes a space when header and
  // statement fit together, and breaks one level in when they do not.
  if (simple(statement))
    return Doc::cat(Doc::group(Doc::cat(std::move(header), std::move(tail), Doc::indent(Doc::line()), std::move(laid))),
                    after_comments(statement, after));
  // The group closes before the statement, so the statement's own lines do not decide whether the
  // break after the header is taken.
  return Doc::cat(Doc::group(Doc::cat(std::move(header), std::move(tail), Doc::indent(Doc::line()))), std::move(laid),
                  after_comments(statement, after));
}

// The statement kinds that `body` may keep whole on its header's line.
bool Writer::simple(const SyntaxNode& statement) {
  switch (statement.kind()) {
    case K::EXPR_STMT:
    case K::PROCEDURAL_ASSIGN:
    case K::RETURN_STMT:
    case K::DISABLE_STMT:
    case K::EVENT_TRIGGER:
    case K::BREAK_STMT:
    case K::CONTINUE_STMT:
    case K::MACRO_CALL: return true;
    default: return false;
  }
}

// Yields an empty document when `take` is false, which leaves those comments unclaimed for the
// caller.
Doc Writer::after_comments(const SyntaxNode& n, bool take) { return take ? comments.take(comments.after(n)) : Doc(); }

Doc Writer::node_or_layout(const SyntaxNode& n, bool after) {
  return Doc::cat(comments.take(comments.before(n)), layout(n), after_comments(n, after));
}

// Lays out the last element of a header and moves the comments that trail it into `tail`, which
// `body` places between the header and the statement.
Doc Writer::header_end(const SyntaxElement& e, Doc& tail) {
  if (std::optional<SyntaxToken> t = e.as_token()) {
    tail = comments.take(comments.after_token(*t));
    return bare(*t);
  }
  const SyntaxNode n = *e.as_node();
  Doc out = Doc::cat(comments.take(comments.before(n)), layout(n));
  tail = comments.take(comments.after(n));
  return out;
}

// Checks that every element between the braces is a member: an enum variant (or comma) for enums,
// a struct member otherwise, or a directive, macro call or conditional region. An empty range
// passes.
bool Writer::body_type(SyntaxKind kind, Elements between) {
  const bool is_enum = kind == K::ENUM_TYPE;
  return std::all_of(between.begin(), between.end(), [&](const SyntaxElement& e) {
    if (is_enum && is_token(e, K::COMMA)) return true;
    return node_of(e, is_enum ? K::ENUM_VARIANT : K::STRUCT_MEMBER, K::DIRECTIVE, K::MACRO_CALL, K::CONDITIONAL_REGION);
  });
}

// Requires every element to be a token and each to start where the previous one ends, so no text
// at all lies between them. An empty list passes.
bool Writer::adjacent(Elements elements) {
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i].is_token()) return false;
    if (i && elements[i - 1].range().end != elements[i].range().start) return false;
  }
  return true;
}

// Needs a header up to the first semicolon that holds only the listed node kinds, then a run of
// nodes, then tokens only. With `module m (a); wire x; endmodule` the split would be `module m
// (a);`, then `wire x;`, then `endmodule`; a unit with nothing after the semicolon is spaced on
// one line.
Doc Writer::unit(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t semi = find_token(c, K::SEMICOLON);
  if (semi == c.size()) return verbatim(node);
  for (size_t i = 0; i < semi; ++i)
    if (c[i].is_node() && !node_of(c[i], K::ARG_LIST, K::ATTRIBUTES, K::TYPE_REF, K::PARAM_PORT_LIST, K::PORT_LIST,
                                   K::IMPORT_DECL, K::EVENT_CONTROL))
      return verbatim(node);
  if (semi + 1 == c.size()) return spaced(c);
  size_t end = semi + 1;
  while (end < c.size() && c[end].is_node()) ++end;
  if (end == c.size()) return verbatim(node);
  for (size_t i = end; i < c.size(); ++i)
    if (!c[i].is_token()) return verbatim(node);
  return shell(slice(c, 0, semi + 1), slice(c, semi + 1, end), slice(c, end, c.size()));
}

// `end` is the first of the two end keywords, and it must come after the header's semicolon; the
// header may hold no node but a port list.
Doc Writer::unit_with_end(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t semi = find_token(c, K::SEMICOLON);
  size_t end = find_token(c, K::ENDPROPERTY_KW);
  end = std::min(end, find_token(c, K::ENDSEQUENCE_KW));
  if (semi == c.size() || end == c.size() || end < semi) return verbatim(node);
  for (size_t i = 0; i < semi; ++i)
    if (c[i].is_node() && !is_node(c[i], K::PORT_LIST)) return verbatim(node);
  for (size_t i = end; i < c.size(); ++i)
    if (!c[i].is_token()) return verbatim(node);
  return shell(slice(c, 0, semi + 1), slice(c, semi + 1, end), slice(c, end, c.size()));
}

// `find_token` returns the size when the token is absent, so a missing brace fails `open >= close`
// or `close == c.size()`. After the closing brace only dimensions may follow, and they stay with
// the brace in the shell's last part.
Doc Writer::braced_members(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t open = find_token(c, K::L_BRACE), close = find_token(c, K::R_BRACE);
  if (open >= close || close == c.size()) return verbatim(node);
  if (!body_type(node.kind(), slice(c, open + 1, close))) return verbatim(node);
  for (size_t i = close + 1; i < c.size(); ++i)
    if (!is_node(c[i], K::DIMENSION)) return verbatim(node);
  return shell(slice(c, 0, open + 1), slice(c, open + 1, close), slice(c, close, c.size()));
}

// An empty pair of braces is printed as `{}` with nothing between; any other block needs nodes
// only inside.
Doc Writer::braced_block(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_BRACE) || !is_token(c.back(), K::R_BRACE)) return verbatim(node);
  if (c.size() == 2) return Doc::cat(element(c[0]), element(c[1]));
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (!c[i].is_node()) return verbatim(node);
  return shell(slice(c, 0, 1), slice(c, 1, c.size() - 1), slice(c, c.size() - 1, c.size()));
}

// Uses the same shape as a braced block, but with the generate keywords in place of the braces.
Doc Writer::generate_region(const SyntaxNode& node) {
  // Kept as written, its items would keep the author's indentation step
  // inside a file that takes another.
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::GENERATE_KW) || !is_token(c.back(), K::ENDGENERATE_KW))
    return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (!c[i].is_node()) return verbatim(node);
  return shell(slice(c, 0, 1), slice(c, 1, c.size() - 1), slice(c, c.size() - 1, c.size()));
}

// Accepts two shapes: a keyword, a foreach header or parenthesized expression, and a body; or
// `forever` and a body. The comments after the header travel in `tail`.
Doc Writer::loop(const SyntaxNode& node) {
  Children c = significant_children(node);
  Doc tail;
  if (c.size() == 3 && c[0].is_token() && node_of(c[1], K::FOREACH_HEADER, K::PAREN_EXPR) && c[2].is_node()) {
    Doc header = header_end(c[1], tail);
    return body(Doc::cat(token(*c[0].as_token()), Doc::space(), std::move(header)), *c[2].as_node(), std::move(tail));
  }
  if (node.kind() == K::FOREVER_STMT && c.size() == 2 && c[0].is_token() && c[1].is_node()) {
    Doc keyword = header_end(c[0], tail);
    return body(std::move(keyword), *c[1].as_node(), std::move(tail));
  }
  return verbatim(node);
}

// Needs at least one declaration keyword or a type after the attributes; the rest up to an
// optional semicolon must pass `declarator_list`.
Doc Writer::declaration(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.empty()) return verbatim(node);
  size_t i = skip_attributes(c);
  const size_t after_attributes = i;
  while (i < c.size() && c[i].is_token() && declaration_keyword(c[i].kind())) ++i;
  bool plain = true;
  if (i < c.size() && node_of(c[i], K::TYPE_REF, K::ENUM_TYPE, K::STRUCT_TYPE, K::UNION_TYPE)) {
    plain = c[i].kind() == K::TYPE_REF;
    ++i;
  }
  if (i == after_attributes) return verbatim(node);
  size_t end = c.size();
  if (is_token(c.back(), K::SEMICOLON)) --end;
  if (!declarator_list(c, i, end)) return verbatim(node);
  // The cell mark is set only after keywords or a plain type reference, not after an inline enum,
  // struct or union body.
  return Doc::cat(spaced(slice(c, 0, i)), plain ? Doc::cell_mark(0) : Doc(), Doc::space(),
                  spaced(slice(c, i, c.size())));
}

// Takes an optional `label :` prefix, then either a body ending in a bins block set after a space,
// or one ending in a semicolon.
Doc Writer::coverage_item(const SyntaxNode& node) {
  Children c = significant_children(node);
  Doc label;
  size_t rest = 0;
  if (c.size() >= 2 && (is_token(c[0], K::IDENT) || is_token(c[0], K::ESCAPED_IDENT)) && is_token(c[1], K::COLON)) {
    label = Doc::cat(element(c[0]), element(c[1]), Doc::space());
    rest = 2;
  }
  if (rest == c.size()) return verbatim(node);
  if (is_node(c.back(), K::BINS_BLOCK))
    return Doc::cat(std::move(label), spaced(slice(c, rest, c.size() - 1)), Doc::space(), element(c.back()));
  if (is_token(c.back(), K::SEMICOLON)) return Doc::cat(std::move(label), spaced(slice(c, rest, c.size())));
  return verbatim(node);
}

// Exactly a token and one element, printed with no space between.
Doc Writer::control(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_token()) return verbatim(node);
  return Doc::cat(element(c[0]), element(c[1]));
}

// A postfix form (node, then token) or a prefix form (token, then node); anything else is kept as
// written.
Doc Writer::unary(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2) return verbatim(node);
  if (c[0].is_node() && c[1].is_token()) return Doc::cat(element(c[0]), element(c[1]));
  if (c[0].is_token() && c[1].is_node()) {
    // Two prefix operators in a row keep a space, so that - - a never
    // becomes a decrement.
    Doc gap = c[1].kind() == K::UNARY_EXPR ? Doc::space() : Doc();
    return Doc::cat(element(c[0]), std::move(gap), element(c[1]));
  }
  return verbatim(node);
}

// Prints `a.b` or `a::b` with no spaces, and only where the last part is a single token.
Doc Writer::selection(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_node() || !(is_token(c[1], K::DOT) || is_token(c[1], K::COLON_COLON)) ||
      !c[2].is_token())
    return verbatim(node);
  return Doc::cat(element(c[0]), element(c[1]), element(c[2]));
}

// A lone child node passes through; tokens are glued only where the source already had them
// touching, so no space is ever dropped.
Doc Writer::glued_tokens(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() == 1 && c[0].is_node()) return element(c[0]);
  if (!adjacent(c)) return verbatim(node);
  return glued(c);
}

// A keyword, at most one element, and a semicolon: `return x;` gives three children, printed with
// single spaces.
Doc Writer::short_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  if ((c.size() != 2 && c.size() != 3) || !c[0].is_token() || !is_token(c.back(), K::SEMICOLON)) return verbatim(node);
  return spaced(c);
}

// The parent decides the layout. Ports of modules, interfaces and programs go one per line; lists
// in declarations of these grouped kinds do not; connections of instances form a strict table.
Doc Writer::paren_list(const SyntaxNode& node) {
  std::optional<SyntaxNode> parent = node.parent();
  if (!parent) return verbatim(node);
  const K p = parent->kind();
  const bool grouped = p == K::CLASS_DECL || p == K::MODPORT || p == K::FUNCTION_DECL || p == K::TASK_DECL ||
                       p == K::PROPERTY_DECL || p == K::SEQUENCE_DECL || p == K::COVERGROUP_DECL;
  if (node.kind() == K::ARG_LIST) {
    if (grouped) return list(node, false);
    if (p != K::INSTANTIATION && p != K::INSTANCE) return verbatim(node);
    // Named connections go one per line.
    bool named = false;
    // A connection whose first token is a dot, as in `.clk(clk)`, makes the whole list named.
    for (const SyntaxNode& child : node.children())
      if (std::optional<SyntaxToken> t = first_token(child); t && t->kind() == K::DOT) named = true;
    return Doc::strict_table(list(node, named));
  }
  if (p == K::MODULE_DECL || p == K::INTERFACE_DECL || p == K::PROGRAM_DECL) return list(node, true);
  if (grouped) return list(node, false);
  return verbatim(node);
}

Doc Writer::glued(const SyntaxNode& node) { return glued(significant_children(node)); }

Doc Writer::spaced_children(const SyntaxNode& node) { return spaced(significant_children(node)); }

}  // namespace vemra_fmt::rules
