// The generic forms: shapes shared by several node kinds, each checked
// before it is laid out; any other shape is printed as written.
#include <algorithm>
#include <cstring>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/reader.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/written.hpp"

namespace vemra_fmt::rules {

using namespace children;

namespace {

// A value that breaks inside its own brackets.
bool bracketed_value(const SyntaxElement& e) {
  return node_of(e, K::ASSIGNMENT_PATTERN, K::CONCAT_EXPR, K::REPLICATION_EXPR, K::CALL_EXPR, K::MACRO_CALL);
}

// A statement that prints on one line unless it does not fit: any but
// those that span lines anyway, and assignments of a pattern or a
// concatenation, which break inside their braces.
bool simple_statement(const SyntaxNode& statement) {
  const K k = statement.kind();
  if (k == K::PROCEDURAL_ASSIGN || k == K::RETURN_STMT || k == K::DISABLE_STMT || k == K::EVENT_TRIGGER ||
      k == K::BREAK_STMT || k == K::CONTINUE_STMT)
    return true;
  if (k != K::EXPR_STMT) return false;
  std::optional<SyntaxNode> first = statement.first_child();
  if (!first || first->kind() != K::ASSIGNMENT) return true;
  Children c = significant_children(*first);
  return c.empty() || !node_of(c.back(), K::ASSIGNMENT_PATTERN, K::CONCAT_EXPR);
}

// Whether the statement spans lines whatever the width: it is or ends in a
// block or a case statement, or holds an `else` after a statement. Read
// from the tree alone, not from how it was written, so that a pass over
// the output decides as the first did.
bool spans_lines(const SyntaxNode& statement) {
  for (std::optional<SyntaxNode> s = statement; s;) {
    const K k = s->kind();
    if (k == K::BLOCK || k == K::CASE_STMT || k == K::CONSTRAINT_BLOCK || k == K::DO_WHILE_STMT) return true;
    Children c = significant_children(*s);
    for (size_t i = 1; i < c.size(); ++i)
      if (is_token(c[i], K::ELSE_KW) && (k == K::IF_STMT || (c[i - 1].is_node() && c[i - 1].kind() != K::PAREN_EXPR &&
                                                             !is_empty_stmt(*c[i - 1].as_node()))))
        return true;
    s = c.empty() ? std::nullopt : c.back().as_node();
  }
  return false;
}

// Whether the blanks the statement's text starts with hold a line break:
// read from the text, cheaper than walking the tree. A node's text
// starts with the white space before its first token.
bool blank_line_break_before(const SyntaxNode& statement, std::string_view text) {
  for (uint32_t i = statement.range().start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') return true;
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return false;
}

// Whether the significant token before the statement is a `)`.
bool after_paren(const SyntaxNode& statement) {
  std::optional<SyntaxToken> t = first_significant(statement);
  if (t) t = t->prev_token();
  while (t && !significant(t->kind())) t = t->prev_token();
  return t && t->kind() == K::R_PAREN;
}

// Whether comments follow an element: a token's, or a node's.
bool commented_after(const comments::Comments& comments, const SyntaxElement& e) {
  return e.is_token() ? comments.after_token(*e.as_token()).has_value() : comments.after(*e.as_node()).has_value();
}

// Whether a statement of this kind starts with a header of its own, which
// a body follows.
bool opens_header(K k) {
  return k == K::IF_STMT || k == K::PROCEDURAL_BLOCK || k == K::FOR_STMT || k == K::FOREACH_STMT ||
         k == K::WHILE_STMT || k == K::REPEAT_STMT || k == K::FOREVER_STMT;
}

// Whether the author started the statement on a line of its own.
bool starts_line(const SyntaxNode& statement) {
  std::optional<SyntaxToken> first = first_significant(statement);
  return first && written::starts_line(*first);
}

}  // namespace

Doc Writer::body(const SyntaxNode& statement, Doc tail) { return body(statement, std::move(tail), layout(statement)); }

Doc Writer::body(const SyntaxNode& statement, Doc tail, Doc laid_out) {
  return body_after(Doc(), statement, std::move(tail), std::move(laid_out));
}

bool Writer::simple_below(const SyntaxNode& statement) { return simple_statement(statement) && starts_line(statement); }

bool Writer::chain_commented(const SyntaxNode& node) {
  const auto line_comment_after = [&](std::optional<comments::Range> r) {
    return r && !r->empty() && comments.all()[r->end - 1].token.kind() == K::LINE_COMMENT;
  };
  for (SyntaxNode cur = node;;) {
    Children c = significant_children(cur);
    size_t lead = 0;
    while (lead < c.size() && c[lead].is_token() && !is_token(c[lead], K::IF_KW)) ++lead;
    if (++lead + 1 >= c.size() || !c[lead + 1].is_node()) return false;
    const SyntaxNode then = *c[lead + 1].as_node();
    if (simple_statement(then) && (comments.break_line(comments.before(then)) ||
                                   (c[lead].is_node() && line_comment_after(comments.after(*c[lead].as_node())))))
      return true;
    if (c.size() != lead + 4 || !c[lead + 3].is_node()) return false;
    const SyntaxNode other = *c[lead + 3].as_node();
    const bool commented = comments.break_line(comments.before(other)) ||
                           line_comment_after(comments.after_token(*c[lead + 2].as_token()));
    if (other.kind() == K::IF_STMT && !commented) {
      cur = other;
      continue;
    }
    return simple_statement(other) && commented;
  }
}

Doc Writer::body_after(Doc header, const SyntaxNode& statement, Doc tail, Doc laid_out, uint8_t link, bool* linked,
                       bool keep_below) {
  if (linked) *linked = false;
  const K k = statement.kind();
  const bool braced = k == K::BLOCK || k == K::CONSTRAINT_BLOCK;
  // An empty statement never stands alone on a line: it stays on the
  // header's, whatever the width.
  // A timing control after a header that may break (a loop's) is a
  // statement like any other: below a header that breaks.
  const bool timing = k == K::TIMING_STMT && (header.empty() || header.kind() == Doc::Kind::Text);
  if (braced || (tail.empty() && (timing || is_empty_stmt(statement)))) {
    // After a closing parenthesis, as in `if (x);`, it is glued there.
    const bool glued =
        !braced && is_empty_stmt(statement) && tail.empty() && !comments.before(statement) && after_paren(statement);
    // After comment lines below the header, a block stands one level in,
    // as any statement there does: at the header's column its `begin`
    // would read as the next item.
    // So does one after a line comment that ends the header's line, unless
    // its author wrote it under the header.
    Doc laid = node(statement, std::move(laid_out));
    if (braced && tail_breaks(tail) && !reader::under_header(statement, text, lines))
      return Doc::cat(std::move(header), Doc::indent(Doc::cat(std::move(tail), Doc::space(), std::move(laid))));
    if (braced && comments.break_line(comments.before(statement))) laid = Doc::indent(std::move(laid));
    // A block its author opened on the line below its header stays there
    // where its first line does not fit after the header: the header then
    // keeps its own line rather than break inside for it. Not under a case
    // label, where its `begin` would read as the next label.
    const std::optional<SyntaxNode> owner = statement.parent();
    if (braced && tail.empty() && blank_line_break_before(statement, text) && !comments.before(statement) &&
        starts_line(statement) && owner && owner->kind() != K::CASE_ITEM)
      return Doc::cat(std::move(header), Doc::group(Doc::line()), std::move(laid));
    return Doc::cat(std::move(header), std::move(tail), glued ? Doc() : Doc::space(), std::move(laid));
  }
  if (!tail.empty())
    // A comment ends the header's line: the statement goes one level deeper,
    // and so do its later lines.
    return Doc::cat(std::move(header),
                    Doc::indent(Doc::cat(std::move(tail), Doc::space(), comments.take(comments.before(statement)),
                                         std::move(laid_out))),
                    comments.take(comments.after(statement), true, true));
  // A simple statement stays on the header's line when it fits there
  // whole, else goes to the next line one level deeper; one that spans
  // lines anyway starts on the header's line. A comment trailing it counts
  // where its author put it on a line of its own: that break stays rather
  // than push the comment past the width. The header shares the group: a
  // header that breaks leaves the statement on a line of its own.
  if (simple_statement(statement)) {
    if (keep_below && starts_line(statement))
      return Doc::cat(
          std::move(header),
          Doc::indent(Doc::cat(Doc::hard_line(), comments.take(comments.before(statement)), std::move(laid_out))),
          comments.take(comments.after(statement), true, true));
    Doc line =
        Doc::cat(std::move(header),
                 Doc::indent(Doc::cat(Doc::line(), comments.take(comments.before(statement)), std::move(laid_out))));
    if (linked) *linked = true;
    return Doc::cat(
        Doc::linked(starts_line(statement) ? Doc::group_with_comments(std::move(line)) : Doc::group(std::move(line)),
                    link),
        comments.take(comments.after(statement), true, true));
  }
  // After comments that break the line, the statement starts a line one
  // level deeper, and its later lines (`end`, `else`) nest from there.
  const std::optional<comments::Range> before = comments.before(statement);
  Doc lead = comments.take(before);
  Doc after = comments.take(comments.after(statement), true, true);
  if (comments.break_line(before))
    return Doc::cat(std::move(header), Doc::space(), Doc::indent(Doc::cat(std::move(lead), std::move(laid_out))),
                    std::move(after));
  // One with a header of its own (an `if`, a loop, an `always`) that its
  // author put below stays there: joined, one line would hold two headers
  // and hide the structure.
  // An `else` after it follows it below as after any broken statement.
  if (starts_line(statement) && opens_header(k)) {
    if (linked) *linked = true;
    return Doc::cat(
        Doc::linked(Doc::group(Doc::cat(std::move(header),
                                        Doc::indent(Doc::cat(Doc::hard_line(), std::move(lead), std::move(laid_out))))),
                    link),
        std::move(after));
  }
  // One that its author started on a line of its own and that can print on
  // one line keeps that break unless the header and it fit on the line
  // whole: the header never breaks to keep it there.
  if (starts_line(statement) && !spans_lines(statement)) {
    if (linked) *linked = true;
    return Doc::cat(
        Doc::linked(Doc::group_with_comments(Doc::cat(
                        std::move(header), Doc::indent(Doc::cat(Doc::line(), std::move(lead), std::move(laid_out))))),
                    link),
        std::move(after));
  }
  if (header.empty())
    return Doc::cat(Doc::space(), Doc::indent(std::move(lead)), std::move(laid_out), std::move(after));
  // One that spans lines, which its author started on a line of its own,
  // stays there, one level in: it breaks where its author broke it.
  Doc below = Doc::cat(header.copy(), Doc::indent(Doc::cat(Doc::hard_line(), lead.copy(), laid_out.copy())));
  if (starts_line(statement)) return Doc::cat(std::move(below), std::move(after));
  // Else it stays on the header's line where the header prints on one
  // line; where the header breaks, it starts a line of its own one level
  // in, not on the header's last line.
  Doc glued =
      Doc::cat(Doc::one_line_group(std::move(header)), Doc::space(), Doc::indent(std::move(lead)), std::move(laid_out));
  return Doc::cat(Doc::prefer_first_line(std::move(glued), std::move(below)), std::move(after));
}

Doc Writer::labelled_body(Doc labels, const SyntaxNode& statement, Doc tail) {
  // A statement its author started on the labels' line and broke inside
  // stays there, broken as its own layout breaks it, where every line then
  // fits on no more lines than below them: the item breaks where its
  // author broke it. Its labels keep their one line.
  if (kept_on_labels_line(statement, tail)) {
    Doc shared = Doc::shared(std::move(labels));
    Doc laid_out = Doc::shared(layout(statement));
    Doc kept = Doc::cat(Doc::one_line_group(shared.copy()), Doc::space(), laid_out.copy(),
                        comments.take(comments.after(statement), true, true));
    return Doc::prefer_no_longer(std::move(kept), labelled_below(shared.copy(), statement, Doc(), std::move(laid_out)));
  }
  return labelled_below(std::move(labels), statement, std::move(tail), layout(statement));
}

bool Writer::kept_on_labels_line(const SyntaxNode& statement, const Doc& tail) {
  if (!tail.empty() || statement.kind() == K::BLOCK) return false;
  // Most statements are one line as written, the white space before them
  // included: the rest is read only then.
  const vemra_syntax::tree::TextRange r = statement.range();
  if (!std::memchr(text.data() + r.start, '\n', r.end - r.start) || comments.before(statement)) return false;
  const std::optional<SyntaxToken> first = first_significant(statement);
  if (!first || written::starts_line(*first, text)) return false;
  const uint32_t from = first->range().start, to = r.end;
  if (text.substr(from, to - from).find('\n') == std::string_view::npos) return false;
  const std::optional<SyntaxToken> last = last_significant(statement);
  const std::optional<SyntaxNode> item = statement.parent();
  const std::optional<SyntaxToken> label = item ? first_significant(*item) : std::nullopt;
  return last && label && !written::across_lines(*label, *first, text) && written::across_lines(*first, *last, text) &&
         !spans_lines(statement);
}

Doc Writer::labelled_below(Doc labels, const SyntaxNode& statement, Doc tail, Doc laid_out) {
  // An assignment of a pattern or a concatenation that does not fit on the
  // labels' line goes below them whole, as a simple statement does, rather
  // than break inside its braces: a table of such items keeps a row a line.
  // One that breaks anyway (a list kept one entry per line) stays.
  if (tail.empty() && statement.kind() == K::EXPR_STMT && !simple_statement(statement) && !comments.before(statement)) {
    if (!doc::flat_width(laid_out)) return Doc::cat(std::move(labels), body(statement, Doc(), std::move(laid_out)));
    Doc line = Doc::cat(std::move(labels), Doc::indent(Doc::cat(Doc::line(), std::move(laid_out))));
    return Doc::cat(starts_line(statement) ? Doc::group_with_comments(std::move(line)) : Doc::group(std::move(line)),
                    comments.take(comments.after(statement), true, true));
  }
  // A simple statement, a block, or one its author started on the labels'
  // line follows the labels as after any keyword, even where they fill
  // lines of their own.
  const K k = statement.kind();
  if (!tail.empty() || simple_statement(statement) || k == K::BLOCK || k == K::CONSTRAINT_BLOCK ||
      !starts_line(statement))
    return Doc::cat(std::move(labels), body(statement, std::move(tail), std::move(laid_out)));
  return body_after(std::move(labels), statement, std::move(tail), std::move(laid_out));
}

Doc Writer::after_operator(const SyntaxElement& value) {
  // A bracketed value breaks inside its brackets and stays on the
  // operator's line; any other breaks after the operator when what comes
  // before its own first break does not fit there.
  if (!value.is_node()) return Doc::cat(Doc::space(), element(value));
  const SyntaxNode n = *value.as_node();
  // A value its author started on a line of its own, bracketed or not,
  // stays there when the whole does not fit on one line, its trailing
  // comments included: it breaks where its author broke it.
  const std::optional<SyntaxToken> first = first_significant(n);
  // A pattern's items and closing brace stand under its own line, not
  // under the statement's.
  if (first && written::starts_line(*first) && !comments.before(n)) {
    if (n.kind() == K::ASSIGNMENT_PATTERN)
      return Doc::group_with_comments(Doc::indent(Doc::indent(Doc::cat(Doc::line(), layout(n)))));
    return Doc::group_with_comments(Doc::cat(Doc::indent(Doc::indent(Doc::line())), layout(n)));
  }
  if (bracketed_value(value)) return Doc::cat(Doc::space(), element(value));
  // A chain written operator first hangs after the operator only where all
  // its lines then fit, however deep; else it starts the next line, from
  // where they may, as its author's lines did.
  const std::optional<reader::Link> top = n.kind() == K::BIN_EXPR ? reader::link_of(n) : std::nullopt;
  if (!top || !reader::chain(n, *top, text, lines, false, false, width).leading) return below_if_deep(n);
  Doc lead = comments.take(comments.before(n));
  Doc chain = Doc::cat(layout(n), comments.take(comments.after(n)));
  Doc below = Doc::indent(Doc::indent(Doc::cat(Doc::hard_line(), lead.copy(), chain.copy())));
  return Doc::prefer_at_any_depth(Doc::cat(Doc::group(Doc::indent(Doc::indent(Doc::line()))),
                                           Doc::indent(Doc::indent(std::move(lead))), std::move(chain)),
                                  std::move(below));
}

Doc Writer::below_if_deep(const SyntaxNode& n) {
  // Only operators hang a value's later lines. A value its author broke, or
  // that a comment leads, breaks after the operator only where what comes
  // before its own first break does not fit there.
  const K k = n.kind();
  if (k != K::BIN_EXPR && k != K::TERNARY_EXPR && k != K::CAST_EXPR && k != K::UNARY_EXPR && k != K::PAREN_EXPR)
    return deeper_if_long(n);
  const std::optional<SyntaxToken> first = first_significant(n), last = last_significant(n);
  if (!first || !last || comments.before(n)) return deeper_if_long(n);
  const bool broken = written::across_lines(*first, *last, text);
  if (broken && k != K::TERNARY_EXPR) return deeper_if_long(n);
  Doc value = Doc::cat(layout(n), comments.take(comments.after(n)));
  Doc after = Doc::group(Doc::indent(Doc::indent(Doc::line())));
  if (broken) {
    // A conditional its author broke keeps its breaks; hung from far
    // right, it goes below the operator where its lines fit there, as
    // another value does. Joined, its trailing comment must fit too: its
    // author's breaks stay rather than push the comment past the width.
    Doc shared = Doc::shared(std::move(value));
    Doc below = Doc::cat(Doc::indent(Doc::indent(Doc::hard_line())), shared.copy());
    Doc here = Doc::cat(std::move(after), std::move(shared));
    Doc here_anyway = here.copy();
    return Doc::group_with_comments(
        Doc::prefer(std::move(here), Doc::prefer(std::move(below), std::move(here_anyway))));
  }
  // One that holds a line break of its own (a struct's members) likewise.
  if (!doc::flat_width(value)) return Doc::cat(std::move(after), std::move(value));
  return here_or_below(std::move(after), std::move(value));
}

Doc Writer::here_or_below(Doc separator, Doc d) {
  // Hung from far right, the later lines would read as a column of their
  // own: from the next line they have the room.
  Doc shared = Doc::shared(std::move(d));
  Doc below = Doc::cat(Doc::indent(Doc::indent(Doc::hard_line())), shared.copy());
  return Doc::group(Doc::prefer(Doc::cat(std::move(separator), std::move(shared)), std::move(below)));
}

Doc Writer::below_if_deep(Elements elements, size_t from) {
  Doc clause = spaced(elements.subspan(from));
  const SyntaxElement& before = elements[from - 1];
  // After comments the clause stands where they leave it.
  if (commented_after(comments, before)) return Doc::cat(separation(before, elements[from]), std::move(clause));
  return here_or_below(Doc::space(), std::move(clause));
}

Doc Writer::deeper_if_long(const SyntaxNode& n, bool value_cell) {
  // Comments before the node stand where the node does: a line they break
  // starts at its indent, as the node would after the break.
  return Doc::cat(Doc::group(Doc::indent(Doc::indent(Doc::line()))),
                  Doc::indent(Doc::indent(comments.take(comments.before(n)))),
                  value_cell ? declarator(n, true) : layout(n), comments.take(comments.after(n)));
}

Doc written_rows(std::vector<Doc>& items, std::span<const uint8_t> starts, bool comma_led,
                 std::span<const uint16_t> grid) {
  // Each line as written is a group that prints flat or not at all: an
  // entry broken inside would let the next start where its last line ends.
  // Measured from before the list, the first line ends at its first entry's
  // possible break, as a fill's does: the line before it breaks alike
  // whichever form prints.
  std::vector<Doc> rows, row;
  // A grid its author lined up is a table: each line a row, each place the
  // author lined up a column.
  const bool table = !grid.empty();
  if (table) row.push_back(Doc::cell_mark(doc::Mark::row()));
  for (size_t i = 0; i < items.size(); i += 2) {
    if (i > 0 && starts[i / 2]) {
      rows.push_back(Doc::one_line_group(Doc::join(std::move(row))));
      // A leading comma takes the place of the blank a joined list prints.
      rows.push_back(comma_led ? Doc::soft_line() : Doc::line());
      row.clear();
      if (table) row.push_back(Doc::cell_mark(doc::Mark::row()));
    } else if (i > 0) {
      if (table && grid[i / 2]) row.push_back(Doc::cell_mark(static_cast<uint16_t>(grid[i / 2] - 1)));
      row.push_back(items[i - 1].copy());
    }
    items[i] = Doc::shared(std::move(items[i]));
    row.push_back(items[i].copy());
  }
  rows.push_back(Doc::one_line_group(Doc::join(std::move(row))));
  if (table) return Doc::strict_table(Doc::join(std::move(rows)));
  return Doc::join(std::move(rows));
}

Doc Writer::filled(Elements elements, std::optional<Doc> last, bool second_cell) {
  return Doc::fill(fill_items(elements, std::move(last), second_cell));
}

std::vector<Doc> Writer::fill_items(Elements elements, std::optional<Doc> last, bool second_cell) {
  std::vector<Doc> items;
  items.reserve(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    Doc d = last && i + 1 == elements.size() ? std::move(*last) : element(e);
    if (token_of(e, K::COMMA, K::SEMICOLON)) {
      if (items.empty()) items.emplace_back();
      const bool cell = second_cell && items.size() == 1 && is_token(e, K::COMMA);
      items.back() =
          Doc::cat(std::move(items.back()), std::move(d), cell ? Doc::cell_mark(column::SECOND_NAME) : Doc());
    } else {
      if (!items.empty()) items.push_back(Doc::line());
      items.push_back(std::move(d));
    }
  }
  return items;
}

Doc Writer::hanging_names(Elements elements, bool second_cell) {
  std::vector<Doc> items = fill_items(elements, std::nullopt, second_cell);
  const SyntaxElement& end = elements.back();
  const std::optional<SyntaxToken> first = elements.front().is_node() ? first_significant(*elements.front().as_node())
                                                                      : std::nullopt,
                                   last = end.is_token() ? end.as_token() : last_significant(*end.as_node());
  Doc rows;
  // Names written one per line after their type stay so, each under the
  // first, wherever they fit.
  if (!second_cell && items.size() >= 3 && first && !written::starts_line(written::entry_start(*first), text) &&
      written_one_per_line(text, elements)) {
    std::vector<Doc> stacked;
    for (size_t i = 0; i < items.size(); ++i)
      stacked.push_back(i % 2 ? Doc::hard_line() : (items[i] = Doc::shared(std::move(items[i]))).copy());
    rows = Doc::hang(Doc::join(std::move(stacked)));
  }
  // Names written in rows of several, too many for one line, keep their
  // rows where each fits.
  else if (items.size() >= 5 && first && last && written::across_lines(*first, *last, text)) {
    const std::vector<uint8_t> starts = reader::rows(elements, text);
    if (starts.size() * 2 == items.size() + 1 && !starts[0]) {
      // The second name's cell belongs to the run's table: no grid of its own.
      const std::vector<uint16_t> grid =
          second_cell ? std::vector<uint16_t>() : reader::grid(elements, starts, text, lines);
      rows = Doc::group(Doc::hang(written_rows(items, starts, false, grid)));
    }
  }
  // Both forms share the one list of names.
  Doc names = Doc::fill(std::move(items));
  Doc below = Doc::indent(Doc::indent(Doc::cat(Doc::hard_line(), names.copy())));
  Doc fitted = Doc::prefer(Doc::hang(std::move(names)), std::move(below));
  if (rows.empty()) return fitted;
  return Doc::prefer(std::move(rows), std::move(fitted));
}

Doc Writer::header_end(const SyntaxElement& e, Doc& tail) {
  if (std::optional<SyntaxToken> t = e.as_token()) {
    tail = comments.take(comments.after_token(*t));
    return Doc::token(t->text());
  }
  const SyntaxNode n = *e.as_node();
  // Kept apart from the context, which every item copies.
  const bool outer = in_condition;
  in_condition = n.kind() == K::PAREN_EXPR && closes_condition(n);
  Doc out = Doc::cat(comments.take(comments.before(n)), layout(n));
  in_condition = outer;
  tail = comments.take(comments.after(n));
  return out;
}

bool Writer::body_type(SyntaxKind kind, Elements between) {
  const bool is_enum = kind == K::ENUM_TYPE;
  return std::all_of(between.begin(), between.end(), [&](const SyntaxElement& e) {
    if (is_enum && is_token(e, K::COMMA)) return true;
    return node_of(e, is_enum ? K::ENUM_VARIANT : K::STRUCT_MEMBER, K::DIRECTIVE, K::MACRO_CALL, K::CONDITIONAL_REGION);
  });
}

bool Writer::adjacent(Elements elements) {
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i].is_token()) return false;
    if (i && elements[i - 1].range().end != elements[i].range().start) return false;
  }
  return true;
}

