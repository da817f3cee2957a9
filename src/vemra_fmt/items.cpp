// The formatter's vertical structure: sequences of items with their
// alignment runs, bodies between a header and an end, parenthesised lists.
#include <algorithm>
#include <utility>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/reader.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/runs.hpp"
#include "vemra_fmt/verbatim.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_fmt/written.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::rules {

using children::is_token;

namespace {

using K = SyntaxKind;

// Whether the directive stands at file level, written at column 0.
bool at_margin(const SyntaxNode& directive, std::string_view text) {
  const std::optional<SyntaxToken> first = first_significant(directive);
  if (!first) return false;
  const uint32_t at = first->range().start;
  return (at == 0 || text[at - 1] == '\n') && vemra_syntax::facts::at_file_level(directive);
}

bool is_separator(const SyntaxElement& e) { return e.is_token() && (e.kind() == K::SEMICOLON || e.kind() == K::COMMA); }

// The name of a macro call item ("`name"); empty for anything else.
std::string_view macro_name(const SyntaxElement& e) {
  std::optional<SyntaxNode> n = e.as_node();
  if (!n || n->kind() != K::MACRO_CALL) return {};
  std::optional<SyntaxToken> t = first_significant(*n);
  return t ? t->text() : std::string_view();
}

// The display indentation of the line the node's first significant token
// stands on, when only white space stands before it there.
std::optional<uint64_t> first_on_line(std::string_view text, const SyntaxNode& n) {
  std::optional<SyntaxToken> t = first_significant(n);
  if (!t) return std::nullopt;
  const width::Lines::Place at = width::Lines(text).at(t->offset());
  if (at.display != at.indent) return std::nullopt;
  return at.indent;
}

// How far right of the items around it the author indented the item
// elements[i]: of the nearest item before it, else after it, that the
// layout places at the sequence's indentation and that starts its line.
// `least` caches, per sequence, where the least indented of the pieces
// kept as written starts.
uint64_t deeper_than_around(std::string_view text, Elements elements, size_t i,
                            std::optional<std::optional<uint64_t>>& least, std::span<const uint8_t> unread) {
  const std::optional<uint64_t> own = first_on_line(text, *elements[i].as_node());
  if (!own) return 0;
  auto around = [&](size_t j, bool written) -> std::optional<uint64_t> {
    std::optional<SyntaxNode> n = elements[j].as_node();
    if (!n || n->kind() == K::DIRECTIVE || n->kind() == K::CONDITIONAL_REGION ||
        (n->kind() == K::VERBATIM || (j < unread.size() && unread[j])) != written)
      return std::nullopt;
    return first_on_line(text, *n);
  };
  std::optional<uint64_t> ref;
  for (size_t j = i; j-- > 0 && !ref;) ref = around(j, false);
  for (size_t j = i + 1; j < elements.size() && !ref; ++j) ref = around(j, false);
  // Where there are none (a declaration an `ifdef splits, whose pieces are
  // all kept as written), the least indented of the pieces kept as written,
  // which then stands at the sequence's indentation (the end of the
  // declaration, `};`): measured from any other piece, the item would move
  // again on the next pass as that piece moves.
  if (!ref) {
    if (!least) {
      least.emplace();
      for (size_t j = 0; j < elements.size(); ++j)
        if (std::optional<uint64_t> at = around(j, true)) *least = std::min(least->value_or(*at), *at);
    }
    ref = *least;
  }
  return ref && *own > *ref ? *own - *ref : 0;
}

// Whether the element after i is text kept as written that starts on the
// line where element i ends.
bool verbatim_follows(Elements elements, size_t i) {
  const std::optional<SyntaxNode> next = i + 1 < elements.size() ? elements[i + 1].as_node() : std::nullopt;
  if (!next || next->kind() != K::VERBATIM) return false;
  const std::optional<SyntaxToken> first = first_significant(*next);
  return first && !written::starts_line(*first);
}

// A region the parser kept as written (a list an `ifdef splits, say), as an
// item: as far right of the items around it as its author put it, with its
// comments before it, and the comments that trail its last line kept there
// as written, so that their padding stays.
// `unread`, by element: it stands after unread text inside a block that
// text left open (empty where none does).
Doc region(Writer& w, Elements elements, size_t i, std::optional<std::optional<uint64_t>>& least,
           std::span<const uint8_t> unread) {
  const SyntaxNode n = *elements[i].as_node();
  const std::span<const comments::Comment> all = w.comments.all();
  std::optional<comments::Range> after = w.comments.after(n);
  uint32_t limit = 0;
  if (std::optional<SyntaxToken> last = last_significant(n))
    if (std::optional<SyntaxNode> dir = comments::line_directive(*last)) limit = dir->range().end;
  uint32_t trailing = 0;
  if (after) {
    uint32_t k = after->first;
    for (; k < after->end && all[k].before == 0 && !all[k].joined; ++k)
      limit = std::max(limit, all[k].token.range().end);
    // A column of comments continuing the last one moves with it as a
    // block: then none is kept here.
    if (k < after->end && all[k].joined) limit = 0;
    else trailing = k - after->first;
  }
  std::optional<comments::Range> before = w.comments.before(n);
  const std::optional<SyntaxToken> first = first_significant(n);
  // A region that starts on the line of the item before it (the rest of a
  // statement after a macro usage, say) stays on that line.
  const bool on_line = i > 0 && !before && first && !written::starts_line(*first);
  const uint64_t deeper = on_line ? 0 : deeper_than_around(w.text, elements, i, least, unread);
  Doc body;
  if (std::optional<verbatim::Cut> cut = verbatim::verbatim(n, w.text, limit, &w.lines)) {
    // The padding below stands for part of the first line's indentation
    // (after comments the line is indented as far): lines indented less
    // than the first go where they stood from it.
    if (!before) cut->verbatim.indent -= static_cast<uint32_t>(std::min<uint64_t>(deeper, cut->verbatim.indent));
    body = Doc::verbatim(std::move(cut->verbatim));
  }
  Doc rest = after ? w.comments.take(comments::Range{after->first + trailing, after->end}) : Doc();

  // Glued to it where it was written so: `` `include name.v `` read as far
  // as `name` keeps its `.v`.
  if (on_line) {
    const std::optional<SyntaxToken> gap = first->prev_token();
    const bool glued = gap && gap->kind() != K::WHITESPACE;
    return Doc::cat(glued ? Doc() : Doc::space(), std::move(body), std::move(rest));
  }
  Doc blank = first ? blank_line_before(*first) : Doc();
  if (deeper == 0)
    return Doc::cat(Doc::hard_line(), w.comments.take(before), std::move(blank), std::move(body), std::move(rest));
  // Comments that stay where they were written keep their own column: the
  // padding starts the region's line after them.
  if (before && w.comments.stays(*before))
    return Doc::cat(Doc::hard_line(), w.comments.take(before), std::move(blank), padding(deeper),
                    Doc::hang(std::move(body)), std::move(rest));
  // The line breaks before the first comment come before the padding, the
  // rest hangs from it.
  const bool commented = before && !before->empty();
  Doc lead, inner_blank;
  if (commented) {
    const uint64_t b = all[before->first].before;
    lead = b == 0 ? Doc() : b == 1 ? Doc::hard_line() : Doc::blank_line();
    inner_blank = std::move(blank);
  } else {
    lead = std::move(blank);
  }
  return Doc::cat(Doc::hard_line(), std::move(lead), padding(deeper),
                  Doc::hang(Doc::cat(w.comments.take(before, false), std::move(inner_blank), std::move(body))),
                  std::move(rest));
}

}  // namespace

