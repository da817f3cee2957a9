/*
 * Checks the macro table and how macro usages are parsed, mostly by scanning a small text with
 * scan_seeded and reading back the table or the items it recorded. Names go through key before
 * lookup, so a backticked, escaped or space-padded spelling reaches the same entry. A scan can
 * start from a seed table, and the scans here leave the seed they were given unchanged. The
 * lower-level calls arguments, parse and call_end are driven directly with a token limit. A
 * ListEnds cache filled in one pass must give the same list ends as walking each list afresh.
 */
#include "vemra_preproc/macros.hpp"

#include <gtest/gtest.h>

#include <random>

#include "fixture.hpp"
#include "vemra_preproc/scan.hpp"

using namespace vemra_preproc::macros;
using fixture::Src;
using vemra_preproc::scan_seeded;

TEST(Macros, Key) {
  struct Case {
    std::string_view name;
    std::string_view key;
  } cases[] = {
      {"FOO", "FOO"},
      {"`FOO", "FOO"},
      {"\\FOO ", "FOO"},
      {"`\\FOO\t", "FOO"},
      {"FOO \u00a0\u2003\u3000\u0085", "FOO"},  // Unicode white space
      {"FOO\u00e9", "FOO\u00e9"},               // not white space
      {"foo", "foo"},                           // case kept
      {"``FOO", "`FOO"},                        // one backtick only
      {"\\\\FOO", "\\FOO"},                     // one backslash only
      {"`", ""},
      {"", ""},
  };
  // key drops one leading backtick, then one leading backslash, then trailing white space, Unicode
  // kinds included. So "`\\FOO\t" gives FOO, while "``FOO" keeps its second backtick and a lone
  // backtick gives the empty key.
  for (const Case& c : cases) EXPECT_EQ(key(c.name), c.key) << c.name;
}

TEST(Macros, ShapesOfRedefinitions) {
  struct Case {
    std::string src;
    std::string shape;
    std::string body;
  } cases[] = {
      {"`define F 1\n`define F 2\n", "Object", "2"},
      {"`define F(a,b) 1\n`define F(c,d) 2\n", "Function/2", "2"},
      {"`define F 1\n`define F(a) 2\n", "Conflicting", "2"},
      {"`define F(a) 1\n`define F(a,b) 2\n", "Conflicting", "2"},
      {"`define F(a) 1\n`define F() 2\n", "Conflicting", "2"},
      {"`define F 1\n`define F(a) 2\n`define F 3\n", "Conflicting", "3"},
      {"`define F 1\n`define F(a) 2\n`undef F\n`define F(a,b) 3\n", "Function/2", "3"},
      // An escaped name and a usage's name meet under one key.
      {"`define \\F  1\n`define F 2\n", "Object", "2"},
  };
  // Each source defines F more than once, yet the table must hold one entry whose body is the last
  // define's. Its shape tells whether the defines agreed: a change of arity gives Conflicting,
  // which only an undef clears.
  for (const Case& c : cases) {
    Src t(c.src);
    auto s = scan_seeded(t.in(), {});
    const Entry* e = s.macros.get("F");
    ASSERT_NE(e, nullptr) << c.src;
    EXPECT_EQ(fixture::describe(e->shape), c.shape) << c.src;
    EXPECT_EQ(fixture::str(t.in(), e->body), c.body) << c.src;
    EXPECT_EQ(s.macros.size(), 1u);
  }
}

TEST(Macros, EntryPointsAtLatestDefinition) {
  Src t("`define F(a, b=2) a\n`define G x\n`define F(c=1, d) c+d // note\nrest");
  auto s = scan_seeded(t.in(), {});
  // Lookup by "`F" reaches the entry through key, while "f" misses because case is kept.
  const Entry* e = s.macros.get("`F");
  ASSERT_NE(e, nullptr);
  // The entry's name is the F token of the latest define. Its definition spans that whole line,
  // trailing comment included, but not the line break.
  EXPECT_EQ(e->name, t.in().at(t.nth("F", 1)));
  EXPECT_EQ(fixture::str(t.in(), e->definition), "`define F(c=1, d) c+d // note");
  ASSERT_TRUE(e->formals);
  EXPECT_EQ(fixture::formals(t.in(), *e->formals), "(c=1, d)");
  // G is written without parentheses, so its formals are nullopt rather than an empty list.
  EXPECT_EQ(s.macros.get("G")->formals, std::nullopt);
  EXPECT_EQ(s.macros.get("f"), nullptr);
}

