// Reading waivers from the tree, their warnings, and the design pass's test
// through the origins table.
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace vemra_lint {
namespace {

using waiver::Waivers;

// Each row: a snippet with the spans of its warnings marked, the names of
// its entries, and its warnings' messages in order.
struct WaiverRow {
  // A snippet whose « » marks give, in order, the span of each expected warning.
  const char* text;
  // The names of each entry, in the order read. {{}} is one entry left with no names because its
  // value was rejected; {} means no entry was made at all.
  std::vector<std::vector<std::string>> entries;
  std::vector<std::string> warnings;
};

// Expected for a waiver with no value, a number, a concatenation, an empty string, or a string
// holding only separators.
const std::string TAKES = "`vemra_allow` takes a string of rule or group names";
// Expected on the earlier of two waivers on one construct, whether they sit in separate attribute
// lists or in one; only the later names are kept.
const std::string REPLACES =
    "a later `vemra_allow` on the same construct replaces this one; list every name in one string";

// The first row shows names split on spaces, commas and tabs, with empty pieces dropped. An
// unknown name, compared with its letter case, stays in the entry but is still warned about.
const WaiverRow WAIVER_ROWS[] = {
    {"(* vemra_allow = \" forbid-reg,,\talways-comb \" *) module t; endmodule\n", {{"forbid-reg", "always-comb"}}, {}},
    {"(* vemra_allow = \"forbid-reg \u00abnosuch\u00bb\" *) module t; endmodule\n",
     {{"forbid-reg", "nosuch"}},
     {"no lint rule or group is called `nosuch`"}},
    {"(* \u00abvemra_allow\u00bb *) module t; endmodule\n", {{}}, {TAKES}},
    {"(* \u00abvemra_allow = 1\u00bb *) module t; endmodule\n", {{}}, {TAKES}},
    {"(* \u00abvemra_allow = {\"forbid-reg\", \"module-port\"}\u00bb *) module t; endmodule\n", {{}}, {TAKES}},
    {"(* \u00abvemra_allow = \"\"\u00bb *) module t; endmodule\n", {{}}, {TAKES}},
    {"(* \u00abvemra_allow = \" , \"\u00bb *) module t; endmodule\n", {{}}, {TAKES}},
    {"(* \u00abvemra_allow = \"forbid-reg\"\u00bb *) (* vemra_allow = \"module-port\" *) module t; endmodule\n",
     {{"module-port"}},
     {REPLACES}},
    {"(* \u00abvemra_allow = \"forbid-reg\"\u00bb, vemra_allow = \"module-port\" *) module t; endmodule\n",
     {{"module-port"}},
     {REPLACES}},
    // Other attributes, and the name written escaped, are no waivers.
    {"(* \\vemra_allow = \"forbid-reg\" *) (* keep, other = \"forbid-reg\" *) module t; endmodule\n", {}, {}},
    {"(* vemra_allow = \"\u00abForbid-Reg\u00bb\" *) module t; endmodule\n",
     {{"Forbid-Reg"}},
     {"no lint rule or group is called `Forbid-Reg`"}},
    // Each construct keeps its own.
    {"(* vemra_allow = \"quorvel\" *) module t;\n  (* vemra_allow = \"forbid-reg\" *) reg r;\nendmodule\n",
     {{"quorvel"}, {"forbid-reg"}},
     {}},
};

TEST(Waivers, ReadEntriesAndWarnings) {
  for (const WaiverRow& row : WAIVER_ROWS) {
    fixture::Marked m = fixture::marked(row.text);
    auto tree = fixture::tree(m.text);
    std::vector<vemra_text::diagnostic::Diagnostic> out;
    // Waivers::read returns the entries and appends warnings to out. Each warning must carry code
    // invalid-waiver, Warning severity and the i-th marked span, and the fixture's tree is
    // expected at path "t.sv".
    Waivers w = Waivers::read(tree, out);
    EXPECT_EQ(w.path, "t.sv");
    std::vector<std::vector<std::string>> names;
    for (const auto& e : w.entries) names.push_back(e.names);
    EXPECT_EQ(names, row.entries) << row.text;
    ASSERT_EQ(out.size(), row.warnings.size()) << row.text;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].message, row.warnings[i]);
      EXPECT_EQ(out[i].code.text(), "invalid-waiver");
      EXPECT_EQ(out[i].severity, vemra_text::diagnostic::Severity::Warning);
      EXPECT_EQ(std::pair(out[i].span.start, out[i].span.end), m.spans.at(i)) << row.text;
    }
  }
}