// `n` spaces.
Doc padding(uint64_t n) {
  static constexpr std::string_view SPACES = "                                                                ";
  Doc pad;
  for (uint64_t left = n; left > 0;) {
    const uint64_t step = std::min<uint64_t>(left, SPACES.size());
    pad = Doc::cat(std::move(pad), Doc::text(SPACES.substr(0, step)));
    left -= step;
  }
  return pad;
}

// Whether the line the token stands on was past the width as written.
bool Writer::wide_as_written(const SyntaxToken& t) const {
  const uint32_t at = t.range().start;
  if (at < wide_line_.start || at > wide_line_.end) {
    const size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    const size_t start = nl == std::string_view::npos ? 0 : nl + 1;
    const size_t end = std::min(text.find('\n', at), text.size());
    wide_line_ = {static_cast<uint32_t>(start), static_cast<uint32_t>(end),
                  width::line_past(text, static_cast<uint32_t>(start), width)};
  }
  return wide_line_.past;
}

Doc Writer::items(Elements elements, std::optional<SyntaxElement> previous, bool by_hand_only,
                  std::optional<comments::Range>* trailing) {
  // Macro pairs such as `x_utils_begin ... `x_utils_end enclose a list of
  // their own; the items between stay one level deeper where the author
  // indented them so.
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string_view name = macro_name(elements[i]);
    if (!name.ends_with("_begin")) continue;
    const std::string_view stem = name.substr(0, name.size() - 5);
    // A parameterised opener (`x_param_utils_begin) closes with the plain
    // one's end (`x_utils_end) too.
    const size_t param = stem.rfind("_param_");
    const auto closes = [&](std::string_view n) {
      if (!n.ends_with("end")) return false;
      const std::string_view head = n.substr(0, n.size() - 3);
      if (head == stem) return true;
      return param != std::string_view::npos && head.size() + 6 == stem.size() &&
             head.substr(0, param) == stem.substr(0, param) && head.substr(param) == stem.substr(param + 6);
    };
    size_t from = i + 1;
    while (from < elements.size() && (is_separator(elements[from]) ||
                                      (elements[from].is_node() && runs::lone_semicolon(*elements[from].as_node()))))
      ++from;
    size_t to = from;
    while (to < elements.size() && !closes(macro_name(elements[to]))) ++to;
    if (to == elements.size() || to == from) continue;
    std::optional<SyntaxToken> opener = first_significant(*elements[i].as_node());
    std::optional<SyntaxToken> inner =
        elements[from].is_node() ? first_significant(*elements[from].as_node()) : elements[from].as_token();
    if (!opener || !inner) continue;
    const auto o = lines.at(opener->range().start);
    const auto n = lines.at(inner->range().start);
    if (n.display != n.indent || n.indent <= o.indent) continue;
    return Doc::cat(items(elements.first(from)), Doc::indent(items(elements.subspan(from, to - from))),
                    items(elements.subspan(to), std::nullopt, false, trailing));
  }
  const runs::Reading reading =
      runs::read({elements, previous, text, comments, lines, may_skip, kept, by_hand_only, width});
  if (readings) read_as("items\n" + runs::describe(reading));
  add_lined(reading.lined);
  add_operands(reading.operands);

  std::vector<Doc> sequence;
  sequence.reserve(elements.size());
  std::vector<Doc> rows;
  uint32_t open_run = runs::NO_RUN;
  auto close = [&] {
    if (rows.empty()) return;
    const runs::Run& r = reading.runs[open_run];
    // A list the rules would not lay out one entry per line, and case
    // items, line up their code only as their author did.
    Doc table = Doc::join(std::move(rows));
    const bool comments_only = (r.hand_only && !r.by_hand) || (r.anchors_only && !r.anchors_lined);
    const doc::TableReading made{.strict = r.by_hand,
                                 .lined_second = (r.anchors_lined && !r.main_anchors) || r.dims_lined,
                                 .lined_main = r.anchors_lined && r.main_anchors,
                                 .hand_only = r.hand_only,
                                 .lined_value = r.values_lined,
                                 .lined_names = r.names_lined,
                                 .across_blocks = r.across_blocks,
                                 .lined_unpacked = r.unpacked_lined,
                                 .by_hand = true,
                                 .every_block = r.every_block,
                                 .unpadded_values = r.values_unpadded};
    sequence.push_back(comments_only ? Doc::comments_table(std::move(table)) : Doc::table(std::move(table), made));
    rows.clear();
  };
  // In a list printed comma first, a comma leads the line of the entry
  // after it, outside every column, and the first entry stands where the
  // others do after theirs.
  auto leads = [&](size_t comma) {
    if (!reading.comma_first || comma + 1 >= elements.size()) return false;
    std::optional<SyntaxNode> next = elements[comma + 1].as_node();
    return next && !reading.items[comma + 1].glued && !(next->kind() == K::VERBATIM && !reading.items[comma + 1].skip);
  };
  bool before_first_comma = true;
  // Where the least indented item kept as written starts, found once.
  std::optional<std::optional<uint64_t>> least_written;
  // By element, from the first text the parser could not read on: whether
  // it stands inside a block that text left open, and stays as written.
  std::vector<uint8_t> unread;
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    const runs::Item& at = reading.items[i];
    const runs::Run* run = at.run != runs::NO_RUN ? &reading.runs[at.run] : nullptr;
    Context row_context = context();
    row_context.lined = run && run->anchors_lined;
    row_context.values_lined = run && run->values_lined;
    row_context.names_lined = run && run->names_lined;
    row_context.unpacked_lined = run && run->unpacked_lined;
    row_context.dims_lined = run && run->dims_lined && at.dims;
    row_context.colons_lined = run && run->colons_lined;
    const Scope scope(*this, row_context);
    Doc item;
    if (std::optional<SyntaxToken> t = e.as_token()) {
      if (t->kind() == K::COMMA) before_first_comma = false;
      if (!(t->kind() == K::COMMA && leads(i)))
        item = is_separator(e) ? Doc::cat(Doc::token(t->text()), comments.take(comments.after_token(*t), true, true))
                               : Doc::cat(Doc::hard_line(), token(*t));
    } else {
      const SyntaxNode n = *e.as_node();
      if (at.glued) {
        // A lone semicolon goes right after the item it ends; a port's
        // names after the comma before them.
        const bool semicolon = runs::lone_semicolon(n);
        item = Doc::cat(!semicolon || comments.before(n) ? Doc::space() : Doc(), node(n));
      } else if (const bool unparsed = n.kind() == K::VERBATIM;
                 !at.skip && (unparsed || (!unread.empty() && unread[i]))) {
        if (unread.empty()) {
          unread.assign(elements.size(), 0);
          int32_t open = 0;
          for (size_t j = i; j < elements.size(); ++j) {
            unread[j] = open > 0;
            if (elements[j].is_node() && elements[j].kind() == K::VERBATIM)
              open = opened_blocks(*elements[j].as_node(), open);
          }
        }
        item = region(*this, elements, i, least_written, unread);
      } else {
        std::optional<SyntaxToken> first = first_significant(n);
        Doc blank = first ? blank_line_before(*first) : Doc();
        // In a list written comma first, an empty line before the comma is
        // one before the item it leads.
        Doc lead;
        if (i > 0 && is_token(elements[i - 1], K::COMMA) && leads(i - 1)) {
          const SyntaxToken comma = *elements[i - 1].as_token();
          if (blank.empty()) blank = blank_line_before(comma);
          lead = Doc::cat(token(comma), Doc::space());
        } else if (reading.comma_first && before_first_comma) {
          lead = Doc::indentation(2);
        }
        if (!blank.empty() && first &&
            std::binary_search(joined_blanks.begin(), joined_blanks.end(), first->range().start))
          blank = Doc::blank_line_within();
        const std::optional<doc::Mark> main =
            at.sub ? std::optional(doc::Mark::main(runs::main_column(n.kind()), *at.sub, at.below_comment, at.beside))
                   : std::nullopt;
        Doc body;
        if (at.skip || (run && run->as_written)) {
          if (std::optional<Doc> d = as_written(n)) body = std::move(*d);
        } else if (n.kind() == K::MACRO_CALL && verbatim_follows(elements, i)) {
          // Text that did not parse goes on from its line (`` `m(a,b) else``
          // and the like, repeated below): the usage stays as written too.
          body = verbatim(n);
        } else {
          // Only rows that hold tokens lined up by hand look theirs up.
          const LinedScope live(*this, run && holds_lined(n.range()));
          body = run ? row(n, at, main) : layout(n);
        }
        // An item that joins a run marks where its row starts, so that its
        // later lines do not line up as rows of their own.
        // The row ends after the comment trailing its line: the comments on
        // lines of their own after it (before the next comma of a list
        // written comma first) are no part of it.
        std::optional<comments::Range> after = comments.after(n), below;
        if (trailing && *trailing && at.row && i + 1 == elements.size() && (!after || after->empty())) {
          after = *trailing;
          trailing->reset();
        }
        if (after && at.row) {
          const std::span<const comments::Comment> all = comments.all();
          uint32_t k = after->first;
          if (k < after->end && all[k].before == 0)
            for (++k; k < after->end && all[k].joined;) ++k;
          if (k < after->end) {
            below = comments::Range{k, after->end};
            after->end = k;
          }
        }
        // Comment lines right above a conditional region's first directive
        // or right below its `endif`, in its column, go with it.
        const auto endif_of = [&](size_t k) -> std::optional<SyntaxToken> {
          const std::optional<SyntaxNode> region = elements[k].as_node();
          if (!region || region->kind() != K::CONDITIONAL_REGION || reading.items[k].skip || !laid_out_region(*region))
            return std::nullopt;
          const std::optional<SyntaxToken> last = last_significant(*region);
          return last && last->parent() == *region ? last : std::nullopt;
        };
        const auto after_region = [&](std::optional<comments::Range> range) {
          const std::optional<SyntaxToken> endif = endif_of(i);
          return endif ? with_directive(range, *endif, true) : comments.take(range, true, true);
        };
        const std::optional<SyntaxToken> endif_before = i > 0 ? endif_of(i - 1) : std::nullopt;
        const bool region = n.kind() == K::CONDITIONAL_REGION && !at.skip && laid_out_region(n);
        Doc above = region && first ? with_directive(comments.before(n), *first)
                    : endif_before  ? with_directive(comments.before(n), *endif_before, true)
                                    : comments.take(comments.before(n));
        item =
            Doc::cat(Doc::hard_line(), std::move(above), std::move(blank), std::move(lead),
                     at.row ? Doc::cell_mark(doc::Mark::row()) : Doc(), main ? Doc::cell_mark(*main) : Doc(),
                     at.row && first && wide_as_written(*first) ? Doc::cell_mark(doc::Mark::wide_as_written()) : Doc(),
                     std::move(body), after_region(after), at.row ? Doc::cell_mark(doc::Mark::row_end()) : Doc(),
                     comments.take(below, true, true));
        // A directive its author wrote at the margin of a fragment stays
        // there.
        if (fragment && n.kind() == K::DIRECTIVE && at_margin(n, text)) item = Doc::column_zero(std::move(item));
      }
    }
    if (at.run != open_run) {
      close();
      open_run = at.run;
    }
    (open_run == runs::NO_RUN ? sequence : rows).push_back(std::move(item));
  }
  close();
  return Doc::join(std::move(sequence));
}