TEST(Macros, UndefAndUndefineAll) {
  Src seed_text("`define S 1\n`define T 2\n");
  // Each case scans over this seed of S and T. The last check shows the seed still holds both
  // afterwards.
  MacroTable seed = scan_seeded(seed_text.in(), {}).macros;
  struct Case {
    std::string src;
    std::vector<std::string> left;  // the names left, sorted
  } cases[] = {
      {"`undef NEVER\n", {"S", "T"}},
      {"`undef S\n", {"T"}},
      {"`undef `S\n", {"T"}},
      {"`undef\nS", {"S", "T"}},
      {"`define U 1\n`undefineall\n", {}},
      {"`undefineall\n`define U 1\n", {"U"}},
  };
  // An undef whose name stands on the next line removes nothing. Names are sorted so the
  // comparison does not rest on the table's iteration order.
  for (const Case& c : cases) {
    Src t(c.src);
    MacroTable table = scan_seeded(t.in(), seed).macros;
    std::vector<std::string> names;
    for (const auto& [k, v] : table.map) names.push_back(k);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.left) << c.src;
  }
  EXPECT_EQ(seed.size(), 2u);  // copies are independent
}

TEST(Macros, ApplyIgnoresOtherDirectives) {
  Src t("`ifdef A\n`include \"x\"\n`timescale 1ns/1ps\n`define\n");
  MacroTable table;
  auto s = scan_seeded(t.in(), {});
  // Every directive of a text with no named define is applied, and none of them may add an entry,
  // the nameless define included.
  for (const auto& d : s.directives()) table.apply(t.in(), d);
  EXPECT_TRUE(table.empty());
}

// The expander hands its directives over (their formals move to the table);
// the scan keeps them and copies. Both must leave the same table, and the
// handed-over directive keeps what the expander reads of it afterwards.
TEST(Macros, ApplyTakingFormalsOverAgreesWithCopying) {
  // The cases cover formal defaults, empty defaults, redefinitions of another arity, undefineall,
  // and directives broken off mid-line.
  const std::string cases[] = {
      "`define F(a, b=2, c=) a\n",
      "`define F(a) 1\n`define F(a, b) 2\n`define F 3\n",
      "`define F 1\n`define F(x=(1,2), y) 2\n`undef F\n`define F(a,b,c,d,e,f) 3\n",
      "`define F() 1\n`define G(a) `F\n`undefineall\n`define H(p, q) p q\n",
      "`define\n`undef\n`define F(a\n",
  };
  for (const std::string& src : cases) {
    Src t(src);
    MacroTable copied;
    MacroTable taken;
    const auto scan = scan_seeded(t.in(), {});
    // Each directive is applied once by reference and once moved from a copy. The moved-from copy
    // must still hold its range, define name and body, and the two tables must agree after every
    // step, not only at the end.
    for (const auto& d : scan.directives()) {
      copied.apply(t.in(), d);
      vemra_preproc::directive::Directive handed = d;
      taken.apply(t.in(), std::move(handed));
      EXPECT_EQ(handed.range, d.range) << src;
      if (const auto* def = std::get_if<vemra_preproc::directive::Define>(&d.operands)) {
        const auto& left = std::get<vemra_preproc::directive::Define>(handed.operands);
        EXPECT_EQ(left.name, def->name) << src;
        EXPECT_EQ(left.body, def->body) << src;
      }
      EXPECT_EQ(taken, copied) << src;
    }
  }
}

TEST(Macros, Usages) {
  struct Case {
    std::string src;
    std::string usage;  // the last item, a usage: fixture::describe
    std::string range;
  } cases[] = {
      {"`define F 1\n`F(a)", "`F", "`F"},
      {"`G(a, b)", "`G(a|b)", "`G(a, b)"},
      {"`G()", "`G()", "`G()"},
      {"`G( )", "`G()", "`G( )"},
      {"`G /* c */ (a)", "`G(a)", "`G /* c */ (a)"},
      {"`define F(x) x\n`F\n(a)", "`F", "`F"},
      {"`define F(x) x\n`F \\\n  (a)", "`F(a)", "`F \\\n  (a)"},
      {"`G(a, (b, c), {d, e}, '{f, g})", "`G(a|(b, c)|{d, e}|'{f, g})", "`G(a, (b, c), {d, e}, '{f, g})"},
      {"`G(a,\n b,\n c)", "`G(a|b|c)", "`G(a,\n b,\n c)"},
      // One depth for all brackets: a ")" may close a "[", and a stray "]"
      // at the outer level is argument text.
      {"`G([a), b)", "`G([a)|b)", "`G([a), b)"},
      {"`G(a ], b)", "`G(a ]|b)", "`G(a ], b)"},
      {"`G(a, b", "`G", "`G"},
      {"`G(a, `H(b), c)", "`G(a|`H(b)|c)", "`G(a, `H(b), c)"},
  };
  // The last item must be a usage. describe joins its arguments with "|", and range covers exactly
  // the tokens taken. A list that opens on the next line without a line continuation is not taken,
  // and an unclosed list leaves the name alone.
  for (const Case& c : cases) {
    Src t(c.src);
    auto s = scan_seeded(t.in(), {});
    ASSERT_FALSE(s.items.empty());
    const auto* u = std::get_if<Usage>(&s.items.back());
    ASSERT_NE(u, nullptr) << c.src;
    EXPECT_EQ(fixture::describe(t.in(), *u), c.usage) << c.src;
    EXPECT_EQ(fixture::str(t.in(), u->range), c.range) << c.src;
  }
}

