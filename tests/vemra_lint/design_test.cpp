// The design-rule pass: what the linter gathers across files, levels and
// severities, waivers and the order of findings.
#include "design_fixture.hpp"

namespace vemra_lint {
namespace {

using config::Config;
using config::Level;
using design_fixture::Analysed;
using design_fixture::Sources;
using vemra_sema::design::FileId;
using vemra_text::diagnostic::Severity;

// Each case asks whether the name may be used from the file at that index. `after_dot` follows a
// dot in a.sv, so it counts for all three files. `only_b` and `both` are held only as text: in
// b.sv's class, and for `both` also in c.sv's coverpoint.
TEST(Linter, NamesOtherFilesMayUse) {
  Analysed run({
      {"a.sv", "module a; logic x; initial x = top.u.after_dot; endmodule\n"},
      {"b.sv", "module b; class c; int only_b; int both; endclass endmodule\n"},
      {"c.sv", "module c; covergroup g; coverpoint both; endgroup endmodule\n"},
  });
  // A reference into `run`, which owns the linter, so it stays valid for the whole test.
  const Linter& l = *run.linter;
  struct Case {
    uint32_t file;
    std::string_view name;
    bool maybe;
  };
  // A name written after a dot may reach any file; one held as text only
  // the file whose text holds it.
  const Case cases[] = {
      {0, "after_dot", true}, {1, "after_dot", true}, {2, "after_dot", true}, {0, "only_b", false},
      {1, "only_b", true},    {2, "only_b", false},   {0, "both", false},     {1, "both", true},
      {2, "both", true},      {0, "x", false},        {1, "nowhere", false},
  };
  // `x` is declared and read by name in a.sv but is not counted even for file 0, and `nowhere`
  // appears in no file. A mismatch prints its file index and name.
  for (const Case& c : cases) EXPECT_EQ(l.maybe_used(FileId{c.file}, c.name), c.maybe) << c.file << " " << c.name;
}

TEST(Linter, PackageMembers) {
  Analysed run(Sources{{"p.sv",
                        "package p; int x; function automatic int f(); int y; return y; endfunction endpackage\n"
                        "module m; int z; endmodule\n"}});
  // Every symbol id of the one file is tried; `package_of` yields a name only for members of a
  // package. `y` is local to `f` and `z` belongs to module `m`, so only `x` and `f` map to `p`, in
  // symbol order.
  const auto& h = run.design->file(FileId{0});
  std::vector<std::string> mapped;
  for (uint32_t s = 0; s < h.symbols.size(); ++s)
    if (auto p = run.linter->package_of({FileId{0}, vemra_sema::hir::SymbolId{s}}))
      mapped.push_back(std::string(h.name_of(vemra_sema::hir::SymbolId{s})) + ":" + std::string(*p));
  EXPECT_EQ(mapped, (std::vector<std::string>{"x:p", "f:p"}));
}

// Two unused-signal findings: the input `i` at 21..22 and the local `s`.
const std::string TWO_FINDINGS = "module m(input logic i); logic s; endmodule\n";

TEST(DesignPass, LevelsChooseRulesAndSeverities) {
  Analysed run(Sources{{"t.sv", TWO_FINDINGS}});
  Config c = vemra_test::every_rule_at(Level::Allow);
  EXPECT_TRUE(run.lint(0, c).empty());
  (void)c.set("unused-signal", Level::Deny);
  auto found = run.lint(0, c);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].severity, Severity::Error);
  (void)c.set("suspicious", Level::Warn);
  EXPECT_EQ(run.lint(0, c)[0].severity, Severity::Warning);
  // Syntax rules belong to the other pass; a shorter list leaves the rest off.
  EXPECT_TRUE(run.lint(0, fixture::only({"signal-name-style", "forbid-reg"})).empty());
  const Config signal = fixture::only({"unused-signal"});
  // Keeps only the first `end` levels of the one-rule config. A list that stops just before
  // unused-signal's index finds nothing; one entry longer finds both.
  const auto through = [&](size_t end) {
    return Config{std::vector<Level>(signal.levels.begin(), signal.levels.begin() + static_cast<std::ptrdiff_t>(end))};
  };
  const size_t at = rule::index_of("unused-signal");
  EXPECT_TRUE(run.lint(0, through(at)).empty());
  EXPECT_EQ(run.lint(0, through(at + 1)).size(), 2u);
}

TEST(DesignPass, WaiversCoverTheirConstruct) {
  struct Case {
    std::string text;
    std::vector<std::string> shown;
  };
  // On the module the waiver silences both findings. On `logic s`, a `suspicious` waiver removes
  // its finding and leaves only `i`, while an unused-import waiver removes neither.
  const Case cases[] = {
      {"(* vemra_allow = \"unused-signal\" *)\n" + TWO_FINDINGS, {}},
      {"module m(input logic i);\n  (* vemra_allow = \"suspicious\" *) logic s;\nendmodule\n",
       {"unused-signal@21..22"}},
      {"module m(input logic i);\n  (* vemra_allow = \"unused-import\" *) logic s;\nendmodule\n",
       {"unused-signal@21..22", "unused-signal@69..70"}},
      // A declaration a macro makes inside the waived construct.
      {"`define W(x) logic x = x;\n(* vemra_allow = \"undriven-signal\" *)\nmodule m(output logic o);\n"
       "  `W(o2)\nendmodule\n",
       {}},
  };
  for (const Case& c : cases) {
    Analysed run(Sources{{"t.sv", c.text}});
    EXPECT_EQ(run.shown(0, fixture::only({"unused-signal", "undriven-signal", "unused-import"}), "t.sv"), c.shown)
        << c.text;
  }
}

TEST(DesignPass, WaiversOfAFileDoNotReachItsHeaders) {
  // The finding lies in the included file, inside the waived module.
  Analysed run(Sources{{"t.sv", "(* vemra_allow = \"unused-signal\" *)\nmodule m;\n`include \"h.svh\"\nendmodule\n"}},
               {{"h.svh", "logic s;\n"}});
  // The header's finding is reported at its own offsets 6..7 and carries the `h.svh:` prefix,
  // since its path is not t.sv.
  EXPECT_EQ(run.shown(0, fixture::only({"unused-signal"}), "t.sv"),
            std::vector<std::string>{"h.svh:unused-signal@6..7"});
}

TEST(DesignPass, FindingsSortBySourceThenStartThenCode) {
  Analysed run(
      Sources{{"t.sv", "module m(output logic o);\n`include \"h.svh\"\n  logic a;\n  assign o = 1'b0;\nendmodule\n"}},
      {{"h.svh", "logic b; wire w; assign o = w;\n"}});
  // Both t.sv findings come first, though the include stands before them in the text; then come
  // the header's findings in order of start.
  EXPECT_EQ(run.shown(0, fixture::only({"unused-signal", "undriven-signal", "multiple-drivers"}), "t.sv"),
            (std::vector<std::string>{"unused-signal@51..52", "multiple-drivers@63..64", "h.svh:unused-signal@6..7",
                                      "h.svh:undriven-signal@14..15"}));
}

}  // namespace
}  // namespace vemra_lint
