// Members of a scope: continuous assignments, instances and their argument
// lists, procedures, generate constructs, labeled items and imports.
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

struct MemberCase {
  const char* body;    // written inside `module m; ... endmodule`
  const char* scopes;  // every scope from the module's own on
};

// The scopes of the snippet's module and below.
std::string inside(const std::string& body) {
  sema_fixture::File f("top.sv", "module m;\n" + body + "\nendmodule\n");
  std::string all = sema_fixture::scopes(f.hir);
  return all.substr(all.find("#1 "));
}

void check_members(std::initializer_list<MemberCase> cases) {
  for (const MemberCase& c : cases) EXPECT_EQ(inside(c.body), c.scopes) << c.body;
}

TEST(Member, ContinuousAssignsShareTheirDelay) {
  check_members({
      {"assign #2 a = b, c = d;", "#1 definition in #0 of m\n  assign (a = #2 b), (c = #2 d)\n"},
      // An assignment's own delay wins over the statement's.
      {"assign #1 a = b;", "#1 definition in #0 of m\n  assign (a = #1 b)\n"},
  });
}

TEST(Member, Instances) {
  check_members({
      // One empty entry is no argument; two are two.
      {"sub u(); sub v(,);", "#1 definition in #0 of m\n  sub u()\n  sub v(_, _)\n"},
      {"sub w(.a, .b(), .c(x), .*);", "#1 definition in #0 of m\n  sub w(.a, .b(), .c(x), .*)\n"},
      // Each instance of one instantiation gets the overrides.
      {"sub #(.W(8)) u1(), u2();", "#1 definition in #0 of m\n  sub #(.W(8)) u1()\n  sub #(.W(8)) u2()\n"},
      {"sub #(8) a(), b[3:0](.x(y));", "#1 definition in #0 of m\n  sub #(8) a()\n  sub #(8) b[3:0](.x(y))\n"},
      {"sub u(a, , b + 1);", "#1 definition in #0 of m\n  sub u(a, _, (b + 1))\n"},
      // A bind directive declares nothing.
      {"bind top sub u3();", "#1 definition in #0 of m\n  ?[top sub u3]\n"},
  });
}

TEST(Member, Procedures) {
  check_members({
      {"always_ff begin q <= d; end", "#1 definition in #0 of m\n  always_ff (begin #2 (q <= d))\n#2 block in #1\n"},
      {"initial;", "#1 definition in #0 of m\n  initial ;\n"},
      // A declaration is no statement: it is declared and the body is empty.
      {"always int k;", "#1 definition in #0 of m\n  var k: int\n  always ;\n"},
  });
}

TEST(Member, GenerateConstructs) {
  check_members({
      {"if (A) begin : g1 x x0(); end else if (B) x x1(); else begin x x2(); end",
       "#1 definition in #0 of m\n  block g1 -> #2\n  if-generate [A] #2, [B] #3, [] #4\n"
       "#2 generate in #1 of g1\n  x x0()\n#3 generate in #1\n  x x1()\n#4 generate in #1\n  x x2()\n"},
      {"if (A) x y();", "#1 definition in #0 of m\n  if-generate [A] #2\n#2 generate in #1\n  x y()\n"},
      {"case (W) 1, 2: x a(); default: ; endcase",
       "#1 definition in #0 of m\n  case-generate W [1, 2] #2, [] #3\n#2 generate in #1\n  x a()\n#3 generate in #1\n"},
      // The body's scope is a child of the header's, which holds the genvar.
      {"for (genvar i = 0; i < 4; i++) begin : g x y(); end",
       "#1 definition in #0 of m\n  loop-generate #2 [; (i < 4); (i++)] #3\n#2 loop in #1\n  genvar i = 0\n"
       "  block g -> #3\n#3 generate in #2 of g\n  x y()\n"},
      {"for (i = 0; i < 2; i = i + 1) x y();",
       "#1 definition in #0 of m\n  loop-generate #2 [(i = 0); (i < 2); (i = (i + 1))] #3\n#2 loop in #1\n"
       "#3 generate in #2\n  x y()\n"},
      {"generate x y(); endgenerate", "#1 definition in #0 of m\n  x y()\n"},
  });
}

TEST(Member, LabeledItems) {
  check_members({
      {"begin : blk end", "#1 definition in #0 of m\n  block blk -> #2\n  scope #2\n#2 generate in #1 of blk\n"},
      {"lbl: begin end", "#1 definition in #0 of m\n  block lbl -> #2\n  scope #2\n#2 generate in #1 of lbl\n"},
      // The prefix label names a block that has its own too.
      {"a: begin : b end", "#1 definition in #0 of m\n  block a -> #2\n  scope #2\n#2 generate in #1 of a\n"},
      {"\\esc : begin end", "#1 definition in #0 of m\n  ?[esc]\n"},
      {"a1: assert property (p);", "#1 definition in #0 of m\n  other a1 ?[p]\n"},
      // A stray semicolon adds nothing.
      {";", "#1 definition in #0 of m\n"},
  });
}

TEST(Member, Imports) {
  check_members({
      {"import p::x, q::*;", "#1 definition in #0 of m\n  import p::x\n  import q::*\n"},
      {"export *::*;", "#1 definition in #0 of m\n  export *::*\n"},
      {"import p::x, 3;", "#1 definition in #0 of m\n  ?[p x]\n"},
  });
}

}  // namespace
