// The formatter end to end on small files: the output of each, and that
// formatting the output again changes nothing.
#include "vemra_fmt/format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "golden.hpp"
#include "parsed.hpp"

namespace {

struct FormatCase {
  const char* name;
  const char* in;
  const char* out;  // nullptr: the input, unchanged
  uint64_t width = 100;
};

void check(std::span<const FormatCase> cases) {
  for (const FormatCase& c : cases) {
    const std::string want = c.out ? c.out : c.in;
    const std::string got = fixture::formatted(c.in, {c.width, 2, 12});
    EXPECT_EQ(got, want) << c.name;
    golden::record(c.name, c.in, want, got);
    if (got == want) {
      EXPECT_EQ(fixture::formatted(got, {c.width, 2, 12}), got) << c.name << ": a second pass";
    }
  }
}

}  // namespace

TEST(Format, UnitsAndItems) {
  const FormatCase cases[] = {
      {"spaces in a header", "module   m;\nendmodule\n",
       "module m;\n"
       "endmodule\n"},
      {"one item per line, one level in", "module m; int a; byte b; endmodule",
       "module m;\n"
       "  int  a;\n"
       "  byte b;\n"
       "endmodule\n"},
      {"blank lines kept, at most one", "module m;\n\n\n  int a;\n\n\n\n  int b;\nendmodule\n",
       "module m;\n"
       "\n"
       "  int a;\n"
       "\n"
       "  int b;\n"
       "endmodule\n"},
      {"end label", "module m; endmodule   :   m\n",
       "module m;\n"
       "endmodule : m\n"},
      {"a block comment written against a separator stays against it",
       "module m;\n  logic [3:0] x /* keep */;\n  logic y /* a */, z;\n  logic w /* b */ ;\nendmodule\n",
       "module m;\n"
       "  logic [3:0] x /* keep */ ;\n"
       "  logic       y /* a */ , z;\n"
       "  logic       w /* b */ ;\n"
       "endmodule\n"},
      {"a prototype is its header alone", "class c; extern function   void f (int a); endclass",
       "class c;\n"
       "  extern function void f(int a);\n"
       "endclass\n"},
      {"no end keyword: as written", "module   m;\n  int   a;\n", nullptr},
      {"comment above a unit printed as written", "// c\nmodule   m;\n  int   a;\n", nullptr},
      {"package import in the header", "module m import p::*; (input a); endmodule\n",
       "module m\n"
       "  import p::*;\n"
       "(\n"
       "  input a\n"
       ");\n"
       "endmodule\n"},
      {"module ports one per line", "module m(input a, output b); endmodule\n",
       "module m (\n"
       "  input  a,\n"
       "  output b\n"
       ");\n"
       "endmodule\n"},
      {"empty lists glued", "module m #( ) ( ); endmodule\n",
       "module m #() ();\n"
       "endmodule\n"},
      {"class parameters on one line", "class c #(type T = int, int N = 2); endclass\n",
       "class c #(type T = int, int N = 2);\n"
       "endclass\n"},
      {"class parameters broken when too long", "class c #(type T = int, int N = 2); endclass\n",
       "class c #(\n"
       "  type T = int,\n"
       "  int N = 2\n"
       ");\n"
       "endclass\n",
       20},
      {"a class header broken before extends keeps the break where it does not fit on one line",
       "class my_sequence_c\nextends base_c #(item_t, rsp_t);\nendclass\nclass c\n  extends b;\nendclass\n",
       "class my_sequence_c\n"
       "  extends base_c #(item_t, rsp_t);\n"
       "endclass\n"
       "class c\n"
       "  extends b;\n"
       "endclass\n",
       40},
      {"the author's break is taken before the class's parameters are broken",
       "class c #(type T = int)\n  extends base_c #(item_t, rsp_t);\nendclass\n", nullptr, 40},
      {"parameters broken one per line stay where the header starts; the clause broken before follows them",
       "class c #(type T = int,\n          int N = 2)\n  extends base_c #(T);\nendclass\n", nullptr, 20},
      {"subroutine port list after the name",
       "task t (input a); endtask\nfunction int f (input a); return a; endfunction\n",
       "task t(input a);\n"
       "endtask\n"
       "function int f(input a);\n"
       "  return a;\n"
       "endfunction\n"},
      {"a directive inside a port list takes the shell form",
       "function f(input a,\n`ifdef X\ninput b,\n`endif\ninput c); endfunction\n",
       "function f(\n"
       "  input a,\n"
       "`ifdef X\n"
       "  input b,\n"
       "`endif\n"
       "  input c\n"
       ");\n"
       "endfunction\n"},
      {"skipped unit", "(* vemra_fmt_skip *) module   m;  int   a; endmodule\n", nullptr},
      {"skipped item", "module m;  (* vemra_fmt_skip = 1 *) int   a;   int   b; endmodule\n",
       "module m;\n"
       "  (* vemra_fmt_skip = 1 *) int   a;\n"
       "  int b;\n"
       "endmodule\n"},
      {"macro call and its semicolon", "module m; `FOO ;\n`BAR(a)\nendmodule\n",
       "module m;\n"
       "  `FOO;\n"
       "  `BAR(a)\n"
       "endmodule\n"},
      {"protected envelope",
       "module   m;\n  `pragma protect begin_protected\n`pragma protect end_protected\nendmodule\n", nullptr},
      {"other pragma protect words", "module   m; `pragma protect key_keyowner=\"x\"\nendmodule\n",
       "module m;\n"
       "  `pragma protect key_keyowner=\"x\"\n"
       "endmodule\n"},
  };
  check(cases);
}

