// Alignment of table cells after printing: spaces are inserted at the byte
// offsets the printer recorded, so that the cells of one column of a table
// start at the same display column, and the lines hanging from a padded line
// move right with it. Text never moves to another line, and a row gets fewer
// padded cells rather than passing the width when fewer would fit.
//
// The cells of one table that lie in one block (no empty line between them)
// form a group, aligned on its own; a row is the cells of a group on one
// output line. A strict table aligns each column across all its rows; a
// non-strict one does so only when no cell needs more than `max_pad` spaces,
// and otherwise leaves its columns as printed: a half-aligned block reads as
// ragged. Trailing comments (doc::Mark::Kind::Trailing) align across the whole group,
// after every other column. A row that would pass the width once padded
// breaks out of the group: the others align without it.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "vemra_fmt/doc.hpp"

namespace vemra_fmt::align {

inline constexpr uint64_t NO_LIMIT = std::numeric_limits<uint64_t>::max();

// Where an alignment cell starts in the printed text.
struct Cell {
  uint64_t table = 0;         // id of its table, counted from 1 as tables open
  doc::Mark mark;             // its column, a trailing comment, or a fact of its row
  uint64_t block = 0;         // count of empty-line separations before it
  uint64_t line = 0;          // output line, from 0
  uint64_t offset = 0;        // byte offset in the text
  uint64_t col = 0;           // display column, in characters
  doc::TableReading reading;  // of its table
  // It starts with a token its author lined up by hand (doc::Mark::Kind::
  // Lined); a trailing comment, one its author lined up with a neighbour's
  // (doc::Mark::trailing_lined).
  bool lined = false;
  // No space stands at `offset` where the layout glued the cell's token to
  // the one before it (an operand after a unary operator): `col` is one
  // left of the token, where a space would stand, so that it lines up with
  // the cells that have one. Set by `align`.
  bool glued = false;
  // A comment on a line of its own that heads the column of the comments
  // trailing the lines below it (doc::Mark::column_head): it takes the
  // column of the comment on the next line, after the table is aligned.
  bool head = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// A line that continues a hanging layout: it moves with the line the layout
// started on.
struct Continuation {
  uint64_t line = 0;          // output line where the hanging layout started
  uint64_t origin = 0;        // byte offset where it started
  uint64_t start = 0;         // byte offset of the continuation line's first byte
  uint64_t limit = NO_LIMIT;  // the most spaces it may be shifted

  friend bool operator==(const Continuation&, const Continuation&) = default;
};

// A row that alignment left out of its table because, padded, it would
// pass the width: its table, the output line it starts on and the spaces
// its code wanted.
struct LeftOut {
  uint64_t table = 0;
  uint64_t line = 0;
  uint64_t spaces = 0;
};

// The text with its cells aligned. `continuations` must be sorted by line
// (stably, so in printing order among equal lines); `cells` in printing
// order. Offsets lie on character boundaries; without cells the text comes
// back unchanged. With `left_out`, it receives the rows left out.
std::string align(std::string text, std::vector<Cell> cells, std::span<const Continuation> continuations,
                  uint64_t width, uint64_t max_pad, std::vector<LeftOut>* left_out = nullptr);

}  // namespace vemra_fmt::align
