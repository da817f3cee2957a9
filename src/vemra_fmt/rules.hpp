// The layout core: a file's syntax tree, parsed as written, becomes the
// document the printer prints. `write` builds the comment table and lays out
// the file's items; `Writer::layout` sends each node by its kind to a layout
// rule (rules.def: one row per kind, one method per rule), and a node of any
// kind without a row, or of a shape its rule does not expect, is printed as
// written (`verbatim`), so an unusual or partly parsed construct is never
// rearranged and every construct formats safely. Comments reach the document
// only through the comment table, white space never.
//
// Recursion: layout recurses over the tree, which the parser's nesting limits
// bound; the formatter runs on threads with the workers' deep stack.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_fmt/comments.hpp"
#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmt::runs {
struct Item;
}  // namespace vemra_fmt::runs
namespace vemra_fmt::reader {
struct Step;
}  // namespace vemra_fmt::reader

namespace vemra_fmt::rules {

using doc::Doc;
using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxElement;
using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;

// Child elements of one node (or a slice of them), in source order.
using Elements = std::span<const SyntaxElement>;

// The document of the file whose tree is `root` (the SOURCE_FILE) over
// `text`, the whole file. Borrows both: they must outlive the print.
Doc write(const SyntaxNode& root, std::string_view text);
// The same, with the items whose ranges `kept` lists printed as written, as
// if they carried the skip attribute, and the comments on lines of their own
// that start at the offsets `comments_as_written` lists (ascending) printed
// where they were written.
Doc write(const SyntaxNode& root, std::string_view text, std::span<const vemra_syntax::tree::TextRange> kept,
          uint64_t width = 100, std::span<const uint32_t> comments_as_written = {});
// What the rules read of the author's layout in the file (Writer::readings),
// laid out at `width` with nothing kept as written.
std::vector<std::string> readings(const SyntaxNode& root, std::string_view text, uint64_t width = 100);

class Writer {
 public:
  Writer(comments::Comments table, std::string_view text)
      : comments(std::move(table)), text(text), may_skip(text.find("vemra_fmt_skip") != std::string_view::npos) {}