TEST(Format, AlignmentRuns) {
  const FormatCase cases[] = {
      {"declarations line up their names", "module m; int a; logic b; shortint c; endmodule\n",
       "module m;\n"
       "  int      a;\n"
       "  logic    b;\n"
       "  shortint c;\n"
       "endmodule\n"},
      {"a blank line splits the table into blocks", "module m; int a; shortint c;\n\nint b; byte d; endmodule\n",
       "module m;\n"
       "  int      a;\n"
       "  shortint c;\n"
       "\n"
       "  int  b;\n"
       "  byte d;\n"
       "endmodule\n"},
      {"a parameter closes the run of declarations",
       "module m; int a; shortint c; parameter P = 1; localparam Q = 2; int d; endmodule\n",
       "module m;\n"
       "  int      a;\n"
       "  shortint c;\n"
       "  parameter  P = 1;\n"
       "  localparam Q = 2;\n"
       "  int d;\n"
       "endmodule\n"},
      {"a skipped item closes the run", "module m; int a; (* vemra_fmt_skip *) int  b; shortint c; endmodule\n",
       "module m;\n"
       "  int a;\n"
       "  (* vemra_fmt_skip *) int  b;\n"
       "  shortint c;\n"
       "endmodule\n"},
      {"inline struct type takes no part in the column",
       "module m; struct packed {logic a; logic [3:0] bb;} s; int x; endmodule\n",
       "module m;\n"
       "  struct packed {\n"
       "    logic       a;\n"
       "    logic [3:0] bb;\n"
       "  } s;\n"
       "  int x;\n"
       "endmodule\n"},
      {"trailing comments line up", "module m;\nint a; // one\nshortint c; // two\nendmodule\n",
       "module m;\n"
       "  int      a; // one\n"
       "  shortint c; // two\n"
       "endmodule\n"},
      {"a comment column continuing a trailing one", "module m;\nint a; // one\n       // more\nendmodule\n",
       "module m;\n"
       "  int a; // one\n"
       "  // more\n"
       "endmodule\n"},
  };
  check(cases);
}

