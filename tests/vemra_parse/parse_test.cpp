// Whole parses: trees with their trivia, round trips, the depth limit and the
// post-passes.
#include "vemra_parse/parse.hpp"

#include <random>

#include <gtest/gtest.h>

#include "../vemra_preproc/expand_fixture.hpp"
#include "harness.hpp"
#include "support/tree_notation.hpp"
#include "vemra_preproc/session.hpp"

using namespace vemra_parse;
using K = vemra_syntax::SyntaxKind;
using vemra_test::notation::print;
using vemra_test::notation::Tokens;

namespace {

// Bundles the session that holds the source text with the result parsed from it, so a test keeps
// both for as long as it uses the tree.
struct Parse {
  vemra_preproc::session::Session session;
  Parsed parsed;
};

// Registers the text as "t.sv" in a fresh session and parses it with a default-constructed third
// argument. The span check in MisplacedResetall expects this single source to carry SourceId 0.
std::unique_ptr<Parse> parse_text(const std::string& text) {
  auto p = std::make_unique<Parse>(Parse{vemra_preproc::session::Session(), {}});
  SourceId id = p->session.add("t.sv", text);
  p->parsed = parse(p->session, id, {});
  return p;
}

}  // namespace

// In the lossless notation each `_` marks a whitespace run and comments appear as written. A
// leading comment goes inside the node it precedes, as "// head" does, and whitespace after the
// last item stays at the SOURCE_FILE level.
TEST(Parse, TriviaAttachment) {
  const harness::Case cases[] = {
      {"", "(SOURCE_FILE)"},
      {"// only\n", "(SOURCE_FILE // only _)"},
      {"module m; /* c1 */ // c2\n// c3\nendmodule\n",
       "(SOURCE_FILE (MODULE_DECL module _ m ; _ /* c1 */ _ // c2 _ // c3 _ endmodule) _)"},
      // A trailing comment stays with the node that is open after the token
      // before it; the comment line below goes to the next item's node.
      {"module a; endmodule // ta\n// lead\nmodule b; endmodule\n",
       "(SOURCE_FILE (MODULE_DECL module _ a ; _ endmodule _ // ta) (MODULE_DECL _ // lead _ module _ b ; _ endmodule) "
       "_)"},
      {"module m; /* a\nb */ endmodule", "(SOURCE_FILE (MODULE_DECL module _ m ; _ /* a\nb */ _ endmodule))"},
      {"// head\nmodule m;\nendmodule : m // tail\n",
       "(SOURCE_FILE (MODULE_DECL // head _ module _ m ; _ endmodule _ : _ m _ // tail) _)"},
  };
  for (const harness::Case& c : cases) {
    auto p = parse_text(c.in);
    // The first check compares the printed shape. The second requires text() to reproduce the
    // input byte for byte, so no trivia may be dropped or duplicated.
    EXPECT_EQ(print(p->parsed.root(), Tokens::Lossless), c.tree) << c.in;
    EXPECT_EQ(p->parsed.root().text(), c.in);
  }
}

// `resetall is reported only when it stands inside a module or package body; before or after a
// design element it is accepted.
TEST(Parse, MisplacedResetall) {
  struct Case {
    const char* in;
    size_t errors;
  } cases[] = {
      {"`resetall\nmodule m; endmodule\n", 0},
      {"module m;\n`resetall\nendmodule\n", 1},
      {"package p;\n`resetall\nendpackage\n", 1},
      {"module m; endmodule\n`resetall\n", 0},
  };
  for (const Case& c : cases) {
    auto p = parse_text(c.in);
    size_t n = 0;
    // Adds one for each diagnostic with this code, through the bool-to-size_t conversion; any
    // other diagnostic is ignored.
    for (const auto& d : p->parsed.diagnostics) n += d.code.text() == "misplaced-resetall";
    EXPECT_EQ(n, c.errors) << c.in;
  }
  auto p = parse_text("module m;\n`resetall\nendmodule\n");
  // ASSERT stops the test if the count differs, which keeps the [0] index below in range.
  ASSERT_EQ(p->parsed.diagnostics.size(), 1u);
  // "module m;" is 9 characters plus a newline, so "`resetall" starts at offset 10, and its 9
  // characters end the span at 19, just before the newline.
  EXPECT_EQ(p->parsed.diagnostics[0].span, (Span{SourceId{0}, 10, 19}));
}

// What a protected envelope holds is trivia in a tree as written, as in the
// tree of its expansion: no node, no grammar token, no finding comes of it.
TEST(Parse, EnvelopeIsTriviaAsInItsExpansion) {
  // Each input is parsed both as written and after expansion by the preprocessor fixture, and both
  // parses must give the same tree.
  const harness::Case cases[] = {
      {"module m;\n`pragma protect begin_protected\nendmodule module x ( `endif begin\n"
       "`pragma protect end_protected\nendmodule\n",
       "(SOURCE_FILE (MODULE_DECL module m ; endmodule))"},
      {"`pragma protect begin_protected\n`pragma protect key_block\nAbC+/=\n`pragma protect end_protected\n"
       "module m; endmodule\n",
       "(SOURCE_FILE (MODULE_DECL module m ; endmodule))"},
      // Read as written, a `resetall in an envelope is nothing.
      {"module m;\n`pragma protect begin_protected\n`resetall\n`pragma protect end_protected\nendmodule\n",
       "(SOURCE_FILE (MODULE_DECL module m ; endmodule))"},
      // Never closed: the rest of the file.
      {"module m; endmodule\n`pragma protect begin_protected\nmodule x;\n",
       "(SOURCE_FILE (MODULE_DECL module m ; endmodule))"},
  };
  for (const harness::Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto raw = parse_text(c.in);
    // The default print omits trivia, so the envelope does not show here. The following text()
    // check shows that its bytes are still held in the tree.
    EXPECT_EQ(print(raw->parsed.root()), c.tree);
    EXPECT_EQ(raw->parsed.root().text(), c.in);
    EXPECT_TRUE(raw->parsed.diagnostics.empty());
    // An empty result means the envelope produced no VERBATIM run that would draw a not-parsed
    // warning.
    EXPECT_TRUE(raw->parsed.unparsed().empty());
    expand_fixture::Out x(c.in);
    // The same text, run through the expand fixture, is parsed from its expanded tokens and their
    // origins.
    EXPECT_EQ(print(parse_expanded(x.s.origins, x.x.tokens).root()), c.tree);
  }
}

