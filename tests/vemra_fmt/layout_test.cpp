// The generic forms of the layout dispatch, one node at a time: the first
// node of a kind in a snippet, laid out alone and printed.
#include <gtest/gtest.h>

#include <string>

#include "parsed.hpp"
#include "vemra_fmt/rules.hpp"

using vemra_syntax::SyntaxKind;
using K = SyntaxKind;

namespace {

// One row of GenericForms: a name shown on failure, a snippet, the kind whose first node is laid
// out, and the printed text expected without its final newline.
struct LayoutCase {
  const char* name;
  const char* text;
  K kind;
  const char* want;
};

// Lays out only the first node of kind in preorder, gives the Writer the comments of the whole
// snippet and its text, prints the result with default options and drops one trailing newline.
std::string laid_out(const fixture::Parsed& p, K kind) {
  std::optional<vemra_syntax::tree::SyntaxNode> node = p.first(kind);
  // Returning a string instead of failing lets the table carry on, and a wrong kind then shows up
  // in the failure message.
  if (!node) return "(no such node)";
  vemra_fmt::rules::Writer w(vemra_fmt::comments::Comments::of(p.root(), p.text()), p.text());
  std::string out = vemra_fmt::doc::print(w.layout(*node), {});
  if (out.ends_with('\n')) out.pop_back();
  return out;
}

}  // namespace

TEST(Layout, GenericForms) {
  // Some rows keep the node as written: a declaration ending in a comma keeps its double space,
  // and a based literal keeps the space before its base. Two unary minus keep one space between
  // them, while a single operator is glued to its operand.
  const LayoutCase cases[] = {
      {"two unary minus keep a space", "module m; int x = - - a; endmodule", K::UNARY_EXPR, "- -a"},
      {"one unary operator glued", "module m; int x = ~  a; endmodule", K::UNARY_EXPR, "~a"},
      {"postfix increment glued", "module m; initial i ++; endmodule", K::POSTFIX_EXPR, "i++"},
      {"event control glued", "module m; always @  clk x = 1; endmodule", K::EVENT_CONTROL, "@clk"},
      {"delay control glued", "module m; initial #  5 x = 1; endmodule", K::DELAY_CONTROL, "#5"},
      {"member select", "module m; int x = a . b; endmodule", K::FIELD_EXPR, "a.b"},
      {"package scope", "module m; int x = p :: y; endmodule", K::SCOPE_EXPR, "p::y"},
      {"based literal whose parts touch", "module m; int x = 4'b0011; endmodule", K::LITERAL_EXPR, "4'b0011"},
      {"based literal with a space inside", "module m; int x = 4 'b0011; endmodule", K::LITERAL_EXPR, "4 'b0011"},
      {"return", "function int f; return   a ; endfunction", K::RETURN_STMT, "return a;"},
      {"declaration of two names", "module m; int  a ,  b ; endmodule", K::VAR_DECL, "int a, b;"},
      {"declaration ending in a comma", "module m; int  a, ; endmodule", K::VAR_DECL, "int  a, ;"},
      {"empty constraint block", "class c; constraint k { } endclass", K::CONSTRAINT_BLOCK, "{}"},
      {"constraint block", "class c; constraint k { a < 4; b > 1; } endclass", K::CONSTRAINT_BLOCK,
       "{\n  a < 4;\n  b > 1;\n}"},
      {"for loop", "module m; initial for (int i = 0; i < 4; i++)   x = i; endmodule", K::FOR_STMT,
       "for (int i = 0; i < 4; i++) x = i;"},
      {"forever with a timing body", "module m; initial forever   #1 clk = ~clk; endmodule", K::FOREVER_STMT,
       "forever #1 clk = ~clk;"},
      {"coverpoint with bins", "covergroup g; cp : coverpoint a { bins b = {1}; } endgroup", K::COVERPOINT,
       "cp: coverpoint a {\n  bins b = {1};\n}"},
      {"instance connections by name one per line", "module m; sub u (.a(x), .b(y)); endmodule", K::ARG_LIST,
       "(\n  .a(x),\n  .b(y)\n)"},
      {"positional connections grouped", "module m; sub u (x, y); endmodule", K::ARG_LIST, "(x, y)"},
  };
  // Each row parses its own snippet. EXPECT_EQ lets the other rows run after a failure, and the
  // streamed name says which row failed.
  for (const LayoutCase& c : cases) {
    fixture::Parsed p(c.text);
    EXPECT_EQ(laid_out(p, c.kind), c.want) << c.name;
  }
}

// A comment between the while header and its body puts both on their own lines, one indentation
// step in.
TEST(Layout, BodyCommentGoesOneLevelIn) {
  fixture::Parsed p("module m; initial while (a)\n// why\nx = 0;\nendmodule\n");
  EXPECT_EQ(laid_out(p, K::WHILE_STMT), "while (a)\n  // why\n  x = 0;");
}
