#include "vemra_fmt/reading.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace vemra_fmt::reading {

void sub_tables(std::span<const uint64_t> mains, std::span<const uint8_t> wide, bool strict, std::span<uint16_t> subs) {
  // Sorted by column, the rows of one column stand together, in their order;
  // scratch kept per thread, as runs are read many times per file.
  static thread_local std::vector<std::pair<uint64_t, size_t>> by_column;
  static thread_local std::vector<size_t> shared;
  by_column.clear();
  shared.clear();
  // A sub-table every row of which is padded to its column lines up with
  // something else than its own rows: the row right before or after it,
  // or the sub-table there, one column off, by a slip of the author's
  // (`input  clk_i` one short of `input  logic  d_i`). They are one.
  static thread_local std::vector<uint64_t> merged;
  std::span<const uint64_t> columns = mains;
  if (strict) {
    // The rows at row k's column around it, two at least, all padded to it.
    const auto padded_block = [&](size_t k) {
      size_t from = k, to = k + 1;
      while (from > 0 && mains[from - 1] == mains[k]) --from;
      while (to < mains.size() && mains[to] == mains[k]) ++to;
      if (to - from < 2) return false;
      for (size_t r = from; r < to; ++r)
        if (!wide[r]) return false;
      return true;
    };
    for (size_t k = 1; k < mains.size(); ++k) {
      const uint64_t a = mains[k - 1], b = mains[k];
      if (a + NEAR != b && b + NEAR != a) continue;
      if (!padded_block(k) && !padded_block(k - 1)) continue;
      if (merged.empty()) merged.assign(mains.begin(), mains.end());
      std::replace(merged.begin(), merged.end(), std::max(a, b), std::min(a, b));
      columns = merged;
    }
    for (size_t k = 0; k < columns.size(); ++k) by_column.emplace_back(columns[k], k);
    merged.clear();
  }
  std::sort(by_column.begin(), by_column.end());
  // A column the author lined rows up in is one two rows one after the
  // other share: rows that share one only with rows further off are no
  // block of a table (interleaved columns read as one table).
  auto each_shared = [&](auto&& f) {
    for (size_t g = 0, end = 0; g < by_column.size(); g = end) {
      bool adjacent = false;
      for (end = g + 1; end < by_column.size() && by_column[end].first == by_column[g].first; ++end)
        adjacent = adjacent || by_column[end].second == by_column[end - 1].second + 1;
      if (adjacent) f(g, end);
    }
  };
  // The first row of each shared column, in the order they stand.
  each_shared([&](size_t g, size_t) { shared.push_back(by_column[g].second); });
  std::sort(shared.begin(), shared.end());
  std::fill(subs.begin(), subs.end(), shared.empty() ? uint16_t{1} : LONE);
  each_shared([&](size_t g, size_t end) {
    const size_t index = std::lower_bound(shared.begin(), shared.end(), by_column[g].second) - shared.begin();
    const auto sub = static_cast<uint16_t>(std::min<size_t>(index + 1, LONE - 1));
    for (size_t k = g; k < end; ++k) subs[by_column[k].second] = sub;
  });
}

