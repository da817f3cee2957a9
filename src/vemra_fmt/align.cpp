#include "vemra_fmt/align.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/reading.hpp"
#include "vemra_fmt/width.hpp"

namespace vemra_fmt::align {

namespace {

using Row = std::span<const Cell>;
using doc::Mark;
using MK = doc::Mark::Kind;

// Of a cell's mark: its column is a trailing comment's, the table's last.
bool trailing(const Mark& m) { return m.kind == MK::Trailing; }
// Of a cell's mark: its column lies inside values. Only a table read as
// lined up by hand has such columns.
bool operand(const Mark& m) { return m.kind == MK::Cell && m.column >= doc::column::OPERANDS; }

// What the line from a cell holds when it is only the bracket of a pattern
// or a concatenation that opens lines below it, or an operator whose value
// starts the next line: padded, it would stand far from the lines it opens.
enum class Opens : uint8_t {
  No,
  Bracket,   // the value of a member, `aw: '{`
  Operator,  // an assignment's operator and value, `assign a = '{`
  Ends,      // an assignment's operator, its value on the lines below
};

Opens opens_below(std::string_view rest) {
  const size_t n = rest.size();
  size_t i = 0;
  if (n > 1 && rest[0] == '<' && rest[1] == '=') i = 2;
  else if (n > 0 && rest[0] == '=') i = 1;
  else if (n == 0 || rest[0] != '\'') return Opens::No;  // most cells
  const Opens opens = i > 0 ? Opens::Operator : Opens::Bracket;
  while (i > 0 && i < n && rest[i] == ' ') ++i;
  if (opens == Opens::Operator && (i == n || rest[i] == '\n' || rest[i] == '\r')) return Opens::Ends;
  if (i + 1 < n && rest[i] == '\'' && rest[i + 1] == '{') i += 2;
  else if (opens == Opens::Operator && i < n && rest[i] == '{') i += 1;
  else return Opens::No;
  for (; i < n && rest[i] != '\n' && rest[i] != '\r'; ++i)
    if (rest[i] != ' ' && rest[i] != '\t') return Opens::No;
  return opens;
}

// Whether `rest` is a `begin` that ends its line, after its label and
// before a comment, if any.
bool begins_block(std::string_view rest) {
  if (!rest.starts_with("begin")) return false;
  size_t i = 5;
  const auto word = [&](size_t k) {
    return k < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[k])) || rest[k] == '_' || rest[k] == '$');
  };
  if (word(i)) return false;
  const auto blanks = [&] {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  };
  blanks();
  if (i < rest.size() && rest[i] == ':') {
    ++i;
    blanks();
    while (word(i)) ++i;
    blanks();
  }
  return i == rest.size() || rest[i] == '\n' || rest[i] == '\r' || rest.substr(i, 2) == "//";
}

// Whether the comment of a trailing cell at `offset` is a block comment on
// one line with code after it other than separators, `(2'b00 /*irqs*/),`:
// it trails no row, and padded it would stand apart from the code it is
// glued to.
bool code_after(std::string_view text, uint64_t offset) {
  size_t i = offset;
  while (i < text.size() && text[i] == ' ') ++i;
  if (text.substr(i, 2) != "/*") return false;
  const size_t end = text.find("*/", i + 2);
  if (end == std::string_view::npos || text.substr(i, end - i).find('\n') != std::string_view::npos) return false;
  for (i = end + 2; i < text.size() && (text[i] == ' ' || text[i] == ';' || text[i] == ','); ++i) {
  }
  return i < text.size() && text[i] != '\n' && text[i] != '\r' && text[i] != '/';
}

// Whether `rest`, which starts with a block comment, is an empty statement
// its comment names (`default: /* nothing */;`): the comment is the cell's
// text, and moves with its semicolon.
bool names_empty_statement(std::string_view rest) {
  const size_t end = rest.find("*/", 2);
  if (end == std::string_view::npos || rest.substr(0, end).find('\n') != std::string_view::npos) return false;
  size_t i = end + 2;
  while (i < rest.size() && rest[i] == ' ') ++i;
  return i < rest.size() && rest[i] == ';';
}

struct Insertion {
  uint64_t offset;
  uint64_t spaces;
};

// A cell of a row's main column, where the printer put it.
struct Placed {
  uint64_t table, line, offset, col;
};

// The printed text as alignment reads it.
struct Text {
  std::string_view text;
  std::span<const Continuation> continuations;  // sorted by line
  uint64_t width;
  uint64_t max_pad;
  // The rows whose first line was past the width as written: table and
  // line, sorted.
  std::span<const std::pair<uint64_t, uint64_t>> wide;
  // The first lines of the rows of every table (Mark::Kind::RowStart), by
  // table and line.
  std::span<const std::pair<uint64_t, uint64_t>> starts;
  // The tables with columns inside values (doc::column::OPERANDS), sorted.
  std::span<const uint64_t> operand_tables;
  // Per continuation: the width of its line, the width of its code before
  // the comment trailing it, and whether a comment starts it (all measured
  // once, as rows are fitted many times).
  std::span<const uint64_t> continuation_widths;
  std::span<const uint64_t> continuation_code;
  std::span<const uint8_t> continuation_comments;

  uint64_t width_of(const Continuation& c) const { return continuation_widths[&c - continuations.data()]; }
  uint64_t code_width_of(const Continuation& c) const { return continuation_code[&c - continuations.data()]; }
  bool comment_starts(const Continuation& c) const { return continuation_comments[&c - continuations.data()] != 0; }

  bool wide_as_written(const Cell& first) const {
    return std::binary_search(wide.begin(), wide.end(), std::pair(first.table, first.line));
  }

  // The continuations of the hanging layouts that started on `line`.
  std::span<const Continuation> later(uint64_t line) const {
    auto b = std::partition_point(continuations.begin(), continuations.end(),
                                  [&](const Continuation& c) { return c.line < line; });
    auto e = std::partition_point(b, continuations.end(), [&](const Continuation& c) { return c.line == line; });
    return {b, e};
  }

  // Whether the line from `offset` holds a comment first, after white space.
  bool comment_at(uint64_t offset) const {
    const size_t i = text.find_first_not_of(" \t", offset);
    return i != std::string_view::npos && text.substr(i, 2) == "//";
  }

  // Where the line that holds `offset` starts.
  size_t line_at(uint64_t offset) const {
    const size_t nl = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    return nl == std::string_view::npos ? 0 : nl + 1;
  }

  // Characters from `offset` to the end of its code on its line, before a
  // line comment that trails it: past a string's or an escaped name's `//`.
  uint64_t code_width_at(uint64_t offset) const {
    uint64_t n = 0, code = 0;
    for (size_t i = offset; i < text.size() && text[i] != '\n' && text[i] != '\r'; ++i) {
      const char ch = text[i];
      if (ch == '/' && i + 1 < text.size() && text[i + 1] == '/') return code;
      const size_t from = i;
      if (ch == '"') {
        for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i)
          if (text[i] == '\\') ++i;
      } else if (ch == '\\') {
        while (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\t' && text[i + 1] != '\n') ++i;
      }
      if (i >= text.size() || text[i] == '\n') return width_at(offset);
      for (size_t j = from; j <= i; ++j) n += vemra_text::utf8::is_boundary(text, j);
      if (ch != ' ' && ch != '\t') code = n;
    }
    return code;
  }

  // Characters from `offset` to the end of its line.
  uint64_t width_at(uint64_t offset) const {
    uint64_t n = 0;
    for (size_t i = offset; i < text.size() && text[i] != '\n' && text[i] != '\r'; ++i)
      n += vemra_text::utf8::is_boundary(text, i);
    return n;
  }
};

// Spaces a continuation moves when the cells of `row` before `k` get `pads`:
// those of the cells that start at or before where its layout started.
uint64_t moved(const Continuation& c, Row row, std::span<const uint64_t> pads, size_t k) {
  uint64_t sum = 0;
  for (size_t i = 0; i < k; ++i)
    if (row[i].offset <= c.origin) sum += pads[i];
  return std::min(c.limit, sum);
}

// How many leading cells of a row may be padded without the row or a line
// hanging from it passing the width. `end` is where the row's line ends as
// printed; `later`, the continuations hanging from it.
size_t fitting(Row row, std::span<const uint64_t> pads, const Text& t, uint64_t end,
               std::span<const Continuation> later) {
  const size_t n = row.size();
  // Without its own padding, the comment trailing a row stays one space
  // after the code. A line that fitted as written and fits as printed must
  // fit padded, its comment included: padding pushes no such line past the
  // width. Of a line past the width already, as printed or as written,
  // the code must: its comment passes the width wherever it goes.
  const bool comment = n >= 2 && trailing(row[n - 1].mark);
  const bool wide = comment && (end > t.width || t.wide_as_written(row[0]));
  const uint64_t code_end = wide ? row[n - 1].col : end;
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += pads[i];
  for (size_t k = n; k >= 1; sum -= pads[--k]) {
    const uint64_t reach = k == n && wide ? code_end + sum - pads[n - 1] : (k == n ? end : code_end) + sum;
    if (reach > t.width) continue;
    bool fits = std::all_of(later.begin(), later.end(), [&](const Continuation& c) {
      const uint64_t w = t.width_of(c);
      // A comment line already past the width passes it wherever it goes:
      // it keeps no row out of the table. Of another line past it, as of a
      // row, the code must fit.
      if (w > t.width && t.comment_starts(c)) return true;
      return (w > t.width ? t.code_width_of(c) : w) + moved(c, row, pads, k) <= t.width;
    });
    if (fits) return k;
  }
  return 0;
}

// Pads the rows of each group. Pads are kept per cell, by its index in the
// sorted list of all cells; the scratch lists are reused across groups.
//
// Every decision that reads the author's layout (whether a table was lined
// up by hand, in which sub-table a row stands, whether a column was lined
// up) must read the same in this output on the next pass, or a second pass
// changes the file. So a group settles in a state whose output reads as
// that state: each sub-table keeps two rows or more lined up, apart from
// the others by more than `max_pad`; a row outside every sub-table lies too
// far from them, or does not fit in the one it would join, and shares its
// place with no other such row; and a table lined up by hand, or in a
// column, that ends up with no padding there is laid out as the next pass
// will read it, as one that is not.
class Aligner {
 public:
  // A main mark the printer found: the row of a table that starts on a
  // line, its main column and its sub-table.
  struct Main {
    uint64_t table, line, column, sub;
    bool below_comment;
    // clang-tidy 14 reads the defaulted comparison as a literal 0.
    friend auto operator<=>(const Main&, const Main&) = default;  // NOLINT(modernize-use-nullptr)
  };