Doc Writer::row(const SyntaxNode& n, const runs::Item& at, std::optional<doc::Mark> main) {
  switch (n.kind()) {
    case K::MACRO_CALL: return macro_call(n, static_cast<uint16_t>(std::min<uint32_t>(at.macro, UINT16_MAX)));
    case K::IMMEDIATE_ASSERTION: return immediate_assertion(n, true);
    case K::LABELED_STMT: return labeled_stmt(n, true);
    case K::CONTINUOUS_ASSIGN: return continuous_assign(n, main);
    case K::PROCEDURAL_ASSIGN: return procedural_assign(n, main);
    case K::EXPR_STMT:
      if (!main && at.call) return call_statement(n, static_cast<uint16_t>(std::min<uint32_t>(at.macro, UINT16_MAX)));
      return expr_stmt(n, main);
    case K::CONSTRAINT_EXPR: {
      // The operator of a constraint `a == b` is a cell.
      Children c = significant_children(n);
      size_t op = 0;
      while (op < c.size() && !c[op].is_node()) ++op;
      if (op == c.size() || c[op].kind() != K::BIN_EXPR) return layout(n);
      std::vector<Doc> docs;
      for (size_t i = 0; i < c.size(); ++i) {
        if (i) docs.push_back(separation(c[i - 1], c[i]));
        docs.push_back(i == op ? node(*c[i].as_node(), bin_expr(*c[i].as_node(), true)) : element(c[i]));
      }
      return Doc::join(std::move(docs));
    }
    default: return layout(n);
  }
}

