#include "vemra_preproc/scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "vemra_preproc/expand.hpp"

#include "fixture.hpp"

using namespace vemra_preproc;
using fixture::Src;

namespace {

std::vector<std::string> items(const Src& t, const Scan& s) {
  std::vector<std::string> out;
  for (const Item& i : s.items) out.push_back(fixture::describe(t.in(), i));
  return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(Scan, Items) {
  struct Case {
    std::string src;
    Lines items;
  } cases[] = {
      {"", {}},
      {"module m; endmodule\n", {}},
      // A usage's list depends on the table at that point of the text.
      {"`F(x)\n`define F(a) a\n", {"`F(x)", "Define F(a) = a"}},
      {"`define F 1\n`F(x)\n", {"Define F = 1", "`F"}},
      {"`define F(a) a\n`F (x)\n", {"Define F(a) = a", "`F(x)"}},
      // Both branches count; nothing inside an item is scanned again.
      {"`ifdef X\n`define Y 1\n`else\n`define Y(a) a\n`endif\n",
       {"Ifdef X", "Define Y = 1", "Else", "Define Y(a) = a", "Endif"}},
      {"`endif `F\n", {"Endif", "`F"}},
      {"`define A `B(1) `C\n", {"Define A = `B(1) `C"}},
      {"`G(`H, `I(1))\n", {"`G(`H|`I(1))"}},
      {"`ifdef X `F\n", {"Ifdef X", "`F"}},
      {"`undef\n`F\n", {"Undef Missing", "`F"}},
      // The one-line region: the define takes the rest of the line.
      {"`ifdef X `define Y `endif", {"Ifdef X", "Define Y = `endif"}},
      {"`define ADD(a,b) a+b\n`ifdef X\n`ADD(1, 2)\n`endif\n",
       {"Define ADD(a, b) = a+b", "Ifdef X", "`ADD(1|2)", "Endif"}},
      {"`include\n`ifdef\n", {"Include Missing", "Ifdef Missing"}},
      // A formal list over lines is one item; the usages after it read the
      // define's arity.
      {"`define ADD(a,\n  b) a+b\n`ADD(1, 2) `ADD(\n3,\n4)\n", {"Define ADD(a, b) = a+b", "`ADD(1|2)", "`ADD(3|4)"}},
      {"`ifdef X\n`define F(a,\n`endif\n`F(1)\n", {"Ifdef X", "Define F(a) = ", "Endif", "`F(1)"}},
      // Backtick forms that are not names are no items.
      {"a `` b `\" c", {}},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    Scan s = scan_seeded(t.in(), {});
    EXPECT_EQ(items(t, s), c.items) << c.src;
    for (const Item& i : s.items) EXPECT_EQ(t.in().kind(range(i).first), vemra_syntax::SyntaxKind::TICK_IDENT);
  }
}

TEST(Scan, ItemsInOrderWithoutOverlap) {
  Src t("`define A(x) x\n`A(`B(1), 2) `C\n`ifdef A `A(3)\n`endif `undef A\n`A(4)");
  Scan s = scan_seeded(t.in(), {});
  uint32_t at = 0;
  for (const Item& i : s.items) {
    EXPECT_GE(range(i).first, at);
    at = range(i).end;
  }
  EXPECT_EQ(items(t, s),
            (Lines{"Define A(x) = x", "`A(`B(1)|2)", "`C", "Ifdef A", "`A(3)", "Endif", "Undef A", "`A(4)"}));
  EXPECT_TRUE(s.macros.empty());
}

TEST(Scan, Directives) {
  Src t("`define ADD(a,b) a+b\n`ifdef X\n`ADD(1, 2)\n`endif\n");
  Scan s = scan_seeded(t.in(), {});
  Lines kinds;
  for (const auto& d : s.directives()) kinds.emplace_back(directive::name(d.kind));
  EXPECT_EQ(kinds, (Lines{"Define", "Ifdef", "Endif"}));
  EXPECT_EQ(s.macros.size(), 1u);
}

TEST(Scan, SeedIsTakenOver) {
  Src seed_text("`define S 1\n`define F 1\n");
  macros::MacroTable seed = scan_seeded(seed_text.in(), {}).macros;

  // Nothing but EOF: the seed comes back unchanged.
  Src empty("");
  EXPECT_EQ(scan_seeded(empty.in(), seed).macros, seed);

  // The seed decides how a usage is read before any define in the text.
  Src t("`F(x)\n`undefineall\n`F(x)\n");
  Scan s = scan_seeded(t.in(), seed);
  EXPECT_EQ(items(t, s), (Lines{"`F", "UndefineAll", "`F(x)"}));
  EXPECT_TRUE(s.macros.empty());
  EXPECT_EQ(seed.size(), 2u);
}

// Random soups of directive fragments: the scan and the regions never fail,
// and everything they record stays inside the text and in order.
TEST(Scan, ArbitraryInputKeepsInvariants) {
  const char* pieces[] = {
      "`define ", "`ifdef ",   "`ifndef ", "`elsif ", "`else ", "`endif ", "`include ", "`undef ", "`undefineall",
      "`line ",   "`F",        "`G",       "(",       ")",      ",",       "=",         "\n",      " ",
      "\\\n",     "/* c\n */", "// c\\",   "'{",      "}",      "[",       "]",         "<",       ">",
      "\"s\"",    "\"open",    "`\"",      "``",      "x",      "F",       "1",         "\\esc ",  "`",
      "\xff"};
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int round = 0; round < 400; ++round) {
    std::string src;
    for (int k = static_cast<int>(next() % 60); k > 0; --k) src += pieces[next() % std::size(pieces)];
    Src t(src);
    auto in = t.in();
    auto inside = [&](tokens::TokenSpan s) { return s.id == t.id && s.first <= s.end && s.end <= in.count(); };
    Scan s = scan_seeded(in, {});
    uint32_t at = 0;
    for (const Item& i : s.items) {
      tokens::TokenSpan r = range(i);
      ASSERT_TRUE(inside(r)) << src;
      ASSERT_GE(r.first, at) << src;
      ASSERT_LT(r.first, r.end) << src;
      ASSERT_EQ(in.kind(r.first), vemra_syntax::SyntaxKind::TICK_IDENT) << src;
      at = r.end;
      if (auto* u = std::get_if<macros::Usage>(&i); u && u->args) {
        for (const auto& a : *u->args) ASSERT_TRUE(inside(a) && a.first > r.first && a.end < r.end) << src;
      }
      if (auto* d = std::get_if<directive::Directive>(&i)) {
        if (auto* def = std::get_if<directive::Define>(&d->operands)) {
          ASSERT_TRUE(def->body.first >= r.first && def->body.end <= r.end) << src;
          for (const auto& f : def->formals.value_or(std::vector<directive::Formal>{}))
            ASSERT_TRUE(f.name.index < r.end && (!f.default_ || f.default_->end <= r.end)) << src;
        }
      }
    }
    for (const auto& r : conditional::all_regions(in, in.span(0, in.count()))) {
      ASSERT_TRUE(inside(r.range)) << src;
      uint32_t from = r.range.first;
      for (const auto& b : r.branches) {
        ASSERT_TRUE(inside(b.body) && b.body.first >= from && b.body.end <= r.range.end) << src;
        from = b.body.end;
      }
      ASSERT_EQ(r, conditional::region(in, r.range.first, in.count())) << src;
    }
  }
}

// What a text as written shows wrong without expanding it: the diagnostic
// an expansion raises, placed the same, for every branch of a region.
TEST(Scan, WrittenFindings) {
  struct Case {
    std::string src;
    Lines codes;
    bool expansion_agrees;  // the same diagnostics, when every branch is taken
  } cases[] = {
      {"module m; endmodule\n", {}, true},
      {"wire a;\x01\x02\nwire b;\x1b\n", {"not-a-token", "not-a-token"}, true},
      {"\"open\nx\n", {"not-a-token"}, true},
      // Bytes that are not UTF-8 in comments and strings: one warning, at
      // the first. Elsewhere the file is refused as it is read; a text made
      // in hand shows what the lexer made of it.
      {"// \xa9\nx = \"\xff\"; /* \xe9 */\n", {"stray-byte"}, true},
      {"wire \xa9;\n// \xa9\n", {"not-a-token"}, true},
      {"`endif\n`else\n", {"stray-conditional", "stray-conditional"}, true},
      {"`ifndef A\n`ifndef B\n`endif\n", {"unclosed-conditional"}, true},
      {"`ifndef\n`endif\n", {"conditional-without-name"}, true},
      {"`ifdef (A && B)\n`endif\n", {"conditional-expression"}, true},
      {"`ifndef A\n`elsif\n`endif\n", {"conditional-without-name"}, true},
      {"`line x\n`pragma\n", {"malformed-line", "pragma-without-name"}, true},
      {"`define timescale 1\n", {"redefined-directive"}, true},
      {"`include \"\"\n`include\n", {"include-without-name", "include-without-name"}, true},
      // A define's body is the define's; a branch not taken is still text.
      {"`define D `endif\n", {}, true},
      {"`ifdef A\n\x01\n`endif\n", {"not-a-token"}, false},
      // What only an expansion can tell is left to it.
      {"`U\n`include \"none.svh\"\n", {}, false},
      // What an envelope holds is not read; a begin line a comment breaks
      // opens none.
      {"`pragma protect begin_protected\n\x01 \"open `endif\n`pragma protect end_protected\n`else\n",
       {"stray-conditional"},
       true},
      {"wire a;\n`pragma protect begin_protected\n`endif \x01\n", {"unclosed-envelope"}, true},
      {"`pragma protect /* c */ begin_protected\n`endif\n", {"stray-conditional"}, true},
      // An envelope opens only where a directive may stand.
      {"`define P `pragma protect begin_protected\n`endif\n", {"stray-conditional"}, true},
  };
  for (const Case& c : cases) {
    Src t(c.src);
    std::vector<vemra_text::diagnostic::Diagnostic> found = written_findings(t.in());
    Lines codes;
    for (const auto& d : found) codes.emplace_back(d.code.text());
    std::sort(codes.begin(), codes.end());
    Lines want = c.codes;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(codes, want) << c.src;
    if (!c.expansion_agrees) continue;
    expand::Expanded x = expand::file(t.s.origins, t.s.tokens, t.s.build.includes, *t.s.reader, t.id, {});
    auto key = [](const vemra_text::diagnostic::Diagnostic& d) {
      return std::make_tuple(d.span.start, d.span.end, std::string(d.code.text()), d.message);
    };
    std::vector<std::tuple<uint32_t, uint32_t, std::string, std::string>> a, b;
    for (const auto& d : found) a.push_back(key(d));
    for (const auto& d : x.diagnostics) b.push_back(key(d));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << c.src;
  }
}

// An envelope is passed through unread: the tokens of a text read as written
// that stay more than trivia, and the envelopes nothing closes, by the line
// their opening `pragma stands on.
TEST(Scan, Unread) {
  struct Case {
    std::string src;
    bool envelope;
    Lines read;  // texts of the tokens left above the trivia, EOF included
    std::vector<uint32_t> unclosed_lines;
  } cases[] = {
      {"wire a;\n", false, {}, {}},
      // The word alone, or a begin line a comment breaks, opens nothing.
      {"// begin_protected\n", false, {}, {}},
      {"`pragma protect /* c */ begin_protected\nx\n`pragma protect end_protected\n", false, {}, {}},
      {"`define P `pragma protect begin_protected\n", false, {}, {}},
      // From the opening `pragma to the end of the closing line; the line
      // break after it and what follows are read.
      {"a\n`pragma protect begin_protected\nmodule m; `endif \x01\n`pragma protect end_protected x\nb\n",
       true,
       {"a", "b", ""},
       {}},
      {"a `pragma protect begin_protected\nb\n`pragma protect end_protected\n"
       "c `pragma protect begin_protected\nd\n`pragma protect end_protected\ne",
       true,
       {"a", "c", "e", ""},
       {}},
      // An end line before any begin line closes nothing; without one, the
      // envelope runs to the end, and the text still ends with its EOF.
      {"`pragma protect end_protected\n`pragma protect begin_protected\nwire w;\n",
       true,
       {"`pragma", "protect", "end_protected", ""},
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    Src t(c.src);
    const tokens::Input in = t.in();
    const std::optional<Unread> u = unread(in);
    ASSERT_EQ(u.has_value(), c.envelope);
    if (!u) continue;
    ASSERT_EQ(u->tokens.size(), in.count());
    Lines read;
    for (uint32_t i = 0; i < in.count(); ++i) {
      // Only kinds change, never where a token stands.
      EXPECT_EQ(u->tokens[i].start, in.token(i).start);
      EXPECT_EQ(u->tokens[i].end, in.token(i).end);
      if (vemra_syntax::kind::is_trivia(in.kind(i))) {
        EXPECT_EQ(u->tokens[i].kind, in.kind(i));
      }
      if (!vemra_syntax::kind::is_trivia(u->tokens[i].kind)) read.emplace_back(in.text(i));
    }
    EXPECT_EQ(read, c.read);
    std::vector<uint32_t> lines;
    for (uint32_t at : u->unclosed) lines.push_back(t.s.origins.line_col(t.id, in.token(at).start).line);
    EXPECT_EQ(lines, c.unclosed_lines);
  }
}
