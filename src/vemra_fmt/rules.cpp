/*
 * Lays a syntax tree out as a Doc, one Writer member per node kind, looked up in a table built at
 * compile time from rules.def. write starts at the root's significant children; each node then
 * goes through node(), which attaches the comments before and after it and keeps the line breaks
 * its author wrote, and dispatches to its rule or falls back to verbatim text. A per-offset claim
 * bitset makes sure the breaks before a token are emitted once, whichever of node, spaced,
 * as_written or token reaches it first. Children is a small-buffer vector of elements, copied as
 * raw bytes.
 */
#include "vemra_fmt/rules.hpp"

#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/verbatim.hpp"
#include "vemra_syntax/ast_generated.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::rules {

using children::is_token;

namespace {

using K = SyntaxKind;
using vemra_syntax::kind::raw;

// Only node kinds get a slot, indexed from SOURCE_FILE; token kinds come before it and have none.
constexpr size_t NODE_KINDS = raw(K::LAST) - raw(K::SOURCE_FILE);

// Value-initialised, so every kind rules.def does not name holds a null Rule, which layout turns
// into verbatim output.
constexpr std::array<Rule, NODE_KINDS> RULES = [] {
  std::array<Rule, NODE_KINDS> t{};
#define RULE(kind, method) t[raw(K::kind) - raw(K::SOURCE_FILE)] = &Writer::method;
#include "vemra_fmt/rules.def"
  return t;
}();

bool is_unit(K k) {
  return k == K::MODULE_DECL || k == K::INTERFACE_DECL || k == K::PROGRAM_DECL || k == K::PACKAGE_DECL ||
         k == K::CLASS_DECL;
}

}  // namespace

// Token kinds would index outside the table, so they are an internal error rather than a lookup.
Rule rule_of(SyntaxKind kind) {
  if (!vemra_syntax::kind::is_node(kind))
    vemra_text::fatal::internal_error(std::string(vemra_syntax::kind::name(kind)) + " is no node kind");
  return RULES[raw(kind) - raw(K::SOURCE_FILE)];
}

Doc write(const SyntaxNode& root, std::string_view text, std::span<const vemra_syntax::tree::TextRange> kept) {
  Writer w(comments::Comments::of(root, text), text);
  w.kept = kept;
  Children children = significant_children(root);
  Doc items = w.items(children);
  // Comments still untaken once every item is laid out, such as those ending the file, are
  // appended here so none is dropped.
  return Doc::cat(std::move(items), w.comments.take(w.comments.end()));
}

Doc Writer::layout(const SyntaxNode& node) {
  Rule rule = rule_of(node.kind());
  if (!rule) return verbatim(node);
  return (this->*rule)(node);
}

uint8_t Writer::breaks_before(uint32_t offset) const { return comments::breaks_before(text, offset); }