TEST(Format, CommentsAndLineEnds) {
  const FormatCase cases[] = {
      {"only comments", "// a\n\n\n/* b */",
       "// a\n"
       "\n"
       "/* b */\n"},
      {"comment after a header", "module m;   // c\nendmodule\n",
       "module m; // c\n"
       "endmodule\n"},
      {"comment on its own line above an item", "module m;\n// c\nint a;\nendmodule\n",
       "module m;\n"
       "  // c\n"
       "  int a;\n"
       "endmodule\n"},
      {"block comment glued to a closing parenthesis", "module m (input a /* c */\n); endmodule\n",
       "module m (\n"
       "  input a /* c */\n"
       ");\n"
       "endmodule\n"},
      {"block comment glued to the bracket it follows",
       "module m;\n  foo i (.a( /* open */ ), .b( /* y */ b));\n  assign r = { /*c*/ a, b};\nendmodule\n",
       "module m;\n"
       "  foo i (\n"
       "    .a(/* open */),\n"
       "    .b(/* y */ b)\n"
       "  );\n"
       "  assign r = {/*c*/ a, b};\n"
       "endmodule\n"},
      {"line comment at the end without a line feed", "module m; endmodule // c",
       "module m;\n"
       "endmodule // c\n"},
      {"carriage returns from the first line break", "module m\r\n;int a;\nendmodule",
       "module m\r\n"
       "  ;\r\n"
       "  int a;\r\n"
       "endmodule\r\n"},
      {"a bare first line feed", "module m\n;int a;\r\nendmodule",
       "module m\n"
       "  ;\n"
       "  int a;\n"
       "endmodule\n"},
      {"no line break at all", "module m; endmodule",
       "module m;\n"
       "endmodule\n"},
      {"line breaks only inside a comment", "/* a\r\n b */ module m; endmodule",
       "/* a\r\n"
       " b */ module m;\n"
       "endmodule\n"},
      {"empty file", "", nullptr},
      {"a byte order mark stays", "\xEF\xBB\xBFmodule   m;\nendmodule\n",
       "﻿module m;\n"
       "endmodule\n"},
      {"a byte order mark alone", "\xEF\xBB\xBF", nullptr},
      {"a comment before a header's import goes one level in with it",
       "module m // a\n// c\nimport p::*; // d\nimport q::*;\n(input a); endmodule\n",
       "module m // a\n"
       "  // c\n"
       "  import p::*; // d\n"
       "  import q::*;\n"
       "(\n"
       "  input a\n"
       ");\n"
       "endmodule\n"},
      {"text kept as written after a multi-line block comment keeps its place",
       "module m;\nalways_comb begin\n  /* a multi\n     line */ x = {<< 8 {a,\n         b}};\nend\n"
       "    /* a multi\n  line */ let f(x) = x +\n     1;\nendmodule\n",
       "module m;\n"
       "  always_comb begin\n"
       "    /* a multi\n"
       "       line */ x = {<< 8 {a,\n"
       "           b}};\n"
       "  end\n"
       "  /* a multi\n"
       "line */ let f(x) = x +\n"
       "   1;\n"
       "endmodule\n"},
      {"a multi-line block comment moves as a block",
       "module m;\n      /* one\n       * two\n       */\n  int a;\n/*\n   inner\n */ assign b = c;\nendmodule\n",
       "module m;\n"
       "  /* one\n"
       "   * two\n"
       "   */\n"
       "  int a;\n"
       "  /*\n"
       "     inner\n"
       "   */ assign b = c;\n"
       "endmodule\n"},
      {"a multi-line block comment's later lines its author indented less than it stand no further left than its "
       "line",
       "module m;\n      /**\n    * Sample the parameters\n    */\n  int a;\nendmodule\n",
       "module m;\n"
       "  /**\n"
       "* Sample the parameters\n"
       "*/\n"
       "  int a;\n"
       "endmodule\n"},
      {"a multi-line block comment trailing code moves with its cell",
       "module m;\nint a; /* one\n          two */\nshortint b; // c\nendmodule\n",
       "module m;\n"
       "  int      a; /* one\n"
       "                 two */\n"
       "  shortint b; // c\n"
       "endmodule\n"},
      {"a multi-line block comment with carriage returns", "module m;\r\n    /* one\r\n       two */\r\nendmodule\r\n",
       "module m;\r\n"
       "  /* one\r\n"
       "     two */\r\n"
       "endmodule\r\n"},
      {"a block comment whose line ends differ from the file's stays as it is",
       "module m;\n    /* one\r\n       two */\nendmodule\n",
       "module m;\n"
       "  /* one\r\n"
       "       two */\n"
       "endmodule\n"},
  };
  check(cases);
}

