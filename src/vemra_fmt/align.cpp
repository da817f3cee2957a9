#include "vemra_fmt/align.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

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
  uint64_t end = row[0].col + t.width_at(row[0].offset);
  size_t n = row.size();
  // A row past the width before any padding because of the comment that
  // trails it lines up its code up to the comment, which stays one space
  // after the code: the comment passes the width wherever it stands.
  if (end > t.width && n >= 2 && row[n - 1].column == doc::TRAILING) end = row[--n].col;
  std::span<const Continuation> later = t.later(row[0].line);
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += pads[i];
  for (size_t k = n; k >= 1; sum -= pads[--k]) {
    if (end + sum > t.width) continue;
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
  void emit(Row row, size_t k);
  void table(std::span<const Row> all, bool strict, bool comments_only = false);

  const Text& t_;
  std::span<const Cell> cells_;
  std::vector<uint64_t> pads_;
  std::vector<uint64_t> columns_, targets_, shift_;
  std::vector<Row> kept_, out_, next_;
  std::vector<size_t> ks_;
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
  for (size_t j = 0; j < columns_.size(); ++j) {
    if (comments_only && columns_[j] != doc::TRAILING) continue;
    uint64_t target = 0;
    for (size_t r = 0; r < rows.size(); ++r)
      for (const Cell& c : rows[r])
        if (c.column == columns_[j]) {
          target = std::max(target, c.col + shift_[r]);
          break;
        }
    targets_[j] = target;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t i = 0; i < rows[r].size(); ++i)
        if (rows[r][i].column == columns_[j]) {
          const uint64_t p = target - (rows[r][i].col + shift_[r]);
          pads(rows[r])[i] = p;
          shift_[r] += p;
          break;
        }
  }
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
  std::erase_if(cells, [&](const Cell& c) {
    if (c.offset >= text.size() || text[c.offset] == '\n' || text[c.offset] == '\r') return true;
    if (c.column == doc::TRAILING) return false;
    const std::string_view rest = std::string_view(text).substr(c.offset + (text[c.offset] == ' '));
    return rest.starts_with("//") || rest.starts_with("/*");
  });

  const Text t{text, continuations, width, max_pad};
  Aligner aligner(t, cells);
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