  Aligner(const Text& t, std::span<const Cell> cells, std::vector<Main> marks)
      : t_(t),
        cells_(cells),
        pads_(cells.size()),
        done_(cells.size()),
        marks_(std::move(marks)),
        lined_(cells.size()) {}

  // Aligns one group's rows.
  void table(std::span<const Row> all);
  // The same for rows that line up as one group, whatever their blocks.
  void one_group(std::span<const Row> all);
  // Rows lined up as one group that the output does not read so across
  // every empty line: each stretch the reader will keep whole lines up as
  // one, down to single blocks.
  void stretches(std::span<const Row> all, size_t from, size_t left_from);

  std::vector<Insertion> insertions;
  // The rows left out because they would pass the width once padded.
  std::vector<LeftOut> left;

 private:
  static constexpr uint64_t NONE = UINT64_MAX;
  // No column: a Row mark, which no cell has here.
  static constexpr Mark NO_COLUMN = Mark::row();
  static constexpr Mark SECOND_NAME = Mark::cell(doc::column::SECOND_NAME);
  static constexpr Mark VALUE = Mark::cell(doc::column::VALUE);
  static constexpr Mark DIMENSIONS = Mark::cell(doc::column::DIMENSIONS);
  static constexpr Mark TYPE = Mark::cell(doc::column::KEYWORDS);
  static constexpr Mark UNPACKED = Mark::cell(doc::column::UNPACKED);
  // The bucket of a cell whose row lines it up with every row that does.
  static constexpr uint64_t GLOBAL = UINT64_MAX - 1;

  std::span<uint64_t> pads(Row r) { return std::span(pads_).subspan(r.data() - cells_.data(), r.size()); }
  std::span<uint64_t> done(Row r) { return std::span(done_).subspan(r.data() - cells_.data(), r.size()); }
  // The cells a row must pad to fit: not its trailing comment, nor a second
  // name, which stays where it prints when its column would pass the width
  // (it is the row's last cell of code).
  static size_t code_cells(Row r) {
    return static_cast<size_t>(
        std::count_if(r.begin(), r.end(), [](const Cell& c) { return !trailing(c.mark) && c.mark != SECOND_NAME; }));
  }
  // The rows' main columns and sub-tables as marked, into main_, marked_
  // and single_.
  void read_marks();
  // The pads of the rows left in, for the state as it stands.
  void pad();
  // Where row r lines up the column: with every row (GLOBAL), in its
  // sub-table, or nowhere (0). A row whose main column is not lined up (its
  // cell not on the row's first line, or before a comment) reads as lined
  // up with no row on the next pass: its later cells stay as printed.
  [[gnu::always_inline]] uint64_t bucket(size_t r, const Mark& column) const {
    if (main_[r] == NO_COLUMN || column < main_[r]) return GLOBAL;
    if (column > main_[r] && at_main_[r] == NONE) return 0;
    return sub_[r];
  }
  // How far the line of row r moves when it hangs from an earlier row whose
  // cells are padded: 0 for a line that does not.
  uint64_t hanging_shift(size_t r);
  size_t fitting_cells(size_t r, std::span<const uint64_t> pads) const {
    return fitting(rows_[r], pads, t_, end_[r], later_[r]);
  }
  bool fits(size_t r) { return fitting_cells(r, pads(rows_[r])) >= code_cells(rows_[r]); }
  bool all_fit();
  bool over_max_pad();
  // Gives up column::VALUE where the author did not line it up
  // (TableReading::unpadded_values) and it would pad a cell more than
  // `max_pad`.
  bool give_up_value();
  // The column the trailing comments of rows [from, to) line up in (0 for
  // none); `crowded` where it would push one that fits where it stands
  // past the width.
  uint64_t comment_column(size_t from, size_t to, bool& crowded);
  // Settles the state of the group's rows, then pads them.
  void solve();
  // Notes the spaces row r wanted as it leaves its table or sub-table for
  // the width.
  void left_with(size_t r);
  // Gives up the last column of code of the group, where one is left
  // beside it: whether it did.
  bool drop_last_code_column();
  // Gives up the columns inside values (doc::column::OPERANDS), where any
  // is left: whether it did. `all_rows`: read from the rows' cells, before
  // the columns are.
  bool drop_operand_columns(bool all_rows = false);
  bool any_operand_column() const;
  // Whether a row with a column inside values left goes on below its line.
  bool operand_row_breaks() const;
  // Whether every line between the lines of the offsets `from` and `to`
  // holds a line comment alone.
  bool comment_lines_between(uint64_t from, uint64_t to) const;
  // Each a step of `solve`: true when it changed the state.
  bool dissolve();
  bool join();
  bool merge();
  // Whether sub-tables a and b stand one after the other, the later one
  // below a comment line: their author lined them up apart, and they stay
  // so.
  bool apart(uint64_t a, uint64_t b) const;
  void emit(Row row, size_t k);
  // The pads of a row left out: each cell before its main column reaches
  // its column's target while it can, until one lies past it.
  void toward_targets(size_t r);
  void emit_all();
  // Whether the output reads as lined up in `column` (the main one when
  // NO_COLUMN), as the reader reads a column (reading::Column).
  bool lined(const Mark& column);
  // Where row r has the column after padding, as the reader measures it;
  // none when it has no cell of it.
  std::optional<reading::Place> place_of(size_t r, const Mark& column);
  // Whether the output reads as lined up across its empty lines, as the
  // reader reads it (reading::groups_lined).
  bool lined_across();
  // Whether row r's line is past the width, as printed or as written.
  bool wide_row(size_t r) const { return end_[r] > t_.width || t_.wide_as_written(rows_[r][0]); }

  // How a table reads: lined up by hand or not, which columns, and in which
  // sub-table each row stands (0: none).
  struct Reading {
    bool strict = false, comments_only = false, lined_second = false, lined_main = false, lined_value = false,
         lined_names = false, lined_unpacked = false, single = true;
    std::vector<uint64_t> subs;
    // In a table lined up by hand, its cells lined up with one of the row
    // before or after (Cell::lined), by index in cells_, ascending.
    std::vector<uint32_t> lined;
  };
  // How the output reads on the next pass, into `out`; whether that is how
  // it was made.
  bool read(Reading& out);
  // Whether the output reads as lined up by hand, as the reader reads a
  // run (reading::rows_lined_up): a cell reached across a widened gap
  // stands at the place of its column in the row before or after.
  bool padding_lines_up();
  static bool same_tables(std::span<const uint64_t> a, std::span<const uint64_t> b);
  Reading reading_;

  const Text& t_;
  std::span<const Cell> cells_;
  std::vector<uint64_t> pads_;  // as computed
  std::vector<uint64_t> done_;  // as inserted
  std::vector<Main> marks_;     // sorted

  // The group, and per row of it:
  std::span<const Row> rows_;
  std::vector<uint64_t> end_;                         // where its first line ends as printed
  std::vector<uint64_t> tail_;                        // the width of its last cell to the end of its line
  std::vector<std::span<const Continuation>> later_;  // the lines hanging from it
  std::vector<Mark> main_;                            // its main column; NO_COLUMN for none
  std::vector<uint64_t> sub_;                         // its sub-table, from 1; 0 for none
  std::vector<uint64_t> marked_;                      // its sub-table as marked
  std::vector<uint8_t> marked_row_;                   // it has a main mark of its own
  std::vector<uint8_t> below_comment_;                // it starts a sub-table below a comment line
  bool any_below_comment_ = false;                    // some row does (most groups have none)
  std::vector<uint8_t> on_first_line_;                // and its main column on its first line
  std::vector<uint8_t> out_;                          // left out: it fits in no column from its main one on
  std::vector<uint64_t> out_pad_;                     // the spaces its code wanted when it left
  std::vector<uint64_t> shift_;                       // spaces given to its earlier cells
  std::vector<uint64_t> at_main_;                     // where its main cell stands before padding; NONE without one
  std::vector<uint64_t> main_pad_;
  std::vector<std::pair<uint64_t, uint64_t>> comments_;  // pad: where each comment stands, and its row's tail
  std::vector<uint8_t> out_of_width_;                    // its comment stays after its code
  // Every line hanging from a row of the group: where it starts, the row,
  // and its continuation; by start, then row, then printing order.
  struct Hang {
    uint64_t start;
    size_t row;
    const Continuation* continuation;
  };
  std::vector<Hang> hangs_;
  // Per column, ascending: the column and the target of the rows that line
  // it up with every row.
  std::vector<Mark> columns_;
  std::vector<uint64_t> targets_;
  // The trailing-comment column of each row's block.
  std::vector<uint64_t> comment_target_;
  // Per sub-table: its target in the column being padded, and in its main
  // column.
  std::vector<uint64_t> bucket_target_, main_target_;
  // The cells of the column being padded, in row order: its bucket's
  // index, where the cell stands, and whether its author lined it up
  // (Cell::lined).
  struct Entry {
    uint64_t bucket, at;
    bool lined;
    size_t row;
  };
  std::vector<Entry> entries_;
  // Per bucket index: the target its lined cells set, NONE where the
  // column lines up all its cells.
  std::vector<uint64_t> hand_target_;
  // Whether no row with a cell of a column that lines up is left out.
  bool none_left_out() const {
    for (size_t r = 0; r < rows_.size(); ++r)
      if (out_[r])
        for (const Cell& c : rows_[r])
          if (!trailing(c.mark) && std::binary_search(columns_.begin(), columns_.end(), c.mark)) return false;
    return true;
  }
  // Sets hand_target_ and bucket_target_ of the `buckets` buckets of
  // entries_ whose author lined some cells up: their target is the
  // farthest of those, and that of any cell the next pass would read as
  // lined up with them (one column past it). Where the others joining
  // them leave no two neighbouring rows lined up across padding, the next
  // pass would read none lined up: every cell joins, as in any strict
  // table.
  void hand_targets(size_t buckets, bool grows);
  // Whether a cell of bucket b stands at `target` unpadded, and two cells
  // one after the other line up there, one padded to it: the next pass
  // reads the cells there as lined up (reading::lined_places), and the
  // target where it is.
  bool anchored(uint64_t b, uint64_t target) const;
  // The columns whose cells lined up by hand set where they stand: the
  // value's `=`, packed dimensions, second names, unpacked dimensions, and
  // the rows' main columns (main_marks_, sorted).
  std::vector<Mark> main_marks_;
  static bool hand_column_kind(const Mark& column) {
    return column == VALUE || column == DIMENSIONS || column == SECOND_NAME || column == UNPACKED;
  }
  bool hand_column(const Mark& column) const {
    return hand_column_kind(column) || std::binary_search(main_marks_.begin(), main_marks_.end(), column);
  }
  // The cells of those columns the output lines up (reading::lined_places),
  // into `out` by index in cells_, ascending.
  void hand_lined(std::vector<uint32_t>& out);
  std::vector<reading::Place> places_;  // scratch
  std::vector<uint32_t> place_cells_;   // scratch
  std::vector<uint8_t> place_lined_;    // scratch