Doc Writer::shell(Elements header, Elements body, Elements end, bool by_hand_only) {
  if (header.empty()) vemra_text::fatal::internal_error("a header");
  const SyntaxElement& last = header.back();
  Doc head, header_comments;
  if (std::optional<SyntaxToken> t = last.as_token()) {
    // A comment trailing the header line is printed inside the body's
    // indentation, so the line break after it is indented too. It breaks
    // code as one trailing an item does: only where it fitted as written
    // and the code breaks where its author broke it. Not after a case
    // label: there `begin` joins the labels wherever its author put it, and
    // the labels break for the comment rather than push it past the width.
    head = Doc::token(t->text());
    const std::optional<SyntaxNode> block = t->parent();
    const std::optional<SyntaxNode> holder = block ? block->parent() : std::nullopt;
    const bool labelled = holder && holder->kind() == K::CASE_ITEM;
    header_comments = comments.take(comments.after_token(*t), true, !labelled);
  } else {
    head = node(*last.as_node());
  }
  std::optional<SyntaxElement> before_last;
  if (header.size() >= 2) before_last = header[header.size() - 2];
  Doc end_blank;
  if (!end.empty())
    if (std::optional<SyntaxToken> t = end.front().as_token()) end_blank = blank_line_before(*t);
  std::optional<SyntaxNode> owner = last.parent();
  Doc lead = owner && owner->kind() == K::CLASS_DECL ? broken_as_written(header.first(header.size() - 1))
                                                     : spaced(header.first(header.size() - 1));
  // Comment lines after a block's body that its author wrote at the column
  // of its `end`, below code indented further, speak of what comes next
  // (the `else` branch): they stay at the end's indentation.
  std::optional<comments::Range> closing;
  if (!body.empty() && !end.empty() && is_token(end.front(), K::END_KW))
    if (std::optional<SyntaxNode> item = body.back().as_node()) {
      const SyntaxToken end_kw = *end.front().as_token();
      const std::optional<SyntaxToken> first = first_significant(*item);
      if (first && written::starts_line(end_kw) && written::starts_line(*first)) {
        const uint64_t at_end = lines.at(end_kw.range().start).chars;
        if (at_end < lines.at(first->range().start).chars)
          closing = comments.split_after(*item, static_cast<uint32_t>(at_end));
      }
    }
  Doc inner = Doc::indent(Doc::cat(std::move(header_comments), items(body, last, by_hand_only)));
  return Doc::cat(std::move(lead), separation(before_last, last), std::move(head), std::move(inner),
                  comments.take(closing), Doc::hard_line(), std::move(end_blank), spaced(end));
}

