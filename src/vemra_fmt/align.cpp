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
    auto e = std::partition_point(b, continuations.end(), [&](const Continuation& c) { return c.line == line; });
    return {b, e};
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
// hanging from it passing the width.
size_t fitting(Row row, std::span<const uint64_t> pads, const Text& t) {
  const uint64_t end = row[0].col + t.width_at(row[0].offset);
  std::span<const Continuation> later = t.later(row[0].line);
  uint64_t sum = 0;
  for (uint64_t p : pads) sum += p;
  for (size_t k = row.size(); k >= 1; sum -= pads[--k]) {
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

  // Aligns one group's rows. Where only some rows fit the width, the
  // stretches of rows that fit and that do not are aligned afresh on their
  // own; a work list of row ranges stands in for recursion.
  void table(std::span<const Row> all);

  std::vector<Insertion> insertions;

 private:
  std::span<uint64_t> pads(Row r) { return std::span(pads_).subspan(r.data() - cells_.data(), r.size()); }
  void pad(std::span<const Row> rows);

  struct Entry {
    size_t row;
    size_t cell;
    uint64_t at;
  };
  const Text& t_;
  std::span<const Cell> cells_;
  std::vector<uint64_t> pads_;
  std::vector<std::pair<size_t, size_t>> work_;
  std::vector<uint64_t> columns_, shift_, breaks_before_;
  std::vector<uint8_t> broken_, fits_;
  std::vector<size_t> ks_;
  std::vector<Entry> entries_;
};

// Computes the pads of `rows` column by column.
void Aligner::pad(std::span<const Row> rows) {
  const size_t n = rows.size();
  columns_.clear();
  for (Row r : rows)
    for (const Cell& c : r) columns_.push_back(c.column);
  std::sort(columns_.begin(), columns_.end());
  columns_.erase(std::unique(columns_.begin(), columns_.end()), columns_.end());
  const bool strict = rows[0][0].strict != 0;

  shift_.assign(n, 0);
  broken_.assign(n, 0);
  for (Row r : rows) std::fill_n(pads(r).begin(), r.size(), 0);

  for (uint64_t column : columns_) {
    const bool may_break = !strict && column != doc::TRAILING;
    entries_.clear();
    for (size_t r = 0; r < n; ++r) {
      for (size_t i = 0; i < rows[r].size(); ++i) {
        if (rows[r][i].column != column) continue;
        entries_.push_back({r, i, rows[r][i].col + shift_[r]});
        break;
      }
    }
    // Rows flagged by earlier columns, counted up to each row.
    breaks_before_.assign(n + 1, 0);
    for (size_t r = 0; r < n; ++r) breaks_before_[r + 1] = breaks_before_[r] + broken_[r];

    for (size_t first = 0; first < entries_.size();) {
      uint64_t lo = entries_[first].at, hi = lo;
      size_t last = first + 1;
      for (; last < entries_.size(); ++last) {
        const Entry& x = entries_[last];
        uint64_t nlo = std::min(lo, x.at), nhi = std::max(hi, x.at);
        if (may_break &&
            (breaks_before_[x.row + 1] > breaks_before_[entries_[last - 1].row + 1] || nhi - nlo > t_.max_pad))
          break;
        lo = nlo, hi = nhi;
      }
      if (first > 0) broken_[entries_[first].row] = 1;
      for (size_t i = first; i < last; ++i) {
        const Entry& x = entries_[i];
        pads(rows[x.row])[x.cell] = hi - x.at;
        shift_[x.row] += hi - x.at;
      }
      first = last;
    }
  }
}

void Aligner::table(std::span<const Row> all) {
  work_.assign(1, {0, all.size()});
  while (!work_.empty()) {
    auto [b, e] = work_.back();
    work_.pop_back();
    std::span<const Row> rows = all.subspan(b, e - b);
    const size_t n = rows.size();
    pad(rows);

    ks_.assign(n, 0);
    fits_.assign(n, 0);
    bool some = false, all_fit = true;
    for (size_t r = 0; r < n; ++r) {
      ks_[r] = fitting(rows[r], pads(rows[r]), t_);
      size_t cells =
          std::count_if(rows[r].begin(), rows[r].end(), [](const Cell& c) { return c.column != doc::TRAILING; });
      fits_[r] = ks_[r] >= cells;
      some |= fits_[r];
      all_fit &= fits_[r] != 0;
    }
    if (some && !all_fit) {
      for (size_t r = 0; r < n;) {
        size_t s = r;
        while (r < n && fits_[r] == fits_[s]) ++r;
        work_.push_back({b + s, b + r});
      }
      continue;
    }
    for (size_t r = 0; r < n; ++r) {
      Row row = rows[r];
      std::span<const uint64_t> p = pads(row);
      for (const Continuation& c : t_.later(row[0].line)) insertions.push_back({c.start, moved(c, row, p, ks_[r])});
      for (size_t i = 0; i < ks_[r]; ++i) insertions.push_back({row[i].offset, p[i]});
    }
  }
}

}  // namespace

std::string align(std::string text, std::vector<Cell> cells, std::span<const Continuation> continuations,
                  uint64_t width, uint64_t max_pad) {
  if (cells.empty()) return text;
  auto by_group = [](const Cell& a, const Cell& b) {
    return a.table != b.table ? a.table < b.table : a.block < b.block;
  };
  // Only nested tables interleave their cells; most prints come sorted.
  if (!std::is_sorted(cells.begin(), cells.end(), by_group)) std::stable_sort(cells.begin(), cells.end(), by_group);
  // A cell with nothing after it on its line has nothing to move.
  std::erase_if(cells, [&](const Cell& c) {
    return c.offset >= text.size() || text[c.offset] == '\n' || text[c.offset] == '\r';
  });

  const Text t{text, continuations, width, max_pad};
  Aligner aligner(t, cells);
  std::vector<Row> rows;
  for (size_t g = 0; g < cells.size();) {
    size_t end = g;
    while (end < cells.size() && cells[end].table == cells[g].table && cells[end].block == cells[g].block) ++end;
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