  // The table is strict where its author lined it up (TableReading::by_hand).
  bool by_hand_ = false;
  // TableReading::unpadded_values.
  bool unpadded_values_ = false;
  // TableReading::chain_rows.
  bool chain_rows_ = false;
  // The group has cells of columns inside values.
  bool operands_ = false;
  // Its cells lined up by hand set their columns (hand_targets), and so
  // moved some column left of where it would stand whole.
  bool hand_ = false, hand_moved_ = false;
  // Whether the output, read as `next`, lines up as it stands under the
  // cells it reads as lined up: each column of code stands at one place,
  // and where some of its cells read as lined up, one of them unpadded.
  bool hand_reads_same(const Reading& next);
  // Per cell of cells_: lined up by hand, as the table's reading being
  // made has it (Reading::lined).
  std::vector<uint8_t> lined_;
  bool lined(const Cell& c) const { return lined_[&c - cells_.data()] != 0; }
  std::vector<std::pair<uint64_t, size_t>> order_;  // scratch
  std::vector<uint64_t> scratch_;
  std::vector<size_t> main_rows_;              // scratch: the rows with a main column on their first line
  std::vector<uint16_t> main_subs_;            // and their sub-tables
  std::vector<uint8_t> main_wide_;             // and whether padding reaches them
  std::vector<uint64_t> indent_;               // per row: the indentation of its first line
  std::vector<uint64_t> lead_;                 // and that past a leading comma (reading::lead)
  std::vector<reading::GroupRow> group_rows_;  // scratch
  std::vector<reading::Stop> stops_;           // scratch
  std::vector<uint8_t> fit_;
  bool strict_ = false, comments_only_ = false;
  // Some padding passed `max_pad` while not strict: only then does being
  // strict change a decision.
  bool max_pad_hit_ = false;
  // The rows form one table (with the rows that left it), not sub-tables.
  bool single_ = true;
  // A column whose cells are not padded; NO_COLUMN for none.
  Mark dropped_ = NO_COLUMN;
  // Likewise the column of values, which lines up only where it reads so.
  Mark dropped_value_ = NO_COLUMN;
  Mark dropped_names_ = NO_COLUMN;
  Mark dropped_unpacked_ = NO_COLUMN;
  // Columns given up as no row fits with them (drop_last_code_column),
  // sorted.
  std::vector<Mark> given_up_;
};

void Aligner::read_marks() {
  const size_t n = rows_.size();
  main_.assign(n, NO_COLUMN);
  marked_.assign(n, 0);
  marked_row_.assign(n, 0);
  below_comment_.assign(n, 0);
  any_below_comment_ = false;
  on_first_line_.assign(n, 0);
  bool apart = false;  // a row in another sub-table than the first, or in none
  for (size_t r = 0; r < n; ++r) {
    const Cell& c = rows_[r][0];
    auto it = std::lower_bound(marks_.begin(), marks_.end(), Main{c.table, c.line, 0, 0, false});
    if (it == marks_.end() || it->table != c.table || it->line != c.line) continue;
    marked_row_[r] = 1;
    main_[r] = Mark::cell(static_cast<uint16_t>(it->column));
    marked_[r] = it->sub;
    below_comment_[r] = it->below_comment;
    any_below_comment_ = any_below_comment_ || it->below_comment;
    on_first_line_[r] = it->sub != 0;
    apart = apart || it->sub > 1;
  }
  main_marks_.clear();
  for (const Mark& m : main_)
    if (m != NO_COLUMN && std::find(main_marks_.begin(), main_marks_.end(), m) == main_marks_.end())
      main_marks_.push_back(m);
  if (main_marks_.size() > 1) std::sort(main_marks_.begin(), main_marks_.end());
  // Where no two rows share their main column, the rows form one table.
  single_ = !apart;
  for (uint64_t& m : marked_)
    if (m == doc::LONE) m = single_ ? 1 : 0;
}

void Aligner::pad() {
  const size_t n = rows_.size();
  columns_.clear();
  // A table has few columns and many cells: each column is taken once.
  for (size_t r = 0; r < n; ++r)
    for (const Cell& c : rows_[r])
      if (c.mark != dropped_ && c.mark != dropped_value_ && c.mark != dropped_names_ && c.mark != dropped_unpacked_ &&
          std::find(columns_.begin(), columns_.end(), c.mark) == columns_.end() &&
          std::find(given_up_.begin(), given_up_.end(), c.mark) == given_up_.end())
        columns_.push_back(c.mark);
  std::sort(columns_.begin(), columns_.end());
  targets_.assign(columns_.size(), 0);
  comment_target_.assign(n, 0);
  shift_.assign(n, 0);
  at_main_.assign(n, NONE);
  main_pad_.assign(n, 0);
  out_of_width_.assign(n, 0);
  uint64_t subs = 0;
  for (size_t r = 0; r < n; ++r) {
    std::fill_n(pads(rows_[r]).begin(), rows_[r].size(), 0);
    subs = std::max(subs, sub_[r]);
  }
  main_target_.assign(subs + 1, NONE);
  // The first cell of row r in the column; for comments, the one that ends
  // the row (a comment inside it, before code, lines up with nothing).
  auto cell = [&](size_t r, const Mark& column) -> std::optional<size_t> {
    if (out_[r]) return std::nullopt;
    if (trailing(column)) return trailing(rows_[r].back().mark) ? std::optional(rows_[r].size() - 1) : std::nullopt;
    for (size_t i = 0; i < rows_[r].size(); ++i)
      if (rows_[r][i].mark == column) return i;
    return std::nullopt;
  };
  for (size_t j = 0; j < columns_.size(); ++j) {
    const Mark column = columns_[j];
    const bool code = !trailing(column);
    if (comments_only_ && code) continue;
    if (code) {
      // Each bucket lines up on its own: the rows that line the column up
      // with every row, and each sub-table; a row in none keeps its place.
      bucket_target_.assign(subs + 2, NONE);
      auto index = [&](uint64_t b) { return b == GLOBAL ? subs + 1 : b; };
      auto slot = [&](uint64_t b) -> uint64_t& { return bucket_target_[index(b)]; };
      entries_.clear();
      const bool hand = hand_ && hand_column(column);
      for (size_t r = 0; r < n; ++r)
        if (std::optional<size_t> i = cell(r, column)) {
          const uint64_t at = rows_[r][*i].col + shift_[r];
          if (column == main_[r]) at_main_[r] = at;
          const uint64_t b = bucket(r, column);
          if (b == 0) continue;
          uint64_t& t = slot(b);
          t = t == NONE ? at : std::max(t, at);
          if (hand) entries_.push_back({index(b), at, lined(rows_[r][*i]), r});
        }
      // In a table lined up by hand, the cells its author lined up set the
      // column; the others join them where they stand left of it.
      if (hand) {
        hand_target_.assign(subs + 2, NONE);
        hand_targets(subs + 2, column == VALUE);
      }
      targets_[j] = slot(GLOBAL) == NONE ? 0 : slot(GLOBAL);
      for (size_t r = 0; r < n; ++r)
        if (std::optional<size_t> i = cell(r, column)) {
          const uint64_t b = bucket(r, column);
          if (b == 0) continue;
          const uint64_t at = rows_[r][*i].col + shift_[r];
          if (hand) {
            const uint64_t h = hand_target_[index(b)];
            // A cell farther right than the column keeps its place.
            if (h != NONE && at > h) continue;
          }
          const uint64_t p = slot(b) - at;
          pads(rows_[r])[*i] = p;
          shift_[r] += p;
          if (column == main_[r]) {
            main_pad_[r] = p;
            if (b != GLOBAL) main_target_[b] = slot(b);
          }
        }
      continue;
    }
    if (chain_rows_ && !any_operand_column()) continue;
    // A comment ending a later line of a row moves as far as that line
    // hangs from the row's padded first line.
    for (size_t r = 0; r < n; ++r)
      if (!out_[r]) shift_[r] += hanging_shift(r);
    // A trailing comment lines up where it stays within the width; one that
    // cannot stays one space after its code, and the others line up
    // without it. One whose line is past the width already, as printed or
    // as written, passes it wherever it goes: it joins the column the
    // others set. A table lined up across empty lines lines its comments up
    // in one column where each fits there, else in one per block.
    bool crowded = false;
    uint64_t target = comment_column(0, n, crowded);
    comment_target_.assign(n, target);
    if (crowded && rows_[0][0].block != rows_[n - 1][0].block) {
      for (size_t b = 0; b < n;) {
        size_t e = b + 1;
        while (e < n && rows_[e][0].block == rows_[b][0].block) ++e;
        bool ignored = false;
        std::fill(comment_target_.begin() + static_cast<std::ptrdiff_t>(b),
                  comment_target_.begin() + static_cast<std::ptrdiff_t>(e), comment_column(b, e, ignored));
        b = e;
      }
    }
    targets_[j] = target;
    for (size_t r = 0; r < n; ++r)
      if (!out_[r] && trailing(rows_[r].back().mark)) {
        const size_t i = rows_[r].size() - 1;
        const uint64_t at = rows_[r][i].col + shift_[r], t = comment_target_[r];
        if (t + tail_[r] > t_.width && !wide_row(r)) out_of_width_[r] = 1;
        if (out_of_width_[r] || at > t) continue;
        pads(rows_[r])[i] = t - at;
        shift_[r] += t - at;
      }
  }
}

