// The unified diff of `fmt --diff`: a shortest edit script over whole lines
// (Myers' algorithm, in linear space: each box is cut at its middle snake),
// grouped into hunks with three lines of context.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::render {

namespace {

constexpr size_t CONTEXT = 3;
// The most edits one box may need before it is given up as all removed and
// all added, which bounds the time a huge, wholly different text takes.
constexpr int64_t MAX_EDITS = 4096;

// The lines of a text, each with its line end; the last may have none.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t lf = text.find('\n');
    size_t n = lf == std::string_view::npos ? text.size() : lf + 1;
    out.push_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return out;
}

struct Box {
  int64_t a0, a1, b0, b1;
};

// Marks in `keep_a` and `keep_b` the lines of a longest common subsequence
// of a and b (numbers standing for lines).
class Script {
 public:
  Script(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
      : a_(a), b_(b), keep_a_(a.size()), keep_b_(b.size()) {}

  void run() {
    std::vector<Box> work{{0, static_cast<int64_t>(a_.size()), 0, static_cast<int64_t>(b_.size())}};
    while (!work.empty()) {
      Box box = work.back();
      work.pop_back();
      // Common lines at both ends belong to every shortest script.
      while (box.a0 < box.a1 && box.b0 < box.b1 && a_[box.a0] == b_[box.b0]) keep(box.a0++, box.b0++);
      while (box.a0 < box.a1 && box.b0 < box.b1 && a_[box.a1 - 1] == b_[box.b1 - 1]) keep(--box.a1, --box.b1);
      if (box.a0 == box.a1 || box.b0 == box.b1) continue;
      int64_t x, y;
      if (!middle(box, x, y)) continue;
      work.push_back({box.a0 + x, box.a1, box.b0 + y, box.b1});
      work.push_back({box.a0, box.a0 + x, box.b0, box.b0 + y});
    }
  }

  const std::vector<bool>& keep_a() const { return keep_a_; }
  const std::vector<bool>& keep_b() const { return keep_b_; }

 private:
  void keep(int64_t i, int64_t j) {
    keep_a_[i] = true;
    keep_b_[j] = true;
  }

  // Where the forward and backward searches of the box meet: a point (x, y)
  // on a shortest path, relative to the box. False when the box has no
  // common line within MAX_EDITS edits.
  bool middle(const Box& box, int64_t& out_x, int64_t& out_y) {
    const int64_t n = box.a1 - box.a0, m = box.b1 - box.b0;
    auto A = [&](int64_t i) { return a_[box.a0 + i]; };
    auto B = [&](int64_t j) { return b_[box.b0 + j]; };
    const int64_t max_d = std::min((n + m + 1) / 2, MAX_EDITS);
    const int64_t offset = max_d + 1, length = 2 * max_d + 3;
    v1_.assign(length, -1);
    v2_.assign(length, -1);
    v1_[offset + 1] = 0;
    v2_[offset + 1] = 0;
    const int64_t delta = n - m;
    const bool front = (delta % 2) != 0;
    int64_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    for (int64_t d = 0; d < max_d; ++d) {
      for (int64_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
        const int64_t k1o = offset + k1;
        int64_t x1 = (k1 == -d || (k1 != d && v1_[k1o - 1] < v1_[k1o + 1])) ? v1_[k1o + 1] : v1_[k1o - 1] + 1;
        int64_t y1 = x1 - k1;
        while (x1 < n && y1 < m && A(x1) == B(y1)) ++x1, ++y1;
        v1_[k1o] = x1;
        if (x1 > n) {
          k1end += 2;
        } else if (y1 > m) {
          k1start += 2;
        } else if (front) {
          const int64_t k2o = offset + delta - k1;
          if (k2o >= 0 && k2o < length && v2_[k2o] != -1 && x1 >= n - v2_[k2o]) {
            out_x = x1;
            out_y = y1;
            return true;
          }
        }
      }
      for (int64_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
        const int64_t k2o = offset + k2;
        int64_t x2 = (k2 == -d || (k2 != d && v2_[k2o - 1] < v2_[k2o + 1])) ? v2_[k2o + 1] : v2_[k2o - 1] + 1;
        int64_t y2 = x2 - k2;
        while (x2 < n && y2 < m && A(n - x2 - 1) == B(m - y2 - 1)) ++x2, ++y2;
        v2_[k2o] = x2;
        if (x2 > n) {
          k2end += 2;
        } else if (y2 > m) {
          k2start += 2;
        } else if (!front) {
          const int64_t k1o = offset + delta - k2;
          if (k1o >= 0 && k1o < length && v1_[k1o] != -1) {
            const int64_t x1 = v1_[k1o], y1 = offset + x1 - k1o;
            if (x1 >= n - x2) {
              out_x = x1;
              out_y = y1;
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  const std::vector<uint32_t>& a_;
  const std::vector<uint32_t>& b_;
  std::vector<bool> keep_a_, keep_b_;
  std::vector<int64_t> v1_, v2_;
};

enum class Op : uint8_t { Same, Removed, Added };

struct Step {
  Op op;
  uint32_t a, b;  // line numbers before this step, from 0
};

std::vector<Step> steps(const std::vector<std::string_view>& old_lines,
                        const std::vector<std::string_view>& new_lines) {
  std::unordered_map<std::string_view, uint32_t> ids;
  auto numbered = [&](const std::vector<std::string_view>& lines) {
    std::vector<uint32_t> out;
    out.reserve(lines.size());
    for (std::string_view l : lines) out.push_back(ids.try_emplace(l, static_cast<uint32_t>(ids.size())).first->second);
    return out;
  };
  std::vector<uint32_t> a = numbered(old_lines), b = numbered(new_lines);
  Script script(a, b);
  script.run();
  std::vector<Step> out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const uint32_t ai = static_cast<uint32_t>(i), bj = static_cast<uint32_t>(j);
    if (i < a.size() && !script.keep_a()[i]) {
      out.push_back({Op::Removed, ai, bj});
      ++i;
    } else if (j < b.size() && !script.keep_b()[j]) {
      out.push_back({Op::Added, ai, bj});
      ++j;
    } else {
      out.push_back({Op::Same, ai, bj});
      ++i, ++j;
    }
  }
  return out;
}

// "start,count", the count left out when it is 1; an empty range names the
// line before it.
std::string range(uint32_t start, uint32_t count) {
  if (count == 0) return fmt::format("{},0", start);
  if (count == 1) return fmt::format("{}", start + 1);
  return fmt::format("{},{}", start + 1, count);
}

}  // namespace

bool colour() {
  static const bool on = ::isatty(1) == 1;
  return on;
}

std::string unified(std::string_view path, std::string_view old_text, std::string_view new_text, bool c) {
  const std::string_view bold = c ? "\x1b[1m" : "", cyan = c ? "\x1b[36m" : "", red = c ? "\x1b[31m" : "",
                         green = c ? "\x1b[32m" : "", reset = c ? "\x1b[0m" : "";
  const std::string shown = vemra_text::utf8::shown(path);
  std::string text = fmt::format("{}--- {}{}\n{}+++ {}{}\n", bold, shown, reset, bold, shown, reset);

  const std::vector<std::string_view> old_lines = lines_of(old_text), new_lines = lines_of(new_text);
  const std::vector<Step> s = steps(old_lines, new_lines);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i].op == Op::Same) ++i;
    if (i == s.size()) break;
    // The hunk's changes run on while no more than twice the context lies
    // between two of them.
    size_t last = i;
    for (size_t k = i + 1; k < s.size(); ++k) {
      if (s[k].op == Op::Same) continue;
      if (k - last - 1 > 2 * CONTEXT) break;
      last = k;
    }
    const size_t from = i - std::min(i, CONTEXT);
    size_t to = last + 1;
    for (size_t k = 0; k < CONTEXT && to < s.size() && s[to].op == Op::Same; ++k) ++to;
    uint32_t old_count = 0, new_count = 0;
    for (size_t k = from; k < to; ++k) {
      old_count += s[k].op != Op::Added;
      new_count += s[k].op != Op::Removed;
    }
    fmt::format_to(std::back_inserter(text), "{}@@ -{} +{} @@{}\n", cyan, range(s[from].a, old_count),
                   range(s[from].b, new_count), reset);
    for (size_t k = from; k < to; ++k) {
      const Step& st = s[k];
      std::string_view line = st.op == Op::Added ? new_lines[st.b] : old_lines[st.a];
      std::string_view colour_of = st.op == Op::Same ? "" : st.op == Op::Removed ? red : green;
      const char sign = st.op == Op::Same ? ' ' : st.op == Op::Removed ? '-' : '+';
      const bool ended = line.ends_with('\n') || line.ends_with('\r');
      if (line.ends_with('\n')) line.remove_suffix(1);
      fmt::format_to(std::back_inserter(text), "{}{}{}{}\n", colour_of, sign, line, reset);
      if (!ended) text += "\\ No newline at end of file\n";
    }
    i = to;
  }
  return text;
}

error::Status diff(io::Writer out, std::string_view path, std::string_view old_text, std::string_view new_text) {
  return out.write(unified(path, old_text, new_text, colour()));
}

}  // namespace vemra::render