// A comment on lines of its own that would pass the width where the layout
// puts it stays where it was written, with the comment lines of its block.
TEST(Format, CommentsThatWouldPassTheWidth) {
  const FormatCase cases[] = {
      {"a column-0 block that fits only where it is stays there; others move in",
       "module m;\n  initial begin\n    if (a) begin\n// a comment of thirty-eight characters\n"
       "// short line of the same block\n      x = 1;\n    end\n  end\n// short\n"
       "// a comment that passes the width wherever it is\nendmodule\n",
       "module m;\n"
       "  initial begin\n"
       "    if (a) begin\n"
       "      // a comment of thirty-eight characters\n"
       "      // short line of the same block\n"
       "      x = 1;\n"
       "    end\n"
       "  end\n"
       "  // short\n"
       "  // a comment that passes the width wherever it is\n"
       "endmodule\n",
       40},
      // A tab before a comment kept as written counts to the next multiple
      // of 8: the comment after one did not fit and goes where the layout
      // puts it.
      {"between struct members and connections, written with a tab",
       "module m;\ntypedef struct packed {\n  logic a;\n\t// a comment of thirty-eight characters\n  logic b;\n} s_t;\n"
       "sub u (\n  .a(a),\n// another comment of thirty-eight chars\n  .b(b)\n);\nendmodule\n",
       "module m;\n"
       "  typedef struct packed {\n"
       "    logic a;\n"
       "    // a comment of thirty-eight characters\n"
       "    logic b;\n"
       "  } s_t;\n"
       "  sub u (\n"
       "    .a(a),\n"
       "    // another comment of thirty-eight chars\n"
       "    .b(b)\n"
       "  );\n"
       "endmodule\n",
       40},
  };
  check(cases);
}

// Tokens the layout would paste together or split are printed apart, so
// the output is kept, not refused.
TEST(Format, TokensKept) {
  const FormatCase cases[] = {
      {"a slash before a comment in a select", "module m; assign x = a[b / /*c*/ c]; endmodule\n",
       "module m;\n"
       "  assign x = a[b/ /*c*/ c];\n"
       "endmodule\n"},
      {"a stray backslash before spaces", "module m;\n  \\   \nendmodule\n",
       "module m;\n"
       "  \\ \n"
       "endmodule\n"},
      {"a stray backslash at the end of the file", "module m;\nendmodule\n\\",
       "module m;\n"
       "endmodule\n"
       "\\ \n"},
      {"an escaped name that ends its line", "module m;\nassign c = \\d\n;\nendmodule\n",
       "module m;\n"
       "  assign c = \\d\n"
       "  ;\n"
       "endmodule\n"},
      {"an escaped name that ends a line in a carriage return", "module m;\nassign c = \\d\r\n;\nendmodule\n",
       "module m;\n"
       "  assign c = \\d\r\n"
       "  ;\n"
       "endmodule\n"},
      {"an escaped name that ends the file", "module m;\nendmodule : \\m\n", nullptr},
      {"line comments that end in a backslash", "module m;\n  // a \\\n  // b\n  int a; // c \\\nendmodule\n", nullptr},
      {"a define whose last continuation is followed by an empty line", "`define A(x) \\\n  x \\\n\n`define B(y) y\n",
       "`define A(x) \\\n"
       "  x          \\\n"
       "\n"
       "`define B(y) y\n"},
  };
  check(cases);
}