Doc Writer::broken_as_written(Elements elements) {
  // Parts the author put on lines of their own, a class's `extends` clause
  // say, whose type parameters the layout does not break.
  // What stands from the first such break on hangs two steps in; what
  // stands before it (a parameter list) stays where the header starts.
  std::vector<Doc> docs;
  size_t first_break = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    Doc sep = separation(i ? std::optional(elements[i - 1]) : std::nullopt, elements[i]);
    // After a parameter list kept one per line, whose closing parenthesis
    // stands on a line of its own, the next part follows it there, as a
    // module's ports do: `) extends base #(`.
    const bool after_own_line =
        i && elements[i - 1].is_node() && elements[i - 1].kind() == K::PARAM_PORT_LIST && !doc::flat_width(docs.back());
    if (i && sep.kind() == Doc::Kind::Space && !after_own_line && reader::broken_before(elements, i)) {
      sep = Doc::line();
      if (first_break == 0) first_break = docs.size();
      if (readings) read_as("header broken before " + std::to_string(i));
    }
    docs.push_back(std::move(sep));
    docs.push_back(element(elements[i]));
  }
  if (first_break == 0) return Doc::join(std::move(docs));
  const std::span<Doc> all(docs);
  return Doc::group(
      Doc::cat(Doc::join(all.first(first_break)), Doc::indent(Doc::indent(Doc::join(all.subspan(first_break))))));
}

