// Inputs built to exhaust memory, time or the stack end in one diagnostic.
#include <gtest/gtest.h>

#include "expand_fixture.hpp"
#include "support/sources.hpp"

using namespace expand_fixture;
using Strings = std::vector<std::string>;

namespace {

// Each macro uses the one before it ten times, twenty deep.
std::string bomb(std::string_view seed, std::string_view between) {
  std::string src = fmt::format("`define M0 {}\n", seed);
  for (int k = 1; k <= 20; ++k) {
    src += fmt::format("`define M{} ", k);
    for (int n = 0; n < 10; ++n) src += fmt::format("`M{}{}", k - 1, between);
    src += "\n";
  }
  return src;
}

void expect_ends_with_eof(const Out& r) {
  ASSERT_FALSE(r.x.tokens.empty());
  EXPECT_EQ(r.x.tokens.back().kind, SyntaxKind::EOF_);
  EXPECT_EQ(r.x.tokens.back().span.source, r.id);
}

}  // namespace

TEST(ExpandLimits, MacroBombs) {
  struct Case {
    const char* name;
    std::string src;
  } cases[] = {
      {"growing text", bomb("a_fairly_long_identifier_to_grow_fast", " ") + "x `M20 y\n`M20\n"},
      {"nothing but expansions", bomb("", "") + "x `M20 y\n"},
  };
  for (const Case& c : cases) {
    Out r(c.src);
    EXPECT_EQ(r.diags(), (Strings{"expansion-too-large@22:3"})) << c.name;
    EXPECT_EQ(r.messages(), (Strings{"the expansion of this file grows past 64 MiB"})) << c.name;
    expect_ends_with_eof(r);
    // What came before the limit stands; the rest of the file is left out.
    EXPECT_NE(r.text().find("\nx "), std::string::npos) << c.name;
    EXPECT_EQ(r.text().find(" y"), std::string::npos) << c.name;
  }
}

TEST(ExpandLimits, TheLimitGrowsWithTheInput) {
  // 64 MiB, and 64 bytes more for every byte of the file: a file of 1 MiB
  // may expand to 128 MiB. Its own text is never charged, so a file without
  // macros or includes never reaches the limit.
  std::string pad = "// " + std::string((1 << 20) - 4, 'x') + "\n";
  Out r(pad + bomb("a_fairly_long_identifier_to_grow_fast", " ") + "x `M20 y\n");
  EXPECT_EQ(r.messages(), (Strings{"the expansion of this file grows past 128 MiB"}));
  expect_ends_with_eof(r);
}

TEST(ExpandLimits, DeepNesting) {
  const int deep = 100000;
  std::string args = "`define F(x) x\n";
  for (int k = 0; k < deep; ++k) args += "`F(";
  args += "1";
  args += std::string(deep, ')');
  args += "\nafter\n";

  std::string regions;
  for (int k = 0; k < deep; ++k) regions += "`ifndef X\n";
  regions += "in\n";
  for (int k = 0; k < deep; ++k) regions += "`endif\n";
  regions += "after\n";

  // A stringification in a body whose argument stringifies again.
  std::string strings = "`define S(x) `\"x`\"\n";
  for (int k = 0; k < deep; ++k) strings += "`S(";
  strings += std::string(deep, ')');
  strings += "\nafter\n";

  struct Case {
    const char* name;
    const std::string& src;
    Strings codes;
  } cases[] = {
      {"arguments", args, {"expansion-too-deep"}},
      {"regions", regions, {"expansion-too-deep"}},
      // Each level doubles the backslashes of the one inside it, so the
      // size gives out too, after the depth.
      {"stringifications", strings, {"expansion-too-deep", "expansion-too-large"}},
  };
  for (const Case& c : cases) {
    Out r(c.src);
    Strings codes;
    for (const auto& d : r.x.diagnostics) codes.emplace_back(d.code.text());
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(r.x.diagnostics[0].message, "expansions nest more than 1000 deep here") << c.name;
    // The expansion goes on around what was left out.
    if (c.codes.size() == 1) {
      EXPECT_NE(r.text().find("after"), std::string::npos) << c.name;
    }
    expect_ends_with_eof(r);
  }
}

TEST(ExpandLimits, ManyFormalsInALongBody) {
  // Every token of the body is looked up among the formals.
  const int n = 50000;
  std::string formals, args, body;
  for (int k = 0; k < n; ++k) {
    formals += fmt::format("{}a{}", k ? "," : "", k);
    args += k ? ",1" : "1";
    body += fmt::format(" a{}", n - 1 - k);
  }
  Out r(fmt::format("`define F({}){}\n`F({})\n", formals, body, args));
  EXPECT_TRUE(r.x.diagnostics.empty());
  EXPECT_EQ(r.x.tokens.size(), 2u * n + 2);
}

TEST(ExpandLimits, LongLines) {
  // Each directive or usage on a long line looks only as far as it needs,
  // not to the end of the line.
  const int n = 100000;
  std::string undefs, regions, usages = "`define F(a) a\n`define P `F``2\n`define F2 z\n";
  for (int k = 0; k < n; ++k) {
    undefs += "`undef X ";
    regions += "`ifdef X x `endif ";
    usages += "`P ";
  }
  for (const std::string& src : {undefs, regions, usages}) {
    Out r(src);
    EXPECT_TRUE(r.x.diagnostics.empty());
    expect_ends_with_eof(r);
  }
}

TEST(ExpandLimits, PasteChainsAndCopies) {
  // Each paste of a chain makes a longer text than the one before.
  std::string chain = "`define P x";
  for (int k = 0; k < 60000; ++k) chain += "``x";
  chain += "\n`P\n";
  Out r(chain);
  EXPECT_EQ(r.diags(), (Strings{"expansion-too-large@2:1"}));
  expect_ends_with_eof(r);
}

TEST(ExpandLimits, NamesPastedThroughNestedMacrosCostWhatTheyKeep) {
  // Each level of a pasted name made a text that the next level joined
  // again, which was kept and charged all the same: some 190 bytes for each
  // byte of the expansion, so thirty covergroups (355 KB) stopped at the
  // limit.
  for (int covergroups : {30, 60}) {
    SCOPED_TRACE(covergroups);
    Out r(vemra_test::pasted_coverpoints(covergroups));
    EXPECT_TRUE(r.x.diagnostics.empty());
    const std::string text = r.text();
    size_t coverpoints = 0;
    for (size_t at = 0; (at = text.find("_cp: coverpoint", at)) != std::string::npos; ++at) ++coverpoints;
    EXPECT_EQ(coverpoints, 256u * covergroups);
    EXPECT_NE(text.find("a_010110111_cp: coverpoint x[8 'b 010110111];"), std::string::npos);
    // What stays made is each coverpoint's name and value; the levels in
    // between leave their records to the texts made after them.
    EXPECT_LE(r.s.origins.files().size(), 2u * 256 * covergroups + 32);
  }
}