// arguments(in, open, limit) gives the argument spans and the index past the closing ")", or
// nothing when that ")" does not fall before limit. Here "(" is token 1, so a limit of close fails
// and close + 1 succeeds with two arguments.
TEST(Macros, ArgumentsStopAtLimit) {
  Src t("`G(a, b) x");
  auto in = t.in();
  uint32_t close = t.nth(")");
  EXPECT_FALSE(arguments(in, 1, close));
  auto list = arguments(in, 1, close + 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->second, close + 1);
  EXPECT_EQ(list->first.size(), 2u);
  // A usage whose list runs past the limit is the name alone.
  Usage u = parse(in, 0, close, {});
  EXPECT_EQ(u.args, std::nullopt);
  EXPECT_EQ(u.range, in.span(0, 1));
  // Nothing after the "(".
  Src open("`G(");
  EXPECT_FALSE(arguments(open.in(), 1, open.in().count()));
}

// An empty argument is an empty span placed at the token right after its comma, so it still marks
// where it stands.
TEST(Macros, EmptyArgumentSitsAtItsStart) {
  Src t("`G(a, , c)");
  auto u = parse(t.in(), 0, t.in().count(), {});
  ASSERT_TRUE(u.args);
  ASSERT_EQ(u.args->size(), 3u);
  EXPECT_TRUE((*u.args)[1].empty());
  EXPECT_EQ((*u.args)[1].first, t.nth(",") + 1);
}

TEST(Macros, CallEnd) {
  Src defs("`define OBJ 1\n`define FN(x) x\n");
  MacroTable table = scan_seeded(defs.in(), {}).macros;
  Src t("(1, 2) rest\n(3)");
  auto in = t.in();
  uint32_t after = t.nth(")") + 1;
  // call_end gives the index past the list's ")" when the name may take arguments, an undefined
  // name included. For an object macro it gives the start index, here 0.
  EXPECT_EQ(call_end(in, "`FN", 0, in.count(), table), after);
  EXPECT_EQ(call_end(in, "`UNDEFINED", 0, in.count(), table), after);
  EXPECT_EQ(call_end(in, "`OBJ", 0, in.count(), table), 0u);
  // The "(" must stand on the line where the search starts.
  uint32_t second_line = t.nth("rest") + 1;
  // From "rest" the only "(" left is on the next line, so the start comes back unchanged. Starting
  // on the second line, the answer is the index past "(3)", which is the EOF's, count - 1.
  EXPECT_EQ(call_end(in, "`FN", t.nth("rest"), in.count(), table), t.nth("rest"));
  EXPECT_EQ(call_end(in, "`FN", second_line + 1, in.count(), table), in.count() - 1);
}

TEST(Macros, ListEndsFoundOnceAgreeWithTheWalk) {
  // Once a list of a text is found unclosed, where every list of the text
  // closes is found in one pass; "]" and "}" never close a list's own "(",
  // and ")" closes whatever is open. Every answer must be the walk's.
  std::vector<std::string> texts = {"(a)",   "((a)", "(])",   "(([))",      "([)])",      "( [ ( ] ] )",
                                    "(}(a)", "())(", "'{(})", "(( ] ] ) )", "(a, [b), c)"};
  // The fixed seed makes the 400 random texts the same on every run. Each text is 1 to 24 pieces,
  // each followed by a space.
  std::mt19937 rng(7);
  const char* pieces[] = {"(", ")", "[", "]", "{", "}", "'{", "x", ","};
  for (int n = 0; n < 400; ++n) {
    std::string text;
    for (size_t k = 1 + rng() % 24; k > 0; --k) text += std::string(pieces[rng() % 9]) + " ";
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    Src t(text);
    auto in = t.in();
    std::vector<uint32_t> opens;
    for (uint32_t i = 0; i < in.count(); ++i)
      if (in.kind(i) == vemra_syntax::SyntaxKind::L_PAREN) opens.push_back(i);
    // A first pass calls arguments from every "(" with one shared ListEnds, filling it.
    // Afterwards, under both the full and the halved limit, each answer taken with the cache must
    // match a fresh walk, both in whether the list closes and in where.
    ListEnds ends;
    for (uint32_t o : opens) (void)arguments(in, o, in.count(), &ends);
    for (uint32_t limit : {in.count(), in.count() / 2}) {
      for (uint32_t o : opens) {
        auto walked = arguments(in, o, limit);
        auto found = arguments(in, o, limit, &ends);
        ASSERT_EQ(walked.has_value(), found.has_value()) << text << " at " << o;
        if (walked) {
          EXPECT_EQ(walked->second, found->second) << text << " at " << o;
        }
      }
    }
  }
}
