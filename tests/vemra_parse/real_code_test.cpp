// Constructs real designs write that once ended in VERBATIM or read wrongly
// after preprocessing: each snippet parsed as written and as expanded.
#include <gtest/gtest.h>

#include <string>

#include "../vemra_preproc/expand_fixture.hpp"
#include "support/tree_notation.hpp"
#include "vemra_parse/parse.hpp"

namespace {

using expand_fixture::Files;
using expand_fixture::Out;
using vemra_parse::Node;
using vemra_parse::Parsed;
using K = vemra_syntax::SyntaxKind;
using vemra_test::notation::print;

// Joins the code of every diagnostic and then of every unparsed node, each followed by a space. An
// empty result means the parse had neither. A result of exactly `not-parsed ` means there was one
// finding in total, and it had that code.
std::string findings(const Parsed& p) {
  std::string out;
  for (const auto& d : p.diagnostics) out += fmt::format("{} ", d.code);
  for (const auto& d : p.unparsed()) out += fmt::format("{} ", d.code);
  return out;
}

// One construct from real code. The name prefixes each failure message, and the source must parse
// with no findings both as written and after expansion.
struct Row {
  const char* name;
  // Must come back unchanged as the text of the raw tree, so any byte that parsing drops or adds
  // fails the row.
  std::string src;
  // Parts of the trees, as written and as expanded, when the row is about
  // their shape.
  const char* raw = nullptr;
  // A null pointer skips the shape check for that tree. Rows that set raw to nullptr and give only
  // an expanded fragment are about what preprocessing yields, not about the grammar.
  const char* expanded = nullptr;
  // Extra files by name for the preprocessor to read. The include row supplies dummy.svh holding
  // `wire inc;`, and the expanded tree must then contain that declaration.
  Files files = {};
};

// Parses the row twice, once from the source as written and once from the expanded tokens. It
// requires both parses to have no findings, requires the raw tree to give back the source exactly,
// and requires each given fragment to appear in the matching printed tree. Every failure message
// carries the row's name and, for the tree checks, the whole printed tree.
void check(const Row& r) {
  // Both parses below draw on this one Out, so the raw and expanded trees come from the same
  // preprocessing of the source and files.
  Out x(r.src, r.files);
  // Parses as written with empty options. Macro usages stay as MACRO_CALL nodes and conditional
  // regions keep all their branches.
  Parsed raw = vemra_parse::parse(x.s, x.id, {});
  // Parses the tokens after expansion, where a usage such as `` `W'd0 `` with `W` defined as 8
  // appears as `(LITERAL_EXPR 8 'd0)`.
  Parsed exp = vemra_parse::parse_expanded(x.s.origins, x.x.tokens);
  EXPECT_EQ(findings(raw), "") << r.name << ": " << print(raw.root());
  EXPECT_EQ(findings(exp), "") << r.name << ": " << print(exp.root());
  // Only the raw tree is compared with the source. The expanded tree holds the results of
  // expansion, so its text differs wherever a macro was used.
  EXPECT_EQ(raw.root().text(), r.src) << r.name;
  if (r.raw) {
    // A substring search, so a fragment may stop partway through a node, as `(ASSIGNMENT (NAME_REF
    // p) =` does. The fragment need only appear somewhere in the tree, not as a complete subtree.
    EXPECT_NE(print(raw.root()).find(r.raw), std::string::npos) << r.name << ": " << print(raw.root());
  }
  if (r.expanded) {
    // The expanded fragment is checked even when raw is null, so a row can require a shape from
    // expansion alone.
    EXPECT_NE(print(exp.root()).find(r.expanded), std::string::npos) << r.name << ": " << print(exp.root());
  }
}

// Grammar constructs that must parse whole. Where both fragments are given, they contrast the two
// trees: `a inside `RANGE` is a MACRO_CALL operand as written but a RANGE_LIST once expanded. The
// line-continuation row gives no fragment, so it checks only findings and the raw text.
TEST(RealCode, GrammarGaps) {
  const Row rows[] = {
      {"a package import among a function's declarations", "function automatic void f(); import p::*; t v; endfunction",
       "(FUNCTION_DECL function automatic (TYPE_REF void) f (PORT_LIST ( )) ; "
       "(IMPORT_DECL import p :: * ;) (VAR_DECL (TYPE_REF t) (DECLARATOR v) ;) endfunction)"},
      {"a package import in a task and in a block",
       "task run(); import uvm_pkg::*; endtask\nmodule m; initial begin import p::x; fork import q::*; join end "
       "endmodule",
       "(BLOCK begin (IMPORT_DECL import p :: x ;) (BLOCK fork (IMPORT_DECL import q :: * ;) join) end)"},
      {"a continuous assignment with drive strength", "module m; assign (weak0, pull1) p = en ? 1'b1 : 1'bz; endmodule",
       "(CONTINUOUS_ASSIGN assign (DRIVE_STRENGTH ( weak0 , pull1 )) (ASSIGNMENT (NAME_REF p) ="},
      {"strength pairs in either order, with a delay and a list",
       "module m; assign (supply1, highz0) #1 a = b, c = d; assign (strong0, weak1) e = f;\n"
       "assign (pull0, strong1) g = h; assign (highz1, supply0) i = j; endmodule",
       "(CONTINUOUS_ASSIGN assign (DRIVE_STRENGTH ( supply1 , highz0 )) (DELAY_CONTROL # (LITERAL_EXPR 1)) "
       "(ASSIGNMENT"},
      {"a clocking event as an argument of a sampled-value function",
       "module m; assert property (@(posedge c) $changed(x, @(posedge clk)));\n"
       "initial y = $past(a, 1, 1'b1, @(posedge clk)) || $rose(a, @clk); endmodule",
       "(ARG (EVENT_CONTROL @ (PAREN_EXPR ( posedge (NAME_REF clk) ))))"},
      {"a clocking event by name", "module m; initial y = $rose(a, @clk); endmodule",
       "(ARG_LIST ( (ARG (NAME_REF a)) , (ARG (EVENT_CONTROL @ (NAME_REF clk))) ))"},
      {"a macro usage as the right operand of inside",
       "`define RANGE {[0:3], 7}\nclass c; rand int a; constraint k { a inside `RANGE; } endclass",
       "(INSIDE_EXPR (NAME_REF a) inside (MACRO_CALL `RANGE))", "(INSIDE_EXPR (NAME_REF a) inside (RANGE_LIST {"},
      {"a braced constraint set holding only a macro usage",
       "`define C(e) e < 10;\nclass c; rand int a[4];\n"
       "constraint k { foreach (a[i]) { `C(a[i]) } } endclass",
       "(CONSTRAINT_BLOCK { (MACRO_CALL `C (MACRO_ARG_LIST ( (MACRO_ARG a [ i ]) ))) })"},
      {"a conditional branch opening with the comma of a parameter list",
       "module m #(parameter int A = 1 `ifdef SIM , parameter string B = \"\" `endif) (); endmodule",
       "(CONDITIONAL_BRANCH `ifdef SIM , (PARAM_DECL parameter"},
      {"a conditional branch opening with the comma of a port list",
       "`define SIM\nmodule m (input a `ifdef SIM , input b `endif); endmodule",
       "(PORT_LIST ( (PORT input (DECLARATOR a)) (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef SIM , "
       "(PORT input (DECLARATOR b))) `endif) ))"},
      {"a conditional branch opening with the comma of an argument list",
       "`define SIM\nmodule m; initial f(a `ifdef SIM , b `endif); endmodule",
       "(ARG_LIST ( (ARG (NAME_REF a)) (CONDITIONAL_REGION (CONDITIONAL_BRANCH `ifdef SIM , "
       "(ARG (NAME_REF b))) `endif) )"},
      {"a line continuation after a conditional's name", "`ifdef NAME \\\nwire a;\n`else \\\nwire b;\n`endif\n"},
      {"a net alias", "module m; alias a = b; alias x = y[1] = z; endmodule",
       "(NET_ALIAS alias (NAME_REF a) = (NAME_REF b) ;) (NET_ALIAS alias (NAME_REF x) = "
       "(INDEX_EXPR (NAME_REF y) [ (LITERAL_EXPR 1) ]) = (NAME_REF z) ;)"},
      {"a macro usage standing for port connections",
       "`define PORTS .a(a),\nmodule m; foo u (`PORTS\n  .b(b)); endmodule",
       "(ARG_LIST ( (MACRO_CALL `PORTS) (ARG . b (PAREN_EXPR ( (NAME_REF b) ))) ))",
       "(ARG_LIST ( (ARG . a (PAREN_EXPR ( (NAME_REF a) ))) , (ARG . b (PAREN_EXPR ( (NAME_REF b) ))) ))"},
      {"a macro usage touching a member is an operand", "module m; foo u (`TOP.sig); endmodule",
       "(ARG (FIELD_EXPR (NAME_REF (MACRO_CALL `TOP)) . sig))"},
      {"a type in the scope of a parameterised class",
       "class c; cls#(8)::item_t x; typedef pkg::cls#(T)::inner#(2)::t t2;\n"
       "function cls#(8)::item_t f(); cls#(W)::item_t v = cls#(W)::get(); endfunction endclass",
       "(VAR_DECL (TYPE_REF cls # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) )) :: item_t) (DECLARATOR x) ;)"},
      {"a type of the compilation unit",
       "typedef int t;\nmodule m ($unit::t p); $unit::t a; initial begin $unit::t b = $unit::f(); end endmodule",
       "(VAR_DECL (TYPE_REF $unit :: t) (DECLARATOR a) ;)"},
      {"a modport's subroutines and expression ports",
       "interface i; modport mp (import f, import task t(input int a), export function int g(),\n"
       "  input .a(x[0])); endinterface\nmodule m (input .p(q), output .r({s, t})); endmodule",
       "(PORT import task (DECLARATOR t) (PORT_LIST ( (PORT input (TYPE_REF int) (DECLARATOR a)) )))"},
      {"an interface's task that several modules may provide",
       "interface i; extern forkjoin task t(input int a); endinterface",
       "(TASK_DECL extern forkjoin task t (PORT_LIST"},
      {"signing after an integer type",
       "module m #(parameter int signed P = -1, enum int unsigned {A} E = A) (input byte unsigned b);\n"
       "function automatic int unsigned f(int signed a); longint unsigned q = type(int unsigned)'(a);\n"
       "return q; endfunction endmodule",
       "(TYPE_REF int unsigned)"},
      {"a macro usage as the size of a based number",
       "`define W 8\n`define F(n) n\nmodule m; assign z = `W'd0 + `W 'hF + `F(4)'b1 + `W'h`W; endmodule",
       "(BIN_EXPR (LITERAL_EXPR (MACRO_CALL `W) 'd0) + (LITERAL_EXPR (MACRO_CALL `W) 'hF))",
       "(BIN_EXPR (LITERAL_EXPR 8 'd0) + (LITERAL_EXPR 8 'hF))"},
      {"the names a randomize call's constraints may use",
       "class c; function void f(); void'(randomize() with (a, b) { a < b; }); endfunction endclass",
       "(WITH_CLAUSE with (PAREN_EXPR ( (NAME_REF a) , (NAME_REF b) )) (CONSTRAINT_BLOCK"},
      {"events awaited in order",
       "module m; initial begin wait_order (a, b.c) $display(\"ok\"); else $error; wait_order (a, b);\n"
       "wait_order (x, y) else $error; end endmodule",
       "(WAIT_STMT wait_order (PAREN_EXPR ( (NAME_REF a) , (FIELD_EXPR (NAME_REF b) . c) )) (EXPR_STMT "},
      {"a macro usage standing for a type or its packed dimensions",
       "`define W [7:0]\n`define T logic [3:0]\n`define R(n) [n:0]\n"
       "module m (input wire `W a, output reg `R(2) b); wire `W c; reg `W d, e; parameter `T P = 1;\n"
       "typedef logic `W t; function logic `W f(); endfunction endmodule",
       "(VAR_DECL (TYPE_REF reg (MACRO_CALL `W)) (DECLARATOR d) , (DECLARATOR e) ;)",
       "(VAR_DECL (TYPE_REF reg (DIMENSION [ (LITERAL_EXPR 7) : (LITERAL_EXPR 0) ])) (DECLARATOR d) ,"},
      {"a sequence's local variable argument",
       "module m; sequence s(local input int x, untyped y); a ##1 x; endsequence\n"
       "property p(local int n); b; endproperty endmodule",
       "(PORT local input (TYPE_REF int) (DECLARATOR x))"},
      {"a type parameter continued by a name",
       "class c #(parameter type T = int, U = bit signed); endclass\n"
       "module m #(type A = logic [1:0], B = int unsigned) (); endmodule",
       "(PARAM_DECL (DECLARATOR U = (TYPE_REF bit signed)))"},
  };
  // EXPECT rather than ASSERT inside check, so a failing row is reported and the rows after it
  // still run.
  for (const Row& r : rows) check(r);
}

// Faults in preprocessing and lexing whose results must still parse cleanly. Most of these rows
// check only the expanded tree, because the raw tree keeps the macro usages unexpanded.
TEST(RealCode, MendedFaults) {
  const Row rows[] = {
      {"a colon before a comment in a case item",
       "module m; always_comb case (s) 2'b00://zero\n y = 0; 2'b01:/* one */ y = 1; endcase endmodule",
       "(CASE_ITEM (LITERAL_EXPR 2 'b00) : (EXPR_STMT"},
      {"a define whose formal list spans lines",
       "`define M(a_,\\\n  b_ = 1) \\\n  a_ + b_\nmodule m; assign x = `M(1, 2); endmodule", nullptr,
       "(BIN_EXPR (LITERAL_EXPR 1) + (LITERAL_EXPR 2))"},
      {"an empty argument takes its default",
       "`define W(a, t = 10) #(t * 1ns)\nmodule m; initial begin `W(1, ) x = 1; end endmodule", nullptr,
       "(TIMING_STMT (DELAY_CONTROL # (PAREN_EXPR ( (BIN_EXPR (LITERAL_EXPR 10) * (LITERAL_EXPR 1ns)) ))) "
       "(EXPR_STMT"},
      {"a comment built by pasting", "`define C(t) /``* t *``/ wire w;\nmodule m; `C(hello) endmodule", nullptr,
       "(MODULE_DECL module m ; (VAR_DECL wire (DECLARATOR w) ;) endmodule)"},
      {"white space before digits that start with ?",
       "module m; always_comb casez (s) 2'b ?1: y = 0; default: y = 1; endcase endmodule",
       "(CASE_ITEM (LITERAL_EXPR 2 'b ? 1) :"},
      {"a byte-order mark", "\xEF\xBB\xBFmodule m; endmodule\n", "(MODULE_DECL module m ; endmodule)"},
      {"an include naming its file through a function-like macro",
       "`define foo(f) `\"f`\"\n`include `foo(dummy.svh)\nmodule m; endmodule", nullptr,
       "(VAR_DECL wire (DECLARATOR inc) ;)", Files{{"dummy.svh", "wire inc;\n"}}},
      {"an escaped name at the end of a define", "`define E \\foo\nwire kept;\nmodule m; wire `E ; endmodule", nullptr,
       "(VAR_DECL wire (DECLARATOR kept) ;) (MODULE_DECL module m ; (VAR_DECL wire (DECLARATOR \\foo) ;)"},
      {"string escapes in a stringification",
       "`define NL(x) `\"x\\n`\"\nmodule m; initial $display(`NL(hi)); endmodule", nullptr,
       "(ARG (LITERAL_EXPR \"hi\\n\"))"},
      {"a macro name pasted before its arguments",
       "`define pk_queue(A, pk) A = pk;\n`define FIELD(T, A) `pk_``T``(A, pk)\n"
       "module m; initial begin `FIELD(queue, q) end endmodule",
       nullptr, "(EXPR_STMT (ASSIGNMENT (NAME_REF q) = (NAME_REF pk)) ;)"},
      {"a built-in in a multi-line argument",
       "`define ID(x) x\n`define TWO(a, b) a b\nmodule m; initial begin\n"
       "  `TWO($display(1);,\n       $display(`ID(`__LINE__));)\nend endmodule",
       nullptr, "(ARG (LITERAL_EXPR 5))"},
      {"a define whose formal list is never closed takes its own line only",
       "`define F(a,\nmodule m;\n  // c \\\n  wire y;\n  assign y = 1;\nendmodule\n",
       "(MODULE_DECL module m ; (VAR_DECL wire (DECLARATOR y) ;) (CONTINUOUS_ASSIGN assign",
       "(MODULE_DECL module m ; (VAR_DECL wire (DECLARATOR y) ;) (CONTINUOUS_ASSIGN assign"},
      {"a paste before the line continuation that ends a body",
       "`define FIELD(o, p) o.``p``\\\n\nmodule m; initial assert (`FIELD(s, f) == 1); endmodule", nullptr,
       "(IMMEDIATE_ASSERTION assert (PAREN_EXPR ( (BIN_EXPR (FIELD_EXPR (NAME_REF s) . f) == (LITERAL_EXPR 1)) ))"},
      {"a macro usage supplying parameters after the last one",
       "`define declare_params(p) , parameter int p``_W = 2\n"
       "module m #(parameter p = 1 `declare_params(p)) (input a); endmodule",
       "(PARAM_DECL parameter (DECLARATOR p = (LITERAL_EXPR 1))) (MACRO_CALL `declare_params",
       "(PARAM_DECL parameter (DECLARATOR p = (LITERAL_EXPR 1))) , (PARAM_DECL parameter (TYPE_REF int) "
       "(DECLARATOR p_W = (LITERAL_EXPR 2)))"},
      {"a macro usage naming what is instantiated",
       "`define CELL foo\n`define MK(n) n\nmodule m; `CELL u0 (.a(b)); `MK(bar) #(8) u1 (); endmodule",
       "(INSTANTIATION (TYPE_REF (MACRO_CALL `MK (MACRO_ARG_LIST ( (MACRO_ARG bar) )))) # (ARG_LIST",
       "(INSTANTIATION (TYPE_REF foo) (INSTANCE u0"},
  };
  // Same per-row check as the grammar rows, with each fault isolated in its own source.
  for (const Row& r : rows) check(r);
}

// A conditional on an expression is reported by the preprocessor, and none
// of the expression is left in the code.
TEST(RealCode, ConditionalOnAnExpression) {
  // A row with an empty name, since it is the only one. Its raw fragment requires the `` `ifdef (
  // A && B ) `` branch to stay in the tree, and its expanded fragment requires only that `wire k;`
  // be present after expansion.
  Row r{"", "`define A\n`ifdef (A && B)\nwire ab;\n`endif\n`ifndef (A && C)\nwire nac;\n`else\nwire k;\n`endif\n",
        "(CONDITIONAL_BRANCH `ifdef ( A && B ) (VAR_DECL", "(VAR_DECL wire (DECLARATOR k) ;)"};
  // Parsing must report nothing here, because findings reads only the parse's diagnostics and
  // unparsed nodes. What the preprocessor reports is checked separately below.
  check(r);
  // A fresh Out over the same source, because the one inside check does not leave it.
  Out x(r.src);
  EXPECT_EQ(x.diags(), (std::vector<std::string>{"conditional-expression@2:1", "conditional-expression@5:1"}));
}

// Malformed code is still reported: a conditional operator needs its `:`,
// and a list of names after `with` has no empty element.
TEST(RealCode, MalformedCodeIsNotParsed) {
  // A `?` with no `:`, a `:` with no operand after it, and a list after `with` that ends in a
  // comma.
  for (const char* src :
       {"module m; assign x = a ? b; endmodule", "module m; assign x = a ? b :; endmodule",
        "class c; function void f(); void'(randomize() with (a, ) { a < b; }); endfunction endclass"}) {
    Out x(src);
    Parsed raw = vemra_parse::parse(x.s, x.id, {});
    Parsed exp = vemra_parse::parse_expanded(x.s.origins, x.x.tokens);
    // Exactly one finding on each tree, and it has the code not-parsed, so no other diagnostic may
    // accompany it.
    EXPECT_EQ(findings(raw), "not-parsed ") << src;
    EXPECT_EQ(findings(exp), "not-parsed ") << src;
  }
}

// A decoder of a thousand `else if` arms is parsed whole: the arms do not
// count towards the grammar's nesting limit, and do not recurse.
TEST(RealCode, LongElseIfChain) {
  // The `if` holds arm 0. The loop below adds arms 1 to 999, and a final `else` follows, for a
  // thousand conditions in all.
  std::string src = "module m; always_comb begin\n  if (s == 0) y = 0;\n";
  // `{0}` is used twice, so for i = 3 the line is `  else if (s == 3) y = 3;`.
  for (int i = 1; i < 1000; ++i) src += fmt::format("  else if (s == {0}) y = {0};\n", i);
  src += "  else y = 1;\nend endmodule\n";
  Out x(src);
  Parsed raw = vemra_parse::parse(x.s, x.id, {});
  // The whole text comes back, and the next check shows no finding was raised, so the long chain
  // did not reach the nesting limit.
  EXPECT_EQ(raw.root().text(), src);
  EXPECT_EQ(findings(raw), "");
  // The arms' bodies still see the limit as at the first `if`.
  std::string deep = "module m; initial if (a) x = 1; else if (b) x = " + std::string(300, '(') + "1" +
                     std::string(300, ')') + "; endmodule";
  // 300 nested parentheses around `1` in the body of the second arm.
  Out y(deep);
  // A search rather than equality, so other findings may accompany nested-too-deep. Finding that
  // code shows the depth limit still holds inside an `else if` arm.
  EXPECT_NE(findings(vemra_parse::parse(y.s, y.id, {})).find("nested-too-deep"), std::string::npos);
}

}  // namespace
