// The rules by which the author's layout is read from where code stands:
// what a gap widened by hand is, when two rows line up a column, and which
// rows share their main column. The reader of runs (runs.hpp) applies them
// to the source; alignment applies the very same rules to its own output to
// know how the next pass will read it, so that the two cannot drift apart:
// output whose reading differs from the reading it was made from is what a
// second pass changes.
#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vemra_fmt/width.hpp"

namespace vemra_fmt::reading {

// A gap the author widened: two characters or more, or a tab.
inline bool widened(std::string_view gap) { return gap.size() >= 2 || gap == "\t"; }
// A gap the layout widened by `padding` spaces past the one space it
// prints there (`spaced`), or past none, where it glues the token to the one
// before it: the gap its author would have widened.
inline bool widened(uint64_t padding, bool spaced) { return spaced ? padding + 1 >= 2 : padding >= 1; }

// The display width of the indentation of the line of `text` that starts
// at `line` and holds `offset`, past a comma that leads the line, or an
// opening parenthesis set apart from what follows it, and the blanks after
// it: rows of a list written comma first stand at one indentation, the
// first one's after its bracket or none.
inline uint64_t lead(std::string_view text, size_t line, size_t offset) {
  const auto blank = [&](size_t k) {
    return k < offset && (text[k] == ' ' || text[k] == '\t' || text[k] == '\f' || text[k] == '\v');
  };
  size_t i = line;
  while (blank(i)) ++i;
  if (i < offset && (text[i] == ',' || (text[i] == '(' && blank(i + 1)))) {
    ++i;
    while (blank(i)) ++i;
  }
  return width::display(text.substr(line, i - line));
}

// The same for the line `at` (width::Lines::at of an offset on it): at
// once where no comma or parenthesis leads it.
inline uint64_t lead(std::string_view text, const width::Lines::Place& at, size_t offset) {
  return at.first == ',' || at.first == '(' ? lead(text, at.line, offset) : at.indent;
}

// Where a column of a row stands, on the row's first line.
struct Place {
  uint64_t column = 0;  // display column
  uint64_t indent = 0;  // display width of its line's indentation
  bool wide = false;    // reached across a widened gap
};

// Whether two rows one after the other line up a column: they have it at one
// display column and one indentation, and one of them reaches it across a
// widened gap (two rows that line up only by chance read as apart).
inline bool lined_up(const Place& above, const Place& below) {
  return above.column == below.column && above.indent == below.indent && (above.wide || below.wide);
}

// A token on a row's first line, as by_hand readings compare rows: where it
// starts, and its class (stop_class).
struct Stop {
  uint64_t column = 0, indent = 0;
  uint32_t row = 0;
  bool wide = false;  // reached across a widened gap
  char cls = 0;
  uint32_t column_of = 0;  // where alignment reads it: its table column
  // Of one reached across a widened gap, the display columns the gap adds
  // past the spacing the layout gives it (one blank, or none before a
  // token it glues on); 0 otherwise. It would stand at column - spare.
  uint64_t spare = 0;
  bool glued = false;  // the parenthesis of a macro call, which the layout glues on its name
};
// Words (names, keywords, numbers, macro usages) line up with words, an
// operator with an operator (`<=` under `==`), any other token with one
// that starts with the same character.
inline char stop_class(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (std::isalnum(c) || c == '_' || c == '$' || c == '`' || c == '\\' || c == '\'' || c >= 0x80) return 'w';
  if (std::string_view("=<>!&|^+-*/%~?").find(static_cast<char>(c)) != std::string_view::npos) return 'o';
  return static_cast<char>(c);
}
// Whether two rows one after the other line up a like token at one place,
// or one column off (an author's near miss), one of them across a widened
// gap: a gap widened to line up nothing with its neighbours is a stray one,
// as are gaps that leave the two where the layout's own spacing would have
// put them: a double blank one column off, or the same gap before the
// parentheses of two macro calls (`name (` in two rows).
// `stops` holds the rows' stops, each row's together in column order, the
// rows in order.
// With `padded`, only a token that stands apart from its like one where
// the layout's own spacing would put the two counts: lined up, they print
// padded.
inline constexpr uint64_t NEAR = 1;
bool rows_lined_up(std::span<const Stop> stops, bool padded = false);

// Which cells of one column (`places`, down the rows that have it, in
// order) the author lined up: two one after the other that line up
// (lined_up), and any other at the place of such a pair. Into `lined`, one
// flag per place. These alone set where the column of a table lined up by
// hand stands; the others join it where they stand left of it. Where
// every cell is lined up, the column lines up whole whatever they say:
// none is flagged. Whether any is.
bool lined_places(std::span<const Place> places, std::span<uint8_t> lined);

// Reads a column down the rows of a run, one row at a time: a row without
// the column leaves the rows around it neighbours.
class Column {
 public:
  // Adds the next row's place of the column, none where it has none;
  // whether it lines up with the row before that has it.
  bool add(const std::optional<Place>& place) {
    if (!place) return false;
    const bool together = previous_ && lined_up(*previous_, *place);
    previous_ = place;
    any_ = any_ || together;
    return together;
  }
  // Whether two rows of those added lined the column up.
  bool lined() const { return any_; }