  comments::Comments comments;
  std::string_view text;
  // Where the nodes printed as written start on their lines.
  width::Lines lines{text};
  // Whether the text holds the attribute that keeps an item as written: most
  // files do not, and their items need no look at their attributes.
  bool may_skip;
  // The line width the document will be printed at.
  uint64_t width = 100;
  // What the rules of the node being laid out need to know of where it
  // stands, set for a whole subtree: what a row of a run must mark (set
  // for the row and all it holds; a list inside it sets its own for its
  // items), and whether operators keep to one line. Set only through a
  // `Scope`, which restores the context before it.
  struct Context {
    // Inside an index, a dimension or a replication count: operator rules
    // keep to one line.
    bool flat = false;
    // A row of a run whose author lined up a column the rules otherwise
    // leave as it prints (the names of typedefs, the statements of case
    // items and labelled statements, packed dimensions set apart from
    // their type): the rules mark its cells.
    bool lined = false;
    // Likewise the `=` of declarations of one variable, whose values then
    // line up too; the second of several declared names; the packed
    // dimensions or parameter values of a typedef's type.
    bool values_lined = false;
    bool names_lined = false;
    bool unpacked_lined = false;
    bool dims_lined = false;
    // The colons of case items.
    bool colons_lined = false;
    // Inside an operand of a chain written operator first: a chain its
    // author broke no other way breaks so too, one style per expression.
    bool operators_lead = false;
  };
  const Context& context() const { return context_; }
  // Sets the writer's context for as long as it lives, then restores the
  // one before.
  class Scope {
   public:
    Scope(Writer& w, const Context& c) : w_(w), saved_(w.context_) { w.context_ = c; }
    ~Scope() { w_.context_ = saved_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Writer& w_;
    Context saved_;
  };
  // When set, what the rules read of the author's layout, in the order
  // they read it: each list's runs (runs::describe) and each break or
  // column the author's layout decides ("chain broken", "list one per
  // line"), so that the readings of a text and of its formatted output can
  // be compared (runs.hpp states the invariant).
  std::vector<std::string>* readings = nullptr;
  // Appends one reading when they are recorded.
  void read_as(std::string_view reading) {
    if (readings) readings->emplace_back(reading);
  }
  // The offsets of the first tokens of the rows of the instance being laid
  // out whose empty line before stands inside a group of its connections
  // (reader::connections_joined), ascending.
  std::span<const uint32_t> joined_blanks;
  // The lists laid out so far that keep their entries one per line as
  // written: a list one of whose entries holds one breaks around it.
  uint64_t kept_lists = 0;
  // The bracketed lists laid out so far whose author broke them between
  // entries: an entry that holds one spans lines as written.
  uint64_t broken_lists = 0;
  // Whether the simple statements of the if/else chain being laid out stay
  // below their headers where their author put them (chain_commented);
  // set for the `if` after an `else`, which takes it.
  std::optional<bool> chain_below;
  // The offsets of the tokens the author lined up in the tables lined up
  // by hand read so far (runs::Reading::lined), ascending: `token` marks
  // them (doc::Mark::lined).
  std::vector<uint32_t> lined;
  // Adds to `lined` the offsets `more`, ascending. A list nested in a row
  // is read after the list around it.
  void add_lined(std::span<const uint32_t> more) {
    merge(lined, more, std::less<>());
    lined_at = 0;
  }
  // Adds `more`, ascending by `less`, to `to`, ascending so too.
  template <class T, class Less>
  static void merge(std::vector<T>& to, std::span<const T> more, Less less) {
    if (more.empty()) return;
    const auto middle = static_cast<std::ptrdiff_t>(to.size());
    to.insert(to.end(), more.begin(), more.end());
    std::inplace_merge(to.begin(), to.begin() + middle, to.end(), less);
  }
  // Whether a token in `range` is in `lined`.
  bool holds_lined(const vemra_syntax::tree::TextRange& range) const {
    const auto it = std::lower_bound(lined.begin(), lined.end(), range.start);
    return it != lined.end() && *it < range.end;
  }
  // Whether the token at `offset` is in `lined`. Tokens are mostly asked
  // in text order: the search resumes where the last one ended.
  bool is_lined(uint32_t offset) {
    if (lined_at > 0 && lined[lined_at - 1] >= offset)
      lined_at = static_cast<size_t>(std::lower_bound(lined.begin(), lined.end(), offset) - lined.begin());
    else
      while (lined_at < lined.size() && lined[lined_at] < offset) ++lined_at;
    return lined_at < lined.size() && lined[lined_at] == offset;
  }
  size_t lined_at = 0;  // where is_lined resumes
  // Of the tokens in `lined`, those that start cells of their own inside
  // values (runs::Reading::operands), ascending by offset.
  std::vector<reading::Operand> operands;
  void add_operands(std::span<const reading::Operand> more) {
    merge(operands, more, [](const reading::Operand& a, const reading::Operand& b) { return a.offset < b.offset; });
  }
  // The mark before a token in `lined` at `offset`: the cell it starts
  // inside a value, or the mark of one lined up by hand.
  doc::Mark lined_mark(uint32_t offset) const;
  // Laying out a list with tokens in `lined`, the only place they stand:
  // other tokens are not looked up.
  bool lined_live = false;
  // Laying out the condition of an `if`, `while`, `repeat` or `wait`.
  bool in_condition = false;
  // Where the argument list starts whose named arguments mark the cell of
  // their values (a call's table, lined up by its author); none else.
  uint32_t named_cells = UINT32_MAX;
  bool in_named_table(const SyntaxNode& arg) const {
    const std::optional<SyntaxNode> list = arg.parent();
    return named_cells != UINT32_MAX && list && list->range().start == named_cells;
  }
  class LinedScope {
   public:
    LinedScope(Writer& w, bool live) : w_(w), saved_(w.lined_live) { w.lined_live = saved_ || live; }
    ~LinedScope() { w_.lined_live = saved_; }
    LinedScope(const LinedScope&) = delete;
    LinedScope& operator=(const LinedScope&) = delete;

   private:
    Writer& w_;
    bool saved_;
  };
  // The ranges of items printed as written because no layout keeps them
  // within the width: seldom any.
  std::span<const vemra_syntax::tree::TextRange> kept;
  // The file is a fragment its author indented as a whole: its items print
  // one level in, the directives written at column 0 stay there.
  bool fragment = false;

  // ---- Placing nodes, tokens and their comments ---------------------------

