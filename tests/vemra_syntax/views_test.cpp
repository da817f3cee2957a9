// The accessors ast_views.def declares, over small parsed fixtures. Each row
// names a snippet and the node kind it is about (the first node of that kind
// in preorder, or the one after "#n"), and shows every accessor of that
// node's view: the text of what it gives, "-" for nothing, ranges in
// brackets.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_syntax/ast.hpp"

namespace {

using namespace vemra_syntax::ast;
using vemra_syntax::SyntaxKind;
using Role = detail::Role;
namespace kind = vemra_syntax::kind;

// A node's text with its white space run together and trimmed.
std::string text_of(const SyntaxNode& n) {
  // Collapses each run of blanks, line feeds and tabs into one space and drops white space at both
  // ends: " a \n\t b " gives "a b". A run only sets a pending blank, and the space is written when
  // the next visible character arrives, so trailing white space never reaches out.
  std::string out;
  bool blank = false;
  for (char c : n.text()) {
    if (c == ' ' || c == '\n' || c == '\t') {
      // Setting blank only when out already holds text is what drops leading white space.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// What an accessor gives, as text; nothing for no child and an empty range.
using Shown = std::optional<std::string>;

// A token shows its own text as is, without the white space folding text_of applies to nodes; an
// absent token shows as nothing.
Shown show(const std::optional<SyntaxToken>& t) {
  if (!t) return std::nullopt;
  return std::string(t->text());
}

// An optional view shows the folded text of its whole syntax node, so a child spanning several
// tokens and lines prints on one line.
template <AstNode T>
Shown show(const std::optional<T>& v) {
  if (!v) return std::nullopt;
  return text_of(v->syntax());
}

// A range of views or tokens shows its elements joined by " | " inside brackets, in the order the
// range yields them; for the FOREACH_HEADER vars i and k this gives "[i | k]".
template <typename Range>
Shown show(Range range) {
  std::string out;
  for (const auto& x : range) {
    // The separator goes before every element but the first, so a single element prints as "[x]"
    // with no separator.
    if (!out.empty()) out += " | ";
    // The element type decides at compile time: tokens contribute their raw text, views the folded
    // text of their node.
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, SyntaxToken>) out += x.text();
    else out += text_of(x.syntax());
  }
  // An empty range comes back as nothing, exactly like an absent child, so describe prints "[]"
  // for it from the row's role and the coverage test does not count it as found.
  if (out.empty()) return std::nullopt;
  return "[" + out + "]";
}

// One accessor row of the table.
struct Row {
  // The kind of the view this row belongs to; a row is applied only to nodes of exactly this kind.
  SyntaxKind kind;
  // The accessor's name as spelled in the def entry, turned into a string by the macro.
  const char* name;
  // How many children the accessor may give, as the entry declares it; CUSTOM entries carry no
  // role and are treated as OPT.
  Role role;
  // A captureless lambda from the macros, stored as a plain function pointer; it casts the node to
  // the view and calls the accessor without checking the cast, so it must only be given nodes of
  // the row's kind.
  Shown (*show)(const SyntaxNode&);
};

// Each NODE, TOKEN and CUSTOM entry of the included def expands to one Row, so the table holds one
// row per accessor in the def's order, and that order is the order describe prints. The three
// macros differ only in where the role comes from; their remaining arguments are ignored here.
const Row ROWS[] = {
#define NODE(view, accessor, role, type, ...) \
  {view::KIND, #accessor, Role::role, [](const SyntaxNode& n) { return show(view::cast(n)->accessor()); }},
#define TOKEN(view, accessor, role, kinds, ...) \
  {view::KIND, #accessor, Role::role, [](const SyntaxNode& n) { return show(view::cast(n)->accessor()); }},
#define CUSTOM(view, accessor, result) \
  {view::KIND, #accessor, Role::OPT, [](const SyntaxNode& n) { return show(view::cast(n)->accessor()); }},
#include "vemra_syntax/ast_views.def"
};

// "name=value" of every accessor of the node's view, in table order.
std::string describe(const SyntaxNode& n) {
  // Builds the string a Case expects: every row of the node's kind, in table order, as name=value
  // separated by "; ". A node whose kind has no rows gives an empty string.
  std::string out;
  for (const Row& r : ROWS) {
    if (r.kind != n.kind()) continue;
    if (!out.empty()) out += "; ";
    Shown shown = r.show(n);
    // Nothing shows as "[]" for a MANY row and as "-" for any other role, so in "macromodule m;
    // endmodule" imports=[] is an empty list while param_ports=- is an absent child.
    out += fmt::format("{}={}", r.name, shown ? *shown : r.role == Role::MANY ? "[]" : "-");
  }
  return out;
}

// Holds the source session and the parse result together on the heap, so the pair can be returned
// as one pointer without the session being moved once parsing has run.
struct Parse {
  vemra_preproc::session::Session session;
  vemra_parse::Parsed parsed;
};

// Registers the text as a file named t.sv in a fresh session and parses that file with an empty
// braced options argument; every call builds its own session, so fixtures never share one.
std::unique_ptr<Parse> parse(const std::string& text) {
  auto p = std::make_unique<Parse>();
  auto id = p->session.add("t.sv", text);
  p->parsed = vemra_parse::parse(p->session, id, {});
  return p;
}

// The node a row is about: "KIND" or "KIND#n" (from 0) in preorder.
std::optional<SyntaxNode> pick(const SyntaxNode& root, const std::string& which) {
  // Splits a selector such as "ARG#2" into the kind name ARG and the index 2; without '#',
  // substr(0, npos) keeps the whole string and the index is 0. The index counts matches from 0,
  // and std::stoi throws if the suffix is not a number.
  size_t hash = which.find('#');
  std::string name = which.substr(0, hash);
  int n = hash == std::string::npos ? 0 : std::stoi(which.substr(hash + 1));
  // Only enter events are considered, so each node is counted once; the post-decrement makes the
  // test true at the (n+1)-th match, e.g. for ARG#2 the third ARG in preorder is returned, and
  // nothing when fewer exist.
  for (const auto& ev : root.preorder())
    if (ev.enter() && kind::name(ev.item.kind()) == name && n-- == 0) return ev.item;
  return std::nullopt;
}

// One fixture: in is the source text, node the selector for pick, and shown the exact string
// describe must produce for that node.
struct Case {
  const char* in;
  const char* node;
  const char* shown;
};

// Runs a table: each case is parsed on its own, its node picked and its description compared as
// one whole string, so adding or renaming an accessor in the def changes every expected string for
// that kind.
void check(std::span<const Case> cases) {
  for (const Case& c : cases) {
    auto p = parse(c.in);
    // A selector with no match leaves n empty, which the next line reports together with the
    // selector and the input.
    auto n = pick(p->parsed.root(), c.node);
    // ASSERT_TRUE returns from check when the node is not found, so the later cases of the same
    // table are not run in that test.
    ASSERT_TRUE(n) << c.node << " in " << c.in;
    EXPECT_EQ(describe(*n), c.shown) << c.node << " in " << c.in;
  }
}

// Modules, interfaces, programs, packages, classes, subroutines and the declarations inside them.
// Several inputs appear more than once with different selectors, such as PORT through PORT#3, so
// that one port list exercises each shape of port; "#1" here and below always means the second
// node of that kind in preorder.
const Case ITEMS[] = {
    {"(* keep *) module automatic m import p::*; #(parameter W = 1) (input logic a); wire w; endmodule : m",
     "MODULE_DECL",
     "attributes=[(* keep *)]; keyword=module; lifetime=automatic; name=m; imports=[import p::*;]; "
     "param_ports=#(parameter W = 1); ports=(input logic a); items=[wire w;]; end_kw=endmodule; end_label=m"},
    {"macromodule m; endmodule", "MODULE_DECL",
     "attributes=[]; keyword=macromodule; lifetime=-; name=m; imports=[]; param_ports=-; ports=-; items=[]; "
     "end_kw=endmodule; end_label=-"},
    {"(* a *) interface static i import p::*; #(N = 2) (input clk); modport mp (input a); endinterface : i",
     "INTERFACE_DECL",
     "attributes=[(* a *)]; lifetime=static; name=i; imports=[import p::*;]; param_ports=#(N = 2); "
     "ports=(input clk); items=[modport mp (input a);]; end_label=i"},
    {"(* a *) program automatic p import q::*; #(N = 1) (output o); initial ; endprogram : p", "PROGRAM_DECL",
     "attributes=[(* a *)]; lifetime=automatic; name=p; imports=[import q::*;]; param_ports=#(N = 1); "
     "ports=(output o); items=[initial ;]; end_label=p"},
    {"(* a *) package automatic pk; int x; endpackage : pk", "PACKAGE_DECL",
     "attributes=[(* a *)]; lifetime=automatic; name=pk; items=[int x;]; end_label=pk"},
    {"(* a *) virtual class automatic c #(type T = int) extends b #(T) (1, 2) implements i1, i2; int x; "
     "endclass : c",
     "CLASS_DECL",
     "attributes=[(* a *)]; qualifier=virtual; lifetime=automatic; name=c; params=#(type T = int); base=b "
     "#(T); base_args=(1, 2); interfaces=[i1 | i2]; items=[int x;]; end_label=c"},
    {"interface class ic; endclass", "CLASS_DECL",
     "attributes=[]; qualifier=interface; lifetime=-; name=ic; params=-; base=-; base_args=-; interfaces=[]; "
     "items=[]; end_label=-"},
    {"(* a *) function automatic int c::f(input int a); return a; endfunction : f", "FUNCTION_DECL",
     "attributes=[(* a *)]; dpi=-; qualifiers=[]; keyword=function; lifetime=automatic; return_type=int; "
     "name=f; scope=c; ports=(input int a); items=[return a;]; end_kw=endfunction; end_label=f"},
    {"import \"DPI-C\" context c_f = function int f(int a);", "FUNCTION_DECL",
     "attributes=[]; dpi=import; qualifiers=[context]; keyword=function; lifetime=-; return_type=int; "
     "name=f; scope=-; ports=(int a); items=[]; end_kw=-; end_label=-"},
    {"extern static protected function void g();", "FUNCTION_DECL",
     "attributes=[]; dpi=-; qualifiers=[extern | static | protected]; keyword=function; lifetime=-; "
     "return_type=void; name=g; scope=-; ports=(); items=[]; end_kw=-; end_label=-"},
    {"function new(); endfunction : new", "FUNCTION_DECL",
     "attributes=[]; dpi=-; qualifiers=[]; keyword=function; lifetime=-; return_type=-; name=new; scope=-; "
     "ports=(); items=[]; end_kw=endfunction; end_label=new"},
    {"(* a *) task static c::t(output o); #1; endtask : t", "TASK_DECL",
     "attributes=[(* a *)]; dpi=-; qualifiers=[]; keyword=task; lifetime=static; name=t; scope=c; "
     "ports=(output o); items=[#1;]; end_kw=endtask; end_label=t"},
    {"export \"DPI-C\" task t;", "TASK_DECL",
     "attributes=[]; dpi=export; qualifiers=[]; keyword=task; lifetime=-; name=t; scope=-; ports=-; "
     "items=[]; end_kw=-; end_label=-"},
    {"pure virtual task t();", "TASK_DECL",
     "attributes=[]; dpi=-; qualifiers=[pure | virtual]; keyword=task; lifetime=-; name=t; scope=-; "
     "ports=(); items=[]; end_kw=-; end_label=-"},
    {"class c; extern static constraint k; constraint p::q { x > 0; } endclass", "CONSTRAINT_DECL",
     "attributes=[]; qualifiers=[extern | static]; name=k; block=-"},
    {"class c; extern static constraint k; (* a *) constraint p::q { x > 0; } endclass", "CONSTRAINT_DECL#1",
     "attributes=[(* a *)]; qualifiers=[]; name=q; block={ x > 0; }"},
    {"module m; (* a *) const var automatic logic [1:0] x = 1, y; endmodule", "VAR_DECL",
     "attributes=[(* a *)]; qualifiers=[const | var | automatic]; net_type=-; strength=-; type=logic [1:0]; "
     "delay=-; declarators=[x = 1 | y]"},
    {"module m; wire [3:0] #2 w; endmodule", "VAR_DECL",
     "attributes=[]; qualifiers=[]; net_type=wire; strength=-; type=[3:0]; delay=#2; declarators=[w]"},
    {"module m; tri (pull1, strong0) scalared #2 w = 1; endmodule", "VAR_DECL",
     "attributes=[]; qualifiers=[]; net_type=tri; strength=(pull1, strong0); type=-; delay=#2; declarators=[w = 1]"},
    {"module m; trireg (large) [1:0] t; endmodule", "DRIVE_STRENGTH", "strengths=[large]"},
    {"module m; (* a *) localparam int unsigned W = 4, D = W * 2; endmodule", "PARAM_DECL",
     "attributes=[(* a *)]; keyword=localparam; type_kw=-; type=int unsigned; declarators=[W = 4 | D = W * "
     "2]"},
    {"module m #(parameter type T = logic); endmodule", "PARAM_DECL",
     "attributes=[]; keyword=parameter; type_kw=type; type=-; declarators=[T = logic]"},
    {"typedef logic [7:0] byte_t;", "TYPEDEF", "type=logic [7:0]; declarator=byte_t"},
    {"typedef class fwd;", "TYPEDEF", "type=-; declarator=fwd"},
    {"nettype logic [1:0] nt with rf;", "NETTYPE_DECL", "type=logic [1:0]; declarator=nt; resolver=rf"},
    {"let inc(a) = a + 1;", "LET_DECL", "name=inc; ports=(a); value=a + 1"},
    {"import p::*, q::x;", "IMPORT_DECL", "keyword=import; names=[p | * | q | x]"},
    {"timeunit 1ns / 1ps;", "TIMEUNIT_DECL", "keyword=timeunit; value=1ns / 1ps"},
    {"module m (a, b); (* x *) input const var logic [3:0] a, b; endmodule", "PORT_DECL",
     "attributes=[(* x *)]; direction=input; qualifiers=[const | var]; net_type=-; type=logic [3:0]; "
     "declarators=[a | b]"},
    {"module m (o); output wire [1:0] o; endmodule", "PORT_DECL",
     "attributes=[]; direction=output; qualifiers=[]; net_type=wire; type=[1:0]; declarators=[o]"},
    {"interface i; modport mp (input a, output b), mp2 (clocking cb); endinterface", "MODPORT_DECL",
     "modports=[mp (input a, output b) | mp2 (clocking cb)]"},
    {"interface i; modport mp (input a, output b), mp2 (clocking cb); endinterface", "MODPORT#1",
     "name=mp2; ports=(clocking cb)"},
    {"module m; (* a *) assign #1 a = b, c = d; endmodule", "CONTINUOUS_ASSIGN",
     "attributes=[(* a *)]; strength=-; delay=#1; assignments=[a = b | c = d]"},
    {"module m; assign (weak0, pull1) a = b; endmodule", "CONTINUOUS_ASSIGN",
     "attributes=[]; strength=(weak0, pull1); delay=-; assignments=[a = b]"},
    {"module m; assign (weak0, pull1) a = b; endmodule", "DRIVE_STRENGTH", "strengths=[weak0 | pull1]"},
    {"module m; (* a *) alias a = b[1] = c; endmodule", "NET_ALIAS", "attributes=[(* a *)]; nets=[a | b[1] | c]"},
    {"module m; (* a *) sub #(.W(8)) u [1:0] (.a(x), .b(), .*), v (); endmodule", "INSTANTIATION",
     "attributes=[(* a *)]; type=sub; params=(.W(8)); instances=[u [1:0] (.a(x), .b(), .*) | v ()]"},
    {"module m; sub #(.W(8)) u [1:0] (.a(x), .b(), .*), v (); endmodule", "INSTANCE",
     "name=u; macro=-; dims=[[1:0]]; ports=(.a(x), .b(), .*)"},
    {"module m; sub u (), `N (); endmodule", "INSTANCE#1", "name=-; macro=`N (); dims=[]; ports=-"},
    {"module m; sub u (.a(x), .b(), .*, (* k *) y); endmodule", "ARG_LIST", "args=[.a(x) | .b() | .* | (* k *) y]"},
    {"module m; sub u (.a(x), .b(), .*, (* k *) y); endmodule", "ARG", "attributes=[]; dot=.; name=a; value=(x)"},
    {"module m; sub u (.a(x), .b(), .*, (* k *) y); endmodule", "ARG#2", "attributes=[]; dot=.; name=*; value=-"},
    {"module m; sub u (.a(x), .b(), .*, (* k *) y); endmodule", "ARG#3",
     "attributes=[(* k *)]; dot=-; name=-; value=y"},
    {"bind top.u : u1, u2 chk c (.*);", "BIND_DIRECTIVE", "target=top.u; scopes=[u1 | u2]; instantiation=chk c (.*);"},
    {"module m; (* a *) always_ff @(posedge clk) x <= 1; endmodule", "PROCEDURAL_BLOCK",
     "attributes=[(* a *)]; keyword=always_ff; body=@(posedge clk) x <= 1;"},
    {"module m; generate if (A) begin : g end else wire w; endgenerate endmodule", "GENERATE_REGION",
     "items=[if (A) begin : g end else wire w;]"},
    {"module a; endmodule\nmodule b; endmodule\n", "SOURCE_FILE", "items=[module a; endmodule | module b; endmodule]"},
    {"(* a = 1, b *) module m; endmodule", "ATTRIBUTES", "specs=[a = 1 | b]"},
    {"(* a = 1, b *) module m; endmodule", "ATTRIBUTE_SPEC", "name=a; value=1"},
    {"module m #(parameter W = 1, localparam D = 2) (); endmodule", "PARAM_PORT_LIST",
     "params=[parameter W = 1 | localparam D = 2]"},
    {"module m ((* k *) input const ref int a, output wire [1:0] o, interface.mp bus, .e(x), b); endmodule",
     "PORT_LIST", "ports=[(* k *) input const ref int a | output wire [1:0] o | interface.mp bus | .e(x) | b]"},
    {"module m ((* k *) input const ref int a, output wire [1:0] o, interface.mp bus, .e(x), b); endmodule", "PORT",
     "attributes=[(* k *)]; direction=input; qualifiers=[const]; net_type=-; interface_kw=-; clocking_kw=-; "
     "dot_name=-; type=int; declarator=a; connection=-"},
    {"module m ((* k *) input const ref int a, output wire [1:0] o, interface.mp bus, .e(x), b); endmodule", "PORT#1",
     "attributes=[]; direction=output; qualifiers=[]; net_type=wire; interface_kw=-; clocking_kw=-; "
     "dot_name=-; type=[1:0]; declarator=o; connection=-"},
    {"module m ((* k *) input const ref int a, output wire [1:0] o, interface.mp bus, .e(x), b); endmodule", "PORT#2",
     "attributes=[]; direction=-; qualifiers=[]; net_type=-; interface_kw=interface; clocking_kw=-; "
     "dot_name=mp; type=-; declarator=bus; connection=-"},
    {"module m ((* k *) input const ref int a, output wire [1:0] o, interface.mp bus, .e(x), b); endmodule", "PORT#3",
     "attributes=[]; direction=-; qualifiers=[]; net_type=-; interface_kw=-; clocking_kw=-; dot_name=e; "
     "type=-; declarator=-; connection=(x)"},
    {"interface i; modport mp (clocking cb); endinterface", "PORT",
     "attributes=[]; direction=-; qualifiers=[]; net_type=-; interface_kw=-; clocking_kw=clocking; "
     "dot_name=-; type=-; declarator=cb; connection=-"},
};

// Procedural statements and timing controls. A value that is a full statement keeps its own
// semicolon, so then_branch=x = 1;; is the text "x = 1;" followed by the "; " separator, and op==
// is the accessor op showing "=".
const Case STATEMENTS[] = {
    {"initial (* a *) begin : b x = 1; y = 2; end : b", "BLOCK",
     "attributes=[(* a *)]; keyword=begin; name=b; items=[x = 1; | y = 2;]; end_kw=end; end_label=b"},
    {"initial fork join_none", "BLOCK", "attributes=[]; keyword=fork; name=-; items=[]; end_kw=join_none; end_label=-"},
    {"initial (* full *) x = 1;", "EXPR_STMT", "attributes=[(* full *)]; assignment=x = 1; expr=-"},
    {"initial f(1);", "EXPR_STMT", "attributes=[]; assignment=-; expr=f(1)"},
    {"initial lbl: x = 1;", "LABELED_STMT", "label=lbl; body=x = 1;"},
    {"initial (* a *) unique if (a) x = 1; else x = 2;", "IF_STMT",
     "attributes=[(* a *)]; qualifier=unique; condition=(a); then_branch=x = 1;; else_kw=else; else_branch=x "
     "= 2;"},
    {"initial if (a) ;", "IF_STMT",
     "attributes=[]; qualifier=-; condition=(a); then_branch=;; else_kw=-; else_branch=-"},
    {"initial (* a *) priority casez (s) inside 1, [2:3]: x = 1; default: ; endcase", "CASE_STMT",
     "attributes=[(* a *)]; qualifier=priority; keyword=casez; selector=(s); modifier=inside; items=[1, "
     "[2:3]: x = 1; | default: ;]"},
    {"initial priority casez (s) inside 1, [2:3]: x = 1; default: ; endcase", "CASE_ITEM",
     "default_kw=-; labels=[1 | 2 | 3]; body=x = 1;"},
    {"initial priority casez (s) inside 1, [2:3]: x = 1; default: ; endcase", "CASE_ITEM#1",
     "default_kw=default; labels=[]; body=;"},
    {"initial randcase 1: x = 1; endcase", "CASE_STMT",
     "attributes=[]; qualifier=-; keyword=randcase; selector=-; modifier=-; items=[1: x = 1;]"},
    {"initial (* a *) for (int i = 0; i < 4; i++) x = i;", "FOR_STMT",
     "attributes=[(* a *)]; header=(int i = 0; i < 4; i++); body=x = i;"},
    {"initial foreach (a[i, , k]) x = 1;", "FOREACH_STMT", "header=(a[i, , k]); body=x = 1;"},
    {"initial foreach (a[i, , k]) x = 1;", "FOREACH_HEADER", "array=a; vars=[i | k]"},
    {"initial while (a) x = 1;", "WHILE_STMT", "condition=(a); body=x = 1;"},
    {"initial do x++; while (y);", "DO_WHILE_STMT", "body=x++;; condition=(y)"},
    {"initial repeat (2) x = 1;", "REPEAT_STMT", "count=(2); body=x = 1;"},
    {"initial forever #1 x = ~x;", "FOREVER_STMT", "body=#1 x = ~x;"},
    {"function f; return 1; endfunction", "RETURN_STMT", "value=1"},
    {"initial disable fork;", "DISABLE_STMT", "fork_kw=fork; target=-"},
    {"initial disable blk;", "DISABLE_STMT", "fork_kw=-; target=blk"},
    {"initial wait (e) x = 1;", "WAIT_STMT", "fork_kw=-; condition=(e); body=x = 1;"},
    {"initial wait fork;", "WAIT_STMT", "fork_kw=fork; condition=-; body=-"},
    {"initial ->> #1 e;", "EVENT_TRIGGER", "op=->>; delay=#1; event=e"},
    {"initial @(posedge c) x = 1;", "TIMING_STMT", "delay=-; event=@(posedge c); body=x = 1;"},
    {"initial #5;", "TIMING_STMT", "delay=#5; event=-; body=-"},
    {"initial @* x = 1;", "EVENT_CONTROL", "expr=-; star=*"},
    {"initial @(posedge c or negedge d) x = 1;", "EVENT_CONTROL", "expr=(posedge c or negedge d); star=-"},
    {"initial #(1:2:3) x = 1;", "DELAY_CONTROL", "hash=#; value=(1:2:3)"},
    {"initial assert final (a) x = 1; else $error;", "IMMEDIATE_ASSERTION",
     "keyword=assert; deferral=final; condition=(a); pass=x = 1;; else_kw=else; fail=$error;"},
    {"initial cover #0 (b) $info;", "IMMEDIATE_ASSERTION",
     "keyword=cover; deferral=#; condition=(b); pass=$info;; else_kw=-; fail=-"},
    {"initial assign q = 1;", "PROCEDURAL_ASSIGN", "keyword=assign; assignment=q = 1; target=-"},
    {"initial deassign q;", "PROCEDURAL_ASSIGN", "keyword=deassign; assignment=-; target=q"},
    {"initial x <= #1 y;", "ASSIGNMENT", "lhs=x; op=<=; delay=#1; event=-; rhs=y"},
    {"initial x = @(e) y;", "ASSIGNMENT", "lhs=x; op==; delay=-; event=@(e); rhs=y"},
    {"initial x = repeat (2) @(posedge c) y;", "REPEAT_CONTROL", "count=(2); event=@(posedge c)"},
};

// Expressions. In "initial x = a;" the expected name=a sits under NAME_REF#1, another NAME_REF
// being met earlier in preorder; the two CALL_EXPR rows show the enclosing call, whose callee is
// f(1), before the inner call whose callee is f.
const Case EXPRESSIONS[] = {
    {"initial x = 8'hFF;", "LITERAL_EXPR", "size=8; base='hFF; value='hFF"},
    {"initial x = 42;", "LITERAL_EXPR", "size=-; base=-; value=42"},
    {"initial x = a;", "NAME_REF#1", "name=a; macro=-"},
    {"initial x = `M + 1;", "NAME_REF#1", "name=-; macro=`M"},
    {"initial x = (a);", "PAREN_EXPR", "expr=a; assignment=-; exprs=[a]"},
    {"initial x = (1:2:3);", "PAREN_EXPR", "expr=1; assignment=-; exprs=[1 | 2 | 3]"},
    {"initial x = (a = b);", "PAREN_EXPR", "expr=-; assignment=a = b; exprs=[]"},
    {"initial x = -a;", "UNARY_EXPR", "op=-; operand=a"},
    {"initial i++;", "POSTFIX_EXPR", "operand=i; op=++"},
    {"initial x = a + b;", "BIN_EXPR", "lhs=a; op=+; rhs=b"},
    {"initial x = a ? b : c;", "TERNARY_EXPR", "condition=a; then_expr=b; else_expr=c"},
    {"initial x = a.b;", "FIELD_EXPR", "base=a; member=b"},
    {"initial x = p::q;", "SCOPE_EXPR", "scope=p; member=q"},
    {"initial x = a[3:0];", "INDEX_EXPR", "base=a; index=3; range_op=:; range_end=0"},
    {"initial x = a[i +: 2];", "INDEX_EXPR", "base=a; index=i; range_op=+:; range_end=2"},
    {"initial x = a[i];", "INDEX_EXPR", "base=a; index=i; range_op=-; range_end=-"},
    {"initial x = f(1) with (item > 1);", "CALL_EXPR", "callee=f(1); args=-; with=with (item > 1)"},
    {"initial x = f(1) with (item > 1);", "CALL_EXPR#1", "callee=f; args=(1); with=-"},
    {"initial x = int'(y);", "CAST_EXPR", "type=int; operand=(y)"},
    {"initial x = {a, b};", "CONCAT_EXPR", "items=[a | b]"},
    {"initial x = {2{a, b}};", "REPLICATION_EXPR", "count=2; inner={a, b}"},
    {"initial x = {<< byte {a}};", "STREAM_EXPR", "op=<<; slice=byte; concat={a}"},
    {"initial x = T'{a: 1, default: 0};", "ASSIGNMENT_PATTERN", "type=T; items=[a: 1 | default: 0]"},
    {"initial x = T'{a: 1, default: 0};", "PATTERN_ITEM", "key=a; value=1"},
    {"initial x = '{1, 2};", "PATTERN_ITEM", "key=-; value=1"},
    {"initial x = a inside {[1:2], 3};", "INSIDE_EXPR", "operand=a; ranges={[1:2], 3}"},
    {"initial x = a inside {[1:2], 3};", "RANGE_LIST", "items=[1 | 2 | 3]; dist_items=[]"},
    {"initial y = tagged Valid (3);", "TAGGED_EXPR", "member=Valid; value=(3)"},
    {"initial if (x matches tagged Valid .v) ;", "BIND_PATTERN", "name=v"},
    {"initial x = type(a);", "TYPE_REFERENCE", "operand=a"},
    {"initial x = new o;", "COPY_EXPR", "operand=o"},
    {"initial x = c.randomize() with { y > 0; };", "WITH_CLAUSE",
     "args=-; constraints={ y > 0; }; index=-; range_end=-"},
    {"initial x = {<< {a with [2:0]}};", "WITH_CLAUSE", "args=-; constraints=-; index=2; range_end=0"},
};

// Type references, aggregate types, declarators and dimensions. A dims list prints each
// dimension's own brackets inside the list's brackets, as in dims=[[3:0] | [1:0]], and an empty
// one as [].
const Case TYPES[] = {
    {"module m; virtual interface bus.mp v; endmodule", "TYPE_REF",
     "virtual_kw=virtual; keyword=-; path=[bus]; macro=-; signing=-; params=-; modport=mp; dims=[]"},
    {"module m; p::t #(8) x; endmodule", "TYPE_REF",
     "virtual_kw=-; keyword=-; path=[p | t]; macro=-; signing=-; params=(8); modport=-; dims=[]"},
    {"module m; logic signed [3:0][1:0] x; endmodule", "TYPE_REF",
     "virtual_kw=-; keyword=logic; path=[]; macro=-; signing=signed; params=-; modport=-; dims=[[3:0] | "
     "[1:0]]"},
    {"typedef `T t;", "TYPE_REF",
     "virtual_kw=-; keyword=-; path=[]; macro=`T; signing=-; params=-; modport=-; dims=[]"},
    {"typedef enum logic [1:0] { A = 0, B[2] = 1 } e_t;", "ENUM_TYPE",
     "base=logic [1:0]; variants=[A = 0 | B[2] = 1]; dims=[]"},
    {"typedef enum logic [1:0] { A = 0, B[2] = 1 } e_t;", "ENUM_VARIANT#1", "name=B; macro=-; dims=[[2]]; value=1"},
    {"module m; enum { `C } [1:0] x; endmodule", "ENUM_TYPE", "base=-; variants=[`C]; dims=[[1:0]]"},
    {"module m; enum { `C } [1:0] x; endmodule", "ENUM_VARIANT", "name=-; macro=`C; dims=[]; value=-"},
    {"typedef struct packed signed { (* a *) rand logic [3:0] a, b; } [1:0] s_t;", "STRUCT_TYPE",
     "qualifiers=[packed | signed]; members=[(* a *) rand logic [3:0] a, b;]; dims=[[1:0]]"},
    {"typedef struct packed signed { (* a *) rand logic [3:0] a, b; } [1:0] s_t;", "STRUCT_MEMBER",
     "attributes=[(* a *)]; qualifiers=[rand]; type=logic [3:0]; declarators=[a | b]"},
    {"typedef union tagged packed { int a; } [1:0] u_t;", "UNION_TYPE",
     "qualifiers=[tagged | packed]; members=[int a;]; dims=[[1:0]]"},
    {"module m; logic [7:0] a [N] = '{default: 0}; endmodule", "DECLARATOR",
     "name=a; macro=-; dims=[[N]]; value='{default: 0}"},
    {"module m; int `N; endmodule", "DECLARATOR", "name=-; macro=`N; dims=[]; value=-"},
    {"module m; logic [7:0] a; endmodule", "DIMENSION", "left=7; right=0; star=-"},
    {"module m; logic a [*]; endmodule", "DIMENSION", "left=-; right=-; star=*"},
    {"module m; int q [int]; endmodule", "DIMENSION", "left=int; right=-; star=-"},
};

// One concurrent assertion whose property mixes a clocking event, disable iff, a ranged cycle
// delay, implication, a unary operator, repetition and a parenthesized call; several PROPERTIES
// rows select different nodes inside it, each row parsing it again.
constexpr const char* ASSERTION =
    "module m; a1: assert property (@(posedge c) disable iff (r) a ##[1:2] b |-> s_eventually "
    "c[*1:3] and (x) or first_match(y)) else $error; endmodule";
// Assertions, properties, sequences and clocking blocks. The ##[*] case gives a cycle delay with
// neither value nor range end, only the op token.
const Case PROPERTIES[] = {
    {ASSERTION, "CONCURRENT_ASSERTION",
     "keyword=assert; kind_kw=property; property_spec=@(posedge c) disable iff (r) a ##[1:2] b |-> s_eventually "
     "c[*1:3] and (x) or first_match(y); pass=-; else_kw=else; fail=$error;"},
    {ASSERTION, "PROPERTY_SPEC",
     "event=@(posedge c); disable_iff=(r); expr=a ##[1:2] b |-> s_eventually c[*1:3] and (x) or "
     "first_match(y)"},
    {ASSERTION, "PROPERTY_BIN_EXPR", "lhs=a ##[1:2] b; op=|->; rhs=s_eventually c[*1:3] and (x) or first_match(y)"},
    {ASSERTION, "SEQUENCE_DELAY", "lhs=a; delay=##[1:2]; rhs=b"},
    {ASSERTION, "CYCLE_DELAY", "value=1; op=-; range_end=2"},
    {ASSERTION, "PROPERTY_UNARY_EXPR", "keyword=s_eventually; operand=c[*1:3] and (x) or first_match(y)"},
    {ASSERTION, "REPETITION", "operand=c; op=*; count=1; range_end=3"},
    {ASSERTION, "PROPERTY_PAREN", "operand=y; match_items=[]"},
    {"module m; cover sequence (##[*] a) $display; endmodule", "SEQUENCE_DELAY", "lhs=-; delay=##[*]; rhs=a"},
    {"module m; cover sequence (##[*] a) $display; endmodule", "CYCLE_DELAY", "value=-; op=*; range_end=-"},
    {"module m; assert property (if (a) b else c); endmodule", "PROPERTY_IF",
     "condition=(a); then_branch=b; else_branch=c"},
    {"module m; assert property (a |-> @(posedge c) b); endmodule", "CLOCKED_PROPERTY",
     "event=@(posedge c); operand=b"},
    {"property p(x); int v; @(posedge c) x |-> v; endproperty : p", "PROPERTY_DECL",
     "name=p; ports=(x); items=[int v;]; property_spec=@(posedge c) x |-> v; end_label=p"},
    {"sequence s(a); int v; (a, v = b) ##1 c; endsequence : s", "SEQUENCE_DECL",
     "name=s; ports=(a); items=[int v;]; property_spec=(a, v = b) ##1 c; end_label=s"},
    {"sequence s; (a, v = b) ##1 c; endsequence : s", "PROPERTY_PAREN", "operand=a; match_items=[v = b]"},
    {"module m; default disable iff rst; endmodule", "DEFAULT_DISABLE", "condition=rst"},
    {"module m; default clocking cb @(posedge clk); default input #1; output negedge b, c; endclocking : cb "
     "endmodule",
     "CLOCKING_DECL",
     "qualifier=default; name=cb; event=@(posedge clk); items=[default input #1; | output negedge b, c;]; "
     "end_label=cb"},
    {"module m; default clocking cb @(posedge clk); default input #1; output negedge b, c; endclocking : cb "
     "endmodule",
     "CLOCKING_ITEM", "default_kw=default; directions=[input]; edges=[]; skews=[#1]; declarators=[]"},
    {"module m; default clocking cb @(posedge clk); default input #1; output negedge b, c; endclocking : cb "
     "endmodule",
     "CLOCKING_ITEM#1", "default_kw=-; directions=[output]; edges=[negedge]; skews=[]; declarators=[b | c]"},
};

// A covergroup with an option, a coverpoint whose bins block holds four bins of different shapes,
// and a cross with its own bins; BINS through BINS#3 pick those four bins in source order.
constexpr const char* COVERGROUP =
    "(* a *) covergroup cg (int a) @(posedge clk); option.per_instance = 1; cp: coverpoint a iff (en) "
    "{ bins b[4] = {[0:3], 5}; wildcard bins w = (1 => 2); ignore_bins i = default; bins v = a iff (e); } "
    "cx: cross cp, a iff (e) { bins x = binsof(a) intersect {1}; } endgroup : cg";
// A constraint block with one item of each shape: dist with := and :/ weights, soft, unique,
// implication and solve before.
constexpr const char* CONSTRAINTS =
    "class c; constraint k { x dist {0 := 1, [1:3] :/ 2}; soft x > 1; unique {a, b}; x -> {y == 1;} "
    "solve a, b before c; } endclass";
// A randsequence whose productions cover rand join with weights and a code block, if, repeat, case
// and a typed production with ports.
constexpr const char* RANDSEQUENCE =
    "initial randsequence (main) main : rand join (0.5) a b := 2 { x = 1; } | if (c) d else e; "
    "a : repeat (3) f; b : case (x) 0, 1: g; default: h; endcase; void c(int y) : { $display(y); }; "
    "endsequence";
// Covergroups, constraints and randsequence productions, mostly as several selectors into the
// three shared inputs above.
const Case COVERAGE[] = {
    {COVERGROUP, "COVERGROUP_DECL",
     "attributes=[(* a *)]; name=cg; ports=(int a); event=@(posedge clk); items=[option.per_instance = 1; | "
     "cp: coverpoint a iff (en) { bins b[4] = {[0:3], 5}; wildcard bins w = (1 => 2); ignore_bins i = "
     "default; bins v = a iff (e); } | cx: cross cp, a iff (e) { bins x = binsof(a) intersect {1}; }]; "
     "end_label=cg"},
    {COVERGROUP, "COVERPOINT",
     "type=-; label=cp; expr=a; iff=(en); bins={ bins b[4] = {[0:3], 5}; wildcard bins w = (1 => 2); "
     "ignore_bins i = default; bins v = a iff (e); }"},
    {COVERGROUP, "BINS_BLOCK",
     "items=[bins b[4] = {[0:3], 5}; | wildcard bins w = (1 => 2); | ignore_bins i = default; | bins v = a "
     "iff (e);]"},
    {COVERGROUP, "BINS",
     "wildcard=-; keyword=bins; name=b; size=4; ranges={[0:3], 5}; transitions=[]; value=-; default_kw=-; "
     "iff=-"},
    {COVERGROUP, "BINS#1",
     "wildcard=wildcard; keyword=bins; name=w; size=-; ranges=-; transitions=[(1 => 2)]; value=-; "
     "default_kw=-; iff=-"},
    {COVERGROUP, "BINS#2",
     "wildcard=-; keyword=ignore_bins; name=i; size=-; ranges=-; transitions=[]; value=-; "
     "default_kw=default; iff=-"},
    {COVERGROUP, "BINS#3",
     "wildcard=-; keyword=bins; name=v; size=-; ranges=-; transitions=[]; value=a; default_kw=-; iff=(e)"},
    {COVERGROUP, "TRANS_SET", "values=[1 | 2]"},
    {COVERGROUP, "CROSS", "label=cx; items=[cp | a]; iff=(e); bins={ bins x = binsof(a) intersect {1}; }"},
    {COVERGROUP, "BINSOF_EXPR", "target=a; intersect={1}"},
    {"covergroup g; bit [1:0] cp: coverpoint a; endgroup", "COVERPOINT",
     "type=bit [1:0]; label=cp; expr=a; iff=-; bins=-"},
    {CONSTRAINTS, "CONSTRAINT_BLOCK",
     "items=[x dist {0 := 1, [1:3] :/ 2}; | soft x > 1; | unique {a, b}; | x -> {y == 1;} | solve a, b "
     "before c;]"},
    {CONSTRAINTS, "CONSTRAINT_EXPR", "modifier=-; expr=x dist {0 := 1, [1:3] :/ 2}; ranges=-"},
    {CONSTRAINTS, "CONSTRAINT_EXPR#2", "modifier=unique; expr=-; ranges={a, b}"},
    {CONSTRAINTS, "DIST_EXPR", "operand=x; ranges={0 := 1, [1:3] :/ 2}"},
    {CONSTRAINTS, "DIST_ITEM#1", "values=[1 | 3]; op=:/; weight=2"},
    {CONSTRAINTS, "IMPLICATION", "condition=x; body={y == 1;}"},
    {CONSTRAINTS, "SOLVE_BEFORE", "solved=[a | b]; then_solved=[c]"},
    {RANDSEQUENCE, "RANDSEQUENCE_STMT",
     "start=(main); productions=[main : rand join (0.5) a b := 2 { x = 1; } | if (c) d else e; | a : repeat "
     "(3) f; | b : case (x) 0, 1: g; default: h; endcase; | void c(int y) : { $display(y); };]"},
    {RANDSEQUENCE, "PRODUCTION",
     "type=-; name=main; ports=-; rules=[rand join (0.5) a b := 2 { x = 1; } | if (c) d else e]"},
    {RANDSEQUENCE, "PRODUCTION_RULE",
     "rand_kw=rand; join_weight=(0.5); items=[(0.5) | a | b]; weight=2; code={ x = 1; }"},
    {RANDSEQUENCE, "PRODUCTION_BLOCK", "items=[x = 1;]"},
    {RANDSEQUENCE, "PRODUCTION_IF", "condition=(c); then_branch=d; else_branch=e"},
    {RANDSEQUENCE, "PRODUCTION_REPEAT", "count=(3); body=f"},
    {RANDSEQUENCE, "PRODUCTION_CASE", "selector=(x); items=[0, 1: g; | default: h;]"},
    {RANDSEQUENCE, "PRODUCTION_CASE_ITEM", "default_kw=-; labels=[0 | 1]; body=g"},
    {RANDSEQUENCE, "PRODUCTION_CASE_ITEM#1", "default_kw=default; labels=[]; body=h"},
    {RANDSEQUENCE, "PRODUCTION#3", "type=void; name=c; ports=(int y); rules=[{ $display(y); }]"},
};

// Preprocessor directives, macro calls and conditional regions. Line feeds inside a selected node
// fold into single blanks, so the branch starting "`ifdef A\nwire w;" shows as `ifdef A wire w;.
const Case PREPROCESSOR[] = {
    {"`define W(a, b) a + b\n", "DIRECTIVE", "keyword=`define; name=W; body=a + b"},
    {"`include \"x.svh\"\n", "DIRECTIVE", "keyword=`include; name=-; body=-"},
    {"`W(1, (2, 3))\n", "MACRO_CALL", "name=`W; args=(1, (2, 3))"},
    {"`W(1, (2, 3))\n", "MACRO_ARG_LIST", "args=[1 | (2, 3)]"},
    {"`ifdef A\nwire w;\n`else\nlogic l;\n`endif\n", "CONDITIONAL_REGION",
     "branches=[`ifdef A wire w; | `else logic l;]; endif_kw=`endif"},
    {"`ifdef A\nwire w;\n`else\nlogic l;\n`endif\n", "CONDITIONAL_BRANCH", "directive=`ifdef; name=A; body=[wire w;]"},
    {"`ifdef A\nwire w;\n`else\nlogic l;\n`endif\n", "CONDITIONAL_BRANCH#1",
     "directive=`else; name=-; body=[logic l;]"},
};

// Every table, for the role and coverage test; a new table needs an entry here as well as its own
// TEST, or its fixtures take no part in that check.
const std::span<const Case> TABLES[] = {ITEMS, STATEMENTS, EXPRESSIONS, TYPES, PROPERTIES, COVERAGE, PREPROCESSOR};

}  // namespace

// One test per table, so a failure names the area; within a table every case up to the first
// unfound node runs.
TEST(Views, DesignUnitsAndItems) { check(ITEMS); }
TEST(Views, Statements) { check(STATEMENTS); }
TEST(Views, Expressions) { check(EXPRESSIONS); }
TEST(Views, TypesAndDeclarators) { check(TYPES); }
TEST(Views, PropertiesAndAssertions) { check(PROPERTIES); }
TEST(Views, CoverageConstraintsAndRandomSequences) { check(COVERAGE); }
TEST(Views, PreprocessorConstructs) { check(PREPROCESSOR); }

// Over every node of every fixture, which all parse cleanly: a ONE child is
// always there, and every accessor row finds something somewhere, so that a
// row naming the wrong kinds cannot pass unseen.
TEST(Views, RolesHoldAndEveryRowFindsSomething) {
  // Each (kind, accessor) pair that gave a value on some node of some fixture; checked against
  // ROWS once every fixture has been walked.
  std::set<std::pair<SyntaxKind, std::string>> found;
  for (std::span<const Case> table : TABLES) {
    for (const Case& c : table) {
      auto p = parse(c.in);
      // A case with diagnostics is still walked, so its role failures are reported alongside this
      // one.
      EXPECT_TRUE(p->parsed.diagnostics.empty()) << c.in;
      // The walk covers every node of each fixture, not just the selected one, so a ONE row is
      // also checked on nodes no case names, such as the statements inside a block.
      for (const auto& ev : p->parsed.root().preorder()) {
        if (!ev.enter()) continue;
        EXPECT_NE(ev.item.kind(), SyntaxKind::VERBATIM) << c.in;
        for (const Row& r : ROWS) {
          // Rows are filtered by exact kind before show is called, which is what keeps the
          // unchecked cast in each row's function on a node of the right kind.
          if (r.kind != ev.item.kind()) continue;
          // has_value is false both for an absent child and for an empty range, so a MANY row
          // counts as found only when it yielded at least one element.
          bool shown = r.show(ev.item).has_value();
          if (shown) found.emplace(r.kind, r.name);
          // A ONE accessor must give something on every node of its kind, across every fixture;
          // OPT and MANY rows are only collected.
          if (r.role == Role::ONE) {
            EXPECT_TRUE(shown) << kind::name(r.kind) << "::" << r.name << " in " << c.in;
          }
        }
      }
    }
  }
  // A row never found anywhere fails even when every case string matches, e.g. a MANY row that
  // printed [] in all its cases; each accessor therefore needs some fixture where it yields a
  // value.
  for (const Row& r : ROWS)
    EXPECT_TRUE(found.count({r.kind, r.name})) << kind::name(r.kind) << "::" << r.name << " never found";
}
