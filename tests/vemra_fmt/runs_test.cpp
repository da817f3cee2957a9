// The reading of a list as written: which items share a table, and which
// columns their author lined up.
#include "vemra_fmt/runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsed.hpp"
#include "vemra_fmt/rules.hpp"

using vemra_fmt::runs::Reading;
using K = vemra_syntax::SyntaxKind;

namespace {

// The items of the first node of `kind`: after its opening (the first `;`,
// `(` or `begin`, or a case's subject) up to its closing tokens.
std::vector<vemra_syntax::tree::SyntaxElement> list_of(const fixture::Parsed& p, K kind) {
  // With no node of the kind the list is empty, and read then expects a reading of no items.
  std::optional<vemra_syntax::tree::SyntaxNode> n = p.first(kind);
  if (!n) return {};
  vemra_fmt::rules::Children c = vemra_fmt::rules::significant_children(*n);
  size_t from = 0;
  for (; from < c.size(); ++from) {
    const K k = c[from].kind();
    // A case statement's items start after its parenthesised subject, as in `case (s)`. Every
    // other kind starts after its first semicolon, left parenthesis or begin keyword, so the items
    // of `module m;` follow the semicolon and those of `module m (` follow the parenthesis.
    if (kind == K::CASE_STMT ? k == K::PAREN_EXPR : (k == K::SEMICOLON || k == K::L_PAREN || k == K::BEGIN_KW)) break;
  }
  size_t to = c.size();
  // Closing tokens such as a final end keyword or `)` are peeled off the end, but a semicolon or
  // comma stays with the last item, and the loop never eats back into the opening. In `module m
  // (input a, input b);` the `)` goes, leaving the items `input a`, the comma and `input b`.
  while (to > from + 1 && c[to - 1].is_token() && c[to - 1].kind() != K::SEMICOLON && c[to - 1].kind() != K::COMMA)
    --to;
  // The opening itself is left out, so the first item is the child right after it.
  return {c.begin() + from + 1, c.begin() + to};
}

// A case of the run reader: the source, the node whose list is read and the describe output wanted
// for that list.
struct RunCase {
  const char* name;
  const char* text;
  K kind;  // the node whose list is read
  // Empty when no run is found, as for ifs that were not lined up.
  const char* want;
  // Set only by the port list case, whose list the rules would not lay out one per line; read
  // passes it on as the last field.
  bool by_hand_only = false;
};

// Parses the text, takes the list, and reads it with the text's comments and line places. The
// result is the reading's describe output, so each case is compared as a string.
std::string read(const RunCase& c) {
  fixture::Parsed p(c.text);
  const std::vector<vemra_syntax::tree::SyntaxElement> items = list_of(p, c.kind);
  const vemra_fmt::comments::Comments table = vemra_fmt::comments::Comments::of(p.root(), p.text());
  vemra_fmt::width::Lines lines(p.text());
  // The sixth field is true when the text mentions vemra_fmt_skip anywhere, so only the skip case
  // turns it on; the second and seventh fields are left empty for every case.
  const Reading r = vemra_fmt::runs::read({items,
                                           std::nullopt,
                                           p.text(),
                                           table,
                                           lines,
                                           p.text().find("vemra_fmt_skip") != std::string_view::npos,
                                           {},
                                           c.by_hand_only});
  // Every item gets an entry in the reading, including items in no run, which show as `-` in the
  // subs line.
  EXPECT_EQ(r.items.size(), items.size()) << c.name;
  // Each run prints as `run` with its item indices and then flags such as by_hand or hand_only; a
  // bracketed index marks an item inside the run that is no row of it, such as a comma or a second
  // semicolon. After the runs, `subs:` gives each item's sub-table, with L for a lone row and -
  // for an item in none. Lines such as glued, skip, below comment or dims then list the items
  // concerned.
  return vemra_fmt::runs::describe(r);
}

}  // namespace