Doc Writer::unit(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t semi = find_token(c, K::SEMICOLON);
  if (semi == c.size()) return verbatim(node);
  for (size_t i = 0; i < semi; ++i)
    if (c[i].is_node() && !node_of(c[i], K::ARG_LIST, K::ATTRIBUTES, K::TYPE_REF, K::PARAM_PORT_LIST, K::PORT_LIST,
                                   K::IMPORT_DECL, K::EVENT_CONTROL))
      return verbatim(node);
  if (semi + 1 == c.size()) return prototype(c);
  size_t end = semi + 1;
  while (end < c.size() && c[end].is_node()) ++end;
  if (end == c.size()) return verbatim(node);
  for (size_t i = end; i < c.size(); ++i)
    if (!c[i].is_token()) return verbatim(node);
  return shell(slice(c, 0, semi + 1), slice(c, semi + 1, end), slice(c, end, c.size()));
}

Doc Writer::prototype(Elements c) {
  // An imported subroutine its author broke before its return type or its
  // name: where it does not fit on one line, it breaks there, one level in,
  // when the rest then fits on its line; else its port list breaks.
  if (c.empty() || !is_token(c[0], K::IMPORT_KW)) return spaced(c);
  size_t k = 1;
  for (; k < c.size() && !is_node(c[k], K::PORT_LIST); ++k) {
    const SyntaxElement& e = c[k];
    const std::optional<SyntaxToken> first = e.is_token() ? e.as_token() : first_significant(*e.as_node());
    if (first && written::starts_line(*first, text)) break;
  }
  const SyntaxElement& before = c[k - 1];
  if (k == c.size() || is_node(c[k], K::PORT_LIST) || commented_after(comments, before) ||
      (c[k].is_node() && comments.before(*c[k].as_node())))
    return spaced(c);
  Doc broken = Doc::group(Doc::cat(
      spaced(slice(c, 0, k)), Doc::indent(Doc::cat(Doc::line(), Doc::one_line_group(spaced(slice(c, k, c.size())))))));
  return Doc::prefer(std::move(broken), spaced(c));
}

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