  // The node's document by its kind, without its own comments.
  Doc layout(const SyntaxNode& node);
  // The comments placed before the node, its layout, the comments after it.
  Doc node(const SyntaxNode& node);
  // The same around `body`, the node laid out by the caller.
  Doc node(const SyntaxNode& node, Doc body);
  // The token's text (a Verbatim when it spans lines) and the comments
  // placed after it. No comment is ever placed before a token.
  Doc token(const SyntaxToken& token);
  // The token's text alone; its comments go to `trailing`, as comments
  // ending an item (`Doc::ends_item`): one past the width as written breaks
  // no code.
  Doc token_apart(const SyntaxToken& token, Doc& trailing);
  Doc element(const SyntaxElement& element);
  // The elements joined by `separation`.
  Doc spaced(Elements elements);
  // Whether the line `e` starts on is indented past `head`'s, as written.
  bool indented_past(const SyntaxElement& head, const SyntaxElement& e);
  // Whether every comment of `range` starts a line indented past the line
  // of `head`'s first token.
  bool comments_indented_past(const SyntaxElement& head, comments::Range range) const;
  // The display width of the indentation of the line that holds `offset`,
  // as written.
  uint64_t indentation(uint32_t offset) const;
  // The elements one after another, nothing between them.
  Doc glued(Elements elements);
  // The node as written, or nothing when it holds no significant token;
  // `from_line`: its later lines placed from its first line's indentation
  // (Verbatim::from_line).
  Doc verbatim(const SyntaxNode& node, bool from_line = false);
  // Documents under construction by `spaced` and `glued`, one stretch per
  // call in progress (calls nest as layout recurses), so that their lists
  // need no allocation of their own.
  std::vector<Doc> scratch;
  // The node's source text as a block: from its first significant token to
  // its last, reaching on to the end of a line directive that holds its last
  // token (to take the comments there in); none without significant tokens.
  std::optional<Doc> as_written(const SyntaxNode& node, bool from_line = false);

  // ---- Vertical structure (items.cpp) --------------------------------------

  // A sequence of items one per line, with the author's blank lines, items
  // marked `vemra_fmt_skip` as written, and runs of like items gathered into
  // alignment tables. `previous` is what stands before the first element
  // (the end of a header), when there is something. With `by_hand_only`,
  // runs form tables only where the author lined them up (a list the rules
  // would not put one entry per line). `trailing`: comments placed after
  // the list (after a branch of a conditional region) that the last row
  // takes as its own, trailing its line, where it has none; reset when
  // taken.
  Doc items(Elements elements, std::optional<SyntaxElement> previous = std::nullopt, bool by_hand_only = false,
            std::optional<comments::Range>* trailing = nullptr);
  // An item that is a row of a run, by its rule, told what the row marks
  // (`at`, what the reading of its list says of it):
  // `main` is the row's main mark (doc::Mark::main) for the rows it starts
  // on later lines of its own (the later assignments of a statement);
  // macro calls mark their arguments after the first, assertions the
  // operator of their condition and their `else`, constraints their
  // operator.
  Doc row(const SyntaxNode& node, const runs::Item& at, std::optional<doc::Mark> main);
  // Whether the line the token stands on was past the width as written.
  bool wide_as_written(const SyntaxToken& token) const;
  // Header, then the body one level deeper with one item per line, then the
  // end part on a line of its own. An empty header is a fatal internal error.
  // `by_hand_only` goes to `items`.
  Doc shell(Elements header, Elements body, Elements end, bool by_hand_only = false);
  // Like `spaced`, but where the author broke the line between two elements
  // joined by a space, a line break when the whole does not fit on one line,
  // two levels deeper.
  Doc broken_as_written(Elements elements);
  // A parenthesised list (PORT_LIST, PARAM_PORT_LIST, ARG_LIST): one element
  // per line, or one group that breaks every element onto its own line when
  // it does not fit. Printed as written when it is no plain list.
  Doc list(const SyntaxNode& node, bool one_per_line);
  // The ports of a modport in the rows its author broke them into
  // (`entries`: the ports and the commas between them); nothing where the
  // list was written on one line or holds comments.
  Doc written_port_rows(Elements entries);

  // ---- Generic forms (forms.cpp) -------------------------------------------