TEST(Waivers, NamesKeepTheirPlaceInTheFile) {
  fixture::Marked m = fixture::marked(
      "(* vemra_allow = \" \u00abforbid-reg\u00bb,,\t\u00abalways-comb\u00bb \" *) "
      "module t; endmodule\n");
  auto tree = fixture::tree(m.text);
  // The loop keeps the last attribute list entered in preorder, and this snippet has only one. The
  // names are placed in the file: `forbid-reg` runs 19..29 and `always-comb` runs 32..43, after
  // the three characters ",,\t".
  std::optional<rule::SyntaxNode> attr_spec;
  for (const auto& e : tree.parsed.root().preorder())
    if (e.enter() && e.item.kind() == vemra_syntax::SyntaxKind::ATTRIBUTE_SPEC) attr_spec = e.item;
  ASSERT_TRUE(attr_spec);
  auto names = waiver::value(*attr_spec);
  ASSERT_TRUE(names && names->size() == 2);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(std::pair((*names)[i].range.start, (*names)[i].range.end), m.spans[i]);

  // The construct's range covers every token of it, leading trivia included.
  std::vector<vemra_text::diagnostic::Diagnostic> out;
  Waivers w = Waivers::read(tree, out);
  ASSERT_EQ(w.entries.size(), 1u);
  // The entry runs from offset 0 to the end of `endmodule`, one short of the text's size because
  // the trailing newline is left out.
  EXPECT_EQ(w.entries[0].range.start, 0u);
  EXPECT_EQ(w.entries[0].range.end, m.text.size() - 1);
}

TEST(Waivers, DesignFindingsAreTracedBackToTheFile) {
  using vemra_text::origins::Expansion;
  using vemra_text::origins::FileOrigin;
  using vemra_text::origins::Origins;
  using vemra_text::span::Span;

  // Offsets: the first `M lies at 12..14, `endmodule` ends at 24, and the second `M lies at
  // 25..27.
  const std::string text = "module t;\n  `M\nendmodule\n`M\n";
  vemra_text::origins::Origins origins;
  // The first expectation below needs this path and the waiver's "rtl//t.sv" to be taken as the
  // same file.
  auto file = origins.add(FileOrigin{"rtl/./t.sv", {}}, text);
  // Macro body text with no file of its own; its spans reach the file only through an expansion.
  auto body = origins.add(std::nullopt, "logic x;");
  auto other = origins.add(FileOrigin{"rtl/inc.svh", {}}, "logic y;");
  // `M inside the module, and `M after it.
  uint32_t inside = origins.expand(Expansion{std::nullopt, Span{file, 12, 14}, Span{file, 12, 14}});
  uint32_t outside = origins.expand(Expansion{std::nullopt, Span{file, 25, 27}, Span{file, 25, 27}});

  // One entry covering 0..24. Its rule bits start at zero and are set by hand, since nothing is
  // read here. Bit i stands for RULES[i], which needs RULE_COUNT to be at most 64.
  Waivers w{"rtl//t.sv", {{{0, 24}, {"suspicious"}, 0}}};
  for (size_t i = 0; i < rule::RULE_COUNT; ++i)
    if (rule::RULES[i].group == rule::Group::Suspicious) w.entries[0].rules |= uint64_t{1} << i;
  const rule::Rule& unused_signal = rule::RULES[rule::index_of("unused-signal")];
  const rule::Rule& multiple_drivers = rule::RULES[rule::index_of("multiple-drivers")];

  EXPECT_TRUE(w.cover_span(unused_signal, origins, Span{file, 12, 14}));
  // Traced through the inside expansion, the body span lands at 12..14 and is covered. Traced
  // through the outside one, it lands at 25..27, past 24.
  EXPECT_TRUE(w.cover_span(unused_signal, origins, origins.through(Span{body, 6, 7}, inside)));
  EXPECT_FALSE(w.cover_span(unused_signal, origins, origins.through(Span{body, 6, 7}, outside)));
  // multiple-drivers must not be among the bits set above. The other file's span and an untraced
  // body span reach no waived range of this file.
  EXPECT_FALSE(w.cover_span(multiple_drivers, origins, Span{file, 12, 14}));
  EXPECT_FALSE(w.cover_span(unused_signal, origins, Span{other, 0, 5}));
  EXPECT_FALSE(w.cover_span(unused_signal, origins, Span{body, 0, 5}));
}

}  // namespace
}  // namespace vemra_lint