Doc Writer::braced_members(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t open = find_token(c, K::L_BRACE), close = find_token(c, K::R_BRACE);
  if (open >= close || close == c.size()) return verbatim(node);
  if (!body_type(node.kind(), slice(c, open + 1, close))) return verbatim(node);
  for (size_t i = close + 1; i < c.size(); ++i)
    if (!is_node(c[i], K::DIMENSION)) return verbatim(node);
  return shell(slice(c, 0, open + 1), slice(c, open + 1, close), slice(c, close, c.size()));
}

Doc Writer::braced_block(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_BRACE) || !is_token(c.back(), K::R_BRACE)) return verbatim(node);
  if (c.size() == 2) return Doc::cat(element(c[0]), element(c[1]));
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (!c[i].is_node()) return verbatim(node);
  return shell(slice(c, 0, 1), slice(c, 1, c.size() - 1), slice(c, c.size() - 1, c.size()));
}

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

Doc Writer::loop(const SyntaxNode& node) {
  Children c = significant_children(node);
  Doc tail;
  if (c.size() == 3 && c[0].is_token() && node_of(c[1], K::FOREACH_HEADER, K::PAREN_EXPR) && c[2].is_node()) {
    Doc header = header_end(c[1], tail);
    return body_after(Doc::cat(token(*c[0].as_token()), Doc::space(), std::move(header)), *c[2].as_node(),
                      std::move(tail));
  }
  if (node.kind() == K::FOREVER_STMT && c.size() == 2 && c[0].is_token() && c[1].is_node()) {
    Doc keyword = header_end(c[0], tail);
    return Doc::cat(std::move(keyword), body(*c[1].as_node(), std::move(tail)));
  }
  return verbatim(node);
}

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
  // Several names fill the line after the type, hanging under the first.
  // A single name that does not fit after a long type goes to the next line.
  if (end - i < 3)
    return Doc::cat(spaced(slice(c, 0, i)), plain ? Doc::cell_mark(column::NAMES) : Doc(),
                    deeper_if_long(*c[i].as_node(), context().values_lined && plain && node.kind() == K::VAR_DECL),
                    spaced(slice(c, i + 1, c.size())));
  // Where the author lined up the second names of a run, the second name
  // is a cell of its own.
  return Doc::cat(spaced(slice(c, 0, i)), plain ? Doc::cell_mark(column::NAMES) : Doc(), Doc::space(),
                  hanging_names(slice(c, i, c.size()), context().names_lined && plain && node.kind() == K::VAR_DECL));
}

