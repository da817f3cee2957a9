// The properties of single lines: no orphan line, no new over-width line.
#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "vemra_fmtcheck/checks.hpp"
#include "vemra_fmtcheck/kept.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::NONE;
using text::Tok;
using vemra_syntax::SyntaxKind;
using vemra_syntax::kind::KindSet;
using Node = vemra_syntax::tree::SyntaxNode;

// Tokens that say nothing on a line of their own: separators, the parts of
// a conditional, and the operators that join two operands.
const KindSet LONE = KindSet(
    SyntaxKind::QUESTION, SyntaxKind::COLON, SyntaxKind::COMMA, SyntaxKind::SEMICOLON, SyntaxKind::PLUS,
    SyntaxKind::MINUS, SyntaxKind::STAR, SyntaxKind::STAR_STAR, SyntaxKind::SLASH, SyntaxKind::PERCENT, SyntaxKind::EQ,
    SyntaxKind::EQ_EQ, SyntaxKind::EQ_EQ_EQ, SyntaxKind::EQ_EQ_QUESTION, SyntaxKind::BANG_EQ, SyntaxKind::BANG_EQ_EQ,
    SyntaxKind::BANG_EQ_QUESTION, SyntaxKind::LT, SyntaxKind::LT_EQ, SyntaxKind::LT_LT, SyntaxKind::LT_LT_LT,
    SyntaxKind::GT, SyntaxKind::GT_EQ, SyntaxKind::GT_GT, SyntaxKind::GT_GT_GT, SyntaxKind::AMP, SyntaxKind::AMP_AMP,
    SyntaxKind::AMP_AMP_AMP, SyntaxKind::PIPE, SyntaxKind::PIPE_PIPE, SyntaxKind::CARET, SyntaxKind::CARET_TILDE,
    SyntaxKind::TILDE_CARET, SyntaxKind::LT_MINUS_GT, SyntaxKind::MINUS_GT, SyntaxKind::MINUS_GT_GT,
    SyntaxKind::PIPE_MINUS_GT, SyntaxKind::PIPE_EQ_GT, SyntaxKind::PLUS_EQ, SyntaxKind::MINUS_EQ, SyntaxKind::STAR_EQ,
    SyntaxKind::SLASH_EQ, SyntaxKind::PERCENT_EQ, SyntaxKind::AMP_EQ, SyntaxKind::PIPE_EQ, SyntaxKind::CARET_EQ,
    SyntaxKind::LT_LT_EQ, SyntaxKind::GT_GT_EQ, SyntaxKind::LT_LT_LT_EQ, SyntaxKind::GT_GT_GT_EQ, SyntaxKind::COLON_EQ,
    SyntaxKind::COLON_SLASH, SyntaxKind::HASH_MINUS_HASH, SyntaxKind::HASH_EQ_HASH);

// The one code token of a line (comments aside); NONE when it has another or none.
uint32_t only_code(const Text& t, uint32_t line) {
  const uint32_t first = t.first_code(line);
  return first != NONE && first == t.last_code(line) ? first : NONE;
}

// Whether the text between two offsets holds a line of blanks: white space
// between two line ends, or from `start` when it begins a line.
bool blank_line_between(std::string_view text, uint32_t start, uint32_t end, bool start_of_line) {
  bool line_start = start_of_line;
  bool blanks = false;
  for (uint32_t p = start; p < end; ++p) {
    const char c = text[p];
    if (c == '\n') {
      if (line_start && blanks) return true;
      line_start = true;
      blanks = false;
    } else if (c == ' ' || c == '\t') {
      blanks = line_start;
    } else if (c != '\r') {
      line_start = false;
    }
  }
  return false;
}

}  // namespace