 private:
  std::optional<Place> previous_;
  bool any_ = false;
};

// A token inside a value its author lined up with a like one of a row above
// or below, and the column of the cell it starts.
struct Operand {
  uint32_t offset = 0;
  uint16_t column = 0;
  friend bool operator==(const Operand&, const Operand&) = default;
};

// The sub-table of a row whose main column the author lined up with no
// other row's, where others share theirs.
inline constexpr uint16_t LONE = UINT16_MAX;

// The sub-tables of a run's rows, from the display columns of their main
// columns (`mains`, one per row that has its main column on its first line,
// in order), into `subs` (as many): rows that share a column, two of them
// one after the other, form a sub-table (one whose rows `wide` (as many)
// all says reach their column across padding takes in the row or
// sub-table right before or after it one column off), numbered from 1 in the order their
// first rows stand; any other row is LONE. Where no sub-table forms, or the
// run is not lined up by hand (`strict`), all the rows form one table,
// sub-table 1. Numbers past what a mark holds share the last one.
void sub_tables(std::span<const uint64_t> mains, std::span<const uint8_t> wide, bool strict, std::span<uint16_t> subs);

// A row of a port or parameter list, as the reading of groups across empty
// lines (groups_lined) needs it.
struct GroupRow {
  // An element that is no row of the list's table (a directive, an item of
  // another kind): it parts the groups around it. The other fields are
  // left out.
  bool apart = false;
  std::optional<Place> main;      // its main column, on its first line
  std::optional<uint64_t> value;  // the display column of its first value's `=`
  std::optional<uint64_t> type;   // of its type after keywords, on its first line
  // The anchors it reaches across a widened gap: its main column (MAIN),
  // its type after keywords (TYPE), its value's `=` (VALUE), the comment
  // trailing it (COMMENT), its packed dimensions set apart from its type
  // (DIMS).
  uint8_t wide = 0;
  bool blank_before = false;  // an empty line stands before it
  bool past_width = false;    // its first line is longer than the width
  // Its operator ends its line, its value below: it lines up with nothing,
  // and the rows around it are read as if it were not there.
  bool silent = false;
};
inline constexpr uint8_t MAIN = 1, TYPE = 2, VALUE = 4, COMMENT = 8, DIMS = 16;

// Whether the author lined up the groups of a port or parameter list, parted
// by empty lines, as one table: across some empty line the rows on either
// side share their main column (and the `=` of their values where both have
// one) or the column of their types after keywords, and the rows of one of the two groups all reach one anchor across a
// widened gap (a group lined up on its own has its widest row unpadded in
// each column, so groups that line up only by chance read as apart). A row
// past the width would leave the table on one pass and not the other: a
// list holding one keeps one table per group.
// With `every`, the author lined up every two groups so (the assignments
// of a body lined up as one table across each of its empty lines).
bool groups_lined(std::span<const GroupRow> rows, bool every = false);
// The rows after the empty lines across which the author lined up the
// groups on both sides, as groups_lined reads each: by index, ascending.
std::vector<size_t> joined_groups(std::span<const GroupRow> rows);

}  // namespace vemra_fmt::reading