  // The statement a keyword or header governs, on the keyword's line.
  // `tail` holds the comments trailing the header (see `header_end`): where
  // they end the header's line, the statement starts a line of its own one
  // level deeper, with all its lines; a block its author wrote under its
  // header (reader::under_header) stays there.
  Doc body(const SyntaxNode& statement, Doc tail = Doc());
  // The same with the statement laid out by the caller.
  Doc body(const SyntaxNode& statement, Doc tail, Doc laid_out);
  // The header, then `body`: a simple statement stays on the header's line
  // only where the header and it fit on that line whole, so that a header
  // that breaks (a condition over several lines) leaves it on a line of its
  // own.
  Doc body_after(Doc header, const SyntaxNode& statement, Doc tail) {
    return body_after(std::move(header), statement, std::move(tail), layout(statement));
  }
  // `link`: the flags `Doc::linked` adds to the group that keeps a simple
  // statement on the header's line or moves it below; `*linked` tells
  // whether there is such a group.
  // `keep_below`: a simple statement its author put below the header stays
  // there.
  Doc body_after(Doc header, const SyntaxNode& statement, Doc tail, Doc laid_out, uint8_t link = 0,
                 bool* linked = nullptr, bool keep_below = false);
  // Whether a simple statement of the if/else chain headed by `node` must
  // stand below its header for comments (comment lines before it, a line
  // comment ending its header's line): the others its author put below
  // stay there too, so that the chain keeps one shape.
  bool chain_commented(const SyntaxNode& node);
  // Whether a statement is a simple one its author started on a line of its
  // own: the only kind `keep_below` holds there.
  static bool simple_below(const SyntaxNode& statement);
  // What follows an assignment operator or the `=` of an initial value:
  // after one space when what comes before its own first break fits on the
  // line, else on the next line two levels deeper; a bracketed value (a
  // call, a pattern, a concatenation) stays and breaks inside its brackets.
  Doc after_operator(const SyntaxElement& value);
  // The labels of a case item and its statement: `body`, but with the
  // labels as the header, so that a statement that spans lines, which its
  // author started below them, stays there, one level in.
  // A statement its author started on the labels' line and broke inside
  // stays there where all its lines fit.
  Doc labelled_body(Doc labels, const SyntaxNode& statement, Doc tail);
  // The same with the statement laid out, without that reading.
  Doc labelled_below(Doc labels, const SyntaxNode& statement, Doc tail, Doc laid_out);
  // Whether `labelled_body` reads the statement as kept on its labels' line.
  bool kept_on_labels_line(const SyntaxNode& statement, const Doc& tail);
  // A value after an operator as `deeper_if_long` places it, but on the
  // next line where hung after the operator its later lines would pass half
  // the width, or it would pass the width.
  Doc below_if_deep(const SyntaxNode& node);
  // The elements from `from` on (an `iff` clause), spaced, after one space,
  // or on the next line two levels deeper where they would hang their later
  // lines past half the width or pass it.
  Doc below_if_deep(Elements elements, size_t from);
  // `separator` and `d`, or `d` on the next line two levels deeper where
  // printed after the separator its lines would hang past half the width or
  // pass the width.
  Doc here_or_below(Doc separator, Doc d);
  // The node, with the comments before it, after one space when what comes
  // before its own first break fits on the line, else on the next line two
  // levels deeper.
  Doc deeper_if_long(const SyntaxNode& node, bool value_cell = false);
  // Entries and separating commas (a final `;` or `,` glued to the last
  // entry), filled: a separator breaks only where the next entry does not
  // fit. Each comma carries its comments; `last` stands for the last
  // element when it is given.
  // With `second_cell`, the second entry is a cell of column::SECOND_NAME.
  Doc filled(Elements elements, std::optional<Doc> last = std::nullopt, bool second_cell = false);
  // The entries of `filled` and the Lines between them.
  std::vector<Doc> fill_items(Elements elements, std::optional<Doc> last = std::nullopt, bool second_cell = false);
  // A list of names after a type: filled and hanging under the first name,
  // or, when that does not fit, filled on the next lines two levels deeper.
  Doc hanging_names(Elements elements, bool second_cell = false);
  // The last element of a header without the comments placed after it,
  // which go to `tail` for `body` to print.
  Doc header_end(const SyntaxElement& element, Doc& tail);
  // Whether such a tail ends the header's line: it holds a line comment.
  static bool tail_breaks(const Doc& tail) { return !tail.empty() && !doc::flat_width(tail); }
  // Whether the elements between the braces of an ENUM_TYPE, STRUCT_TYPE or
  // UNION_TYPE are members the braced form lays out.
  static bool body_type(SyntaxKind kind, Elements between);
  // All tokens, each ending where the next one begins.
  static bool adjacent(Elements elements);

