// Lowering of a file and its definitions: scopes, definition symbols and
// their port and parameter lists, implicit-net directives, unread includes.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "vemra_sema/lower.hpp"
#include "vemra_syntax/ast.hpp"

namespace {

using sema_fixture::File;

struct LowerCase {
  const char* src;
  const char* scopes;
};

void check_lowered(std::initializer_list<LowerCase> cases) {
  for (const LowerCase& c : cases) EXPECT_EQ(sema_fixture::scopes(File("top.sv", c.src).hir), c.scopes) << c.src;
}

TEST(Lower, FileAndDefinitions) {
  check_lowered({
      {"", "#0 file\n"},
      {"module m; endmodule\n", "#0 file\n  module m () #() -> #1\n#1 definition in #0 of m\n"},
      // An escaped name loses its backslash and the blank that ends it.
      {"module \\a+b ; endmodule\n", "#0 file\n  module a+b () #() -> #1\n#1 definition in #0 of a+b\n"},
      {"interface i; endinterface\nprogram p; endprogram\n",
       "#0 file\n  interface i () #() -> #1\n  program p () #() -> #2\n#1 definition in #0 of i\n"
       "#2 definition in #0 of p\n"},
      // A definition inside another is declared in the outer one's scope.
      {"module a; module b; endmodule endmodule\n",
       "#0 file\n  module a () #() -> #1\n#1 definition in #0 of a\n  module b () #() -> #2\n"
       "#2 definition in #1 of b\n"},
  });
}

TEST(Lower, HeaderItemsComeFirst) {
  check_lowered({
      {"module m import p::*; #(parameter int W = p::X) (input logic [W-1:0] a); wire b; endmodule\n",
       "#0 file\n  module m (a) #(W) -> #1\n#1 definition in #0 of m\n  import p::*\n"
       "  parameter W: int = p::X\n  port a: input logic[(W - 1):0]\n  wire b: implicit\n"},
  });
}

TEST(Lower, OverridableParameters) {
  check_lowered({
      // With a parameter port list only its entries count; a body parameter is local.
      {"module m #(parameter A = 1) (); parameter B = 2; endmodule\n",
       "#0 file\n  module m () #(A) -> #1\n#1 definition in #0 of m\n  parameter A: implicit = 1\n"
       "  localparam B: implicit = 2\n"},
      {"module n; parameter B = 2; localparam C = 3; endmodule\n",
       "#0 file\n  module n () #(B) -> #1\n#1 definition in #0 of n\n  parameter B: implicit = 2\n"
       "  localparam C: implicit = 3\n"},
      {"package p; parameter D = 1; endpackage\n",
       "#0 file\n  package p () #() -> #1\n#1 definition in #0 of p\n  localparam D: implicit = 1\n"},
      // An entry of a parameter port list that is no parameter declaration.
      {"module m #(8, parameter X = 1) (); endmodule\n",
       "#0 file\n  module m () #(X) params? -> #1\n#1 definition in #0 of m\n  ?[]\n  parameter X: implicit = 1\n"},
  });
}

TEST(Lower, ImplicitNetDirectives) {
  check_lowered({
      {"`default_nettype none\nmodule a; endmodule\n`default_nettype wire\nmodule b; endmodule\n"
       "`default_nettype none\nmodule c; endmodule\n`resetall\nmodule d; endmodule\n",
       "#0 file\n  module a () #() no-implicit -> #1\n  module b () #() -> #2\n"
       "  module c () #() no-implicit -> #3\n  module d () #() -> #4\n#1 definition in #0 of a\n"
       "#2 definition in #0 of b\n#3 definition in #0 of c\n#4 definition in #0 of d\n"},
      // A comment between the directive and its value is passed over.
      {"`default_nettype /* c */ none\nmodule e; endmodule\n",
       "#0 file\n  module e () #() no-implicit -> #1\n#1 definition in #0 of e\n"},
  });
}

TEST(Lower, UnreadIncludes) {
  check_lowered({
      // Outside every definition: one empty opaque member, last in the file scope.
      {"module a; endmodule\n`include \"x.svh\"\n`include \"y.svh\"\n",
       "#0 file\n  module a () #() -> #1\n  ?[]\n#1 definition in #0 of a\n"},
      // Inside a definition: first in its scope, and its body parameters are
      // no longer all known.
      {"module m;\nparameter P = 1;\n`include \"x.svh\"\nendmodule\n",
       "#0 file\n  module m () #(P) params? -> #1\n#1 definition in #0 of m\n  ?[]\n"
       "  parameter P: implicit = 1\n"},
  });
  // A directive in an included header acts on the definitions after it.
  File header("top.sv", "module a; endmodule\n`include \"none.svh\"\nmodule b; endmodule\n",
              {{"none.svh", "`default_nettype none\n"}, {"./none.svh", "`default_nettype none\n"}});
  EXPECT_EQ(sema_fixture::members(header.hir, vemra_sema::hir::FILE_SCOPE),
            "module a () #() -> #1; module b () #() no-implicit -> #2");
  // An include that is read leaves nothing behind.
  File read("top.sv", "module m;\n`include \"x.svh\"\nendmodule\n", {{"x.svh", "wire w;\n"}, {"./x.svh", "wire w;\n"}});
  EXPECT_EQ(sema_fixture::scopes(read.hir),
            "#0 file\n  module m () #() -> #1\n#1 definition in #0 of m\n  wire w: implicit\n");
}

TEST(Lower, BlockLabel) {
  struct Label {
    const char* block;
    const char* label;
  };
  for (Label c : std::initializer_list<Label>{
           {"begin : blk end", "blk"}, {"begin /* c */ : blk end", "blk"}, {"begin blk; end", ""}, {"begin end", ""}}) {
    File f("top.sv", std::string("module m; initial ") + c.block + "\nendmodule\n");
    std::optional<vemra_syntax::tree::SyntaxNode> block;
    for (auto ev : f.parsed.root().preorder())
      if (ev.enter() && ev.item.kind() == vemra_syntax::SyntaxKind::BLOCK && !block) block = ev.item;
    ASSERT_TRUE(block) << c.block;
    auto label = vemra_sema::lower::block_label(*block);
    EXPECT_EQ(label ? std::string(label->text()) : "", c.label) << c.block;
  }
}

TEST(Lower, SpansAreSourceSpans) {
  File f("top.sv", "`define W 8\nmodule m;\n  wire [`W-1:0] a;\nendmodule\n");
  const auto& h = f.hir;
  ASSERT_EQ(h.symbols.size(), 2u);
  EXPECT_EQ(f.at(h.symbols[0].span), "2:8");
  EXPECT_EQ(f.at(h.symbols[1].span), "3:17");
}

}  // namespace
