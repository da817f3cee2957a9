// The syntax-rule pass: levels and severities, waivers, sorting, and the
// context's range.
#include <algorithm>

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
  Config all_allow = vemra_test::every_rule_at(Level::Allow);
  EXPECT_EQ(fixture::shown(lint(tree, all_allow)), std::vector<std::string>{"invalid-waiver@18..24"});

  // Design rules belong to the design pass.
  Config design = all_allow;
  (void)design.set("multiple-drivers", Level::Deny);
  (void)design.set("unused-signal", Level::Warn);
  EXPECT_EQ(fixture::shown(lint(tree, design)), fixture::shown(lint(tree, all_allow)));
}

TEST(SyntaxPass, LevelsGiveSeveritiesAndFindingsSortByStart) {
  auto tree = fixture::tree(FILE_TEXT);
  Config c = vemra_test::every_rule_at(Level::Allow);
  (void)c.set("forbid-reg", Level::Warn);
  (void)c.set("invalid-system-task-function", Level::Deny);
  auto found = lint(tree, c);
  EXPECT_EQ(fixture::shown(found),
            (std::vector<std::string>{"invalid-waiver@18..24", "forbid-reg@41..44",
                                      "invalid-system-task-function@62..69", "forbid-reg@73..76"}));
  EXPECT_EQ(found[0].severity, Severity::Warning);
  EXPECT_EQ(found[1].severity, Severity::Warning);
  EXPECT_EQ(found[2].severity, Severity::Error);
  // A shorter level list leaves the later rules off: one that ends at
  // forbid-reg drops invalid-system-task-function, which comes after it.
  const size_t end = rule::index_of("forbid-reg") + 1;
  ASSERT_LT(end, rule::index_of("invalid-system-task-function") + 1);
  Config shorter{std::vector<Level>(c.levels.begin(), c.levels.begin() + static_cast<std::ptrdiff_t>(end))};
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
    Config c = vemra_test::every_rule_at(Level::Allow);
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

// Constructs nest, follow each other with no gap, and hold findings that
// may be empty; the lookup by position must agree with looking at every
// entry.
TEST(SyntaxPass, WaiverLookupByPositionAgreesWithEveryEntry) {
  struct Case {
    std::vector<waiver::Entry> entries;
    std::vector<rule::TextRange> queries;
  };
  auto entry = [](uint32_t start, uint32_t end, uint64_t rules) { return waiver::Entry{{start, end}, {}, rules}; };
  std::vector<Case> cases = {
      // Siblings end to end, inside one outer construct, one of them nested twice.
      {{entry(0, 100, 1), entry(10, 20, 2), entry(20, 30, 4), entry(30, 40, 2), entry(22, 28, 8), entry(24, 26, 2)},
       {{20, 20}, {30, 30}, {10, 10}, {0, 0}, {100, 100}, {19, 21}, {24, 26}, {23, 25}, {28, 28}, {40, 41}, {99, 101}}},
      // Two constructs over the same text, and one that starts where an
      // outer one starts.
      {{entry(5, 9, 1), entry(5, 9, 2), entry(5, 7, 4), entry(7, 9, 8)},
       {{5, 5}, {7, 7}, {9, 9}, {5, 9}, {6, 8}, {4, 6}}},
      {{}, {{0, 0}, {3, 4}}},
  };
  // A long run of siblings end to end, every third one holding a smaller one.
  Case run;
  for (uint32_t i = 0; i < 300; ++i) {
    run.entries.push_back(entry(10 * i, 10 * i + 10, uint64_t{1} << (i % 3)));
    if (i % 3 == 0) run.entries.push_back(entry(10 * i + 2, 10 * i + 8, 8));
  }
  for (uint32_t p = 0; p < 3010; p += 1) run.queries.push_back({p, p + (p % 4 == 0 ? 0 : p % 7)});
  cases.push_back(run);

  for (const Case& c : cases) {
    waiver::Waivers w("t.sv", c.entries);
    for (size_t r = 0; r < 4; ++r)
      for (rule::TextRange q : c.queries) {
        bool want = false;
        for (const waiver::Entry& e : c.entries)
          want = want || ((e.rules >> r & 1) && e.range.start <= q.start && q.end <= e.range.end);
        EXPECT_EQ(w.waives(r, q), want) << "rule " << r << " at " << q.start << ".." << q.end;
      }
  }
}

// Text kept as written is said once per file, at its first region, when
// some rule ran.
TEST(SyntaxPass, TextKeptAsWrittenIsSaidOnce) {
  const std::string two = "module t;\n  specify (a => b) = 1; endspecify\n  defparam u.P = 2;\nendmodule\n";
  auto notes = [](const std::vector<vemra_text::diagnostic::Diagnostic>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds)
      if (d.code.text() == "not-checked")
        out.push_back(std::to_string(d.span.start) + ".." + std::to_string(d.span.end) + " " + d.message + ": " +
                      d.notes.at(0));
    return out;
  };
  const std::string said =
      " text kept as written is not fully checked: 2 regions of this file could not be parsed: "
      "only the rules that read single tokens look inside, and no waiver written there is read";
  EXPECT_EQ(notes(lint(fixture::tree(two), fixture::only({"forbid-reg"}))), std::vector<std::string>{"12..44" + said});
  EXPECT_EQ(notes(lint(fixture::tree(two), vemra_test::every_rule_at(Level::Allow))), std::vector<std::string>{});
  EXPECT_EQ(notes(lint(fixture::tree("module t; endmodule\n"), fixture::only({"forbid-reg"}))),
            std::vector<std::string>{});
  const auto found = lint(fixture::tree(two), fixture::only({"forbid-reg"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].severity, Severity::Note);
}

// A process whose header an `ifdef splits leaves its body read as module
// items: the rules that ask where an item stands say nothing over it, the
// others still report what the body holds, and one note per process says
// its body is not fully checked, in place of the note on the text kept as
// written there. Each row enables `rules`, marks what they find and names
// the code of each mark; `notes` are "text at the note: message" for each
// not-checked note.
TEST(SyntaxPass, SplitProcessHeaders) {
  const std::vector<std::string_view> placed = {"generate-label",     "generate-label-prefix",
                                                "module-begin-block", "variable-initializer",
                                                "disable-statement",  "v2001-generate-begin"};
  struct Row {
    const char* text;
    std::vector<std::string_view> rules;
    std::vector<std::string_view> found;  // the code of each mark, in order
    std::vector<std::string> notes;
  };
  const std::string always_ff_ifndef =
      "always_ff: the body of this `always_ff` is not fully checked: `ifndef EN splits its header";
  const std::string always_ff_ifdef =
      "always_ff: the body of this `always_ff` is not fully checked: `ifdef EN splits its header";
  const Row rows[] = {
      // The header ends in `begin` in every branch; the body runs to the `end` closing it.
      {"module t;\n`ifndef EN\n  always_ff @(negedge rst_n, posedge clk) begin\n`else\n"
       "  always_ff @(negedge rst_n, posedge clk2) begin\n`endif\n"
       "    if (!rst_n) begin r <= 1'b0; end else begin r <= d; end\n"
       "    for (int i = 0; i < 2; i++) begin r <= d; end\n  end\nendmodule\n",
       placed,
       {},
       {always_ff_ifndef}},
      // What does not ask where it stands is still found in the body; a
      // labelled body, a variable with a value and a `disable` of the
      // label say nothing.
      {"module t;\n`ifdef EN\n  always_ff @(posedge clk) begin : proc_r\n`else\n"
       "  always_ff @(posedge clk, negedge rst_n) begin : proc_r\n`endif\n"
       "    logic [3:0] v = 4'h0;\n    \u00abreg\u00bb x;\n    if (r) disable proc_r;\n"
       "    begin r = 1'b1; end\n    \u00abcase\u00bb (r) 1'b0: r <= 1'b1; endcase\n  end\nendmodule\n",
       {"generate-label", "module-begin-block", "variable-initializer", "disable-statement", "forbid-reg",
        "case-missing-default"},
       {"forbid-reg", "case-missing-default"},
       {always_ff_ifdef}},
      // A region in the body whose branches each open a block counts once:
      // the body ends at its own `end`, and a generate block after it is one.
      {"module t;\n`ifdef EN\n  always_ff @(posedge c) begin\n`else\n  always_ff @(posedge d) begin\n`endif\n"
       "`ifdef B\n    if (x) begin\n`else\n    if (y) begin\n`endif\n      q <= 1;\n    end\n  end\n"
       "  if (P) \u00abbegin\u00bb assign z = 1; end\nendmodule\n",
       placed,
       {"generate-label"},
       {always_ff_ifdef}},
      // The header without `begin` in every branch: the body is the item after the region.
      {"module t;\n`ifdef EN\n  always_ff @(posedge clk)\n`else\n  always_ff @(posedge clk2)\n`endif\n"
       "  begin\n    q <= d;\n  end\n  \u00abbegin\u00bb end\nendmodule\n",
       placed,
       {"module-begin-block"},
       {always_ff_ifdef}},
      // Inside a generate region.
      {"module t;\ngenerate\n`ifdef EN\n  always @(posedge clk) begin\n`else\n  always @(posedge clk2) begin\n`endif\n"
       "    begin q <= d; end\n  end\nendgenerate\nendmodule\n",
       placed,
       {},
       {"always: the body of this `always` is not fully checked: `ifdef EN splits its header"}},
      // Whole processes in each branch split nothing.
      {"module t;\n`ifdef EN\n  always_ff @(posedge clk) begin q <= d; end\n`else\n"
       "  always_ff @(posedge clk2) begin q <= d; end\n`endif\n  \u00abbegin\u00bb end\nendmodule\n",
       placed,
       {"module-begin-block"},
       {}},
      // A branch alone that leaves a process open, or a region only one of
      // whose branches opens one, is some other fault: what follows is read
      // as it stands, under the note on text kept as written.
      {"module t;\n`ifdef EN\n  initial begin\n    begin x = 1;\n  end\n`endif\n  \u00abbegin\u00bb end\nendmodule\n",
       placed,
       {"module-begin-block"},
       {"initial begin\n    begin x = 1;\n  end: text kept as written is not fully checked"}},
      {"module t;\n`ifdef EN\n  initial begin\n`else\n  assign y = 1;\n`endif\n    x = 1;\n  end\n"
       "  \u00abbegin\u00bb end\nendmodule\n",
       placed,
       {"module-begin-block"},
       {"initial begin: text kept as written is not fully checked"}},
      // Text kept as written elsewhere keeps its own note.
      {"module t;\n`ifdef EN\n  initial begin\n`else\n  initial begin\n`endif\n    x = 1;\n  end\n"
       "  specify (a => b) = 1; endspecify\nendmodule\n",
       {"forbid-reg"},
       {},
       {"initial: the body of this `initial` is not fully checked: `ifdef EN splits its header",
        "specify (a => b) = 1; endspecify: text kept as written is not fully checked"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    fixture::Marked m = fixture::marked(row.text);
    Config c = vemra_test::every_rule_at(Level::Allow);
    for (auto r : row.rules) (void)c.set(r, Level::Warn);
    const auto found = lint(fixture::tree(m.text), c);
    ASSERT_EQ(m.spans.size(), row.found.size());
    std::vector<std::string> want;
    for (size_t i = 0; i < m.spans.size(); ++i)
      want.push_back(std::string(row.found[i]) + "@" + std::to_string(m.spans[i].first) + ".." +
                     std::to_string(m.spans[i].second));
    std::vector<std::string> notes;
    for (const auto& d : found)
      if (d.code.text() == "not-checked")
        notes.push_back(m.text.substr(d.span.start, d.span.end - d.span.start) + ": " + d.message);
    std::vector<std::string> shown = fixture::shown(found);
    std::sort(want.begin(), want.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, want);
    EXPECT_EQ(notes, row.notes);
  }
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