// A text the check would refuse keeps the item where it differs as written:
// no input is refused.
TEST(Format, NothingRefused) {
  const FormatCase cases[] = {
      {"a define inside a for header", "module m;\n  initial for (i = 0; i < n; +`define S 1\n+i) ;\nendmodule\n",
       "module m;\n"
       "  initial for (i = 0; i < n; +`define S 1\n"
       "               +i) ;\n"
       "endmodule\n"},
      // The event control holds a define line, so it takes more than one
      // line: the statement after it, a stray `end`, starts a line one
      // level in.
      {"a continued define in a region the parser kept",
       "module m;\n  always @(posedge c ( negedge r) begin\n`define X(L) u_``L (.d(d), .q`L.h), \\\n"
       "      .e(e))\n  end\nendmodule\n",
       "module m;\n"
       "  always @(posedge c ( negedge r) begin\n"
       "`define X(L) u_``L (.d(d), .q`L.h), \\\n"
       "      .e(e))\n"
       "    end\n"
       "endmodule\n"},
      {"the same with a tab before the backslash, which the layout may change",
       "module m;\n  always @(posedge c ( negedge r) begin\n`define X(L) .q`L.h),\t\\\n  .e(e)\n  end\n"
       "endmodule\n",
       "module m;\n"
       "  always @(posedge c ( negedge r) begin\n"
       "`define X(L) .q`L.h), \\\n"
       "  .e(e)\n"
       "  end\n"
       "endmodule\n"},
      {"only the item around the difference is kept as written",
       "module m;\nint   a;\n  initial for (i = 0; i < n; +`define S 1\n+i) ;\nint   b;\nendmodule\n",
       "module m;\n"
       "  int a;\n"
       "  initial for (i = 0; i < n; +`define S 1\n"
       "               +i) ;\n"
       "  int b;\n"
       "endmodule\n"},
  };
  check(cases);
}

// A Latin-1 byte in a comment or a string (here each `@`, written as 0xA9,
// a continuation byte standing alone) is printed as it stands and measured
// as one character: the file lays out exactly as the same file with an
// ASCII letter in its place, and the check passes it.
TEST(Format, BytesThatAreNotUtf8AreOneCharacterEach) {
  const FormatCase cases[] = {
      {"trailing comments lined up", "module m;\n  int a; // @@@\n  int bbb;  // x\nendmodule\n", nullptr},
      {"strings before lined-up comments",
       "module m;\n  assign a = \"@@@@\"; // c\n  assign bb = \"x\";   // d\nendmodule\n", nullptr},
      {"a comment that passes the width where the layout puts it",
       "module m;\n  initial begin\n    if (a) begin\n// a comment @@ thirty-eight characters\n"
       "      x = 1;\n    end\n  end\nendmodule\n",
       nullptr, 40},
      {"a comment at the width", "module m;\n  int a; // @@@@@@@@@@@@@@@@@@@@@@@@@@\nendmodule\n", nullptr, 38},
      {"a comment one past the width", "module m;\n  int a; // @@@@@@@@@@@@@@@@@@@@@@@@@@@\nendmodule\n", nullptr, 38},
      {"a call broken at the width", "module m;\n  initial $display(\"@@@@@@@@@@@@\", a, b);\nendmodule\n", nullptr,
       40},
      {"a call one character shorter", "module m;\n  initial $display(\"@@@@@@@@@@@\", a, b);\nendmodule\n", nullptr,
       40},
      {"a block comment over lines", "module m;\n    /* @@\n       @@ */\n  int   a;\nendmodule\n", nullptr},
  };
  auto swapped = [](std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
  };
  for (const FormatCase& c : cases) {
    const vemra_fmt::Options options{c.width, 2, 12};
    const std::string latin1 = swapped(c.in, '@', '\xA9');
    const std::string got = fixture::formatted(latin1, options);
    EXPECT_EQ(got.find("refused"), std::string::npos) << c.name << ": " << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\xA9'), std::count(latin1.begin(), latin1.end(), '\xA9')) << c.name;
    EXPECT_EQ(swapped(got, '\xA9', 'x'), fixture::formatted(swapped(c.in, '@', 'x'), options)) << c.name;
    EXPECT_EQ(fixture::formatted(got, options), got) << c.name << ": a second pass";
  }
}
