// How the author laid out a list of items, read once before any of it is
// laid out: which items form runs (the rows of one alignment table), and in
// each run which columns the author lined up by hand. `read` is a pure
// function of the list's items, their written positions and the comments
// placed around them; `Writer::items` then lays out the runs it is given and
// decides nothing of its own about the author's layout.
//
// The invariant. The formatter keeps a decision of the author's only in a
// form that reads as the same decision when its output is read again:
//
//   read(list as formatted) == read(list as formatted twice)
//
// so that formatting formatted text changes nothing. Where the output keeps
// a column the author lined up, it pads that column, and the next reading
// finds it lined up across the same gap; where the output cannot keep it
// (a row no longer fits), alignment lays the table out as the next reading
// will read it: as not lined up. Each reading below says which spacing it
// reads:
//   - `padded`: two tokens on a row's first line set apart by two
//     spaces or more, or a tab (the output pads a strict table's columns);
//     a run is lined up by hand only where such a gap brings its token to
//     the place of a like one in the row before or after, or one column
//     off (reading::rows_lined_up): a stray gap lines up nothing;
//   - a column lined up (`Run::anchors_lined` and the like): the anchors of
//     two rows one after the other at one display column and one
//     indentation, one of them reached across two spaces or more, or a tab;
//   - sub-tables: the display column of each row's main column, on its
//     first line, not right after a comment;
//   - runs end at an empty line and at any item of another kind; a lone
//     semicolon the layout keeps on the line before does not end one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_fmt/comments.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/width.hpp"

namespace vemra_fmt::runs {

using rules::Elements;
using rules::SyntaxElement;
using rules::SyntaxKind;
using rules::SyntaxNode;
using vemra_syntax::tree::TextRange;

inline constexpr uint32_t NO_RUN = UINT32_MAX;

// One run of like items: the rows of one alignment table.
struct Run {
  // Two rows or more, and the author lined some row up by hand with
  // another: the table's columns line up whatever the padding (a strict
  // table).
  bool by_hand = false;
  // ... and in the column of its anchors (the names of typedefs, the
  // statements of case items and labelled statements, packed dimensions set
  // apart from their type): the rules mark that column only then.
  bool anchors_lined = false;
  // ... and in the column of the colons of case items, which the rules
  // otherwise glue to their labels.
  bool colons_lined = false;
  // The author lined up the `=` of declarations of one variable, the second
  // of several declared names, the packed dimensions or parameter values of
  // typedefs' types.
  bool values_lined = false;
  // Every `=` of a value on its row's first line stands one blank after
  // what precedes it: the author did not line them up.
  bool values_unpadded = false;
  bool names_lined = false;
  // ... and the unpacked dimensions after the names, set apart from them.
  bool unpacked_lined = false;
  bool dims_lined = false;
  // Its code lines up only where the author lined it up by hand: a list the
  // rules would not lay out one entry per line, or a run of macro calls,
  // assertions or constraints.
  bool hand_only = false;
  // Its code lines up only in the column of its anchors: case items,
  // labelled statements, `if`s.
  bool anchors_only = false;
  // Its anchors stand in its main column (case items, labelled statements,
  // `if`s, class-2 runs), not in the column of packed dimensions.
  bool main_anchors = false;
  // No table at all unless its anchors are lined up: runs of `if`s and of
  // labelled statements.
  bool bare = false;
  // Its rows are printed as written: a run of calls of several macros in
  // which the author lined up a column by hand (the blank before `(`
  // included), whose columns stand for different arguments in different
  // macros.
  bool as_written = false;
  // Its rows go on across an empty line, as its author lined up rows on
  // both sides of it in one column: they line up as one table.
  bool across_blocks = false;
  // ... each empty line read on its own (in a body, not a port list).
  bool every_block = false;