// Returns nullopt for a node with no significant token.
std::optional<uint32_t> Writer::first_offset(const SyntaxNode& n) const {
  // Most nodes start with white space, then their first token: read in the
  // text, without a walk of the tree. A comment or a directive's trivia
  // there, or no token at all, takes the walk.
  const vemra_syntax::tree::TextRange r = n.range();
  uint32_t i = r.start;
  while (i < r.end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  // A '/' may open a comment and a '`' a directive, and form feed and vertical tab are not skipped
  // by the scan, so each of these takes the tree walk.
  if (i < r.end && text[i] != '/' && text[i] != '`' && text[i] != '\f' && text[i] != '\v') return i;
  std::optional<SyntaxToken> t = first_token(n);
  if (!t) return std::nullopt;
  return t->range().start;
}

// Comments between t and the token before it are stepped over: true once a whitespace token
// holding a newline is met, false at the first other token or at the start of the file.
bool Writer::broken_before(const SyntaxToken& t) const {
  for (std::optional<SyntaxToken> p = t.prev_token(); p; p = p->prev_token()) {
    const K k = p->kind();
    if (k == K::WHITESPACE) {
      if (p->text().find('\n') != std::string_view::npos) return true;
    } else if (k != K::LINE_COMMENT && k != K::BLOCK_COMMENT) {
      return false;
    }
  }
  return false;
}

// One bit per text offset, 64 per word; the vector grows once to cover the whole text. A token
// claimed twice yields 0 the second time, so its breaks never print twice.
uint8_t Writer::claim(const SyntaxToken& t) {
  if (claimed(t)) return 0;
  const uint32_t o = t.range().start;
  if (o / 64 >= claimed_.size()) claimed_.resize(text.size() / 64 + 1);
  claimed_[o / 64] |= uint64_t{1} << (o % 64);
  return breaks_before(o);
}

Doc Writer::comments_before(const SyntaxNode& n) { return Doc::cont(comments.take(comments.before(n)), false); }

Doc Writer::line_break(uint8_t breaks) {
  // Any run of two or more breaks collapses to one blank line, so 3 breaks give the same output as
  // 2.
  if (breaks >= 2) return Doc::blank_line();
  if (breaks == 1) return Doc::hard_line();
  return Doc();
}

Doc Writer::node(const SyntaxNode& n) {
  std::optional<comments::Range> before = comments.before(n);
  std::optional<comments::Range> after = comments.after(n);
  // A node its author started on a line of its own: the break goes before
  // it, and what it holds is indented from that line.
  uint8_t k = 0;
  // Claiming here zeroes the breaks that token() would later read for this same first token, so
  // the break is emitted once, before the anchor.
  if (std::optional<uint32_t> start = first_offset(n); start && breaks_before(*start) > 0 && !claimed(*start))
    k = claim(*first_token(n));
  // The anchor makes the node's own indentation count from the line the kept break opens.
  Doc body = k ? Doc::cat(Doc::kept(k), Doc::anchor(layout(n))) : layout(n);
  // Most nodes have no comments: they cost no Concat.
  if (!before && !after) return body;
  return Doc::cat(comments.take(before), std::move(body), comments.take(after));
}

namespace {

// A token's text, after the breaks its author wrote before it. An escaped
// name ends at white space, which it takes in: one that ends in a carriage
// return ends its line, and the line feed the printer writes after it keeps
// the file's line end.
Doc token_text(const SyntaxToken& t, uint8_t breaks) {
  std::string_view s = t.text();
  // For an escaped name ending in '\r', the empty raw line after it makes the printer write the
  // line feed that completes the file's CRLF.
  if (t.kind() != K::ESCAPED_IDENT || !s.ends_with('\r')) return Doc::token(s, breaks);
  doc::Verbatim v;
  v.first = std::string(s);
  v.lines.push_back(doc::VerbatimLine::raw(""));
  return Doc::cat(Doc::kept(breaks), Doc::verbatim(std::move(v)));
}

}  // namespace

Doc Writer::bare(const SyntaxToken& t) { return token_text(t, claimed(t) ? 0 : breaks_before(t)); }

Doc Writer::token(const SyntaxToken& t) {
  const uint8_t breaks = claimed(t) ? 0 : breaks_before(t);
  std::optional<comments::Range> after = comments.after_token(t);
  if (!after) return token_text(t, breaks);
  return Doc::cat(token_text(t, breaks), comments.take(after));
}

Doc Writer::element(const SyntaxElement& e) {
  if (auto n = e.as_node()) return node(*n);
  return token(*e.as_token());
}

// scratch is one stack shared by nested calls: each call works above its own mark and cuts back to
// it, so elements pushed by an outer call stay untouched.
Doc Writer::spaced(Elements elements) {
  // Elements lay out before they are pushed: the nested calls they make
  // leave the scratch list as they found it.
  const size_t mark = scratch.size();
  for (size_t i = 0; i < elements.size(); ++i) {
    // An import gets no separation: its hard line sits inside the indent, so it prints one level
    // deeper.
    if (i && elements[i].kind() == K::IMPORT_DECL) {
      // An import on a line of its own one level deeper, with the comments
      // before it.
      Doc e = Doc::indent(Doc::cat(Doc::hard_line(), element(elements[i])));
      scratch.push_back(std::move(e));
      continue;
    }
    // The separation is pushed before the header check, so a header list still gets it ahead of
    // its own break.
    if (i) scratch.push_back(separation(elements[i - 1], elements[i]));
    if (i && header_list(elements[i])) {
      // A unit's parameter or port list its author started on a line of
      // its own starts there at the unit's indentation, as its closing
      // parenthesis does, and so do the comment lines above it.
      const SyntaxNode list = *elements[i].as_node();
      // Claimed here so the list's first token does not repeat the break inside layout(list).
      const uint8_t k = claim(*first_token(list));
      Doc e = Doc::cat(comments_before(list), line_break(k), layout(list), comments.take(comments.after(list)));
      scratch.push_back(std::move(e));
      continue;
    }
    Doc e = element(elements[i]);
    scratch.push_back(std::move(e));
  }
  Doc out = Doc::join(std::span<Doc>(scratch).subspan(mark));
  scratch.resize(mark);
  return out;
}

// Like spaced, but with no separation between elements.
Doc Writer::glued(Elements elements) {
  const size_t mark = scratch.size();
  for (const SyntaxElement& e : elements) {
    Doc d = element(e);
    scratch.push_back(std::move(d));
  }
  Doc out = Doc::join(std::span<Doc>(scratch).subspan(mark));
  scratch.resize(mark);
  return out;
}

Doc Writer::verbatim(const SyntaxNode& node) {
  std::optional<Doc> d = as_written(node);
  return d ? std::move(*d) : Doc();
}

std::optional<Doc> Writer::as_written(const SyntaxNode& node) {
  // limit stays 0 unless a line directive follows the node's last token; then it is that
  // directive's end, passed on to the cut.
  uint32_t limit = 0;
  if (std::optional<SyntaxToken> last = last_token(node))
    if (std::optional<SyntaxNode> dir = comments::line_directive(*last)) limit = dir->range().end;
  std::optional<verbatim::Cut> cut = verbatim::verbatim(node, text, limit, &lines);
  // Nullopt when verbatim cannot cut the node; verbatim() then falls back to an empty Doc.
  if (!cut) return std::nullopt;
  const uint8_t k = claim(*first_token(node));
  return Doc::cat(Doc::kept(k), Doc::verbatim(std::move(cut->verbatim)));
}

bool Writer::header_list(const SyntaxElement& e) {
  if (e.kind() != K::PORT_LIST && e.kind() != K::PARAM_PORT_LIST) return false;
  std::optional<SyntaxNode> parent = e.parent();
  return parent && is_unit(parent->kind());
}

// The first rule that matches wins. For example, `f(a, b);` keeps no space after `(` and none
// before `,`, `)` or `;`, and a function's port list is glued to its name.
Doc separation(const std::optional<SyntaxElement>& previous, const SyntaxElement& next) {
  if (!previous) return Doc();
  const K p = previous->kind(), n = next.kind();
  if (n == K::IMPORT_DECL) return Doc::indent(Doc::hard_line());
  if (p == K::IMPORT_DECL) return Doc::hard_line();
  // Attributes are broken from the unit they precede, but share a line with anything else.
  if (p == K::ATTRIBUTES) {
    std::optional<SyntaxNode> parent = next.parent();
    if (parent && is_unit(parent->kind())) return Doc::hard_line();
  }
  if (n == K::ARG_LIST && p == K::TYPE_REF) return Doc();
  if (n == K::PORT_LIST) {
    std::optional<SyntaxNode> parent = next.parent();
    if (parent) {
      K pk = parent->kind();
      if (pk == K::FUNCTION_DECL || pk == K::TASK_DECL || pk == K::PROPERTY_DECL || pk == K::SEQUENCE_DECL ||
          pk == K::COVERGROUP_DECL)
        return Doc();
    }
  }
  if (previous->is_token() && (p == K::L_PAREN || p == K::COLON_COLON || p == K::HASH)) return Doc();
  if (next.is_token() && (n == K::R_PAREN || n == K::SEMICOLON || n == K::COMMA || n == K::COLON_COLON)) return Doc();
  return Doc::space();
}

// grow and take copy elements with memcpy, which this assertion makes sound.
static_assert(std::is_trivially_copyable_v<SyntaxElement>, "Children copies elements as bytes");

// Doubles the capacity; the old buffer goes to release() before data_ is pointed at the new one.
void Children::grow() {
  auto* grown = static_cast<SyntaxElement*>(::operator new(2 * capacity_ * sizeof(SyntaxElement)));
  std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(SyntaxElement));
  release();
  data_ = grown;
  capacity_ *= 2;
}

