/*
 * Copies strings to last the whole run, parses the row notation into one concatenation, and prints
 * each case's document twice, the second time built while an Arena is alive.
 */
#include "docs.hpp"

#include <deque>
#include <vector>

namespace docs {

std::string_view keep(std::string_view s) {
  // A deque keeps references to earlier strings valid as more are added, so every view it has
  // returned stays usable.
  static std::deque<std::string> kept;
  return kept.emplace_back(s);
}

Doc rows(std::string_view s) {
  s = keep(s);
  std::vector<Doc> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t next = s.find_first_of("{\n", at);
    if (next == std::string_view::npos) next = s.size();
    if (next > at) out.push_back(t(s.substr(at, next - at)));
    if (next == s.size()) break;
    if (s[next] == '\n') {
      // A line feed followed by another makes one BlankLine and consumes both: "a{0}b\n\nc" gives
      // text a, cell 0, text b, BlankLine, text c.
      bool empty_line = next + 1 < s.size() && s[next + 1] == '\n';
      out.push_back(empty_line ? blank() : hard());
      at = next + 1 + empty_line;
      continue;
    }
    size_t close = s.find('}', next);
    std::string_view mark = s.substr(next + 1, close - next - 1);
    // Between the braces, "#" names the trailing comment's cell; anything else is read as a
    // decimal column number.
    out.push_back(Doc::cell_mark(mark == "#" ? vemra_fmt::doc::TRAILING : std::stoull(std::string(mark))));
    at = close + 1;
  }
  return Doc::concat(std::move(out));
}

void check(std::span<const Case> cases, std::source_location from) {
  for (const Case& c : cases) {
    const PrintOptions options{"\n", c.width, 2, c.max_pad};
    {
      // The braces end this document's life before the Arena below is created.
      Doc d = c.doc();
      EXPECT_EQ(vemra_fmt::doc::print(d, options), c.want) << c.name << " (table at line " << from.line() << ")";
    }
    // Built in an arena, the same document prints the same.
    vemra_fmt::doc::Arena arena;
    Doc d = c.doc();
    EXPECT_EQ(vemra_fmt::doc::print(d, options), c.want)
        << c.name << " in an arena (table at line " << from.line() << ")";
  }
}

}  // namespace docs
