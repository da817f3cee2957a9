#include "vemra_fmt/align.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"

namespace vemra_fmt::align {

namespace {

using Row = std::span<const Cell>;

struct Insertion {
  uint64_t offset;
  uint64_t spaces;
};

// The printed text as alignment reads it.
struct Text {
  std::string_view text;
  std::span<const Continuation> continuations;  // sorted by line
  uint64_t width;
  uint64_t max_pad;

  // The continuations of the hanging layouts that started on `line`.
  std::span<const Continuation> later(uint64_t line) const {
    auto b = std::partition_point(continuations.begin(), continuations.end(),
                                  [&](const Continuation& c) { return c.line < line; });
    auto e = std::partition_point(b, continuations.end(),
                                  [&](const Continuation& c) { return c.line == line; });
    return {b, e};
  }

  // Characters from `offset` to the end of its line.
  uint64_t width_at(uint64_t offset) const {
    uint64_t n = 0;
    for (size_t i = offset; i < text.size() && text[i] != '\n' && text[i] != '\r'; ++i)
      n += vemra_text::utf8::starts_char(text[i]);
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
// hanging from it passing the width.
size_t fitting(Row row, std::span<const uint64_t> pads, const Text& t) {
  const uint64_t end = row[0].col + t.width_at(row[0].offset);
  const size_t n = row.size();
  // Without its own padding, the comment trailing a row stays one space
  // after the code: the row lines up its code when the code fits, and the
  // comment passes the width wherever the code puts it, rather than leave a
  // hole in the table.
  const bool comment = n >= 2 && row[n - 1].column == doc::TRAILING;
  const uint64_t code_end = comment ? row[n - 1].col : end;
  std::span<const Continuation> later = t.later(row[0].line);
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += pads[i];
  for (size_t k = n; k >= 1; sum -= pads[--k]) {
    if ((k == n ? end : code_end) + sum > t.width) continue;
    bool fits = std::all_of(later.begin(), later.end(), [&](const Continuation& c) {
      return t.width_at(c.start) + moved(c, row, pads, k) <= t.width;
    });
    if (fits) return k;
  }
  return 0;
}

// Pads the rows of each group. Pads are kept per cell, by its index in the
// sorted list of all cells; the scratch lists are reused across groups.
class Aligner {
 public:
  Aligner(const Text& t, std::span<const Cell> cells) : t_(t), cells_(cells), pads_(cells.size()) {}

  // Aligns one group's rows. A row that does not fit the width once padded
  // breaks out: the others are aligned again without it, and it then pads
  // only the leading cells that reach their columns within the width.
  void table(std::span<const Row> all);

  std::vector<Insertion> insertions;

 private:
  std::span<uint64_t> pads(Row r) {
    return std::span(pads_).subspan(r.data() - cells_.data(), r.size());
  }
  // The pads that line up every column of `rows` (all columns, or only the
  // trailing comments), and where each column lands.
  void pad(std::span<const Row> rows, bool comments_only);
  // The pads of a row that broke out: each cell reaches its column's
  // target while it can, until one lies past it.
  void toward_targets(Row row);
  // How far the line of rows[r] moves when it hangs from an earlier row of
  // `rows` whose cells are padded: 0 for a line that does not.
  uint64_t hanging_shift(std::span<const Row> rows, size_t r);
  void emit(Row row, size_t k);
  void table(std::span<const Row> all, bool strict, bool comments_only = false);

  const Text& t_;
  std::span<const Cell> cells_;
  std::vector<uint64_t> pads_;
  std::vector<uint64_t> columns_, targets_, shift_;
  std::vector<Row> kept_, out_, next_;
  std::vector<size_t> ks_;
  // Per row of the rows being padded: 1 when the author did not line it up
  // with the others, 2 once it keeps its cells as printed, 0 once it lines
  // up with them.
  std::vector<uint8_t> loose_;
  std::vector<uint64_t> main_;  // per row: its main column, when loose
  std::vector<std::pair<uint64_t, size_t>> order_;  // scratch: loose rows by column
  std::vector<uint8_t> out_of_width_;  // per row: its comment stays after its code
 public:
  // A row the author left out of its table's columns from `column` on.
  struct Loose {
    uint64_t table, line, column;
    friend auto operator<=>(const Loose&, const Loose&) = default;
  };
  // Sorted.
  std::vector<Loose> loose_rows_;
 private:
  bool code_padded_ = false;  // a cell of code got padding since the table began
};

void Aligner::pad(std::span<const Row> rows, bool comments_only) {
  columns_.clear();
  for (Row r : rows)
    for (const Cell& c : r) columns_.push_back(c.column);
  std::sort(columns_.begin(), columns_.end());
  columns_.erase(std::unique(columns_.begin(), columns_.end()), columns_.end());
  targets_.assign(columns_.size(), 0);
  shift_.assign(rows.size(), 0);
  for (Row r : rows) std::fill_n(pads(r).begin(), r.size(), 0);
  loose_.assign(rows.size(), 0);
  main_.assign(rows.size(), 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    auto it = std::lower_bound(loose_rows_.begin(), loose_rows_.end(), Loose{rows[r][0].table, rows[r][0].line, 0});
    if (it != loose_rows_.end() && it->table == rows[r][0].table && it->line == rows[r][0].line) {
      loose_[r] = 1;
      main_[r] = it->column;
    }
  }
  for (size_t j = 0; j < columns_.size(); ++j) {
    if (comments_only && columns_[j] != doc::TRAILING) continue;
    const bool code = columns_[j] != doc::TRAILING;
    // A comment ending a later line of a row moves as far as that line
    // hangs from the row's padded first line.
    if (!code)
      for (size_t r = 0; r < rows.size(); ++r) shift_[r] += hanging_shift(rows, r);
    // A loose row lines up as any other before its main column. At that
    // column it keeps its cells as printed, with its later cells, when it
    // would push the column of the rows the author lined up more than
    // `max_pad` further; else it lines up with them in every column.
    auto excluded = [&](size_t r) { return code && loose_[r] == 2; };
    auto pending = [&](size_t r) { return code && loose_[r] == 1 && columns_[j] >= main_[r]; };
    auto at = [&](size_t r) -> std::optional<uint64_t> {
      for (const Cell& c : rows[r])
        if (c.column == columns_[j]) return c.col + shift_[r];
      return std::nullopt;
    };
    auto target_of = [&](bool with_pending) {
      std::optional<uint64_t> target;
      for (size_t r = 0; r < rows.size(); ++r)
        if (!excluded(r) && (with_pending || !pending(r)))
          if (std::optional<uint64_t> a = at(r)) target = std::max(target.value_or(0), *a);
      return target;
    };
    // From the left, each loose row joins while it lies within `max_pad` of
    // the column as it stands; the rest stay out. The column is then where
    // the next pass, reading the rows that joined as lined up, puts it, and
    // the rows that stay out are loose again there.
    if (std::optional<uint64_t> lined = target_of(false)) {
      order_.clear();
      for (size_t r = 0; r < rows.size(); ++r)
        if (pending(r))
          if (std::optional<uint64_t> a = at(r)) order_.emplace_back(*a, r);
      std::sort(order_.begin(), order_.end());
      // A row at the same place as another would line up with it on the
      // next pass: it joins too.
      auto alone = [&](size_t r, uint64_t a) {
        for (size_t o = 0; o < rows.size(); ++o)
          if (o != r && at(o) == a) return false;
        return true;
      };
      for (auto [a, r] : order_) {
        loose_[r] = a > *lined + t_.max_pad && alone(r, a) ? 2 : 0;
        if (!loose_[r]) lined = std::max(*lined, a);
      }
    }
    uint64_t target = target_of(true).value_or(0);
    // A trailing comment lines up where it stays within the width; one that
    // cannot stays one space after its code, and the others line up
    // without it.
    out_of_width_.assign(rows.size(), 0);
    if (!code) {
      std::optional<uint64_t> fitting;
      for (size_t r = 0; r < rows.size(); ++r)
        if (const std::optional<uint64_t> a = at(r)) {
          if (*a + t_.width_at(rows[r].back().offset) > t_.width)
            out_of_width_[r] = 1;
          else
            fitting = std::max(fitting.value_or(0), *a);
        }
      target = fitting.value_or(0);
      for (size_t r = 0; r < rows.size(); ++r)
        if (const std::optional<uint64_t> a = at(r); a && target + t_.width_at(rows[r].back().offset) > t_.width)
          out_of_width_[r] = 1;
    }
    targets_[j] = target;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t i = 0; i < rows[r].size() && !excluded(r) && (code || !out_of_width_[r]); ++i)
        if (rows[r][i].column == columns_[j]) {
          const uint64_t p = target - (rows[r][i].col + shift_[r]);
          pads(rows[r])[i] = p;
          shift_[r] += p;
          break;
        }
  }
}

uint64_t Aligner::hanging_shift(std::span<const Row> rows, size_t r) {
  const std::string_view text = t_.text;
  const size_t nl = text.rfind('\n', rows[r][0].offset == 0 ? 0 : rows[r][0].offset - 1);
  const uint64_t start = nl == std::string_view::npos || rows[r][0].offset == 0 ? 0 : nl + 1;
  for (size_t o = 0; o < rows.size(); ++o) {
    if (o == r || rows[o][0].line >= rows[r][0].line) continue;
    for (const Continuation& c : t_.later(rows[o][0].line)) {
      if (c.start != start) continue;
      std::span<const uint64_t> p = pads(rows[o]);
      uint64_t sum = 0;
      for (size_t i = 0; i < rows[o].size(); ++i)
        if (rows[o][i].column != doc::TRAILING && rows[o][i].offset <= c.origin) sum += p[i];
      return std::min(c.limit, sum);
    }
  }
  return 0;
}

void Aligner::toward_targets(Row row) {
  std::span<uint64_t> p = pads(row);
  std::fill(p.begin(), p.end(), 0);
  uint64_t shift = 0;
  for (size_t j = 0; j < columns_.size(); ++j) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i].column != columns_[j]) continue;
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

void Aligner::emit(Row row, size_t k) {
  std::span<const uint64_t> p = pads(row);
  for (const Continuation& c : t_.later(row[0].line)) insertions.push_back({c.start, moved(c, row, p, k)});
  for (size_t i = 0; i < k; ++i) {
    insertions.push_back({row[i].offset, p[i]});
    code_padded_ |= p[i] > 0 && row[i].column != doc::TRAILING;
  }
}

void Aligner::table(std::span<const Row> all) {
  const size_t from = insertions.size();
  code_padded_ = false;
  if (all[0][0].strict == doc::COMMENTS_ONLY) return table(all, false, true);
  table(all, all[0][0].strict != 0);
  // A strict table whose code needed no padding reads as not lined up by
  // hand on the next pass: it is laid out as such a table now, so that the
  // next pass agrees.
  if (all[0][0].strict != 0 && !code_padded_) {
    insertions.resize(from);
    table(all, false);
  }
}

void Aligner::table(std::span<const Row> all, bool strict, bool comments_only) {
  // A strict table lines up every column whatever the padding. Any other
  // lines up its columns only when no cell needs more than `max_pad` spaces
  // to reach its column; else only its trailing comments line up, so a block
  // the author did not align stays as it reads rather than half aligned.
  auto cells_of = [](Row r) {
    return static_cast<size_t>(
        std::count_if(r.begin(), r.end(), [](const Cell& c) { return c.column != doc::TRAILING; }));
  };
  kept_.assign(all.begin(), all.end());
  out_.clear();
  for (;;) {
    pad(kept_, comments_only);
    if (!strict && !comments_only) {
      bool over = false;
      for (Row r : kept_)
        for (size_t i = 0; i < r.size(); ++i)
          over |= r[i].column != doc::TRAILING && pads(r)[i] > t_.max_pad;
      if (over) {
        comments_only = true;
        continue;
      }
    }
    ks_.resize(kept_.size());
    size_t fit = 0;
    for (size_t r = 0; r < kept_.size(); ++r) {
      ks_[r] = fitting(kept_[r], pads(kept_[r]), t_);
      fit += ks_[r] >= cells_of(kept_[r]);
    }
    // All rows fit, or none does (each then pads what it can): done. Else
    // the rows that fit are aligned again without the others.
    if (fit == kept_.size() || fit == 0) break;
    next_.clear();
    for (size_t r = 0; r < kept_.size(); ++r)
      (ks_[r] >= cells_of(kept_[r]) ? next_ : out_).push_back(kept_[r]);
    kept_.swap(next_);
  }
  for (size_t r = 0; r < kept_.size(); ++r) emit(kept_[r], ks_[r]);
  for (Row row : out_) {
    toward_targets(row);
    size_t k = fitting(row, pads(row), t_);
    // A row whose code cannot line up still lines up the comment that
    // trails it, when that fits.
    if (k < row.size() && row.back().column == doc::TRAILING && columns_.back() == doc::TRAILING &&
        targets_.back() >= row.back().col) {
      std::span<uint64_t> p = pads(row);
      std::fill(p.begin(), p.end(), 0);
      p.back() = targets_.back() - row.back().col;
      if (fitting(row, p, t_) == row.size()) k = row.size();
      else toward_targets(row);
    }
    emit(row, k);
  }
}

}  // namespace

std::string align(std::string text, std::vector<Cell> cells,
                  std::span<const Continuation> continuations, uint64_t width, uint64_t max_pad) {
  if (cells.empty()) return text;
  auto by_group = [](const Cell& a, const Cell& b) {
    return a.table != b.table ? a.table < b.table : a.block < b.block;
  };
  // Only nested tables interleave their cells; most prints come sorted.
  if (!std::is_sorted(cells.begin(), cells.end(), by_group))
    std::stable_sort(cells.begin(), cells.end(), by_group);
  // A cell with nothing after it on its line has nothing to move. A cell of
  // code that starts with a comment is not padded either: the gap would
  // line up the comment, not the code, and reads as a gap before a comment,
  // which says nothing of how the author lined the rows up.
  std::vector<Aligner::Loose> loose;
  std::erase_if(cells, [&](const Cell& c) {
    // A comment the printer found inside its row, not at its end.
    if (c.column == doc::ROW) return true;
    if (doc::is_loose(c.column)) {
      loose.push_back({c.table, c.line, doc::LOOSE - c.column});
      return true;
    }
    if (c.offset >= text.size() || text[c.offset] == '\n' || text[c.offset] == '\r') return true;
    if (c.column == doc::TRAILING) return false;
    const std::string_view rest = std::string_view(text).substr(c.offset + (text[c.offset] == ' '));
    return rest.starts_with("//") || rest.starts_with("/*");
  });

  const Text t{text, continuations, width, max_pad};
  Aligner aligner(t, cells);
  std::sort(loose.begin(), loose.end());
  aligner.loose_rows_ = std::move(loose);
  std::vector<Row> rows;
  for (size_t g = 0; g < cells.size();) {
    size_t end = g;
    while (end < cells.size() && cells[end].table == cells[g].table &&
           cells[end].block == cells[g].block)
      ++end;
    rows.clear();
    for (size_t r = g; r < end;) {
      size_t s = r;
      while (r < end && cells[r].line == cells[s].line) ++r;
      rows.push_back(Row(cells).subspan(s, r - s));
    }
    aligner.table(rows);
    g = end;
  }

  std::vector<Insertion>& insertions = aligner.insertions;
  std::erase_if(insertions, [](const Insertion& i) { return i.spaces == 0; });
  if (insertions.empty()) return text;
  auto by_place = [](const Insertion& a, const Insertion& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.spaces < b.spaces;
  };
  if (!std::is_sorted(insertions.begin(), insertions.end(), by_place))
    std::sort(insertions.begin(), insertions.end(), by_place);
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
