// Alignment of table cells after printing: spaces are inserted at the byte
// offsets the printer recorded, so that the cells of one column of a table
// start at the same display column, and the lines hanging from a padded line
// move right with it. Text never moves to another line, and a row gets fewer
// padded cells rather than passing the width when fewer would fit.
//
// The cells of one table that lie in one block (no empty line between them)
// form a group, aligned on its own; a row is the cells of a group on one
// output line. A strict table aligns each column across all its rows; a
// non-strict one aligns a column only within runs of rows whose cells in it
// lie at most `max_pad` columns apart, and a row that starts a new run in one
// column does so in every later column too. Trailing comments (column
// TRAILING) align across the whole group, after every other column.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace vemra_fmt::align {

inline constexpr uint64_t NO_LIMIT = std::numeric_limits<uint64_t>::max();

// Where an alignment cell starts in the printed text.
struct Cell {
  uint64_t table = 0;   // id of its table, counted from 1 as tables open
  uint64_t column = 0;  // its column; TRAILING for a trailing comment
  uint64_t block = 0;   // count of empty-line separations before it
  uint64_t line = 0;    // output line, from 0
  uint64_t offset = 0;  // byte offset in the text
  uint64_t col = 0;     // display column, in characters
  uint8_t strict = 0;   // 1 when its table is strict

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

// The text with its cells aligned. `continuations` must be sorted by line
// (stably, so in printing order among equal lines); `cells` in printing
// order. Offsets lie on character boundaries; without cells the text comes
// back unchanged.
std::string align(std::string text, std::vector<Cell> cells, std::span<const Continuation> continuations,
                  uint64_t width, uint64_t max_pad);

}  // namespace vemra_fmt::align
