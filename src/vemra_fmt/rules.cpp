#include "vemra_fmt/rules.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/reader.hpp"
#include "vemra_fmt/verbatim.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_fmt/written.hpp"
#include "vemra_syntax/ast_generated.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::rules {

namespace {

using K = SyntaxKind;
using vemra_syntax::kind::raw;

constexpr size_t NODE_KINDS = raw(K::LAST) - raw(K::SOURCE_FILE);

constexpr std::array<LayoutRule, NODE_KINDS> RULES = [] {
  std::array<LayoutRule, NODE_KINDS> t{};
#define RULE(kind, method) t[raw(K::kind) - raw(K::SOURCE_FILE)] = &Writer::method;
#include "vemra_fmt/rules.def"
  return t;
}();

using children::is_token;

bool is_unit(K k) { return vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k); }

}  // namespace

LayoutRule rule_of(SyntaxKind kind) {
  if (!vemra_syntax::kind::is_node(kind))
    vemra_text::fatal::internal_error(std::string(vemra_syntax::kind::name(kind)) + " is no node kind");
  return RULES[raw(kind) - raw(K::SOURCE_FILE)];
}

Doc write(const SyntaxNode& root, std::string_view text) { return write(root, text, {}); }

namespace {

Doc write_with(Writer& w, const SyntaxNode& root) {
  Children children = significant_children(root);
  // A fragment its author indented as a whole (class or module items to be
  // included) stays one level in; the comments and directives its author
  // kept at the margin stay there.
  w.fragment = reader::indented_fragment(children, w.text);
  if (w.fragment) w.comments.stay_at_margin();
  Doc all = Doc::cat(w.items(children), w.comments.take(w.comments.end()));
  if (w.fragment) return Doc::indent(std::move(all));
  return all;
}

}  // namespace

Doc write(const SyntaxNode& root, std::string_view text, std::span<const vemra_syntax::tree::TextRange> kept,
          uint64_t width, std::span<const uint32_t> comments_as_written) {
  Writer w(comments::Comments::of(root, text), text);
  w.kept = kept;
  w.width = width;
  w.comments.stay_at(comments_as_written);
  w.comments.count_within(width);
  return write_with(w, root);
}

std::vector<std::string> readings(const SyntaxNode& root, std::string_view text, uint64_t width) {
  std::vector<std::string> out;
  Writer w(comments::Comments::of(root, text), text);
  w.width = width;
  w.readings = &out;
  const doc::Arena arena;
  write_with(w, root);
  return out;
}

Doc Writer::layout(const SyntaxNode& node) {
  LayoutRule rule = rule_of(node.kind());
  if (!rule) return verbatim(node);
  return (this->*rule)(node);
}

Doc Writer::node(const SyntaxNode& n) { return node(n, layout(n)); }

Doc Writer::node(const SyntaxNode& n, Doc body) {
  // Most nodes have no comments: they cost no Concat.
  std::optional<comments::Range> before = comments.before(n);
  std::optional<comments::Range> after = comments.after(n);
  if (!before && !after) return body;
  return Doc::cat(comments.take(before), std::move(body), comments.take(after));
}

namespace {

// A token's text. An escaped name ends at white space, which it takes in:
// one that ends in a line break ends its line, and what follows it is
// indented as after any break. After a carriage return, the line feed the
// printer writes keeps the file's line end.
Doc token_text(const SyntaxToken& t) {
  std::string_view s = t.text();
  if (t.kind() != K::ESCAPED_IDENT || !(s.ends_with('\n') || s.ends_with('\r'))) return Doc::token(s);
  doc::Verbatim v;
  v.first = std::string(s.substr(0, s.size() - 1));
  if (s.ends_with('\r')) v.first = std::string(s);
  v.lines.push_back(doc::VerbatimLine::raw(""));
  v.ends_line = true;
  return Doc::verbatim(std::move(v));
}

}  // namespace

doc::Mark Writer::lined_mark(uint32_t offset) const {
  const auto it = std::lower_bound(operands.begin(), operands.end(), offset,
                                   [](const reading::Operand& a, uint32_t o) { return a.offset < o; });
  return it != operands.end() && it->offset == offset ? doc::Mark::cell(it->column) : doc::Mark::lined();
}

[[gnu::always_inline]] inline Doc Writer::token_alone(const SyntaxToken& t) {
  Doc text = written::starts_line(t, this->text) ? Doc::starts_line(token_text(t)) : token_text(t);
  if (lined_live && is_lined(t.range().start))
    text = Doc::cat(Doc::cell_mark(lined_mark(t.range().start)), std::move(text));
  return text;
}

