// The token rules: each row runs one rule alone over a snippet whose
// expected findings are marked « ».
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace vemra_lint {
namespace {

// A rule name and a snippet in which « » marks each span that rule alone must report; a snippet
// with no marks expects no finding at all.
struct TokenRow {
  std::string_view rule;
  std::string_view text;
};

// The unmarked text shows that matching is by whole token and exact name: `reg` in a comment, in a
// string or inside `regular` is not found, and neither are `$urandom`, `$Random`, `$randomize` or
// the bare `$dist`.
const TokenRow TOKEN_ROWS[] = {
    {"forbid-reg", "module t;\n  \u00abreg\u00bb [7:0] r;\n  logic [7:0] l;\nendmodule\n"},
    {"forbid-reg", "module t(input \u00abreg\u00bb a, output logic b);\nendmodule\n"},
    {"forbid-reg", "function \u00abreg\u00bb [3:0] f();\nendfunction\n"},
    {"forbid-reg", "typedef struct packed { \u00abreg\u00bb a; logic b; } s_t;\n"},
    {"forbid-reg", "// reg in a comment\nstring s = \"reg\";\nwire regular;\n"},
    {"forbid-defparam", "module t;\n  \u00abdefparam\u00bb u.P = 2;\nendmodule\n"},
    {"invalid-system-task-function",
     "module t;\n  initial begin\n    x = \u00ab$random\u00bb;\n    x = \u00ab$random\u00bb(seed);\n"
     "    \u00ab$srandom\u00bb(1);\n    x = $urandom;\n    x = $urandom_range(4);\n    x = $Random;\n"
     "    x = $randomize;\n  end\nendmodule\n"},
    {"invalid-system-task-function",
     "initial begin x = \u00ab$dist_uniform\u00bb(seed, 0, 9); y = \u00ab$dist_normal\u00bb(seed, 0, 1); z = $dist; "
     "end\n"},
    {"invalid-system-task-function", "initial s = \u00ab$psprintf\u00bb(fmt, n); initial t = $sformatf(fmt, n);\n"},
    // Unparsed text is still read token by token.
    {"forbid-reg", "module t; \u00abreg\u00bb r = ; endmodule\n"},
};

TEST(TokenRules, FindExactlyTheMarkedTokens) {
  for (const TokenRow& row : TOKEN_ROWS) {
    // The markers are stripped, so the spans count offsets in the text that is parsed. In the
    // first row `reg` follows the 12 characters of "module t;\n  ", which gives
    // "forbid-reg@12..15".
    fixture::Marked m = fixture::marked(row.text);
    auto tree = fixture::tree(m.text);
    std::vector<std::string> want;
    for (auto [s, e] : m.spans)
      want.push_back(std::string(row.rule) + "@" + std::to_string(s) + ".." + std::to_string(e));
    // Findings are compared as an ordered list of "rule@start..end" strings, so an extra, missing
    // or misordered finding fails, and the snippet is printed with the failure.
    EXPECT_EQ(fixture::shown(lint(tree, fixture::only({row.rule}))), want) << row.text;
  }
}

TEST(TokenRules, MessagesAndAdvice) {
  struct Said {
    std::string_view rule;
    std::string_view text;
    std::string_view message;
    std::string_view pointing;
  };
  const Said rows[] = {
      {"forbid-reg", "reg r;", "`reg` instead of `logic`", "write `logic`"},
      {"forbid-defparam", "defparam u.P = 2;", "`defparam`",
       "override the parameter where the module is instantiated, `#(.Name(value))`"},
      {"invalid-system-task-function", "initial x = $random;", "`$random` is not to be used", "use `$urandom`"},
      {"invalid-system-task-function", "initial $srandom(1);", "`$srandom` is not to be used",
       "seed with `process::self().srandom()` or `obj.srandom()`"},
      {"invalid-system-task-function", "initial s = $psprintf(f);", "`$psprintf` is not to be used", "use `$sformatf`"},
      {"invalid-system-task-function", "initial x = $dist_poisson(s, 3);", "`$dist_poisson` is not to be used",
       "use `$urandom_range` or randomization"},
  };
  for (const Said& r : rows) {
    // Each row runs its rule alone on an unmarked snippet and checks the wording of the finding.
    auto found = lint(fixture::tree(std::string(r.text)), fixture::only({r.rule}));
    // A bare defparam is kept as written, which a note says.
    std::erase_if(found, [](const auto& d) { return d.code.text() == "not-checked"; });
    // Once the notes are dropped, exactly one finding must remain, so index 0 below exists.
    ASSERT_EQ(found.size(), 1u) << r.text;
    EXPECT_EQ(found[0].message, r.message);
    // A finding without pointing text compares as empty, which no row expects, so each finding
    // must carry its advice and must add no labels or notes.
    EXPECT_EQ(found[0].pointing_text.value_or(""), r.pointing);
    EXPECT_TRUE(found[0].labels.empty() && found[0].notes.empty());
  }
}

}  // namespace
}  // namespace vemra_lint