Doc Writer::list(const SyntaxNode& node, bool one_per_line) {
  Children c = significant_children(node);
  size_t open = 0;
  while (open < c.size() && !(c[open].is_token() && c[open].kind() == K::L_PAREN)) ++open;
  if (open == c.size()) return verbatim(node);
  for (size_t i = 0; i < open; ++i)
    if (!(c[i].is_token() && c[i].kind() == K::HASH)) return verbatim(node);
  const size_t close = c.size() - 1;
  if (close == open || !(c[close].is_token() && c[close].kind() == K::R_PAREN)) return verbatim(node);
  bool plain = true;
  for (size_t i = open + 1; i < close; ++i) {
    if (c[i].is_token() && c[i].kind() != K::COMMA) return verbatim(node);
    if (c[i].is_node() && c[i].kind() != K::ARG && c[i].kind() != K::PARAM_DECL && c[i].kind() != K::PORT)
      plain = false;
  }
  const Elements all(c);
  if (close == open + 1) return spaced(all);
  // One argument left out, which is how the parser reads `()`: empty too.
  if (close == open + 2 && c[open + 1].is_node()) {
    const SyntaxNode only = *c[open + 1].as_node();
    if (!first_significant(only) && !comments.before(only) && !comments.after(only))
      return Doc::cat(spaced(all.first(open + 1)), element(c[close]));
  }
  if (one_per_line || !plain)
    return shell(all.first(open + 1), all.subspan(open + 1, close - open - 1), all.subspan(close));
  // Names that take the direction of the port before them, on lines of
  // their own deeper than it, are that port's names filled for want of
  // room, as this layout breaks them: no list written one per line.
  auto hung_names = [&] {
    std::optional<uint64_t> port;
    for (size_t i = open + 1; i < close; ++i) {
      const std::optional<SyntaxNode> n = c[i].as_node();
      const std::optional<SyntaxToken> f = n ? first_significant(*n) : std::nullopt;
      if (!f) continue;
      const width::Lines::Place at = lines.at(f->range().start);
      if (!runs::bare_port(*n)) port = at.display;
      else if (port && at.display == at.indent && at.display > *port) return true;
    }
    return false;
  };
  const bool one_per_line_as_written =
      written_one_per_line(text, all.subspan(open + 1, close - open - 1)) && !hung_names();
  if (readings) read_as(one_per_line_as_written ? "list one per line" : "list filled");
  if (one_per_line_as_written)
    return shell(all.first(open + 1), all.subspan(open + 1, close - open - 1), all.subspan(close), true);

  // Broken, each port with a direction starts a line and the names after
  // it that take its direction fill its line, their later lines two levels
  // deeper: `output a, b, c,` stays one port's line.
  std::vector<Doc> inside;
  inside.push_back(Doc::soft_line());
  std::vector<Doc> names;
  auto flush = [&] {
    if (names.empty()) return;
    inside.push_back(names.size() == 1 ? std::move(names[0]) : Doc::indent(Doc::indent(Doc::fill(std::move(names)))));
    names.clear();
  };
  for (size_t i = open + 1; i < close; ++i) {
    if (c[i].is_node()) {
      const SyntaxNode n = *c[i].as_node();
      if (names.empty() || !runs::bare_port(n)) {
        flush();
        if (inside.size() > 1) inside.push_back(Doc::line());
      } else {
        names.push_back(Doc::line());
      }
      names.push_back(this->node(n));
    } else {
      if (names.empty()) names.emplace_back();
      names.back() = Doc::cat(std::move(names.back()), token(*c[i].as_token()));
    }
  }
  flush();
  Doc broken = Doc::cat(Doc::indent(Doc::join(std::move(inside))), Doc::soft_line());
  // A modport its author broke between ports, in rows that each fit, keeps
  // those rows: its channels, each with the directions of its signals.
  const std::optional<SyntaxNode> parent = node.parent();
  if (parent && parent->kind() == K::MODPORT)
    if (Doc rows = written_port_rows(all.subspan(open + 1, close - open - 1)); !rows.empty())
      broken = Doc::prefer_at_any_depth(std::move(rows), std::move(broken));
  return Doc::group(Doc::cat(spaced(all.first(open + 1)), std::move(broken), spaced(all.subspan(close))));
}