Doc Writer::token_apart(const SyntaxToken& t, Doc& trailing) {
  trailing = comments.take(comments.after_token(t), true, true);
  return token_alone(t);
}

Doc Writer::token(const SyntaxToken& t) {
  std::optional<comments::Range> after = comments.after_token(t);
  Doc text = token_alone(t);
  if (!after) return text;
  // A line the comments break after an opening bracket continues one level
  // in, so that what the brackets hold does not read as a line of its own.
  const K k = t.kind();
  if (k == K::L_PAREN || k == K::L_BRACK || k == K::L_BRACE || k == K::APOSTROPHE_L_BRACE)
    return Doc::cat(std::move(text), Doc::indent(comments.take(after)));
  return Doc::cat(std::move(text), comments.take(after));
}

Doc Writer::element(const SyntaxElement& e) {
  if (auto n = e.as_node()) return node(*n);
  return token(*e.as_token());
}

namespace {

// Whether a parameter list stands among the first `i` elements of a header.
bool list_before(Elements elements, size_t i) {
  for (size_t j = 0; j < i; ++j)
    if (children::node_of(elements[j], K::PARAM_PORT_LIST)) return true;
  return false;
}

}  // namespace

Doc Writer::spaced(Elements elements) {
  // Elements lay out before they are pushed: the nested calls they make
  // leave the scratch list as they found it.
  const size_t mark = scratch.size();
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i && elements[i].kind() == K::IMPORT_DECL) {
      // An import on a line of its own one level deeper, with the comments
      // before it.
      Doc e = Doc::indent(Doc::cat(Doc::hard_line(), element(elements[i])));
      scratch.push_back(std::move(e));
      continue;
    }
    // The first list of a header that comment lines put on a line of its
    // own, which its author indented past the header's first line,
    // continues the header one level in, with all that follows it. A port
    // list after a parameter list whose `)` closes at the header's column
    // starts there too.
    if (i && children::node_of(elements[i], K::PARAM_PORT_LIST, K::PORT_LIST) && !list_before(elements, i) &&
        comments.break_line(comments.before(*elements[i].as_node())) && indented_past(elements[0], elements[i])) {
      const size_t from = scratch.size();
      for (size_t j = i; j < elements.size(); ++j) {
        scratch.push_back(separation(elements[j - 1], elements[j]));
        Doc e = element(elements[j]);
        scratch.push_back(std::move(e));
      }
      Doc rest = Doc::indent(Doc::join(std::span<Doc>(scratch).subspan(from)));
      scratch.resize(from);
      scratch.push_back(std::move(rest));
      break;
    }
    if (i) scratch.push_back(separation(elements[i - 1], elements[i]));
    // Comment lines its author indented past the header's first line, above
    // a list at the header's column, stay one level in, as the header's
    // import does.
    if (i && children::node_of(elements[i], K::PARAM_PORT_LIST, K::PORT_LIST)) {
      const SyntaxNode list = *elements[i].as_node();
      const std::optional<comments::Range> above = comments.before(list);
      if (above && !above->empty() && comments_indented_past(elements[0], *above)) {
        Doc e = Doc::cat(comments.take_indented(*above), layout(list), comments.take(comments.after(list)));
        scratch.push_back(std::move(e));
        continue;
      }
    }
    Doc e = element(elements[i]);
    scratch.push_back(std::move(e));
  }
  Doc out = Doc::join(std::span<Doc>(scratch).subspan(mark));
  scratch.resize(mark);
  return out;
}

// Measured apart from `lines`, whose reading goes forward through the text:
// these offsets lie behind it.
uint64_t Writer::indentation(uint32_t offset) const {
  const size_t nl = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const size_t from = nl == std::string_view::npos ? 0 : nl + 1;
  return width::leading(text.substr(from, offset - from));
}

bool Writer::indented_past(const SyntaxElement& head, const SyntaxElement& e) {
  const std::optional<SyntaxToken> h = first_significant(head);
  const std::optional<SyntaxToken> t = first_significant(e);
  return h && t && indentation(t->range().start) > indentation(h->range().start);
}

bool Writer::comments_indented_past(const SyntaxElement& head, comments::Range range) const {
  const std::optional<SyntaxToken> h = first_significant(head);
  if (!h) return false;
  const uint64_t from = indentation(h->range().start);
  for (uint32_t i = range.first; i < range.end; ++i) {
    const comments::Comment& c = comments.all()[i];
    if (c.before == 0 || c.display <= from) return false;
  }
  return true;
}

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

Doc Writer::verbatim(const SyntaxNode& node, bool from_line) {
  std::optional<Doc> d = as_written(node, from_line);
  return d ? std::move(*d) : Doc();
}