uint64_t Aligner::comment_column(size_t from, size_t to, bool& crowded) {
  std::optional<uint64_t> target;
  comments_.clear();
  bool passing_lined = false;
  for (size_t r = from; r < to; ++r) {
    if (out_[r] || !trailing(rows_[r].back().mark)) continue;
    const uint64_t at = rows_[r].back().col + shift_[r];
    if (at + tail_[r] > t_.width) {
      const bool wide = wide_row(r);
      if (!wide) out_of_width_[r] = 1;
      passing_lined = passing_lined || (wide && rows_[r].back().lined);
      continue;
    }
    target = std::max(target.value_or(0), at);
    comments_.emplace_back(at, tail_[r]);
  }
  // A comment that passes the width where it stands, after code on a line
  // past the width already (as printed or as written), passes it wherever
  // it goes: where its author lined it up with a neighbour's, it sets the
  // column, if every other comment then lines up there within the width or
  // passes it as well. Only where each row of the table stays in it on one
  // line, so that the column comes out whole and the next pass reads it
  // lined up.
  if (target && passing_lined) {
    uint64_t farthest = 0, rightmost = 0;
    bool whole = true;
    for (size_t r = from; r < to && whole; ++r) {
      if (!trailing(rows_[r].back().mark)) continue;
      const Cell& comment = rows_[r].back();
      const uint64_t at = comment.col + shift_[r];
      whole =
          !out_[r] && rows_[r].size() >= 2 && later_[r].empty() && comment.line == rows_[r][0].line && at <= t_.width;
      rightmost = std::max(rightmost, at);
      if (at + tail_[r] > t_.width && wide_row(r) && comment.lined) farthest = std::max(farthest, at);
    }
    if (whole && farthest > *target && farthest == rightmost) {
      bool others_fit = true;
      for (size_t r = from; r < to && others_fit; ++r)
        if (trailing(rows_[r].back().mark) && !wide_row(r)) others_fit = farthest + tail_[r] <= t_.width;
      if (others_fit) return farthest;
    }
  }
  for (const auto& [at, tail] : comments_) crowded = crowded || *target + tail > t_.width;
  if (crowded) {
    // Where the farthest comment would push others past the width, the
    // column stands where it lines up the most of them; those past it
    // stay after their code.
    size_t best = 0;
    for (const auto& candidate : comments_) {
      const uint64_t t = candidate.first;
      size_t count = 0;
      for (const auto& [at, tail] : comments_) count += at <= t && t + tail <= t_.width;
      if (count > best || (count == best && t > *target)) {
        best = count;
        target = t;
      }
    }
  }
  return target.value_or(0);
}

uint64_t Aligner::hanging_shift(size_t r) {
  const std::string_view text = t_.text;
  const uint64_t offset = rows_[r][0].offset;
  const size_t nl = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const uint64_t start = nl == std::string_view::npos ? 0 : nl + 1;
  // The first row before it, in the table, from which a line starting
  // there hangs.
  auto h = std::lower_bound(hangs_.begin(), hangs_.end(), Hang{start, 0, nullptr},
                            [](const Hang& a, const Hang& b) { return a.start < b.start; });
  for (; h != hangs_.end() && h->start == start; ++h) {
    const size_t o = h->row;
    const Continuation& c = *h->continuation;
    if (o == r || out_[o] || rows_[o][0].line >= rows_[r][0].line) continue;
    std::span<const uint64_t> p = pads(rows_[o]);
    uint64_t sum = 0;
    for (size_t i = 0; i < rows_[o].size(); ++i)
      if (!trailing(rows_[o][i].mark) && rows_[o][i].offset <= c.origin) sum += p[i];
    return std::min(c.limit, sum);
  }
  return 0;
}

bool Aligner::all_fit() {
  for (size_t r = 0; r < rows_.size(); ++r)
    if (!out_[r] && !fits(r)) return false;
  return true;
}

bool Aligner::over_max_pad() {
  if (strict_ || comments_only_) return false;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (out_[r]) continue;
    std::span<const uint64_t> p = pads(rows_[r]);
    for (size_t i = 0; i < rows_[r].size(); ++i)
      if (!trailing(rows_[r][i].mark) && p[i] > t_.max_pad) return max_pad_hit_ = true;
  }
  return false;
}

bool Aligner::give_up_value() {
  if (!strict_ || !by_hand_ || !unpadded_values_ || std::binary_search(given_up_.begin(), given_up_.end(), VALUE))
    return false;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (out_[r]) continue;
    const std::span<const uint64_t> p = pads(rows_[r]);
    for (size_t i = 0; i < rows_[r].size(); ++i)
      if (rows_[r][i].mark == VALUE && p[i] > t_.max_pad) {
        given_up_.insert(std::upper_bound(given_up_.begin(), given_up_.end(), VALUE), VALUE);
        return true;
      }
  }
  return false;
}

bool Aligner::drop_last_code_column() {
  // columns_ is sorted, the trailing comments last: the last code column
  // before them, where another code column stays.
  size_t code = 0;
  for (const Mark& c : columns_) code += !trailing(c);
  if (code < 2) return false;
  const Mark last = columns_[code - 1];
  given_up_.insert(std::upper_bound(given_up_.begin(), given_up_.end(), last), last);
  return true;
}

bool Aligner::any_operand_column() const {
  if (!operands_) return false;
  // Sorted: the trailing comments last, then the columns inside values.
  for (size_t j = columns_.size(); j-- > 0;)
    if (!trailing(columns_[j])) return operand(columns_[j]);
  return false;
}

bool Aligner::comment_lines_between(uint64_t from, uint64_t to) const {
  const std::string_view text = t_.text;
  size_t line = text.find('\n', from);
  const size_t last = text.rfind('\n', to == 0 ? 0 : to - 1);
  if (line == std::string_view::npos || last == std::string_view::npos) return false;
  // Each whole line between the two rows holds a line comment alone.
  while (line < last) {
    const size_t start = line + 1;
    const size_t code = text.find_first_not_of(" \t", start);
    if (code == std::string_view::npos || text.compare(code, 2, "//") != 0) return false;
    line = text.find('\n', start);
  }
  return true;
}

bool Aligner::operand_row_breaks() const {
  for (size_t r = 0; r < rows_.size(); ++r) {
    // Its value goes on below: padded, its gaps would read as a chain its
    // author lined up.
    // An empty line before the next row (a table across its groups) breaks
    // nothing: then only the lines hanging from it tell.
    // Nor do comment lines before the next row.
    const bool breaks = r + 1 < rows_.size() && rows_[r + 1][0].block == rows_[r][0].block
                            ? rows_[r + 1][0].line > rows_[r][0].line + 1 &&
                                  !comment_lines_between(rows_[r][0].offset, rows_[r + 1][0].offset)
                            : !later_[r].empty();
    if (breaks && std::any_of(rows_[r].begin(), rows_[r].end(), [&](const Cell& c) {
          return operand(c.mark) && !std::binary_search(given_up_.begin(), given_up_.end(), c.mark);
        }))
      return true;
  }
  return false;
}

bool Aligner::drop_operand_columns(bool all_rows) {
  bool any = false;
  const auto drop = [&](const Mark& c) {
    if (!operand(c) || std::binary_search(given_up_.begin(), given_up_.end(), c)) return;
    given_up_.insert(std::upper_bound(given_up_.begin(), given_up_.end(), c), c);
    any = true;
  };
  if (all_rows) {
    for (const Row& row : rows_)
      for (const Cell& c : row) drop(c.mark);
  } else {
    for (const Mark& c : columns_) drop(c);
  }
  return any;
}

bool Aligner::dissolve() {
  if (single_) return false;
  // A sub-table reads as one on the next pass only with two rows or more
  // at its main column.
  const size_t n = rows_.size();
  std::vector<uint64_t>& count = scratch_;
  count.assign(main_target_.size(), 0);
  for (size_t r = 0; r < n; ++r)
    if (!out_[r] && sub_[r] != 0 && at_main_[r] != NONE) ++count[sub_[r]];
  bool changed = false, any = false;
  for (size_t r = 0; r < n; ++r) {
    if (sub_[r] == 0) continue;
    if (count[sub_[r]] < 2) {
      sub_[r] = 0;
      changed = true;
    } else {
      any = true;
    }
  }
  // With no sub-table left, the next pass reads all the rows as one table.
  if (changed && !any) {
    single_ = true;
    for (size_t r = 0; r < n; ++r) sub_[r] = on_first_line_[r];
    out_.assign(n, 0);
  }
  return changed;
}

bool Aligner::join() {
  // A row outside every sub-table joins the nearest one within `max_pad`
  // of it, or, left of them all, the nearest to its right; where it and
  // the sub-table's rows still fit. Rows outside them at one place read as
  // a sub-table of their own on the next pass: they become one.
  order_.clear();
  for (size_t r = 0; r < rows_.size(); ++r)
    if (!out_[r] && sub_[r] == 0 && at_main_[r] != NONE) order_.emplace_back(at_main_[r], r);
  std::sort(order_.begin(), order_.end());
  auto accept = [&] {
    pad();
    return all_fit() && !over_max_pad();
  };
  for (size_t o = 0; o < order_.size(); ++o) {
    const auto [at, r] = order_[o];
    uint64_t best = 0, distance = NONE, right = 0, right_distance = NONE;
    bool left = false;
    for (uint64_t k = 1; k < main_target_.size(); ++k) {
      const uint64_t t = main_target_[k];
      if (t == NONE) continue;
      left = left || t <= at;
      const uint64_t d = at > t ? at - t : t - at;
      if (d <= t_.max_pad && d < distance) {
        best = k;
        distance = d;
      }
      if (t > at && t - at < right_distance) {
        right = k;
        right_distance = t - at;
      }
    }
    if (best == 0 && !left) best = right;
    if (best != 0) {
      sub_[r] = best;
      if (accept()) return true;
      sub_[r] = 0;
      pad();
    }
    if ((o > 0 && order_[o - 1].first == at) || o + 1 == order_.size() || order_[o + 1].first != at) continue;
    uint64_t fresh = main_target_.size();
    for (size_t p = o; p < order_.size() && order_[p].first == at; ++p) sub_[order_[p].second] = fresh;
    if (accept()) return true;
    for (size_t p = o; p < order_.size() && order_[p].first == at; ++p) sub_[order_[p].second] = 0;
    pad();
  }
  return false;
}