// Each case writes a small file and states the runs wanted. For `logic       a;` over `logic [7:0]
// bb;` the padding lines `a` up with `bb`, so the run is by_hand; with one space on each row it is
// one run with no flag. Sub-table numbers restart in each run: below the empty line of the
// sub-table case, rows 6 and 7 are numbered 1 1 again.
TEST(Runs, Read) {
  // Runs split at an empty line, at an item of another kind, at an item with the skip attribute,
  // and at a comment line with an empty line around it. They do not split there when both sides
  // line up as one, which marks the run across_blocks every_block. A sub-table of 0 marks a row
  // whose main column comes after a block comment on its line.
  const RunCase cases[] = {
      // Which items share a run.
      {"declarations written with one space form a run not lined up",
       "module m;\nlogic a = 1;\nlogic [7:0] bb = 2;\nendmodule\n", K::MODULE_DECL, "run 0 1:\nsubs: 1 1\n"},
      {"one row padded by hand makes the run strict", "module m;\nlogic       a;\nlogic [7:0] bb;\nendmodule\n",
       K::MODULE_DECL, "run 0 1: by_hand\nsubs: 1 1\n"},
      {"a lone row padded by hand is no table of its own", "module m;\nlogic       a;\nendmodule\n", K::MODULE_DECL,
       "run 0:\nsubs: 1\n"},
      {"an empty line ends a run", "module m;\nlogic  a;\nlogic  b;\n\nlogic c;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand\nrun 2:\nsubs: 1 1 1\n"},
      {"a comment line with an empty line around it ends a run too",
       "module m;\nlogic  a;\n\n// c\nlogic b;\nendmodule\n", K::MODULE_DECL, "run 0:\nrun 1:\nsubs: 1 1\n"},
      {"... unless the groups on both sides are lined up as one",
       "module m;\nlogic  a;\n\n// c\nlogic  b;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand across_blocks every_block\nsubs: 1 1\n"},
      {"an item of another kind ends a run", "module m;\nlogic  a;\nassign a = 1;\nassign bb = 2;\nendmodule\n",
       K::MODULE_DECL, "run 0:\nrun 1 2:\nsubs: 1 1 1\n"},
      {"padding before a trailing comment is no hand alignment",
       "module m;\nlogic a;   // x\nlogic bb;  // y\nendmodule\n", K::MODULE_DECL, "run 0 1:\nsubs: 1 1\n"},
      {"a tab counts as padding", "module m;\nlogic\ta;\nlogic\tbb;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand\nsubs: 1 1\n"},
      // A widened gap is the author's only where it lines a token up with a
      // like one of the row before or after: a word with a word, an operator
      // with an operator; one column off is a near miss and counts.
      {"a widened gap that lines up nothing is a stray one",
       "module m;\nlogic a;\nlogic [1:0]  b;\nlogic c;\nendmodule\n", K::MODULE_DECL, "run 0 1 2:\nsubs: 1 1 1\n"},
      {"a gap that lines a name up only two rows on is a stray one",
       "module m;\nlogic [1:0] a;\nlogic b;\nlogic      c;\nendmodule\n", K::MODULE_DECL, "run 0 1 2:\nsubs: 1 1 1\n"},
      {"a later assignment that starts a line is a row of its own",
       "module m;\nassign a = b,\n       cc   = d;\nassign e = f;\nendmodule\n", K::MODULE_DECL,
       "run 0 1:\nsubs: 1 1\n"},
      {"... and lines up with the row after it",
       "module m;\nassign a = b,\n       cc   = d,\n       eeee = f;\nendmodule\n", K::MODULE_DECL,
       "run 0: by_hand\nsubs: 1\n"},
      {"a parenthesis does not line up with a semicolon", "module m;\ninitial begin\nf(a);\ngg  (b);\nend\nendmodule\n",
       K::BLOCK, "run 0 1: hand_only main_anchors\n"},
      {"one column off lines up", "module m;\nlogic [7:0]  a;\nlogic [15:0]  b;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand\nsubs: 1 1\n"},
      {"an operator lines up with another operator",
       "module m;\ninitial begin\nassert(a   <= b);\nassert(cc == d);\nend\nendmodule\n", K::BLOCK,
       "run 0 1: by_hand hand_only\n"},
      // Tables one below the other: rows with no main column that the
      // author lined up at columns of their own are runs of their own.
      {"two tables of assertions one below the other are two runs",
       "module m;\ninitial begin\nassert(a    == b) else f();\nassert(ccc  == d) else f();\n"
       "assert(x >= 1) else f();\nassert(yy >= 1) else f();\nassert(z  >= 1) else f();\nend\nendmodule\n",
       K::BLOCK, "run 0 1: by_hand hand_only\nrun 2 3 4: by_hand hand_only\n"},
      {"... not where a row between lines up with neither",
       "module m;\ninitial begin\nassert(a    == b) else f();\nassert(ccc  == d) else f();\n"
       "assert(x    >  11) else f();\nassert(yy >= 1) else f();\nassert(z  >= 1) else f();\nend\nendmodule\n",
       K::BLOCK, "run 0 1 2 3 4: by_hand hand_only\n"},
      {"... nor where one is lined up with no padding to keep",
       "module m;\ninitial begin\n`f(a,    b)\n`f(c,    d)\n`f(eee, x)\n`f(g,   y)\nend\nendmodule\n", K::BLOCK,
       "run 0 1 2 3: by_hand hand_only\n"},
      {"... nor where a row does not fit on its line",
       "module m;\ninitial begin\nassert(a    == b) else f();\nassert(ccc  == d) else f();\n"
       "assert(x >= 1) else f();\nassert(yy >= 1) else\n  f();\nend\nendmodule\n",
       K::BLOCK, "run 0 1 2 3: by_hand hand_only\n"},
      // Gaps read as the lexer reads them.
      {"padding after a comment is no hand alignment", "module m;\nlogic /* c */  a;\nlogic b;\nendmodule\n",
       K::MODULE_DECL, "run 0 1:\nsubs: 0 1\n"},
      {"padding inside a string is none", "module m;\ninitial begin\nx = \"a  b\";\nyy = \"c\";\nend\nendmodule\n",
       K::BLOCK, "run 0 1:\nsubs: 1 1\n"},
      {"padding after a string is", "module m;\ninitial begin\nx = f(\"a\",  b);\nyy = f(\"c\", d);\nend\nendmodule\n",
       K::BLOCK, "run 0 1: by_hand\nsubs: 1 1\n"},
      {"padding after a comment that spans lines is on the first line",
       "module m;\nlogic /* c\n */ a,  b;\n bit a, c;\nendmodule\n", K::MODULE_DECL, "run 0 1: by_hand\nsubs: 0 1\n"},
      {"padding on a later line is none", "module m;\nlogic a =\n  1  + 2;\nlogic b;\nendmodule\n", K::MODULE_DECL,
       "run 0 1:\nsubs: 1 1\n"},
      {"padding in a macro call between its arguments", "module m;\n`f(a,   b)\n`f(cc, d)\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand hand_only\n"},
      // Sub-tables: rows the author lined up at different columns.
      {"two groups at two columns are two sub-tables",
       "module m;\nlogic  a;\nlogic  b;\nint unsigned   c;\nint unsigned   d;\nendmodule\n", K::MODULE_DECL,
       "run 0 1 2 3: by_hand\nsubs: 1 1 2 2\n"},
      {"a row lined up with no other is in none", "module m;\nlogic  a;\nlogic  b;\nint unsigned   c;\nendmodule\n",
       K::MODULE_DECL, "run 0 1 2: by_hand\nsubs: 1 1 L\n"},
      {"a main column after a comment reads as on no first line",
       "module m;\nlogic         a;\nlogic /* c */ b;\nendmodule\n", K::MODULE_DECL, "run 0 1: by_hand\nsubs: 1 0\n"},
      {"interleaved sub-tables are one table",
       "module m;\nlogic  a;\nint unsigned   c;\nlogic  b;\nbit [3:0]        e;\nint unsigned   d;\nendmodule\n",
       K::MODULE_DECL, "run 0 1 2 3 4: by_hand\nsubs: 1 1 1 1 1\n"},
      {"a lone row between two sub-tables",
       "module m;\nlogic  a;\nlogic  b;\nbit [3:0]        e;\nint unsigned   c;\nint unsigned   d;\nendmodule\n",
       K::MODULE_DECL, "run 0 1 2 3 4: by_hand\nsubs: 1 1 L 2 2\n"},
      {"a sub-table below a comment line stands apart; not below an empty line",
       "module m;\nlogic  a;\nlogic  b;\n// c\nbit [3:0] c;\nbit [3:0] d;\n// e\nint unsigned e;\n"
       "int unsigned f;\n\n// g\nint   g;\nint   h;\nendmodule\n",
       K::MODULE_DECL, "run 0 1 2 3 4 5: by_hand\nrun 6 7: by_hand\nsubs: 1 1 2 2 3 3 1 1\nbelow comment: 2 4\n"},
      {"a double blank where one would have lined the names up is a stray gap",
       "module m;\nlogic words;\nlogic  full;\nendmodule\n", K::MODULE_DECL, "run 0 1:\nsubs: 1 1\n"},
      {"padding one column short of the row before is an author's near miss",
       "module m;\nlogic_t b;\nint    a;\nendmodule\n", K::MODULE_DECL, "run 0 1: by_hand\nsubs: 1 1\n"},
      {"values lined up in one column make one table whatever the names",
       "module m;\nparameter bit          A        = 1;\nparameter int unsigned B        = 0;\n"
       "parameter bit C                 = 1;\nparameter int D                 = 2;\nendmodule\n",
       K::MODULE_DECL, "run 0 1 2 3: by_hand\nsubs: 1 1 1 1\n"},
      // Columns the rules line up only where the author did.
      {"values lined up", "module m;\nlogic a   = 1;\nlogic bbb = 2;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand values_lined\nsubs: 1 1\n"},
      {"second names lined up", "module m;\nlogic a,   b;\nlogic ccc, d;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand names_lined\nsubs: 1 1\n"},
      {"packed dimensions set apart from their type",
       "module m;\nlogic        [7:0] a;\nlogic signed [3:0] b;\nendmodule\n", K::MODULE_DECL,
       "run 0 1: by_hand anchors_lined\nsubs: 1 1\n"},
      {"typedef dimensions lined up mark both rows",
       "package p;\ntypedef logic [7:0] a_t;\ntypedef bit   [3:0] b_t;\ntypedef int c_t;\nendpackage\n",
       K::PACKAGE_DECL, "run 0 1 2: by_hand dims_lined main_anchors\nsubs: 1 1 L\ndims: 0 1\n"},
      {"case items lined up after their colons",
       "module m;\nalways_comb case (s)\nA:     x = 1;\nBB:    x = 2;\nendcase\nendmodule\n", K::CASE_STMT,
       "run 0 1: by_hand anchors_lined anchors_only main_anchors\nsubs: 1 1\n"},
      {"case items whose colons are lined up",
       "module m;\nalways_comb case (s)\nA     : x = 1;\nBB    : x = 2;\nendcase\nendmodule\n", K::CASE_STMT,
       "run 0 1: by_hand anchors_lined colons_lined anchors_only main_anchors\nsubs: 1 1\n"},
      {"case items not lined up line up nothing but comments",
       "module m;\nalways_comb case (s)\nA: x = 1;\nBB: x = 2;\nendcase\nendmodule\n", K::CASE_STMT,
       "run 0 1: anchors_only main_anchors\nsubs: 1 1\n"},
      {"ifs whose author did not line them up are no run",
       "module m;\ninitial begin\nif (a) x = 1;\nif (bb) y = 1;\nend\nendmodule\n", K::BLOCK, ""},
      {"ifs lined up form one", "module m;\ninitial begin\nif (a)  x = 1;\nif (bb) y = 1;\nend\nendmodule\n", K::BLOCK,
       "run 0 1: by_hand anchors_lined anchors_only main_anchors\nsubs: 1 1\n"},
      {"calls of several macros lined up by hand are kept as written",
       "class c;\n`a_enum(op_req_e, req_op, UVM_DEFAULT)\n`a_int (addr,             UVM_DEFAULT)\nendclass\n",
       K::CLASS_DECL, "run 0 1: by_hand hand_only as_written\n"},
      {"calls of several macros whose parentheses the author lined up are kept as written",
       "module m;\n`aa_t(x, y)\n`b_t (z, w)\nendmodule\n", K::MODULE_DECL, "run 0 1: by_hand hand_only as_written\n"},
      {"the same blank before each call's parenthesis lines nothing up",
       "module m;\n`f (a, b)\n`f (cc, d)\nendmodule\n", K::MODULE_DECL, "run 0 1: hand_only\n"},
      {"padding inside a macro argument lines nothing up",
       "class c;\n`CHK(a, a.x  == 1;\na.yy == 2;)\n`info(b, c)\nendclass\n", K::CLASS_DECL, "run 0 1: hand_only\n"},
      {"macro calls line up only by hand", "module m;\n`f(a, b)\n`f(cc, d)\nendmodule\n", K::MODULE_DECL,
       "run 0 1: hand_only\n"},
      {"a list the rules would not lay out one per line", "module m (\ninput  a,\ninput  b\n);\nendmodule\n",
       K::PORT_LIST, "run 0 [1] 2: by_hand hand_only\nsubs: 1 - 1\n", true},
      // Items that do not break a run, and items that are in none.
      {"a second semicolon stays on its line and in the run",
       "module m;\ninitial begin\nx = 1;;\nyy = 2;\nend\nendmodule\n", K::BLOCK,
       "run 0 [1] 2:\nsubs: 1 - 1\nglued: 1\n"},
      {"an item with the skip attribute is in no run",
       "module m;\nlogic  a;\n(* vemra_fmt_skip *) logic  b;\nlogic  c;\nendmodule\n", K::MODULE_DECL,
       "run 0:\nrun 2:\nsubs: 1 - 1\nskip: 1\n"},
  };
  // Near misses count. In `logic [7:0]  a;` over `logic [15:0]  b;` the names sit at columns 13
  // and 14. In `logic_t b;` over `int    a;` they sit at 8 and 7. Both are read as by_hand.
  for (const RunCase& c : cases) EXPECT_EQ(read(c), c.want) << c.name;
}