  // One method per row of rules.def. Each checks its node's shape and falls
  // back to `verbatim`.
  Doc unit(const SyntaxNode& node);
  // A subroutine declared without a body (an import, a prototype): its
  // elements up to the semicolon.
  Doc prototype(Elements elements);
  Doc unit_with_end(const SyntaxNode& node);
  Doc braced_members(const SyntaxNode& node);
  Doc braced_block(const SyntaxNode& node);
  Doc generate_region(const SyntaxNode& node);
  Doc loop(const SyntaxNode& node);
  Doc declaration(const SyntaxNode& node);
  Doc coverage_item(const SyntaxNode& node);
  Doc control(const SyntaxNode& node);
  // The parenthesised events of an event control (`posedge a or b`, `*`),
  // filled after the parenthesis; none for any other shape.
  std::optional<Doc> event_list(const SyntaxNode& paren);
  Doc unary(const SyntaxNode& node);
  Doc selection(const SyntaxNode& node);
  Doc glued_tokens(const SyntaxNode& node);
  Doc short_stmt(const SyntaxNode& node);
  Doc paren_list(const SyntaxNode& node);
  // Whether `arg` is a named value of a class's base written one per line
  // (reader::base_values_one_per_line): its values line up as an
  // instance's connections do.
  bool base_value(const SyntaxNode& arg);
  Doc glued(const SyntaxNode& node);
  Doc spaced_children(const SyntaxNode& node);

  // ---- Declarations (layout_decl.cpp) --------------------------------------

  // A name, its unpacked dimensions glued to it, and `= value`; with `cell`,
  // column 2 starts right after the name, so defaults line up.
  Doc declarator(const SyntaxNode& node, bool cell);
  Doc typedef_decl(const SyntaxNode& node);  // `typedef` is taken
  Doc enum_variant(const SyntaxNode& node);
  Doc type_ref(const SyntaxNode& node);
  Doc import_decl(const SyntaxNode& node);
  Doc modport_decl(const SyntaxNode& node);
  Doc modport(const SyntaxNode& node);
  Doc constraint_decl(const SyntaxNode& node);
  Doc continuous_assign(const SyntaxNode& node) { return continuous_assign(node, std::nullopt); }
  Doc continuous_assign(const SyntaxNode& node, std::optional<doc::Mark> main);
  // Like `spaced`, but the first ASSIGNMENT among the elements marks the
  // cell of its operator, so runs of assignments line up their operators.
  // `main` is the row's main mark, for later assignments that start rows
  // of their own (Writer::row); none for none.
  Doc aligning(Elements elements, std::optional<doc::Mark> main = std::nullopt);
  Doc procedural_block(const SyntaxNode& node);
  Doc block(const SyntaxNode& node);
  Doc bins(const SyntaxNode& node);
  Doc bind_directive(const SyntaxNode& node);
  // Left-hand side, operator, optional delay, right-hand side; with
  // `aligned`, column 0 starts right before the operator.
  Doc assignment(const SyntaxNode& node, bool aligned);
  // An assignment operator or the `=` of a value, with the comments after
  // it; a line they end continues two levels deeper, as the value would.
  Doc operator_token(const SyntaxToken& op);
  // The delay control between an assignment's operator and its value, after
  // one space, the same way.
  Doc delay(const SyntaxNode& control);
  // The entries of rules.def for the rules above that take more than a node.
  Doc lone_declarator(const SyntaxNode& node) { return declarator(node, false); }
  Doc lone_assignment(const SyntaxNode& node) { return assignment(node, false); }
  Doc procedural_assign(const SyntaxNode& node) { return procedural_assign(node, std::nullopt); }
  Doc procedural_assign(const SyntaxNode& node, std::optional<doc::Mark> main);

  // ---- Instances, ports and parameters (layout_inst.cpp) -------------------