std::optional<Doc> Writer::as_written(const SyntaxNode& node, bool from_line) {
  uint32_t limit = 0;
  if (std::optional<SyntaxToken> last = last_significant(node))
    if (std::optional<SyntaxNode> dir = comments::line_directive(*last)) limit = dir->range().end;
  std::optional<verbatim::Cut> cut = verbatim::verbatim(node, text, limit, &lines);
  if (!cut) return std::nullopt;
  cut->verbatim.argument = node.kind() == K::MACRO_ARG;
  cut->verbatim.from_line = from_line;
  return Doc::verbatim(std::move(cut->verbatim));
}

Doc separation(const std::optional<SyntaxElement>& previous, const SyntaxElement& next) {
  if (!previous) return Doc();
  const K p = previous->kind(), n = next.kind();
  if (n == K::IMPORT_DECL) return Doc::indent(Doc::hard_line());
  if (p == K::IMPORT_DECL) return Doc::hard_line();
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

static_assert(std::is_trivially_copyable_v<SyntaxElement>, "Children copies elements as bytes");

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
  auto children = node.children_with_tokens();
  while (std::optional<SyntaxElement> e = children.next_kept([](K k) { return significant(k); })) out.push_back(*e);
  return out;
}

std::optional<SyntaxElement> significant_child(const SyntaxNode& node, size_t index) {
  for (const SyntaxElement& e : node.children_with_tokens())
    if (significant(e.kind()) && index-- == 0) return e;
  return std::nullopt;
}

bool is_arg_list(const SyntaxNode& node, SyntaxKind kind) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_PAREN) || !is_token(c.back(), K::R_PAREN)) return false;
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (c[i].kind() != kind && !is_token(c[i], K::COMMA)) return false;
  return true;
}

bool is_empty_stmt(const SyntaxNode& node) {
  if (node.kind() != K::EXPR_STMT) return false;
  const std::optional<SyntaxElement> only = significant_child(node, 0);
  return only && is_token(*only, K::SEMICOLON) && !significant_child(node, 1);
}

std::optional<SyntaxNode> call_statement(const SyntaxNode& node) {
  // Asked of every statement of a run: the cheap tests of the tree first.
  if (node.kind() != K::EXPR_STMT) return std::nullopt;
  const std::optional<SyntaxNode> call = node.first_child();
  if (!call || call->kind() != K::CALL_EXPR || call->next_sibling()) return std::nullopt;
  const std::optional<SyntaxNode> callee = call->first_child();
  const std::optional<SyntaxNode> list = callee ? callee->next_sibling() : std::nullopt;
  if (!list || list->kind() != K::ARG_LIST || list->next_sibling()) return std::nullopt;
  // Named arguments have tables of their own.
  const std::optional<SyntaxNode> arg = list->first_child();
  const std::optional<SyntaxToken> first = arg ? first_significant(*arg) : std::nullopt;
  if (!first || first->kind() == K::DOT) return std::nullopt;
  Children c = significant_children(node);
  Children parts = significant_children(*call);
  if (c.size() != 2 || !is_token(c[1], K::SEMICOLON) || parts.size() != 2 || !is_arg_list(*list, K::ARG))
    return std::nullopt;
  return call;
}

Doc blank_line_before(const SyntaxToken& token) {
  std::optional<SyntaxToken> prev = token.prev_token();
  if (!prev || prev->kind() != K::WHITESPACE) return Doc();
  std::string_view s = prev->text();
  size_t first = s.find('\n');
  if (first == std::string_view::npos || s.find('\n', first + 1) == std::string_view::npos) return Doc();
  return Doc::blank_line();
}

int32_t opened_blocks(const SyntaxNode& verbatim, int32_t open) {
  verbatim.each_entered([](const SyntaxNode&) {},
                        [&](const SyntaxToken& t) {
                          switch (t.kind()) {
                            case K::BEGIN_KW:
                            case K::FORK_KW: ++open; break;
                            case K::END_KW:
                            case K::JOIN_KW:
                            case K::JOIN_ANY_KW:
                            case K::JOIN_NONE_KW: open = std::max(open - 1, 0); break;
                            default: break;
                          }
                        });
  return open;
}

bool skipped(const SyntaxNode& node) {
  using vemra_syntax::ast::AstChildren;
  using vemra_syntax::ast::Attributes;
  for (const Attributes& attrs : AstChildren<Attributes>(node))
    for (const auto& attr_spec : attrs.specs())
      for (const SyntaxElement& e : attr_spec.syntax().children_with_tokens()) {
        if (!significant(e.kind())) continue;
        if (auto t = e.as_token(); t && t->text() == "vemra_fmt_skip") return true;
        break;
      }
  return false;
}

}  // namespace vemra_fmt::rules