bool Aligner::merge() {
  // Sub-tables whose columns lie within `max_pad` of each other line up as
  // one, where their rows still fit.
  order_.clear();
  for (uint64_t k = 1; k < main_target_.size(); ++k)
    if (main_target_[k] != NONE) order_.emplace_back(main_target_[k], k);
  std::sort(order_.begin(), order_.end());
  std::vector<size_t> moved;
  for (size_t i = 0; i + 1 < order_.size(); ++i) {
    if (order_[i + 1].first - order_[i].first > t_.max_pad) continue;
    const uint64_t into = order_[i].second, from = order_[i + 1].second;
    if (apart(into, from)) continue;
    moved.clear();
    for (size_t r = 0; r < rows_.size(); ++r)
      if (sub_[r] == from) {
        sub_[r] = into;
        moved.push_back(r);
      }
    pad();
    if (all_fit() && !over_max_pad()) return true;
    for (size_t r : moved) sub_[r] = from;
    pad();
  }
  return false;
}

bool Aligner::apart(uint64_t a, uint64_t b) const {
  if (!any_below_comment_) return false;
  size_t first_a = SIZE_MAX, last_a = 0, first_b = SIZE_MAX, last_b = 0;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (sub_[r] == a) {
      first_a = std::min(first_a, r);
      last_a = r;
    } else if (sub_[r] == b) {
      first_b = std::min(first_b, r);
      last_b = r;
    }
  }
  if (first_a == SIZE_MAX || first_b == SIZE_MAX) return false;
  const size_t later = last_a < first_b ? first_b : last_b < first_a ? first_a : SIZE_MAX;
  return later != SIZE_MAX && below_comment_[later];
}

void Aligner::solve() {
  // Each step leaves rows or sub-tables, or joins them, never both ways
  // for one row; the bound only guards against a cycle.
  const size_t limit = 4 * rows_.size() + 16;
  for (size_t round = 0; round < limit; ++round) {
    pad();
    if (over_max_pad()) {
      comments_only_ = true;
      continue;
    }
    // A table lined up by hand lines up whatever the padding the columns
    // its author lined up; `=` its author left one blank after their names
    // line up as in a table lined up by rule: not where one would move
    // more than `max_pad`.
    if (give_up_value()) continue;
    // Columns inside values go first: kept by some rows only, they would
    // read as ragged.
    if (any_operand_column() && (!all_fit() || operand_row_breaks()) && drop_operand_columns()) continue;
    std::vector<uint8_t>& fit = fit_;
    fit.assign(rows_.size(), 1);
    size_t kept = 0, failing = 0;
    bool freed = false;
    for (size_t r = 0; r < rows_.size(); ++r) {
      if (out_[r]) continue;
      ++kept;
      fit[r] = fits(r);
      if (fit[r]) continue;
      ++failing;
      // A row of a sub-table that does not fit leaves it first.
      if (sub_[r] != 0 && at_main_[r] != NONE) {
        sub_[r] = 0;
        freed = true;
        left_with(r);
      }
    }
    if (freed) continue;
    if (failing) {
      // When no row fits, the last column of code is given up, as a row
      // that fits without it may then line up the others; with none left
      // to give up, each pads what it can. Else the rows that fit line up
      // again without the others.
      if (failing == kept) {
        if (!drop_last_code_column()) break;
        continue;
      }
      for (size_t r = 0; r < rows_.size(); ++r) {
        if (out_[r] || fit[r]) continue;
        out_[r] = 1;
        left_with(r);
      }
      continue;
    }
    if (dissolve() || join() || merge()) continue;
    break;
  }
}
void Aligner::emit(Row row, size_t k) {
  std::span<const uint64_t> p = pads(row);
  std::span<uint64_t> d = done(row);
  for (const Continuation& c : t_.later(row[0].line)) insertions.push_back({c.start, moved(c, row, p, k)});
  for (size_t i = 0; i < row.size(); ++i) {
    d[i] = i < k ? p[i] : 0;
    if (i < k) insertions.push_back({row[i].offset, p[i]});
  }
}

void Aligner::toward_targets(size_t r) {
  const Row row = rows_[r];
  std::span<uint64_t> p = pads(row);
  std::fill(p.begin(), p.end(), 0);
  uint64_t shift = 0;
  for (size_t j = 0; j < columns_.size(); ++j) {
    // From its main column on, the row keeps its cells as printed; its
    // comment lines up below, on its own.
    if (trailing(columns_[j]) || (main_[r] != NO_COLUMN && columns_[j] >= main_[r])) return;
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i].mark != columns_[j]) continue;
      const uint64_t at = row[i].col + shift;
      // Lined up with nothing, or already past its column: the rest of the
      // row stays as printed.
      if (targets_[j] == 0 || at > targets_[j]) return;
      p[i] = targets_[j] - at;
      shift += p[i];
      break;
    }
  }
}

void Aligner::hand_targets(size_t buckets, bool grows) {
  for (size_t b = 0; b < buckets; ++b) {
    // The next pass reads as lined up the cells at the target where two
    // neighbouring rows line up, one padded to it: the target stands where
    // such a cell stood unpadded. Else the farthest cells keep their
    // place, and the target is read again from the cells left of them.
    uint64_t limit = NONE;
    for (;;) {
      uint64_t target = NONE;
      for (const Entry& e : entries_)
        if (e.bucket == b && e.lined && e.at < limit) target = target == NONE ? e.at : std::max(target, e.at);
      if (target == NONE) break;
      const uint64_t farthest = target;
      // A cell one column past the target reads as lined up with it: it
      // moves the target, as does then one past it.
      scratch_.clear();
      for (const Entry& e : entries_)
        if (e.bucket == b && e.at > target && e.at < limit) scratch_.push_back(e.at);
      std::sort(scratch_.begin(), scratch_.end());
      for (const uint64_t at : scratch_)
        if (at <= target + reading::NEAR) target = at;
      if (anchored(b, target)) {
        // Where every cell past the column stands within `max_pad` of it,
        // the farthest moves it there, unless a row padded to it would no
        // longer fit: a row longer than its author's column joins it rather
        // than sticking out of it. Only all of them together, so that the
        // next pass finds none past the column.
        if (grows) {
          uint64_t farthest_past = target;
          bool near_all = true;
          for (const Entry& e : entries_)
            if (e.bucket == b && e.at > target) {
              near_all = near_all && e.at - target <= t_.max_pad;
              farthest_past = std::max(farthest_past, e.at);
            }
          const uint64_t at = farthest_past;
          if (near_all && at > target && std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
                return e.bucket != b || end_[e.row] + shift_[e.row] + (at - e.at) <= t_.width;
              }))
            target = at;
        }
        hand_target_[b] = target;
        hand_moved_ = hand_moved_ || target != bucket_target_[b];
        bucket_target_[b] = target;
        break;
      }
      limit = farthest;
    }
  }
}

bool Aligner::anchored(uint64_t b, uint64_t target) const {
  bool at = false, pair = false;
  const Entry* above = nullptr;
  for (const Entry& e : entries_) {
    if (e.bucket != b) continue;
    at = at || e.at == target;
    if (above && above->at <= target && e.at <= target && (above->at < target || e.at < target)) pair = true;
    above = &e;
  }
  return at && pair;
}

void Aligner::left_with(size_t r) {
  const Row row = rows_[r];
  const std::span<const uint64_t> p = pads(row);
  out_pad_[r] = 0;
  for (size_t i = 0; i < row.size(); ++i)
    if (!trailing(row[i].mark)) out_pad_[r] += p[i];
}

void Aligner::emit_all() {
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (out_[r]) continue;
    emit(rows_[r], fitting_cells(r, pads(rows_[r])));
    if (out_pad_[r]) left.push_back({rows_[r][0].table, rows_[r][0].line, out_pad_[r]});
  }
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (!out_[r]) continue;
    const Row row = rows_[r];
    if (out_pad_[r]) left.push_back({row[0].table, row[0].line, out_pad_[r]});
    toward_targets(r);
    size_t k = fitting_cells(r, pads(row));
    // A row whose code cannot line up still lines up the comment that
    // trails it, when that fits.
    if (k < row.size() && trailing(row.back().mark) && !columns_.empty() && trailing(columns_.back()) &&
        comment_target_[r] >= row.back().col) {
      std::span<uint64_t> p = pads(row);
      std::fill(p.begin(), p.end(), 0);
      p.back() = comment_target_[r] - row.back().col;
      if (fitting_cells(r, p) == row.size()) k = row.size();
      else toward_targets(r);
    }
    emit(row, k);
  }
}

bool Aligner::lined_across() {
  // The rows as the reader will read them, each where it ends up, also one
  // left out of the table.
  std::vector<reading::GroupRow>& rows = group_rows_;
  rows.assign(rows_.size(), {});
  for (size_t r = 0; r < rows_.size(); ++r) {
    reading::GroupRow& g = rows[r];
    // A row without a main column reads by its first cell.
    Mark main = main_[r];
    for (size_t i = 0; main == NO_COLUMN && i < rows_[r].size(); ++i)
      if (!trailing(rows_[r][i].mark)) main = rows_[r][i].mark;
    if (main != NO_COLUMN) g.main = place_of(r, main);
    if (std::optional<reading::Place> v = place_of(r, VALUE)) g.value = v->column;
    auto wide = [&](const Mark& column, uint8_t bit) {
      std::optional<reading::Place> p = place_of(r, column);
      if (p && p->wide) g.wide |= bit;
    };
    if (g.main && g.main->wide) g.wide |= reading::MAIN;
    wide(TYPE, reading::TYPE);
    wide(VALUE, reading::VALUE);
    wide(DIMENSIONS, reading::DIMS);
    wide(Mark::trailing(), reading::COMMENT);
    g.blank_before = r > 0 && rows_[r][0].block != rows_[r - 1][0].block;
    uint64_t w = end_[r];
    for (uint64_t p : done(rows_[r])) w += p;
    g.past_width = w > t_.width;
  }
  return reading::groups_lined(rows, rows_[0][0].reading.every_block);
}