  Doc instantiation(const SyntaxNode& node);
  Doc instance(const SyntaxNode& node);
  // Cells: 0 after the attributes and keywords, 1 after the type, 2 after
  // the name when it has a default.
  Doc port(const SyntaxNode& node);
  // Cells: 0 after the keyword, 1 after the type, 2 after the first name
  // when it has a value; none for an inline enum, struct or union type.
  Doc param_decl(const SyntaxNode& node);

  // ---- Expressions (layout_expr.cpp) ---------------------------------------

  // A chain of one operator on one line, or broken after every operator
  // with the continuation lines under its first operand.
  // With `operator_cell`, the operator of two operands marks a cell of
  // column::OPERATOR.
  Doc bin_expr(const SyntaxNode& node) { return bin_expr(node, false); }
  Doc bin_expr(const SyntaxNode& node, bool operator_cell);
  // Appends the documents of the chain of `op` rooted at `node`: operands
  // and operators, nested expressions of the same operator flattened.
  void chain(const SyntaxNode& node, SyntaxKind op, std::vector<Doc>& docs);
  // A chain of conditional operators breaking after each colon; one
  // alternative per line when the source already broke it so.
  Doc ternary_expr(const SyntaxNode& node);
  // Whether the author broke conditional `s` after its colon, and before
  // its question mark exactly where `question_leads`, its last value `last`
  // standing under its first.
  bool last_under_first(const reader::Step& s, const SyntaxNode& last, bool question_leads);
  // Whether its author wrote the one conditional `s` (last value `last`)
  // on two lines, the condition and first value on the first, the colon
  // leading the second under the question mark.
  bool colon_under_question(const reader::Step& s, const SyntaxNode& last);
  // `prefix open entries close`: on one line when it fits; else filled after
  // `open` with continuation lines under the first entry (`fill`), else on
  // lines of their own one level deeper. `elements` are entries and commas.
  // With `cells` (the number of a macro among those of a run of calls),
  // each entry after the first marks a cell of its own argument column.
  Doc bracketed(Doc prefix, Doc open, Elements elements, Doc close, bool fill,
                std::optional<uint16_t> cells = std::nullopt);
  // `bracketed` for entries written one per line, comma first: each comma
  // leads its entry's line.
  Doc comma_first(Doc prefix, Doc open, Elements elements, Doc close, bool fill, std::optional<uint16_t> cells);
  // An ARG_LIST or MACRO_ARG_LIST after `prefix`, filled, with the list's
  // own comments. The caller has checked its shape.
  Doc arguments(Doc prefix, const SyntaxNode& list, std::optional<uint16_t> cells = std::nullopt);
  Doc call_expr(const SyntaxNode& node);
  Doc arg(const SyntaxNode& node);
  Doc concat_expr(const SyntaxNode& node);
  Doc replication_expr(const SyntaxNode& node);
  Doc pattern_item(const SyntaxNode& node);
  // Parentheses glued to their content; the header of a for loop goes to
  // `for_header`.
  Doc paren_expr(const SyntaxNode& node);
  Doc cast_expr(const SyntaxNode& node);
  // Selects and dimensions are flat: one line, no spaces around operators.
  Doc index_expr(const SyntaxNode& node);
  Doc dimension(const SyntaxNode& node);

  // ---- Statements (layout_stmt.cpp) ----------------------------------------