// The input holds three runs the parser does not take, and each yields exactly one warning.
TEST(Parse, UnparsedRunsAreReportedOnce) {
  auto p = parse_text("and g (a, b);\nspecify\nendspecify\nx\n");
  auto warnings = p->parsed.unparsed();
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].code.text(), "not-parsed");
  EXPECT_EQ(warnings[0].labels.size(), 1u);  // "to here" at the `;`
  EXPECT_TRUE(warnings[2].labels.empty());   // a run of one token
  // The unclosed error already points at the run's first token.
  auto q = parse_text("begin\n");
  EXPECT_EQ(q->parsed.diagnostics.size(), 1u);
  // "begin" left unclosed gives one diagnostic, and its run draws no second, duplicate not-parsed
  // warning.
  EXPECT_TRUE(q->parsed.unparsed().empty());
}

// The not-parsed pass is skipped when the builder saw no VERBATIM node: the
// flag must say so whenever the tree holds one, or warnings are lost.
TEST(Parse, VerbatimFlagMatchesTheTree) {
  // 3001 operands chained by `+` nest past the depth limit, so part of the tree is cut off into a
  // VERBATIM.
  std::string deep = "module m; assign x = a";
  for (int i = 0; i < 3000; ++i) deep += " + a";
  deep += ";\nendmodule\n";
  struct Case {
    const char* name;
    std::string in;
    bool verbatim;
    bool warned;
  } cases[] = {
      {"empty", "", false, false},
      {"clean module", "module m; assign a = b; endmodule\n", false, false},
      {"specify block", "module m;\nspecify\nendspecify\nendmodule\n", true, true},
      {"stray token at top", "x\n", true, true},
      {"cut off too deep", deep, true, true},
  };
  // Walks the tree in preorder and tests only enter events, so each node is looked at once. This
  // is the ground truth that the builder's flag is compared with.
  auto has_verbatim = [](const Parsed& p) {
    for (auto ev : p.root().preorder())
      if (ev.enter() && ev.item.kind() == K::VERBATIM) return true;
    return false;
  };
  for (const Case& c : cases) {
    auto raw = parse_text(c.in);
    expand_fixture::Out x(c.in);
    Parsed exp = parse_expanded(x.s.origins, x.x.tokens);
    // The raw parse and the expanded parse must both agree with the case on the tree, the flag and
    // the warnings.
    for (const Parsed* p : {&raw->parsed, &exp}) {
      EXPECT_EQ(has_verbatim(*p), c.verbatim) << c.name;
      EXPECT_EQ(p->verbatim, c.verbatim) << c.name;
      EXPECT_EQ(!p->unparsed().empty(), c.warned) << c.name;
    }
  }
}

// 3000 additions nest far past the limit, yet exactly one nested-too-deep diagnostic appears, not
// one per level, and the text still round-trips.
TEST(Parse, TreeDepthIsBounded) {
  std::string text = "module m; assign x = a";
  for (int i = 0; i < 3000; ++i) text += " + a";
  text += ";\nendmodule\n";
  auto p = parse_text(text);
  size_t deep = 0;
  for (const auto& d : p->parsed.diagnostics)
    if (d.code.text() == "nested-too-deep") {
      ++deep;
      EXPECT_EQ(d.message, "nested more than 2048 deep");
    }
  EXPECT_EQ(deep, 1u);
  EXPECT_EQ(p->parsed.root().text(), text);
}

// Whatever the input, the tree holds it exactly and the parse ends.
TEST(Parse, RandomTokenSoupRoundTrips) {
  // The fixed seed makes the 400 rounds identical on every run, so a failing input can be
  // reproduced.
  std::mt19937 rng(2048);
  // The words mix keywords without their ends, unbalanced brackets, an unbalanced `ifdef, a macro
  // call left open by "`M(", comments and literals, so random sequences reach the recovery paths.
  const char* words[] = {"module",      "endmodule",
                         "begin",       "end",
                         "(",           ")",
                         "[",           "]",
                         "{",           "}",
                         ";",           ",",
                         "a",           "b",
                         "=",           "+",
                         "#",           "@",
                         "`ifdef X",    "`endif",
                         "`else",       "`define M(x) x",
                         "`M(",         "class",
                         "endclass",    "function",
                         "endfunction", "case",
                         "endcase",     "fork",
                         "join",        "assign",
                         "always",      "if",
                         "else",        "'{",
                         "*",           ":",
                         "::",          ".",
                         "property",    "endproperty",
                         "covergroup",  "endgroup",
                         "\n",          "//c\n",
                         "/*c*/",       "1",
                         "4'b",         "\"s\"",
                         "interface",   "virtual",
                         "typedef",     "struct",
                         "enum",        "logic",
                         "input",       "output"};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // Gives 0 to 59 words per round, so an empty text can occur.
    int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      text += words[rng() % std::size(words)];
      text += ' ';
    }
    auto p = parse_text(text);
    // ASSERT stops at the first round that loses or changes text.
    ASSERT_EQ(p->parsed.root().text(), text);
  }
}