void Children::take(Children& other) noexcept {
  size_ = other.size_;
  capacity_ = other.capacity_;
  // A pointer into other's inline buffer would dangle once other is reused, so inline elements are
  // copied. A heap buffer is moved over and other is left empty on its own inline storage.
  if (other.inline_storage()) {
    data_ = reinterpret_cast<SyntaxElement*>(inline_);
    std::memcpy(inline_, other.inline_, size_ * sizeof(SyntaxElement));
  } else {
    data_ = other.data_;
    other.data_ = reinterpret_cast<SyntaxElement*>(other.inline_);
  }
  other.size_ = 0;
  other.capacity_ = INLINE;
}

Children significant_children(const SyntaxNode& node) {
  Children out;
  for (const SyntaxElement& e : node.children_with_tokens())
    if (significant(e.kind())) out.push_back(e);
  return out;
}

// The walk stops at the node's last token so it never leaves the node; trivia-only nodes give
// nullopt.
std::optional<SyntaxToken> first_token(const SyntaxNode& node) {
  std::optional<SyntaxToken> t = node.first_token(), last = node.last_token();
  for (; t; t = t->next_token()) {
    if (significant(t->kind())) return t;
    if (*t == *last) break;
  }
  return std::nullopt;
}

std::optional<SyntaxToken> last_token(const SyntaxNode& node) {
  std::optional<SyntaxToken> t = node.last_token(), first = node.first_token();
  for (; t; t = t->prev_token()) {
    if (significant(t->kind())) return t;
    if (*t == *first) break;
  }
  return std::nullopt;
}