std::optional<reading::Place> Aligner::place_of(size_t r, const Mark& column) {
  std::span<const uint64_t> d = done(rows_[r]);
  uint64_t shift = 0;
  for (size_t i = 0; i < rows_[r].size(); ++i) {
    const Cell& c = rows_[r][i];
    if (c.mark == column) {
      // The cell starts where the code before it ends: at the space the
      // printer wrote there, if any, then the padding, then its token. A
      // cell at the start of its line stands after no gap: its padding
      // reads as indentation.
      const uint64_t space = c.glued || (c.offset < t_.text.size() && t_.text[c.offset] == ' ');
      const bool after_code = c.col > indent_[r];
      // A glued cell's padding is the whole gap before its token.
      return reading::Place{c.col + shift + d[i] + space, lead_[r] + (after_code ? 0 : d[i]),
                            after_code && reading::widened(d[i], space != 0 && !c.glued)};
    }
    if (!trailing(c.mark)) shift += d[i];
  }
  return std::nullopt;
}

bool Aligner::lined(const Mark& column) {
  reading::Column read;
  if (column != NO_COLUMN) {
    for (size_t r = 0; r < rows_.size(); ++r) read.add(place_of(r, column));
    return read.lined();
  }
  // The main column: every row with one counts, also one that has it on a
  // later line (and no cell on its first), which parts its neighbours.
  static constexpr reading::Place NOWHERE{NONE, NONE, false};
  const uint64_t table = rows_[0][0].table;
  auto m = std::lower_bound(marks_.begin(), marks_.end(), Main{table, rows_[0][0].line, 0, 0, false});
  size_t r = 0;
  for (; m != marks_.end() && m->table == table && m->line <= rows_.back()[0].line; ++m) {
    while (r < rows_.size() && rows_[r][0].line < m->line) ++r;
    std::optional<reading::Place> p;
    if (r < rows_.size() && rows_[r][0].line == m->line) p = place_of(r, Mark::cell(static_cast<uint16_t>(m->column)));
    read.add(p ? *p : NOWHERE);
  }
  return read.lined();
}

bool Aligner::hand_reads_same(const Reading& next) {
  for (const Mark& column : columns_) {
    if (trailing(column)) continue;
    std::optional<uint64_t> at;
    bool lined = false, unpadded = false;
    for (size_t r = 0; r < rows_.size(); ++r) {
      const std::optional<reading::Place> p = place_of(r, column);
      if (!p) continue;
      if (at && *at != p->column) return false;
      at = p->column;
      for (size_t i = 0; i < rows_[r].size(); ++i) {
        const Cell& c = rows_[r][i];
        if (c.mark != column) continue;
        if (std::binary_search(next.lined.begin(), next.lined.end(), static_cast<uint32_t>(&c - cells_.data()))) {
          lined = true;
          unpadded = unpadded || done(rows_[r])[i] == 0;
        }
        break;
      }
    }
    if (lined && !unpadded) return false;
  }
  return true;
}

