#include "vemra_preproc/session.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace vemra_preproc;
using build::Build;
using session::Session;
using tokens::SourceId;
using vemra_text::span::Span;

namespace {

Session with(std::vector<std::pair<std::string, std::string>> defines) {
  Build b;
  b.defines = std::move(defines);
  return Session().building(std::move(b));
}

// "NAME Shape = body" for every seed entry, sorted.
std::vector<std::string> seed(const Session& s) {
  std::vector<std::string> out;
  for (const auto& [name, e] : s.macros.map) {
    tokens::Input in = s.input(e.body.id);
    out.push_back(fmt::format("{} {} = {}", name, fixture::describe(e.shape), in.text(e.body)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Session, CommandLineText) {
  using Defines = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    Defines defines;
    std::optional<std::string> text;
  } cases[] = {
      {{}, std::nullopt},
      {{{"WIDTH", "8"}}, "`define WIDTH 8\n"},
      {{{"A", "1"}, {"B", ""}}, "`define A 1\n`define B \n"},
      {{{"F(x)", "x+1"}}, "`define F(x) x+1\n"},
      // A trailing backslash is kept, and a space keeps it from joining the
      // line break into a continuation.
      {{{"P", "a\\"}, {"Q", "2"}}, "`define P a\\ \n`define Q 2\n"},
  };
  for (const Case& c : cases) {
    Build b;
    b.defines = c.defines;
    EXPECT_EQ(b.command_line(), c.text);
  }
}

TEST(Session, SeedTable) {
  using Defines = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    Defines defines;
    std::vector<std::string> seed;
  } cases[] = {
      {{{"A", "1"}, {"A", "2"}}, {"A Object = 2"}},
      {{{"A", "1"}, {"A(x)", "x"}}, {"A Conflicting = x"}},
      {{{"B", ""}}, {"B Object = "}},
      // A value's line break ends the definition; the rest is a line of its own.
      {{{"A", "1\n`define B 2"}}, {"A Object = 1", "B Object = 2"}},
      {{{"A", "1\n2"}}, {"A Object = 1"}},
      // A value ending in a backslash must not swallow the next definition.
      {{{"P", "a\\"}, {"Q", "2"}}, {"P Object = a\\", "Q Object = 2"}},
      {{{"P", "a // note\\"}, {"Q", "2"}}, {"P Object = a", "Q Object = 2"}},
      {{{"P", "\\"}, {"Q", "2"}}, {"P Object = \\", "Q Object = 2"}},
      // A malformed definition defines what the scan makes of it.
      {{{"", "1"}}, {"1 Object = "}},
  };
  for (const Case& c : cases) {
    Session s = with(c.defines);
    EXPECT_EQ(seed(s), c.seed) << c.defines.front().first << "=" << c.defines.front().second;
  }
}

TEST(Session, CommandLineTextComesFirst) {
  Session plain = Session().building(Build{});
  EXPECT_EQ(plain.add("top.sv", "x"), SourceId{0});
  EXPECT_EQ(plain.origins.view_count(), 1u);

  Session s = with({{"A", "1"}});
  EXPECT_EQ(*s.origins.path(SourceId{0}), "<command-line>");
  EXPECT_EQ(s.origins.text(SourceId{0}), "`define A 1\n");
  SourceId top = s.add("top.sv", "x");
  EXPECT_EQ(top, SourceId{1});
  EXPECT_EQ(s.build.defines.size(), 1u);
}

TEST(Session, AddAndInput) {
  Session s;
  SourceId a = s.add("a.sv", "module m;");
  SourceId b = s.add(std::filesystem::path("a.sv"), "x");
  EXPECT_NE(a, b);  // the same path twice still makes two texts
  tokens::Input ia = s.input(a), ib = s.input(b);
  EXPECT_EQ(ia.text(), "module m;");
  EXPECT_EQ(ia.count(), 5u);
  EXPECT_EQ(ia.kind(4), vemra_syntax::SyntaxKind::EOF_);
  EXPECT_EQ(ia.text(2), "m");
  EXPECT_EQ(ib.count(), 2u);
  EXPECT_EQ(ia.id(), a);
  EXPECT_EQ(*s.origins.path(b), "a.sv");
  // The cached list is shared, not copied, by whoever holds it.
  tokens::SharedTokens held = s.tokens.at(a);
  s.add("c.sv", "y");
  EXPECT_EQ(held.get(), s.tokens.at(a).get());
}

TEST(Session, TokenSpanBytes) {
  fixture::Src t("ab cd");  // ab, " ", cd, EOF
  auto toks = t.in().tokens();
  SourceId id = t.id;
  struct Case {
    uint32_t first, end;
    Span bytes;
  } cases[] = {
      {0, 3, {id, 0, 5}}, {2, 3, {id, 3, 5}}, {1, 1, {id, 2, 2}}, {3, 4, {id, 5, 5}},  // the EOF alone
      {4, 4, {id, 5, 5}},  // empty at the count: the start of EOF
  };
  for (const Case& c : cases) EXPECT_EQ((tokens::TokenSpan{id, c.first, c.end}.bytes(toks)), c.bytes);
}

TEST(Session, IncludeSearch) {
  using include::Includes;
  using Paths = std::vector<std::string>;
  Includes dirs{{"inc", "../common/"}, {}};
  struct Case {
    std::string name;
    std::optional<std::string> includer;
    bool angled;
    Paths candidates;
  } cases[] = {
      {"/opt/ip/defs.svh", "src/top.sv", false, {"/opt/ip/defs.svh"}},
      {"/opt/ip/defs.svh", "src/top.sv", true, {"/opt/ip/defs.svh"}},
      {"/opt/./ip//../defs.svh", std::nullopt, true, {"/opt/defs.svh"}},
      {"a.svh", "src/top.sv", false, {"src/a.svh", "inc/a.svh", "../common/a.svh"}},
      {"a.svh", std::nullopt, false, {"inc/a.svh", "../common/a.svh"}},
      {"a.svh", "src/top.sv", true, {}},
      {"a.svh", "/top.sv", false, {"/a.svh", "inc/a.svh", "../common/a.svh"}},
      {"a.svh", "./top.sv", false, {"a.svh", "inc/a.svh", "../common/a.svh"}},
      {"a.svh", "/", false, {"inc/a.svh", "../common/a.svh"}},
      {"../x.svh", "src/sub/top.sv", false, {"src/x.svh", "x.svh", "../x.svh"}},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> includer;
    if (c.includer) includer = *c.includer;
    EXPECT_EQ(dirs.search(c.name, includer, c.angled), c.candidates) << c.name;
  }
  // No directories: the includer's own directory alone, cleaned.
  EXPECT_EQ(Includes{}.search("sub/../a.svh", "top.sv", false), Paths{"a.svh"});
  // Angled directories serve angled names only.
  Includes angled{{}, {"sys"}};
  EXPECT_EQ(angled.search("a.svh", "top.sv", true), Paths{"sys/a.svh"});
  EXPECT_EQ(angled.search("a.svh", "top.sv", false), Paths{"a.svh"});
}

TEST(Session, IncludeDirKeepsOrder) {
  Build b = Build{}.include_dir("a").include_dir("b");
  b.include_dir("c");
  EXPECT_EQ(b.includes.quoted, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(b.includes.angled.empty());
}

TEST(SessionDeath, InputOfUnknownText) {
  Session s;
  s.add("a.sv", "x");
  EXPECT_EXIT(s.input(SourceId{7}), testing::ExitedWithCode(101), "file must be lexed upon addition to session");
  // A text registered behind the session's back has no tokens.
  SourceId raw = s.origins.add(std::nullopt, "y");
  EXPECT_EXIT(s.input(raw), testing::ExitedWithCode(101), "file must be lexed upon addition to session");
}

TEST(SessionDeath, TokenIndexOutOfRange) {
  fixture::Src t("x");
  EXPECT_EXIT(t.in().kind(2), testing::ExitedWithCode(101), "token index 2 is past the 2 tokens");
  auto toks = t.in().tokens();
  EXPECT_EXIT((tokens::TokenSpan{t.id, 0, 3}.bytes(toks)), testing::ExitedWithCode(101), "does not fit");
}
