// How the author wrote the constructs whose layout follows it, beside the
// lists of items (runs.hpp): operator chains, conditionals. Each reading is
// a pure function of the tree and the text that returns what it found; the
// layout rules lay out what they are given and read nothing themselves.
// The positions these readings compare are measured as reading.hpp says;
// where a token stands on its line, as written.hpp answers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/width.hpp"

namespace vemra_fmt::reader {

using rules::Link;
using rules::SyntaxKind;
using rules::SyntaxNode;
using rules::SyntaxToken;

// The link of a node of three children, a node, a token and a node (a
// two-operand operator); none for any other shape.
std::optional<Link> link_of(const SyntaxNode& node);
// The link of `n` when it continues a chain of `op`.
std::optional<Link> continues(const SyntaxNode& n, SyntaxKind op);
// Characters of `s` with each run of blanks counted as one.
uint64_t spaced_width(std::string_view s);

// How the author wrote a chain of one operator (`node`, whose top link is
// `top`): operator first (`leading`, where a comment ending its line stands
// before an operator, which cannot move up past it, or more operators start
// a line than end one); else broken after every operator with operators in
// one column (`broken`; with comments, only where its rows fit `width` as
// written), and padded to that column (`lined`).
struct Chain {
  bool leading = false, broken = false, lined = false;
  // Which of the readings above was made (the ones after `leading` only
  // where the top operator ends its line): they are recorded so.
  bool read_leading = false, read_broken = false;
};
// `flat`: inside an index or dimension, where chains keep to one line;
// `cell`: the operator marks a cell, and the chain is read only for
// leading operators.
Chain chain(const SyntaxNode& node, const Link& top, std::string_view text, width::Lines& lines, bool flat, bool cell,
            uint64_t width);
// The readings as recorded ("chain broken lined" and the like), one per
// line; empty where none was made.
std::vector<std::string> describe(const Chain& c);

// One conditional of a chain of them, `condition ? then_value : ...`.
struct Step {
  SyntaxNode owner;
  SyntaxNode condition;
  SyntaxToken question;
  SyntaxNode then_value;
  SyntaxToken colon;
};
// How the author wrote a chain of conditionals (`steps`, then the last
// alternative `last`): broken after every colon (`broken`, two steps or
// more, comments trailing them aside); with the `?` in one column reached
// across padding (`lined`; with comments, only where its rows fit `width`
// as written), the colons too (`colons`); the last alternative on a line of its own, right
// of the conditions (`last_under`, standing for a `?` two columns left of
// it, `under`); broken before or after a `?` or before a `:` (`as_written`);
// on a line of its own after an assignment's operator (`own_line`).
struct Conditional {
  bool broken = false, lined = false, colons = false, last_under = false, as_written = false, own_line = false;
  std::optional<std::pair<uint64_t, bool>> under;
};
Conditional conditional(std::span<const Step> steps, const SyntaxNode& last, std::string_view text, width::Lines& lines,
                        bool flat, uint64_t width);
std::vector<std::string> describe(const Conditional& c, size_t steps);

// How the author wrote the entries of a bracketed list (`elements`: entries
// and the commas between them): one per line (each entry after the first
// starts a line, or its comma does; a line break inside a comment between
// them does not count), in that case the first entry on the opening line
// (`opening`, given as `first_after_open`: the list fills after its
// bracket and its first entry does not start its line) and comma first
// (`comma_first`); and whether an entry starts a line at all (`broken`).
struct Entries {
  bool one_per_line = false, opening = false, comma_first = false, broken = false;
};
Entries entries(rules::Elements elements, std::string_view text, bool flat, bool first_after_open);

// Whether a line comment stands between every two entries of a list: each
// starts a line whatever the layout, so one entry per line so written is
// no layout of the author's.
bool comment_parted(rules::Elements elements, std::string_view text);

// How the author broke a list of entries into rows (`elements`: entries
// and the commas between them): by entry, whether it or the comma before
// it starts a line as written. Empty unless it reads as rows of several
// entries: a later entry than the first starting a line, and a line that
// holds two entries or more.
std::vector<uint8_t> rows(rules::Elements elements, std::string_view text);

// Which entries of a list written in rows (`starts`, as rows() reads it)
// the author lined up in columns, as a grid: by entry, 0 for none, else its
// place in its row, counted from 1 after the row's first entry. A place is
// a column where at least two rows hold an entry there, all at one display
// column, one of them reached across padding. Empty where no place is, or
// where a comment stands among the entries (it would take a column).
std::vector<uint16_t> grid(rules::Elements elements, std::span<const uint8_t> starts, std::string_view text,
                           width::Lines& lines);

// Which operators of a chain (`node`, whose top link is `top`) written in
// rows of several operands the author lined up in columns, as grid() reads
// entries: by operator, left to right, its place in its line counted from
// 1, or 0. Empty where no place lines up or a comment stands in the chain.
std::vector<uint16_t> chain_grid(const SyntaxNode& node, const Link& top, std::string_view text, width::Lines& lines);

// Across which of the empty lines between the groups of named connections
// of an instance (`list`, their parenthesised list) the author lined them
// up, as groups_lined reads the groups of a port list (the values' `(` in
// one column on both sides): the offsets of the first tokens of the rows
// after them and of the comments before those rows, ascending; none where
// a row passes `width`.
std::vector<uint32_t> connections_joined(const SyntaxNode& list, std::string_view text, uint64_t width);
// Whether the author lined up the named arguments of a call (`elements`:
// the arguments and the commas between them) as a table: each on a line of
// its own, and two values' `(` or more in one column, reached across
// padding.
bool named_lined(rules::Elements elements, std::string_view text);

// Whether the author lined up the comments that end the lines of entries
// of a list (`elements`: entries and the commas between them): two of
// consecutive entries at one display column, one reached across a widened
// gap.
bool comments_lined(rules::Elements elements, width::Lines& lines);

// How the author wrote an event list (the elements between its
// parentheses): one event per line with each `or` or comma leading the next
// line (`leading`) or ending its own (`trailing`).
struct Events {
  bool leading = false, trailing = false;
};
Events events(rules::Elements between);

// Whether the items of a file (`elements`: the root's children) are
// indented as written: a fragment included inside a module or class body,
// each item past column 0 on a line of its own, through conditional
// regions, directives aside. A file with none is not one.
bool indented_fragment(rules::Elements elements, std::string_view text);

// Whether the author wrote `statement` (a block after comments that end
// its header's line) starting a line at the column where the header's line
// starts: its `begin` under the header, not one level in. Never under a
// case label, where it would read as the next label.
bool under_header(const SyntaxNode& statement, std::string_view text, width::Lines& lines);

// Whether `list`, the parameter values of a class's base (`extends b #(`),
// is written one entry per line below its parenthesis, its `)` starting a
// line.
bool base_values_one_per_line(const SyntaxNode& list, std::string_view text);

// Whether the author broke the line between elements[i - 1] and
// elements[i], parts of a header set on lines of their own.
bool broken_before(rules::Elements elements, size_t i);

}  // namespace vemra_fmt::reader