  // A body starts on its header's line; `end else begin` share a line, as
  // do `else if`.
  Doc if_stmt(const SyntaxNode& node);
  // The header, one item per line one level deeper, `endcase`.
  Doc case_stmt(const SyntaxNode& node);
  Doc case_item(const SyntaxNode& node);
  // The parenthesised header of a for loop: on one line, else its parts
  // hanging after "(", else one per line two levels deeper.
  Doc for_header(const SyntaxNode& node);
  Doc foreach_header(const SyntaxNode& node);
  Doc do_while_stmt(const SyntaxNode& node);
  // With `row`, a labelled immediate assertion is laid out as a row
  // (`immediate_assertion`).
  Doc labeled_stmt(const SyntaxNode& node) { return labeled_stmt(node, false); }
  Doc labeled_stmt(const SyntaxNode& node, bool row);
  Doc timing_stmt(const SyntaxNode& node);
  Doc wait_stmt(const SyntaxNode& node);
  // An expression statement; the operator of its assignment is a cell, so
  // consecutive assignments line up.
  Doc expr_stmt(const SyntaxNode& node) { return expr_stmt(node, std::nullopt); }
  Doc expr_stmt(const SyntaxNode& node, std::optional<doc::Mark> main);
  // Whether the author lined the else-statement whose first token is
  // `else_first` up with the then-statement on the `if` line, both
  // expression statements, across a gap widened after `else`.
  bool else_lined_up(const SyntaxNode& then_branch, const SyntaxToken& else_first);
  // A call statement (call_statement) in a run, its arguments the cells of
  // the run's subroutine number `cells`.
  Doc call_statement(const SyntaxNode& node, uint16_t cells);
  // With `row`, the operator of a condition `(a op b)` and the `else` mark
  // cells (column::OPERATOR, column::ELSE).
  Doc immediate_assertion(const SyntaxNode& node) { return immediate_assertion(node, false); }
  Doc immediate_assertion(const SyntaxNode& node, bool row);
  Doc concurrent_assertion(const SyntaxNode& node);
  // The pass and else statements of an assertion after its finished
  // `header`; `rest` are the children after the header.
  // `tail` holds the comments trailing the header (`header_end`). With
  // `else_cell`, the `else` marks a cell of column::ELSE.
  Doc action_block(const SyntaxNode& node, Doc header, Doc tail, Elements rest, bool else_cell = false);
  Doc implication(const SyntaxNode& node);
  // One line when it fits, else one item per line; a table of its own, so
  // the values of `key: value` items line up.
  Doc assignment_pattern(const SyntaxNode& node);

  // ---- Preprocessor constructs (layout_preproc.cpp) ------------------------

  // Like a call: the name glued to "(", each argument exactly as written.
  // With `cells` (the number of its macro among those of its run), its
  // arguments after the first mark argument cells, so that a table of
  // calls its author lined up stays lined up.
  Doc macro_call(const SyntaxNode& node) { return macro_call(node, std::nullopt); }
  Doc macro_call(const SyntaxNode& node, std::optional<uint16_t> cells);
  // One directive line at column 0 from its tokens, an empty line before it
  // kept.
  Doc directive(Elements elements);
  // Every directive at column 0; the items of each branch laid out like the
  // items around the region.
  // The comments of `range`, at column 0 where they stand right above
  // `directive` (`below`: right below it, after a region's `endif`) in its
  // column as written.
  Doc with_directive(std::optional<comments::Range> range, const SyntaxToken& directive, bool below = false);
  Doc conditional_region(const SyntaxNode& node);