void Aligner::hand_lined(std::vector<uint32_t>& out) {
  const auto column = [&](auto&& mark_of) {
    places_.clear();
    place_cells_.clear();
    for (size_t r = 0; r < rows_.size(); ++r) {
      const Mark m = mark_of(r);
      if (m == NO_COLUMN) continue;
      const std::optional<reading::Place> p = place_of(r, m);
      if (!p) continue;
      for (const Cell& c : rows_[r])
        if (c.mark == m) {
          places_.push_back(*p);
          place_cells_.push_back(static_cast<uint32_t>(&c - cells_.data()));
          break;
        }
    }
    place_lined_.assign(places_.size(), 0);
    reading::lined_places(places_, place_lined_);
    for (size_t i = 0; i < places_.size(); ++i)
      if (place_lined_[i]) out.push_back(place_cells_[i]);
  };
  bool present[4] = {};
  for (const Row& row : rows_)
    for (const Cell& c : row) {
      present[0] |= c.mark == VALUE;
      present[1] |= c.mark == DIMENSIONS;
      present[2] |= c.mark == SECOND_NAME;
      present[3] |= c.mark == UNPACKED;
    }
  const Mark kinds[4] = {VALUE, DIMENSIONS, SECOND_NAME, UNPACKED};
  for (size_t k = 0; k < 4; ++k)
    if (present[k]) column([&](size_t) { return kinds[k]; });
  if (!main_marks_.empty()) column([&](size_t r) { return main_[r]; });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool Aligner::padding_lines_up() {
  // A cell of a column stands where its column's cells stand in the row
  // before or after, and starts with a like token (reading::stop_class).
  // The reader reads every row: one with no cell of code on its first line
  // parts its neighbours, as does one that starts with no cell at all.
  std::vector<reading::Stop>& stops = stops_;
  stops.clear();
  bool wide = false;
  uint32_t row = 0;
  const auto apart = [&] { stops.push_back({NONE, NONE, ++row, false, 0, UINT32_MAX, 0, false}); };
  const uint64_t table = rows_[0][0].table;
  auto s = std::upper_bound(t_.starts.begin(), t_.starts.end(), std::pair(table, rows_[0][0].line));
  for (size_t r = 0; r < rows_.size(); ++r) {
    const uint64_t line = rows_[r][0].line;
    for (; r > 0 && s != t_.starts.end() && *s <= std::pair(table, line); ++s)
      if (s->second < line) apart();
    const size_t from = stops.size();
    ++row;
    for (const Cell& c : rows_[r]) {
      if (trailing(c.mark)) continue;
      const std::optional<reading::Place> p = place_of(r, c.mark);
      if (!p) continue;
      const uint64_t start = c.offset + (c.offset < t_.text.size() && t_.text[c.offset] == ' ');
      const char cls = start < t_.text.size() ? reading::stop_class(t_.text.substr(start, 1)) : char{0};
      const uint32_t column_of = static_cast<uint32_t>(c.mark.macro) << 16 | c.mark.column;
      // Past the printer's own spacing, its gap holds the padding.
      const uint64_t pad = done(rows_[r])[static_cast<size_t>(&c - rows_[r].data())];
      stops.push_back({p->column, p->indent, row, p->wide, cls, column_of, p->wide ? pad : 0, false});
      wide = wide || p->wide;
    }
    if (stops.size() == from) apart();
  }
  return wide && reading::rows_lined_up(stops);
}

bool Aligner::read(Reading& out) {
  const doc::TableReading made = rows_[0][0].reading;
  out.strict = padding_lines_up();
  out.lined.clear();
  if (out.strict && by_hand_) hand_lined(out.lined);
  out.comments_only = made.comments_only || (made.hand_only && !out.strict);
  out.lined_second = out.strict && reading_.lined_second && lined(DIMENSIONS);
  out.lined_main = out.strict && reading_.lined_main && lined(NO_COLUMN);
  out.lined_value = out.strict && reading_.lined_value && lined(VALUE);
  out.lined_names = out.strict && reading_.lined_names && lined(SECOND_NAME);
  out.lined_unpacked = out.strict && reading_.lined_unpacked && lined(UNPACKED);
  if (made.lined_main && !out.lined_main) out.comments_only = true;
  // The sub-tables: the rows whose main column stands at one place, as the
  // reader numbers them.
  const size_t n = rows_.size();
  out.subs.assign(n, 0);
  std::vector<uint64_t>& at = scratch_;
  at.clear();
  main_wide_.clear();
  main_rows_.clear();
  for (size_t r = 0; r < n; ++r) {
    if (!marked_row_[r]) continue;
    if (std::optional<reading::Place> p = place_of(r, main_[r])) {
      at.push_back(p->column);
      main_wide_.push_back(p->wide);
      main_rows_.push_back(r);
    }
  }
  main_subs_.resize(at.size());
  reading::sub_tables(at, main_wide_, out.strict, main_subs_);
  out.single = std::all_of(main_subs_.begin(), main_subs_.end(), [](uint16_t s) { return s == 1; });
  for (size_t k = 0; k < main_rows_.size(); ++k)
    out.subs[main_rows_[k]] = main_subs_[k] == reading::LONE ? 0 : main_subs_[k];
  return out.strict == reading_.strict && out.comments_only == reading_.comments_only &&
         out.lined_second == reading_.lined_second && out.lined_main == reading_.lined_main &&
         out.lined_value == reading_.lined_value && out.lined_names == reading_.lined_names &&
         out.lined_unpacked == reading_.lined_unpacked && out.single == reading_.single &&
         same_tables(out.subs, reading_.subs) && (!out.strict || out.lined == reading_.lined);
}

bool Aligner::same_tables(std::span<const uint64_t> a, std::span<const uint64_t> b) {
  // The same rows together, whatever the numbers: the numbers of one match
  // those of the other one to one. One pass, as a table may have many rows.
  // Most readings come back numbered alike.
  if (std::equal(a.begin(), a.end(), b.begin(), b.end())) return true;
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  for (size_t r = 0; r < a.size(); ++r) {
    if ((a[r] == 0) != (b[r] == 0)) return false;
    if (a[r] != 0) pairs.emplace_back(a[r], b[r]);
  }
  // Each number of one side pairs with one number of the other.
  auto one_to_one = [&] {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (size_t i = 1; i < pairs.size(); ++i)
      if (pairs[i].first == pairs[i - 1].first) return false;
    return true;
  };
  if (!one_to_one()) return false;
  for (auto& [x, y] : pairs) std::swap(x, y);
  return one_to_one();
}

void Aligner::table(std::span<const Row> all) {
  // A row alone lines up with nothing: every pad is zero.
  if (all.size() < 2) return;
  const size_t from = insertions.size(), left_from = left.size();
  one_group(all);
  // Lined up across its empty lines only where the output reads so; else
  // each block lines up on its own, as the next pass will read it.
  if (!all[0][0].reading.across_blocks || lined_across()) return;
  if (all[0][0].reading.every_block) return stretches(all, from, left_from);
  insertions.resize(from);
  left.resize(left_from);
  for (size_t b = 0; b < all.size();) {
    size_t e = b;
    while (e < all.size() && all[e][0].block == all[b][0].block) ++e;
    one_group(all.subspan(b, e - b));
    b = e;
  }
}

void Aligner::stretches(std::span<const Row> all, size_t from, size_t left_from) {
  // A body's groups are read two by two: the next pass parts the table at
  // the empty lines the output does not read as lined up across, and keeps
  // it whole across the others.
  const std::vector<size_t> joined = reading::joined_groups(group_rows_);
  insertions.resize(from);
  left.resize(left_from);
  for (size_t b = 0; b < all.size();) {
    size_t e = b + 1;
    while (e < all.size() &&
           (all[e][0].block == all[e - 1][0].block || std::binary_search(joined.begin(), joined.end(), e)))
      ++e;
    const std::span<const Row> stretch = all.subspan(b, e - b);
    const size_t at = insertions.size(), left_at = left.size();
    one_group(stretch);
    if (stretch.front()[0].block != stretch.back()[0].block && !lined_across()) stretches(stretch, at, left_at);
    b = e;
  }
}

void Aligner::one_group(std::span<const Row> all) {
  rows_ = all;
  operands_ = !t_.operand_tables.empty() &&
              std::binary_search(t_.operand_tables.begin(), t_.operand_tables.end(), all[0][0].table);
  end_.resize(all.size());
  indent_.resize(all.size());
  lead_.resize(all.size());
  tail_.resize(all.size());
  later_.resize(all.size());
  for (size_t r = 0; r < all.size(); ++r) {
    end_[r] = all[r][0].col + all[r][0].glued + t_.width_at(all[r][0].offset);
    const uint64_t offset = all[r][0].offset;
    const size_t line = t_.line_at(offset);
    indent_[r] = width::leading(t_.text.substr(line, offset - line));
    size_t first = line;
    while (first < offset && (t_.text[first] == ' ' || t_.text[first] == '\t')) ++first;
    const bool led = first < offset && (t_.text[first] == ',' || t_.text[first] == '(');
    lead_[r] = led ? reading::lead(t_.text, line, offset) : indent_[r];
    // Columns count characters from the line's start, as widths do.
    tail_[r] = end_[r] - all[r].back().col;
    later_[r] = t_.later(all[r][0].line);
  }
  // The rows of a chain broken one link per line hang from the first one's
  // line: it starts where they do, after the code before the chain.
  for (size_t r = 0; r + 1 < all.size(); ++r) {
    if (later_[r].empty()) continue;
    const size_t next = t_.line_at(all[r + 1][0].offset);
    for (const Continuation& c : later_[r])
      if (c.start == next) {
        lead_[r] = indent_[r + 1];
        break;
      }
  }
  hangs_.clear();
  for (size_t r = 0; r < all.size(); ++r)
    for (const Continuation& c : later_[r]) hangs_.push_back({c.start, r, &c});
  std::sort(hangs_.begin(), hangs_.end(), [](const Hang& a, const Hang& b) {
    return a.start != b.start ? a.start < b.start : a.row != b.row ? a.row < b.row : a.continuation < b.continuation;
  });
  const doc::TableReading made = all[0][0].reading;
  read_marks();
  by_hand_ = made.by_hand;
  unpadded_values_ = made.unpadded_values;
  chain_rows_ = made.chain_rows;
  reading_.strict = made.strict;
  reading_.comments_only = made.comments_only;
  reading_.lined_second = made.lined_second;
  reading_.lined_main = made.lined_main;
  reading_.lined_value = made.lined_value;
  reading_.lined_names = made.lined_names;
  reading_.lined_unpacked = made.lined_unpacked;
  reading_.single = single_;
  reading_.subs = marked_;
  reading_.lined.clear();
  // Two rows line up whole, or not at all: the cells lined up by hand
  // make a difference from a third row on.
  by_hand_ = by_hand_ && all.size() >= 3;
  if (by_hand_)
    for (const Row& row : all)
      for (const Cell& c : row)
        if (c.lined && hand_column(c.mark)) reading_.lined.push_back(static_cast<uint32_t>(&c - cells_.data()));
  std::sort(reading_.lined.begin(), reading_.lined.end());
  const size_t from = insertions.size(), left_from = left.size();
  // Kept across the readings: a row that leaves for the width reads on the
  // next as one its author did not line up.
  out_pad_.assign(rows_.size(), 0);
  // The table as the author's layout reads, then as each output reads, until
  // an output reads as the layout it was made from: the next pass, which
  // reads it, then makes it again.
  static constexpr int ROUNDS = 8, HAND_ROUNDS = 3;
  Reading next;
  for (int round = 0;; ++round) {
    strict_ = reading_.strict;
    comments_only_ = reading_.comments_only;
    dropped_ = made.lined_second && !reading_.lined_second ? DIMENSIONS : NO_COLUMN;
    dropped_value_ = made.lined_value && !reading_.lined_value ? VALUE : NO_COLUMN;
    dropped_names_ = made.lined_names && !reading_.lined_names ? SECOND_NAME : NO_COLUMN;
    dropped_unpacked_ = made.lined_unpacked && !reading_.lined_unpacked ? UNPACKED : NO_COLUMN;
    for (const uint32_t i : reading_.lined) lined_[i] = 1;
    const auto settle = [&](bool hand) {
      hand_ = hand;
      hand_moved_ = false;
      out_.assign(rows_.size(), 0);
      given_up_.clear();
      // Only a table read as lined up by hand has columns inside values.
      if (operands_ && !strict_) drop_operand_columns(true);
      single_ = reading_.single;
      sub_ = reading_.subs;
      max_pad_hit_ = false;
      solve();
    };
    // The cells lined up by hand set their columns only where every row
    // then fits: else rows leave the table or columns are given up, and
    // each pass would read that anew. Then each column lines up whole.
    settle(by_hand_ && strict_ && !reading_.lined.empty());
    // Columns inside values given up are none of the author's code columns.
    const bool gave_up = std::any_of(given_up_.begin(), given_up_.end(), [](const Mark& m) { return !operand(m); });
    if (hand_moved_ && (gave_up || !none_left_out())) settle(false);
    emit_all();
    if (round + 1 == ROUNDS || read(next)) return;
    // Where the cells lined up by hand do not settle, the table lines up
    // every cell, which reads as lined up all along the column.
    if (round + 1 >= HAND_ROUNDS && by_hand_) {
      by_hand_ = false;
      next.lined.clear();
    }
    // An output that reads as lined up by hand where the layout read none,
    // and otherwise alike, is what the strict reading makes too, as no
    // padding passed `max_pad`: the next pass makes it again. A table of
    // the author's then lines up where the cells read as lined up stand:
    // the same where each column stands whole and lined up from an
    // unpadded cell, else the next round makes it.
    if (!max_pad_hit_ && next.strict && !reading_.strict && (!by_hand_ || hand_reads_same(next)) &&
        next.comments_only == reading_.comments_only && next.lined_second == reading_.lined_second &&
        next.lined_main == reading_.lined_main && next.lined_value == reading_.lined_value &&
        next.lined_names == reading_.lined_names && next.lined_unpacked == reading_.lined_unpacked &&
        next.single == reading_.single && same_tables(next.subs, reading_.subs))
      return;
    for (const uint32_t i : reading_.lined) lined_[i] = 0;
    std::swap(reading_, next);
    insertions.resize(from);
    left.resize(left_from);
  }
}

// An assignment opening lines below stays in its table only where it then
// lines up with the row before or after it, as its author lined it up: only
// then does the next reading take it for lined up. The ones of `opening`
// that do not (that row too wide to pad, or with nothing after its
// operator), given the sorted `insertions`.
std::vector<Placed> unpadded_apart(std::string_view text, std::span<const Cell> cells,
                                   std::span<const Aligner::Main> rows, std::span<const Placed> ended,
                                   std::span<const Placed> opening, std::span<const Continuation> continuations,
                                   std::span<const Insertion> insertions) {
  std::vector<Placed> out;
  // Where a cell stands once its line is padded.
  auto padded = [&](uint64_t offset, uint64_t col) {
    const size_t newline = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    const uint64_t start = newline == std::string_view::npos ? 0 : newline + 1;
    auto i = std::lower_bound(insertions.begin(), insertions.end(), start,
                              [](const Insertion& a, uint64_t o) { return a.offset < o; });
    for (; i != insertions.end() && i->offset <= offset; ++i) col += i->spaces;
    return col;
  };
  auto before = [](uint64_t table, uint64_t line) {
    return [=](const auto& a) { return a.table != table ? a.table < table : a.line < line; };
  };
  // Where the main cell of a row stands, if it has one.
  auto main_at = [&](const Aligner::Main& row) -> std::optional<uint64_t> {
    auto c = std::partition_point(cells.begin(), cells.end(), before(row.table, row.line));
    for (; c != cells.end() && c->table == row.table && c->line == row.line; ++c)
      if (c->mark.kind == MK::Cell && c->mark.column == row.column) return padded(c->offset, c->col);
    auto e = std::partition_point(ended.begin(), ended.end(), before(row.table, row.line));
    if (e != ended.end() && e->table == row.table && e->line == row.line) return padded(e->offset, e->col);
    return std::nullopt;
  };
  for (const Placed& k : opening) {
    auto c = std::partition_point(continuations.begin(), continuations.end(),
                                  [&](const Continuation& x) { return x.line < k.line; });
    if (c != continuations.end() && c->line == k.line) continue;  // lines hang from it: leave them be
    const auto row = std::partition_point(rows.begin(), rows.end(), before(k.table, k.line));
    if (row == rows.end() || row->table != k.table || row->line != k.line) continue;
    const uint64_t at = padded(k.offset, k.col);
    bool beside = false;
    // The rows next to it with their main column on their first line, as
    // the reading counts them.
    for (auto r = row; !beside && r != rows.begin() && (r - 1)->table == k.table;) {
      --r;
      if (r->sub == 0) continue;
      beside = main_at(*r) == at;
      break;
    }
    for (auto r = row + 1; !beside && r != rows.end() && r->table == k.table; ++r) {
      if (r->sub == 0) continue;
      beside = main_at(*r) == at;
      break;
    }
    if (!beside) out.push_back(k);
  }
  return out;
}

}  // namespace

