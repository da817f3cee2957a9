// The input's white space as the layout may read it: its line breaks are
// kept (never-join).
#include <fmt/format.h>

#include <string_view>

#include "vemra_fmtcheck/checks.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::Tok;
using vemra_syntax::SyntaxKind;
using Node = vemra_syntax::tree::SyntaxNode;

// A token as a report names it: its first line, cut short.
std::string named(const Text& t, const Tok& k) {
  std::string_view s = t.text().substr(k.start, k.end - k.start);
  s = s.substr(0, s.find_first_of("\r\n"));
  if (s.size() <= 24) return std::string(s);
  return std::string(s.substr(0, 21)) + "...";
}

}  // namespace

void never_join(const Pair& pair) {
  const Text& in = pair.in;
  const Text& out = pair.out;
  // A token spanning lines (a block comment) holds its own breaks: only
  // those between tokens count. Tokens of no text (the end of the file)
  // stand nowhere.
  uint32_t prev = text::NONE;
  for (uint32_t k = 0; k < in.toks().size(); ++k) {
    if (in.tok(k).start == in.tok(k).end) continue;
    if (prev != text::NONE && in.tok(k).line != in.tok(prev).last_line && out.tok(k).line == out.tok(prev).last_line)
      pair.report(Property::NeverJoin, out.tok(k).line,
                  fmt::format("`{}` and `{}`, on two lines in the input, share this line", named(in, in.tok(prev)),
                              named(in, in.tok(k))));
    prev = k;
  }
}

}  // namespace vemra_fmtcheck::checks