 private:
  // The token's text, a cell mark before it where its author lined it up;
  // inlined into `token` and `token_apart`, its only callers.
  Doc token_alone(const SyntaxToken& token);
  Context context_;
  // The source line `wide_as_written` measured last, from its first byte
  // to its line feed (or the text's end), and the answer: the items of one
  // long line ask in turn, and each line is measured once.
  struct WideLine {
    uint32_t start = 1, end = 0;  // none yet
    bool past = false;
  };
  mutable WideLine wide_line_;
};

// The columns of the tables the rules mark, as the rules' sources name them.
namespace column = doc::column;  // NOLINT(misc-unused-alias-decls)

// The method that lays out nodes of one kind.
using LayoutRule = Doc (Writer::*)(const SyntaxNode&);

// The rule of a node kind from rules.def; none for the kinds printed as
// written. A kind that is no node kind is a fatal internal error.
LayoutRule rule_of(SyntaxKind kind);

// ---- Predicates and small operations ----------------------------------------

// Nothing, a Space, a HardLine or an Indent[HardLine] between two elements
// of a spaced list (nothing before the first).
Doc separation(const std::optional<SyntaxElement>& previous, const SyntaxElement& next);

// The statement of an `if` without `else` that the author wrote on the
// line of its condition, when it is no block: the column such `if`s line
// up where their author did.
std::optional<SyntaxNode> if_body(const SyntaxNode& node);

// Whether `paren` is the condition of an `if`, `while`, `repeat` or `wait`.
bool closes_condition(const SyntaxNode& paren);

// The significant children of one node, read by every rule: a few kept in
// place, so that most nodes cost no heap allocation.
class Children {
 public:
  Children() = default;
  Children(Children&& other) noexcept { take(other); }
  Children& operator=(Children&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  ~Children() { release(); }

  void push_back(const SyntaxElement& e) {
    if (size_ == capacity_) grow();
    std::memcpy(static_cast<void*>(data_ + size_++), &e, sizeof(SyntaxElement));
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const SyntaxElement* data() const { return data_; }
  const SyntaxElement* begin() const { return data_; }
  const SyntaxElement* end() const { return data_ + size_; }
  const SyntaxElement& operator[](size_t i) const { return data_[i]; }
  const SyntaxElement& front() const { return data_[0]; }
  const SyntaxElement& back() const { return data_[size_ - 1]; }
  operator Elements() const { return {data_, size_}; }
  operator std::vector<SyntaxElement>() const { return {begin(), end()}; }

 private:
  static constexpr uint32_t INLINE = 8;
  bool inline_storage() const { return data_ == reinterpret_cast<const SyntaxElement*>(inline_); }
  void release() noexcept {
    if (!inline_storage()) ::operator delete(data_);
  }
  void take(Children& other) noexcept;
  void grow();

  SyntaxElement* data_ = reinterpret_cast<SyntaxElement*>(inline_);
  uint32_t size_ = 0;
  uint32_t capacity_ = INLINE;
  alignas(SyntaxElement) unsigned char inline_[INLINE * sizeof(SyntaxElement)];
};

// The child elements that are not white space, comments or directive trivia.
Children significant_children(const SyntaxNode& node);
// The one at `index` of them, found without gathering the others.
std::optional<SyntaxElement> significant_child(const SyntaxNode& node, size_t index);

// In the children of a typedef's type, where its second column starts:
// the first packed dimension, or the `#` of its parameter values.
std::optional<size_t> typedef_second(const Children& c);
// The first and last significant token inside the node, at any depth.
using vemra_syntax::facts::first_significant;
using vemra_syntax::facts::last_significant;
// "(", then only elements of `kind` and commas, then ")".
bool is_arg_list(const SyntaxNode& node, SyntaxKind kind);
// An EXPR_STMT of a lone semicolon.
bool is_empty_stmt(const SyntaxNode& node);
// The call of an EXPR_STMT that is a call with its arguments by position
// and its semicolon, `f(a, b);`; none for any other node. In a run, such
// calls of one subroutine line their arguments up as macro calls do.
std::optional<SyntaxNode> call_statement(const SyntaxNode& node);
// A BlankLine when the white space right before the token holds two or more
// line feeds; nothing otherwise.
Doc blank_line_before(const SyntaxToken& token);
// Whether a conditional region has the shape its layout takes (its
// directives then go to column 0); else it is printed as written.
bool laid_out_region(const SyntaxNode& node);

// Whether the author wrote the entries among `elements` (entries and the
// commas between them) one per line: two entries or more, each after the
// first starting a line of its own. Such a list keeps that form.
bool written_one_per_line(std::string_view text, Elements elements);
// A list's entries laid out in the rows its author wrote them in: `items`
// holds the entries and what separates them (an entry, a separator, an
// entry...), `starts` by entry whether it starts a row
// (reader::rows); `comma_led`: each entry after the first holds the comma
// before it. The entries are shared with `items` (Doc::shared).
Doc written_rows(std::vector<Doc>& items, std::span<const uint8_t> starts, bool comma_led = false,
                 std::span<const uint16_t> grid = {});
// The node's own attributes hold `vemra_fmt_skip` (with or without a value).
bool skipped(const SyntaxNode& node);
// How many blocks (`begin`, `fork`) text the parser could not read (a
// VERBATIM node) opens and leaves open, less those it closes first: the
// items the parser read after it, up to where later such text closes them,
// stand inside those blocks, at a depth the layout cannot know, and stay as
// written.
int32_t opened_blocks(const SyntaxNode& verbatim, int32_t open);

// `n` spaces.
Doc padding(uint64_t n);

// The kind of the operator of a node of three children, a node, a token and
// a node (a two-operand operator); none for any other shape.
std::optional<SyntaxKind> operator_kind(const SyntaxNode& node);
// The operands and operator of a node `operator_kind` accepted.
struct Link {
  SyntaxNode left;
  SyntaxToken op;
  SyntaxNode right;
};
Link link(const SyntaxNode& node);
// An entry of the connection or parameter list of an instance, also inside
// an ifdef region of that list.
bool is_connection(const SyntaxNode& arg);

inline bool significant(SyntaxKind k) { return !vemra_syntax::kind::is_trivia(k); }

}  // namespace vemra_fmt::rules