std::string align(std::string text, std::vector<Cell> cells, std::span<const Continuation> continuations,
                  uint64_t width, uint64_t max_pad, std::vector<LeftOut>* left_out) {
  if (cells.empty()) return text;
  // A comment trailing a row whose last line is a row of a table nested in
  // it, that table's comments trailing the lines above, continues their
  // column: `!out_of_range;  // hit` under `valid &&  // stored`.
  for (size_t i = 1; i < cells.size(); ++i) {
    Cell& c = cells[i];
    const Cell& p = cells[i - 1];
    if (c.mark.kind != MK::Trailing || p.table == c.table || p.line != c.line || c.line == 0) continue;
    for (size_t j = i - 1; j-- > 0 && cells[j].table == p.table && cells[j].line + 1 >= c.line;)
      if (cells[j].mark.kind == MK::Trailing && cells[j].line + 1 == c.line) {
        c.table = p.table;
        c.block = cells[j].block;
        c.reading = cells[j].reading;
        break;
      }
  }
  // A table whose author lined its rows up across empty lines is one
  // group, whatever its blocks.
  auto block = [](const Cell& c) { return c.reading.across_blocks ? 0 : c.block; };
  auto by_group = [&](const Cell& a, const Cell& b) {
    return a.table != b.table ? a.table < b.table : block(a) < block(b);
  };
  // Only nested tables interleave their cells; most prints come sorted.
  // Within a table, cells come in printing order, so by block: a stable
  // sort by table sorts them.
  if (!std::is_sorted(cells.begin(), cells.end(), by_group)) {
    uint64_t most = 0;
    for (const Cell& c : cells) most = std::max(most, c.table);
    std::vector<size_t> at(most + 2, 0);
    for (const Cell& c : cells) ++at[c.table + 1];
    for (size_t t = 1; t < at.size(); ++t) at[t] += at[t - 1];
    std::vector<Cell> sorted(cells.size());
    for (const Cell& c : cells) sorted[at[c.table]++] = c;
    cells = std::move(sorted);
    assert(std::is_sorted(cells.begin(), cells.end(), by_group));
  }
  // A cell with nothing after it on its line has nothing to move. A cell of
  // code that starts with a comment is not padded either: the gap would
  // line up the comment, not the code, and reads as a gap before a comment,
  // which says nothing of how the author lined the rows up. Nor is one
  // right after a block comment: that gap reads as the comment's too.
  std::vector<Aligner::Main> marks;
  std::vector<std::pair<uint64_t, uint64_t>> wide, starts;
  doc::Mark main = doc::Mark::row();  // the last row's main mark
  uint64_t main_table = 0, main_line = 0;
  // Cells of a row's main column: the assignments opening lines below that
  // stay padded, and those with nothing after them (the next reading sees
  // where they stand too).
  std::vector<Placed> opening, ended;
  std::vector<uint64_t> operand_tables;
  auto of_main = [&](const Cell& c) {
    return main_table == c.table && main_line == c.line && main.column == c.mark.column;
  };
  uint64_t commented_table = UINT64_MAX, commented_line = UINT64_MAX;
  std::erase_if(cells, [&](const Cell& c) {
    if (c.mark.kind == MK::WideAsWritten) {
      wide.emplace_back(c.table, c.line);
      return true;
    }
    // A comment the printer found inside its row, not at its end.
    if (c.mark.kind == MK::Row) return true;
    if (c.mark.kind == MK::RowStart) {
      starts.emplace_back(c.table, c.line);
      return true;
    }
    if (c.mark.kind == MK::Main) {
      marks.push_back({c.table, c.line, c.mark.column, c.mark.sub, c.mark.below_comment});
      main = c.mark;
      main_table = c.table;
      main_line = c.line;
      return true;
    }
    if (c.offset >= text.size() || text[c.offset] == '\n' || text[c.offset] == '\r') {
      if (of_main(c)) ended.push_back({c.table, c.line, c.offset, c.col});
      return true;
    }
    if (trailing(c.mark)) return code_after(text, c.offset);
    // The later cells of a line whose main column a comment keeps from
    // lining up stay where they are too: a later assignment there would
    // stand for the row.
    if (c.table == commented_table && c.line == commented_line) return true;
    if (operand(c.mark) && (operand_tables.empty() || operand_tables.back() != c.table))
      operand_tables.push_back(c.table);
    const std::string_view rest = std::string_view(text).substr(c.offset + (text[c.offset] == ' '));
    if ((c.offset >= 2 && std::string_view(text).substr(c.offset - 2, 2) == "*/") || rest.starts_with("//") ||
        (rest.starts_with("/*") && !names_empty_statement(rest))) {
      if (of_main(c)) {
        commented_table = c.table;
        commented_line = c.line;
      }
      return true;
    }
    // Nor one that opens a block below: the block's lines stand one level
    // in from the row's, not from a padded `begin`.
    if (begins_block(rest)) return true;
    switch (opens_below(rest)) {
      case Opens::No: return false;
      case Opens::Bracket: return true;
      case Opens::Ends:
        // Padded, an operator that ends its line would stand far from its
        // value; authors leave it where its name ends.
        if (of_main(c)) ended.push_back({c.table, c.line, c.offset, c.col});
        return true;
      case Opens::Operator: {
        // An assignment opening lines below stays padded where its author
        // lined its operator up with a neighbour's: a declaration's where
        // the author lined up the values.
        if (!of_main(c)) return !c.reading.lined_value;
        if (!main.beside) return true;
        opening.push_back({c.table, c.line, c.offset, c.col});
        return false;
      }
    }
    return false;
  });

  std::sort(wide.begin(), wide.end());
  std::sort(starts.begin(), starts.end());
  std::sort(operand_tables.begin(), operand_tables.end());
  // An operand the layout glued to the token before it (after a unary
  // operator) lines up as if a space stood before it.
  if (!operand_tables.empty())
    for (Cell& c : cells)
      if (operand(c.mark) && text[c.offset] != ' ' && c.col > 0) {
        c.glued = true;
        --c.col;
      }
  Text t{text, continuations, width, max_pad, wide, starts, operand_tables, {}, {}, {}};
  std::vector<uint64_t> continuation_widths(continuations.size()), continuation_code(continuations.size());
  std::vector<uint8_t> continuation_comments(continuations.size());
  for (size_t i = 0; i < continuations.size(); ++i) {
    const uint64_t start = continuations[i].start;
    continuation_widths[i] = continuation_code[i] = t.width_at(start);
    continuation_comments[i] = t.comment_at(start);
    if (continuation_widths[i] > width) continuation_code[i] = t.code_width_at(start);
  }
  t.continuation_widths = continuation_widths;
  t.continuation_code = continuation_code;
  t.continuation_comments = continuation_comments;
  std::sort(marks.begin(), marks.end());
  // The insertions that align every table, sorted by offset.
  std::vector<LeftOut> left;
  // Each head of a comment column takes the column the comment on the next
  // line came to, where it fits there: bottom up, as a head may stand
  // above another.
  auto place_heads = [&](std::span<const Cell* const> heads, std::span<const Row> rows, std::vector<Insertion>& out,
                         size_t from) {
    constexpr uint64_t NOWHERE = std::numeric_limits<uint64_t>::max();
    uint64_t below_line = NOWHERE, below_col = 0;
    for (size_t h = heads.size(); h-- > 0;) {
      const Cell& head = *heads[h];
      std::optional<uint64_t> target;
      if (below_line == head.line + 1) {
        target = below_col;
      } else {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r[0].line == head.line + 1; });
        if (row != rows.end() && trailing(row->back().mark)) {
          const Cell& comment = row->back();
          const uint64_t line_start = t.line_at(comment.offset);
          uint64_t col = comment.col;
          for (size_t i = from; i < out.size(); ++i)
            if (out[i].offset >= line_start && out[i].offset <= comment.offset) col += out[i].spaces;
          target = col;
        }
      }
      below_line = NOWHERE;
      if (!target || *target < head.col || *target + t.width_at(head.offset) > width) continue;
      // Grown by resize: a second push_back here would keep the aligner's
      // own, which runs for every cell, from being inlined.
      out.resize(out.size() + 1);
      out.back() = {head.offset, *target - head.col};
      below_line = head.line;
      below_col = *target;
    }
  };
  std::vector<const Cell*> heads;
  auto aligned = [&](std::vector<Aligner::Main> main_marks) {
    Aligner aligner(t, cells, std::move(main_marks));
    std::vector<Row> rows;
    for (size_t g = 0; g < cells.size();) {
      size_t end = g;
      while (end < cells.size() && cells[end].table == cells[g].table && block(cells[end]) == block(cells[g])) ++end;
      rows.clear();
      heads.clear();
      for (size_t r = g; r < end;) {
        size_t s = r;
        while (r < end && cells[r].line == cells[s].line) ++r;
        if (r - s == 1 && cells[s].head) heads.push_back(&cells[s]);
        else rows.push_back(Row(cells).subspan(s, r - s));
      }
      const size_t from = aligner.insertions.size();
      aligner.table(rows);
      if (!heads.empty()) place_heads(heads, rows, aligner.insertions, from);
      g = end;
    }
    std::vector<Insertion> out = std::move(aligner.insertions);
    left = std::move(aligner.left);
    std::erase_if(out, [](const Insertion& i) { return i.spaces == 0; });
    auto by_place = [](const Insertion& a, const Insertion& b) {
      return a.offset != b.offset ? a.offset < b.offset : a.spaces < b.spaces;
    };
    if (!std::is_sorted(out.begin(), out.end(), by_place)) std::sort(out.begin(), out.end(), by_place);
    return out;
  };
  auto aligned_without_apart = [&](const std::vector<Aligner::Main>& main_marks) {
    for (;;) {
      std::vector<Insertion> out = aligned(main_marks);
      const std::vector<Placed> apart = unpadded_apart(text, cells, main_marks, ended, opening, continuations, out);
      if (apart.empty()) return out;
      auto among = [&](uint64_t table, uint64_t line, uint64_t offset) {
        return std::any_of(apart.begin(), apart.end(),
                           [&](const Placed& p) { return p.table == table && p.line == line && p.offset == offset; });
      };
      std::erase_if(cells, [&](const Cell& c) { return c.mark.kind == MK::Cell && among(c.table, c.line, c.offset); });
      std::erase_if(opening, [&](const Placed& p) { return among(p.table, p.line, p.offset); });
    }
  };
  std::vector<Insertion> insertions;
  if (opening.empty()) {
    insertions = aligned(std::move(marks));
  } else {
    // Assignments opening lines below that end up apart from the rows next
    // to them leave their tables, which then line up again without them.
    insertions = aligned_without_apart(marks);
  }
  if (left_out) *left_out = std::move(left);

  if (insertions.empty()) return text;
  uint64_t added = 0;
  for (const Insertion& i : insertions) added += i.spaces;
  // In place, from the end: each stretch moves right by the spaces inserted
  // before it.
  size_t from = text.size(), to = text.size() + added;
  text.resize(to);
  char* p = text.data();
  for (size_t k = insertions.size(); k-- > 0;) {
    const Insertion& i = insertions[k];
    const size_t len = from - i.offset;
    to -= len;
    std::memmove(p + to, p + i.offset, len);
    to -= i.spaces;
    std::memset(p + to, ' ', i.spaces);
    from = i.offset;
  }
  return text;
}

}  // namespace vemra_fmt::align
