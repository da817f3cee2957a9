// The syntax-rule pass: levels and severities, waivers, sorting, and the
// context's range.
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace vemra_lint {
namespace {

using config::Config;
using config::Level;
using vemra_text::diagnostic::Severity;

const std::string FILE_TEXT =
    "(* vemra_allow = \"nosuch\" *)\n"
    "module t;\n"
    "  reg r;\n"
    "  initial x = $random;\n"
    "  reg q;\n"
    "endmodule\n";

TEST(SyntaxPass, AllAllowedKeepsOnlyInvalidWaivers) {
  auto tree = fixture::tree(FILE_TEXT);
  Config all_allow{std::vector<Level>(rule::RULE_COUNT, Level::Allow)};
  EXPECT_EQ(fixture::shown(lint(tree, all_allow)), std::vector<std::string>{"invalid-waiver@18..24"});

  // Design rules belong to the design pass.
  Config design = all_allow;
  (void)design.set("multiple-drivers", Level::Deny);
  (void)design.set("unused-signal", Level::Warn);
  EXPECT_EQ(fixture::shown(lint(tree, design)), fixture::shown(lint(tree, all_allow)));
}

TEST(SyntaxPass, LevelsGiveSeveritiesAndFindingsSortByStart) {
  auto tree = fixture::tree(FILE_TEXT);
  Config c{std::vector<Level>(rule::RULE_COUNT, Level::Allow)};
  (void)c.set("forbid-reg", Level::Warn);
  (void)c.set("invalid-system-task-function", Level::Deny);
  auto found = lint(tree, c);
  EXPECT_EQ(fixture::shown(found),
            (std::vector<std::string>{"invalid-waiver@18..24", "forbid-reg@41..44", "invalid-system-task-function@62..69",
                                      "forbid-reg@73..76"}));
  EXPECT_EQ(found[0].severity, Severity::Warning);
  EXPECT_EQ(found[1].severity, Severity::Warning);
  EXPECT_EQ(found[2].severity, Severity::Error);
  // A shorter level list leaves the later rules off.
  Config shorter{std::vector<Level>(20, Level::Warn)};
  EXPECT_EQ(fixture::shown(lint(tree, shorter)),
            (std::vector<std::string>{"invalid-waiver@18..24", "forbid-reg@41..44", "forbid-reg@73..76"}));
}

TEST(SyntaxPass, WaiversDropExactlyTheirRulesInsideTheirConstruct) {
  struct Row {
    const char* text;
    std::vector<std::string_view> rules;
  };
  const Row rows[] = {
      // A group waives its rules on the construct, its header included.
      {"(* vemra_allow = \"quorvel\" *) module t(input reg a);\n  reg r;\n  initial x = \u00ab$random\u00bb;\n"
       "endmodule\n\u00abreg\u00bb s;\n",
       {"forbid-reg", "invalid-system-task-function"}},
      {"module t;\n  (* vemra_allow = \"forbid-reg\" *) reg r;\n  \u00abreg\u00bb q;\nendmodule\n", {"forbid-reg"}},
      // Naming another rule waives nothing here.
      {"module t;\n  (* vemra_allow = \"forbid-defparam\" *) \u00abreg\u00bb r;\nendmodule\n", {"forbid-reg"}},
      {"module t;\n  initial begin\n    (* vemra_allow = \"restriction\" *) x = $random;\n"
       "    y = \u00ab$random\u00bb;\n  end\nendmodule\n",
       {"invalid-system-task-function"}},
  };
  for (const Row& row : rows) {
    fixture::Marked m = fixture::marked(row.text);
    Config c{std::vector<Level>(rule::RULE_COUNT, Level::Allow)};
    for (auto r : row.rules) (void)c.set(r, Level::Warn);
    std::vector<uint32_t> starts;
    for (const auto& d : lint(fixture::tree(m.text), c)) starts.push_back(d.span.start);
    std::vector<uint32_t> want;
    for (auto [s, e] : m.spans) want.push_back(s);
    EXPECT_EQ(starts, want) << row.text;
  }
}

TEST(SyntaxPass, WaivedRangeIsInclusiveOfItsEnds) {
  waiver::Waivers w{"t.sv", {{{10, 20}, {"forbid-reg"}, uint64_t{1} << 19}}};
  EXPECT_TRUE(w.waives(19, {10, 20}));
  EXPECT_TRUE(w.waives(19, {12, 15}));
  EXPECT_FALSE(w.waives(19, {12, 21}));
  EXPECT_FALSE(w.waives(19, {9, 12}));
  EXPECT_FALSE(w.waives(6, {12, 15}));
}

TEST(CxRange, SkipsTriviaAtTheEdges) {
  auto tree = fixture::tree("module t; wire /* a */  w /* b */ ;\nendmodule\n");
  std::optional<rule::SyntaxNode> declarator;
  for (const auto& e : tree.parsed.root().preorder())
    if (e.enter() && e.item.kind() == vemra_syntax::SyntaxKind::DECLARATOR) declarator = e.item;
  ASSERT_TRUE(declarator);
  EXPECT_EQ(rule::Cx::range(*declarator), (rule::TextRange{24, 25}));

  auto only_trivia = fixture::tree("// only\n/* trivia */\n");
  EXPECT_EQ(rule::Cx::range(only_trivia.parsed.root()), (rule::TextRange{0, 21}));
}

}  // namespace
}  // namespace vemra_lint