  friend bool operator==(const Run&, const Run&) = default;
};

// What the reading says of one item of the list.
struct Item {
  uint32_t run = NO_RUN;  // its run in `Reading::runs`
  // The sub-table of its run the author lined its main column up in
  // (doc::Mark::main's `sub`); none for an item without a main column.
  std::optional<uint16_t> sub;
  bool row = false;   // it starts a row of its run (no separator or lone semicolon in it)
  bool dims = false;  // a typedef whose dimensions the author lined up with a neighbour's
  // Of a macro call, the index of its macro among those its run calls:
  // argument columns line up only among calls of one macro.
  uint32_t macro = 0;
  // A call statement (rules::call_statement) of a run its author lined up
  // by hand: its arguments are cells, numbered as a macro call's.
  bool call = false;
  bool skip = false;  // printed as written (the skip attribute, or kept)
  // A lone semicolon that stays on the line before it, or the names of a
  // port declaration that stay on the line of the port, or of the macro
  // usage, before them.
  bool glued = false;
  // It starts another sub-table than the row before it, below a comment
  // line (doc::Mark::below_comment).
  bool below_comment = false;
  // Its author lined its main column up with the row's before or after it
  // (doc::Mark::beside).
  bool beside = false;

  friend bool operator==(const Item&, const Item&) = default;
};

struct Reading {
  std::vector<Run> runs;
  std::vector<Item> items;  // one per element of the list
  // The list prints comma first as a whole (runs::comma_first).
  bool comma_first = false;
  // The offsets of the tokens the author lined up (reading::lined_places)
  // in the columns of runs of three rows or more lined up by hand whose
  // cells set where they stand (main, value, packed dimensions, second
  // name, unpacked dimensions), ascending.
  std::vector<uint32_t> lined;
  // The tokens on the first lines of values (of assignments, of
  // declarations) in runs lined up by hand that their author lined up with
  // a like token of a row above or below, ascending by offset: each starts a
  // cell of its own, numbered from doc::column::OPERANDS by the place it
  // stood at, so that operand and operator columns inside values stay.
  // Their offsets are in `lined` too.
  std::vector<reading::Operand> operands;

  friend bool operator==(const Reading&, const Reading&) = default;
};

// A list to read: its elements (items, and the separators between them),
// what stands before the first (the end of a header), and the file around.
struct List {
  Elements elements;
  std::optional<SyntaxElement> previous;
  std::string_view text;  // the whole file
  const comments::Comments& comments;
  // Measures where offsets of `text` lie; resumes from its last measure.
  width::Lines& lines;
  // Items printed as written: those with the skip attribute (only looked
  // for when `may_skip`) and those whose ranges `kept` lists.
  bool may_skip = false;
  std::span<const TextRange> kept;
  // Runs form tables only where the author lined them up: a list the rules
  // would not lay out one entry per line.
  bool by_hand_only = false;
  // The line width of the print.
  uint64_t width = 100;
};

Reading read(const List& list);

// Whether the author lined up by hand the rows of a table read on its own
// (the items of an assignment pattern), as a run is: a widened gap lines a
// token up with a like one of the row before or after.
bool rows_by_hand(std::span<const SyntaxNode> rows, std::string_view text, width::Lines& lines);

// The reading in lines, for readings to be compared and read by a person:
// one line per run, the items it holds (a row as its index, a separator or
// lone semicolon in brackets) and its fields that are set; then the items'
// sub-tables where any has one ("-" for none, "L" for a row lined up with
// no other), the items printed as written, with dimensions lined up,
// glued, and below a comment line, and whether the list is comma first.
std::string describe(const Reading& reading);

// Whether the commas among `elements` (entries and the commas between them)
// lead the lines of the entries after them, as their author wrote them: more
// of them start a line than end one, or a comment that ends a line stands
// before one of them, which it then cannot leave. Such a list prints comma
// first as a whole. A list with no comma at a line break takes the style of
// the list beside it (a header's other list, an instance's overrides or
// connections), else that of the `file` (comments::Comments::comma_first),
// where given.
bool comma_first(Elements elements, const comments::Comments* file);

// The cell column of the main column of a row of `kind`
// (doc::Mark::main's `column`).
uint16_t main_column(SyntaxKind kind);

// A port of names alone, which takes the direction and type of the port
// before it, or of the macro usage before it that stands for them.
bool bare_port(const SyntaxNode& n);

// An empty statement, also where the parser made it a case item of its own
// (after a macro call that ends a case item), an empty constraint, and a
// stray semicolon the parser kept as written.
bool lone_semicolon(const SyntaxNode& n);

}  // namespace vemra_fmt::runs