Doc Writer::written_port_rows(Elements entries) {
  // Only a list written across lines, with no comment among its entries.
  const uint32_t from = entries.front().range().start, to = entries.back().range().end;
  const std::string_view written = text.substr(from, to - from);
  if (written.find('\n') == std::string_view::npos || written.find("//") != std::string_view::npos ||
      written.find("/*") != std::string_view::npos)
    return Doc();
  std::vector<Doc> row;
  row.push_back(Doc::soft_line());
  bool first = true;
  for (const SyntaxElement& e : entries) {
    if (const std::optional<SyntaxToken> t = e.as_token()) {
      row.push_back(token(*t));
      continue;
    }
    const SyntaxNode n = *e.as_node();
    const std::optional<SyntaxToken> lead = first_significant(n);
    if (!lead) return Doc();
    Doc entry = this->node(n);
    if (!first && written::starts_line(*lead, text)) {
      // Names that take the direction before them stand two levels in, as
      // filled ones do.
      entry = runs::bare_port(n) ? Doc::indent(Doc::indent(Doc::cat(Doc::line(), std::move(entry))))
                                 : Doc::cat(Doc::line(), std::move(entry));
    } else if (!first) {
      entry = Doc::cat(Doc::space(), std::move(entry));
    }
    row.push_back(std::move(entry));
    first = false;
  }
  return Doc::cat(Doc::indent(Doc::concat(std::move(row))), Doc::soft_line());
}

}  // namespace vemra_fmt::rules