Doc Writer::coverage_item(const SyntaxNode& node) {
  Children c = significant_children(node);
  Doc label;
  size_t rest = 0;
  if (c.size() >= 2 && c[0].is_token() && vemra_syntax::facts::is_name(c[0].kind()) && is_token(c[1], K::COLON)) {
    label = Doc::cat(element(c[0]), element(c[1]), Doc::space());
    rest = 2;
  }
  if (rest == c.size()) return verbatim(node);
  const bool block = is_node(c.back(), K::BINS_BLOCK);
  if (!block && !is_token(c.back(), K::SEMICOLON)) return verbatim(node);
  const Elements items = slice(c, rest, block ? c.size() - 1 : c.size());
  // The crossed items of `cross a, b, c` fill their lines, hanging under
  // the first.
  bool list = node.kind() == K::CROSS && items.size() >= 4 && is_token(items[0], K::CROSS_KW);
  for (size_t i = 1; list && i < items.size(); ++i)
    list = items[i].is_node() || token_of(items[i], K::COMMA, K::SEMICOLON);
  size_t iff = 0;
  while (!list && iff < items.size() && !is_token(items[iff], K::IFF_KW)) ++iff;
  Doc body = list ? Doc::cat(element(items[0]), Doc::space(), Doc::hang(filled(items.subspan(1))))
             : iff == 0 || iff == items.size() ? spaced(items)
                                               : Doc::cat(spaced(items.subspan(0, iff)), below_if_deep(items, iff));
  if (block) return Doc::cat(std::move(label), std::move(body), Doc::space(), element(c.back()));
  return Doc::cat(std::move(label), std::move(body));
}