namespace {

// Reads each empty line between two groups of `rows` (parted by no apart
// element), in order: calls `f(i, joined)` for the row i after it, until
// `f` returns false. Nothing where a row passes the width.
template <class F>
void read_boundaries(std::span<const GroupRow> rows, F&& f) {
  for (const GroupRow& r : rows)
    if (r.past_width) return;
  auto beside = [](const GroupRow& a, const GroupRow& b) {
    return a.main && b.main && a.main->column == b.main->column && a.main->indent == b.main->indent &&
           (!a.value || !b.value || *a.value == *b.value);
  };
  // Rows that share only the column of their types are lined up when one
  // group reaches that column across widened gaps (`input  logic` under
  // `output logic`): keywords of one length put any types in one column.
  auto types_beside = [](const GroupRow& a, const GroupRow& b) { return a.type && b.type && *a.type == *b.type; };
  // The anchors every row of the group from row i on reaches wide.
  auto group_from = [&](size_t i) {
    uint8_t all = MAIN | TYPE | VALUE | COMMENT | DIMS;
    for (size_t j = i; j < rows.size() && !rows[j].apart && (j == i || !rows[j].blank_before) && all; ++j)
      if (!rows[j].silent) all &= rows[j].wide;
    return all;
  };
  const GroupRow* last = nullptr;
  uint8_t above = MAIN | TYPE | VALUE | COMMENT | DIMS;
  // The row after the last empty line, where silent rows stand after it.
  std::optional<size_t> blank;
  for (size_t i = 0; i < rows.size(); ++i) {
    const GroupRow& r = rows[i];
    if (r.apart) {
      last = nullptr;
      above = MAIN | TYPE | VALUE | COMMENT | DIMS;
      blank.reset();
      continue;
    }
    if (r.blank_before) blank = i;
    if (r.silent) continue;
    if (blank) {
      const size_t after = *blank;
      blank.reset();
      const bool joined = last && ((beside(*last, r) && (above != 0 || group_from(after) != 0)) ||
                                   (types_beside(*last, r) && ((above | group_from(after)) & TYPE)));
      if (!f(after, joined)) return;
      above = MAIN | TYPE | VALUE | COMMENT | DIMS;
    }
    above &= r.wide;
    last = &r;
  }
}

}  // namespace

bool groups_lined(std::span<const GroupRow> rows, bool every) {
  // Without an empty line between two rows there is nothing to read.
  bool any = false, out = false;
  read_boundaries(rows, [&](size_t, bool joined) {
    any = true;
    out = joined;
    return joined == every;
  });
  return any && out;
}

std::vector<size_t> joined_groups(std::span<const GroupRow> rows) {
  std::vector<size_t> out;
  read_boundaries(rows, [&](size_t i, bool joined) {
    if (joined) out.push_back(i);
    return true;
  });
  return out;
}

namespace {

bool neighbours_lined_up(std::span<const Stop> above, std::span<const Stop> below, bool padded) {
  size_t j = 0;
  for (const Stop& a : above) {
    while (j < below.size() && below[j].column + NEAR < a.column) ++j;
    for (size_t k = j; k < below.size() && below[k].column <= a.column + NEAR; ++k) {
      const Stop& b = below[k];
      if (a.indent != b.indent || a.cls != b.cls || a.column_of != b.column_of || (!a.wide && !b.wide)) continue;
      // Where the layout's own spacing would have put them, the gaps line
      // nothing up: a double blank one column off, the same gap before two
      // macro calls' parentheses.
      const bool same = a.column - a.spare == b.column - b.spare;
      if (padded && same) continue;
      if (a.column == b.column ? !(same && a.glued && b.glued) : !same || (a.wide && b.wide)) return true;
    }
  }
  return false;
}

}  // namespace

bool rows_lined_up(std::span<const Stop> stops, bool padded) {
  size_t previous = 0, from = 0;
  while (from < stops.size()) {
    size_t end = from + 1;
    while (end < stops.size() && stops[end].row == stops[from].row) ++end;
    if (from > 0 &&
        neighbours_lined_up(stops.subspan(previous, from - previous), stops.subspan(from, end - from), padded))
      return true;
    previous = from;
    from = end;
  }
  return false;
}

bool lined_places(std::span<const Place> places, std::span<uint8_t> lined) {
  size_t count = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    lined[i] = i > 0 && lined_up(places[i - 1], places[i]);
    if (lined[i]) {
      count += 1 + !lined[i - 1];
      lined[i - 1] = true;
    }
  }
  if (count == 0) return false;
  if (count < places.size()) {
    static thread_local std::vector<std::pair<uint64_t, uint64_t>> at;
    at.clear();
    for (size_t i = 0; i < places.size(); ++i)
      if (lined[i]) at.emplace_back(places[i].column, places[i].indent);
    std::sort(at.begin(), at.end());
    for (size_t i = 0; i < places.size(); ++i)
      if (!lined[i] && std::binary_search(at.begin(), at.end(), std::pair(places[i].column, places[i].indent))) {
        lined[i] = true;
        ++count;
      }
  }
  // Every cell lined up: the column lines up whole, as without them.
  if (count == places.size()) {
    std::fill(lined.begin(), lined.end(), 0);
    return false;
  }
  return true;
}

}  // namespace vemra_fmt::reading