void orphan(const Pair& pair) {
  const Text& out = pair.out;
  const Text& in = pair.in;
  for (uint32_t l = 0; l < out.lines().size(); ++l) {
    const text::Line& line = out.line(l);
    if (line.covered) continue;
    if (line.empty()) {
      // A line of blanks the input did not have between the same tokens.
      if (line.width == 0) continue;
      const uint32_t next = line.first;
      const uint32_t start = next == 0 ? 0 : in.tok(next - 1).end;
      const uint32_t end = next < in.toks().size() ? in.tok(next).start : static_cast<uint32_t>(in.text().size());
      if (!blank_line_between(in.text(), start, end, next == 0)) pair.report(Property::Orphan, l, "a line of blanks");
      continue;
    }
    const uint32_t k = only_code(out, l);
    if (k == NONE || !LONE.has(out.tok(k).kind) || !out.tok(k).first) continue;
    if (only_code(in, in.tok(k).line) == k) continue;
    pair.report(Property::Orphan, l,
                fmt::format("`{}` alone on a line, where the input had it beside other code",
                            out.text().substr(out.tok(k).start, out.tok(k).end - out.tok(k).start)));
  }
}

namespace {

// Lists whose opening bracket may end a line.
const KindSet LISTS(SyntaxKind::ARG_LIST, SyntaxKind::PORT_LIST, SyntaxKind::PARAM_PORT_LIST,
                    SyntaxKind::MACRO_ARG_LIST, SyntaxKind::CONCAT_EXPR, SyntaxKind::ASSIGNMENT_PATTERN);
// Statements whose governed statement may go to a line of its own.
const KindSet HEADERS(SyntaxKind::IF_STMT, SyntaxKind::FOR_STMT, SyntaxKind::FOREACH_STMT, SyntaxKind::WHILE_STMT,
                      SyntaxKind::REPEAT_STMT, SyntaxKind::FOREVER_STMT, SyntaxKind::PROCEDURAL_BLOCK,
                      SyntaxKind::TIMING_STMT, SyntaxKind::WAIT_STMT, SyntaxKind::CASE_ITEM, SyntaxKind::LABELED_STMT,
                      SyntaxKind::DO_WHILE_STMT);
// What a header keeps on its line.
const KindSet GLUED(SyntaxKind::BLOCK, SyntaxKind::TIMING_STMT, SyntaxKind::PAREN_EXPR, SyntaxKind::EVENT_CONTROL,
                    SyntaxKind::DELAY_CONTROL, SyntaxKind::FOREACH_HEADER, SyntaxKind::ATTRIBUTES);
// Text printed as it stands, where no line breaks.
const KindSet WHOLE(SyntaxKind::DIMENSION, SyntaxKind::MACRO_ARG, SyntaxKind::DIRECTIVE, SyntaxKind::MACRO_BODY,
                    SyntaxKind::VERBATIM, SyntaxKind::ATTRIBUTES, SyntaxKind::LITERAL_EXPR);

// Whether a token lies where the layout never breaks: in a dimension, a
// select or a replication count (all printed flat), or in text kept whole.
bool unbreakable(const Tok& t) {
  std::optional<Node> below;
  for (std::optional<Node> a = t.parent; a; below = a, a = a->parent()) {
    if (WHOLE.has(a->kind())) return true;
    if ((a->kind() == SyntaxKind::INDEX_EXPR || a->kind() == SyntaxKind::REPLICATION_EXPR) && below) {
      // The base of a select breaks as it likes; the rest is flat.
      std::optional<Node> first = a->first_child();
      if (a->kind() == SyntaxKind::INDEX_EXPR ? *below != *first : *below == *first) return true;
    }
  }
  return false;
}

// Whether the layout may break a line between token t and the next code
// token u of its line.
bool break_point(const Text& out, uint32_t t, uint32_t u) {
  const Tok& a = out.tok(t);
  const Tok& b = out.tok(u);
  if (unbreakable(a) || unbreakable(b)) return false;
  const SyntaxKind parent = a.parent.kind();
  switch (a.kind) {
    case SyntaxKind::COMMA: return true;
    case SyntaxKind::QUESTION:
    case SyntaxKind::COLON: return parent == SyntaxKind::TERNARY_EXPR;
    case SyntaxKind::L_PAREN:
    case SyntaxKind::L_BRACE:
    case SyntaxKind::APOSTROPHE_L_BRACE: return LISTS.has(parent) && b.parent != a.parent;
    default: break;
  }
  // After the operator of a binary expression or an assignment.
  if ((parent == SyntaxKind::BIN_EXPR || parent == SyntaxKind::ASSIGNMENT) && a.parent.first_child() &&
      a.start >= a.parent.first_child()->range().end)
    return true;
  if (a.kind == SyntaxKind::EQ && parent == SyntaxKind::DECLARATOR) return true;
  // Before the statement a header governs; not before `begin`, the event
  // control of an `always`, or the `if` of an `else if`.
  if (a.kind == SyntaxKind::ELSE_KW) return false;
  for (std::optional<Node> s = b.parent; s && s->range().start <= b.start; s = s->parent()) {
    if (out.code_span(*s).first != u) break;
    std::optional<Node> p = s->parent();
    if (p && HEADERS.has(p->kind()) && !GLUED.has(s->kind()) && p->range().start < s->range().start) return true;
  }
  return false;
}

// Whether a line holds a place where the layout could break it so that
// what stands before the break fits the width, and whether what follows its
// last such place (a trailing comment included) could then fit at the
// line's indentation: where it could not, no break brings the line within
// the width.
bool breakable(const Text& out, uint32_t line, uint64_t width) {
  const text::Line& l = out.line(line);
  uint32_t prev = NONE;
  bool fits_before = false;
  uint32_t last = NONE;  // the first token after the last break point
  for (uint32_t k = l.first; k < l.last; ++k) {
    if (out.tok(k).comment()) continue;
    // A break right after a line's lone leading comma or operator would
    // only leave an orphan behind.
    const bool orphaned = prev == l.first && LONE.has(out.tok(prev).kind);
    if (prev != NONE && !orphaned && break_point(out, prev, k)) {
      fits_before |= out.tok(prev).end_col <= width;
      last = k;
    }
    prev = k;
  }
  if (!fits_before) return false;
  const uint64_t indent = out.tok(l.first).col;
  return indent + (l.width - out.tok(last).col) <= width;
}

// Whether a line lies in text kept as written: inside a node of a kind the
// formatter keeps, or on a later line of a node the output gives as written.
bool kept_line(const Pair& pair, uint32_t line) {
  const Text& out = pair.out;
  const uint32_t k = out.first_code(line);
  if (k == NONE) return false;
  bool around = false;
  for (std::optional<Node> a = out.tok(k).parent; a; a = a->parent()) {
    if (kept::own(*a)) return true;
    const auto [first, last] = out.code_span(*a);
    if (around || first == last || out.tok(first).line == line) continue;
    // Only the innermost node around the line can keep it.
    around = true;
    if (kept::shifted(pair.in, out, *a)) return true;
  }
  return false;
}

}  // namespace

void over_width(const Pair& pair) {
  const Text& out = pair.out;
  const Text& in = pair.in;
  const uint64_t width = pair.options.width;
  for (uint32_t l = 0; l < out.lines().size(); ++l) {
    const text::Line& line = out.line(l);
    if (line.width <= width || line.covered || line.empty()) continue;
    // The input lines its tokens stood on: one past the width lets it pass.
    bool wide = false;
    for (uint32_t k = line.first; k < line.last && !wide; ++k)
      for (uint32_t il = in.tok(k).line; il <= in.tok(k).last_line && !wide; ++il) wide = in.line(il).width > width;
    if (wide || !breakable(out, l, width) || kept_line(pair, l)) continue;
    pair.report(
        Property::OverWidth, l,
        fmt::format("{} characters, past the width {}, where every input line it holds fitted", line.width, width));
  }
}

}  // namespace vemra_fmtcheck::checks