Doc Writer::control(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_token()) return verbatim(node);
  if (node.kind() == K::EVENT_CONTROL && is_node(c[1], K::PAREN_EXPR))
    if (std::optional<Doc> events = event_list(*c[1].as_node()))
      return Doc::cat(element(c[0]), this->node(*c[1].as_node(), std::move(*events)));
  return Doc::cat(element(c[0]), element(c[1]));
}

std::optional<Doc> Writer::event_list(const SyntaxNode& paren) {
  Children c = significant_children(paren);
  if (c.size() < 3 || !is_token(c.front(), K::L_PAREN) || !is_token(c.back(), K::R_PAREN)) return std::nullopt;
  // A lone expression is the parenthesised expression's own.
  if (c.size() == 3 && c[1].is_node()) return std::nullopt;
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (is_node(c[i], K::VERBATIM) || (c[i].is_token() && !token_of(c[i], K::POSEDGE_KW, K::NEGEDGE_KW, K::EDGE_KW,
                                                                    K::IFF_KW, K::OR_KW, K::COMMA, K::STAR)))
      return std::nullopt;
  // Events written one per line stay so, each `or` or comma on the side of
  // the break where it was written; others fill their lines. Either way
  // they hang after the parenthesis.
  const reader::Events read = reader::events(slice(c, 1, c.size() - 1));
  const bool leading = read.leading, trailing = read.trailing;
  read_as(leading ? "events one per line, leading" : trailing ? "events one per line" : "events");
  std::vector<Doc> items;
  items.reserve(c.size());
  size_t from = 1;
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    if (!token_of(c[i], K::OR_KW, K::COMMA)) continue;
    const bool word = is_token(c[i], K::OR_KW);
    if (leading) {
      items.push_back(spaced(slice(c, from, i)));
      items.push_back(Doc::cat(Doc::hard_line(), element(c[i]), Doc::space()));
    } else {
      if (!items.empty()) items.push_back(trailing ? Doc::hard_line() : Doc::line());
      items.push_back(Doc::cat(spaced(slice(c, from, i)), word ? Doc::space() : Doc(), element(c[i])));
    }
    from = i + 1;
  }
  if (!items.empty() && !leading) items.push_back(trailing ? Doc::hard_line() : Doc::line());
  items.push_back(spaced(slice(c, from, c.size() - 1)));
  if (leading) return Doc::cat(element(c.front()), Doc::hang(Doc::join(std::move(items))), element(c.back()));
  // A group around the fill: a list that fits but for a comment trailing
  // its line stays on it.
  return Doc::group(Doc::cat(element(c.front()), Doc::hang(Doc::fill(std::move(items))), element(c.back())));
}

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