// True for `(` and `)` with only elements of kind and commas between, so `()` also passes, with
// two children.
bool is_arg_list(const SyntaxNode& node, SyntaxKind kind) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_PAREN) || !is_token(c.back(), K::R_PAREN)) return false;
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (c[i].kind() != kind && !is_token(c[i], K::COMMA)) return false;
  return true;
}

bool is_empty_stmt(const SyntaxNode& node) {
  if (node.kind() != K::EXPR_STMT) return false;
  Children c = significant_children(node);
  return c.size() == 1 && is_token(c[0], K::SEMICOLON);
}

// Only the whitespace token right before the token is read: two newlines in it give a blank line,
// and a comment between them gives none.
Doc blank_line_before(const SyntaxToken& token) {
  std::optional<SyntaxToken> prev = token.prev_token();
  if (!prev || prev->kind() != K::WHITESPACE) return Doc();
  std::string_view s = prev->text();
  size_t first = s.find('\n');
  if (first == std::string_view::npos || s.find('\n', first + 1) == std::string_view::npos) return Doc();
  return Doc::blank_line();
}

bool skipped(const SyntaxNode& node) {
  using vemra_syntax::ast::AstChildren;
  using vemra_syntax::ast::Attributes;
  for (const Attributes& attrs : AstChildren<Attributes>(node))
    for (const auto& attr_spec : attrs.specs())
      for (const SyntaxElement& e : attr_spec.syntax().children_with_tokens()) {
        if (!significant(e.kind())) continue;
        // Only the first significant element of each attribute spec is compared; the break stops
        // at it either way.
        if (auto t = e.as_token(); t && t->text() == "vemra_fmt_skip") return true;
        break;
      }
  return false;
}

}  // namespace vemra_fmt::rules