Doc Writer::selection(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_node() || !(is_token(c[1], K::DOT) || is_token(c[1], K::COLON_COLON)) ||
      !c[2].is_token())
    return verbatim(node);
  return Doc::cat(element(c[0]), element(c[1]), element(c[2]));
}

Doc Writer::glued_tokens(const SyntaxNode& node) {
  // Most such nodes hold one element (a name, a literal): it needs no list.
  std::optional<SyntaxElement> only;
  bool more = false;
  for (const SyntaxElement& e : node.children_with_tokens()) {
    if (!significant(e.kind())) continue;
    if (only) {
      more = true;
      break;
    }
    only = e;
  }
  if (!more) return only ? element(*only) : Doc();
  Children c = significant_children(node);
  if (c.size() == 1 && c[0].is_node()) return element(c[0]);
  if (!adjacent(c)) return verbatim(node);
  return glued(c);
}

Doc Writer::short_stmt(const SyntaxNode& node) {
  Children c = significant_children(node);
  if ((c.size() != 2 && c.size() != 3) || !c[0].is_token() || !is_token(c.back(), K::SEMICOLON)) return verbatim(node);
  return spaced(c);
}

Doc Writer::paren_list(const SyntaxNode& node) {
  std::optional<SyntaxNode> parent = node.parent();
  if (!parent) return verbatim(node);
  // A list holding text that did not parse stays as written whole: laid
  // out around it, its entries would line up in tables that stop there.
  for (const SyntaxNode& child : node.children())
    if (child.kind() == K::VERBATIM) return verbatim(node, true);
  const K p = parent->kind();
  const bool grouped = p == K::CLASS_DECL || p == K::MODPORT || p == K::FUNCTION_DECL || p == K::TASK_DECL ||
                       p == K::PROPERTY_DECL || p == K::SEQUENCE_DECL || p == K::COVERGROUP_DECL;
  if (node.kind() == K::ARG_LIST) {
    if (grouped) return list(node, false);
    if (p == K::TYPE_REF && reader::base_values_one_per_line(node, text)) {
      // The parameter values of a class's base, written one per line
      // below their parenthesis, stand one level in as the class's own
      // parameters do; named, they line up as connections do.
      return Doc::table(list(node, true), doc::TableReading{.strict = true});
    }
    if (p != K::INSTANTIATION && p != K::INSTANCE) return verbatim(node);
    // Named connections go one per line.
    bool named = false;
    for (const SyntaxNode& child : node.children())
      if (std::optional<SyntaxToken> t = first_significant(child); t && t->kind() == K::DOT) {
        named = true;
        break;
      }
    // Groups of connections parted by empty lines line up as one where
    // their author lined them up so: the empty lines between them part no
    // blocks of the table.
    const std::vector<uint32_t> joined =
        named ? reader::connections_joined(node, text, width) : std::vector<uint32_t>();
    const std::span<const uint32_t> outer = joined_blanks, outer_comments = comments.blanks_within;
    joined_blanks = comments.blanks_within = joined;
    Doc laid = list(node, named);
    joined_blanks = outer;
    comments.blanks_within = outer_comments;
    return Doc::table(std::move(laid), doc::TableReading{.strict = true});
  }
  if (vemra_syntax::facts::DESIGN_ELEMENTS.has(p)) return list(node, true);
  if (grouped) return list(node, false);
  return verbatim(node);
}

Doc Writer::glued(const SyntaxNode& node) { return glued(significant_children(node)); }

Doc Writer::spaced_children(const SyntaxNode& node) { return spaced(significant_children(node)); }

}  // namespace vemra_fmt::rules
