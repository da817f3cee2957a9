// Procedural code and expressions, each row the process of one `initial`
// or `always` in a module.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "vemra_syntax/facts.hpp"

namespace {

namespace hir = vemra_sema::hir;

struct BodyCase {
  const char* process;  // written inside `module m; ... endmodule`
  const char* lowered;  // the module's members
};

void check(std::initializer_list<BodyCase> cases) {
  for (const BodyCase& c : cases) {
    sema_fixture::File f("top.sv", std::string("module m;\n") + c.process + "\nendmodule\n");
    EXPECT_EQ(sema_fixture::members(f.hir, hir::ScopeId{1}), c.lowered) << c.process;
  }
}

TEST(Body, Blocks) {
  check({
      {"initial begin : b end", "block b -> #2; initial (begin:b #2)"},
      {"initial b: begin end", "block b -> #2; initial (begin:b #2)"},
      {"initial a: begin : b end", "block a -> #2; initial (begin:a #2)"},
      {"initial begin end", "initial (begin #2)"},
      {"initial fork join_any", "initial (fork #2 join_any)"},
      // A declaration in a block is no statement of it.
      {"initial begin int k = 0; x = k; end", "initial (begin #2 (x = k))"},
  });
}

TEST(Body, LabelsAndDeclarations) {
  check({
      {"initial l: x = 1;", "label l: (x = 1); initial (x = 1)"},
      {"initial l: int k;", "var k: int; initial ;"},
      {"initial ;", "initial ;"},
  });
  // The labeled statement's record is the inner one's, without the label.
  sema_fixture::File f("top.sv", "module m;\ninitial l: x = 1;\nendmodule\n");
  ASSERT_EQ(f.hir.stmts.size(), 1u);
  EXPECT_EQ(f.at(f.hir.stmts[0].span), "2:12");
}

// A statement longer than a packed span holds keeps its whole span, and
// the spans after it still read right.
TEST(Body, LongStatementKeepsItsSpan) {
  std::string body;
  for (int i = 0; i < 12000; ++i) body += "  x = 1;\n";
  const std::string text = "module m;\ninitial begin\n" + body + "  y = 2;\nend\nendmodule\n";
  sema_fixture::File f("top.sv", text);
  const hir::Stmt& block = f.hir.stmts.back();
  ASSERT_TRUE(block.kind.is<hir::StmtKind::Block>());
  const vemra_text::span::Span whole = f.hir[block.span];
  EXPECT_EQ(whole.start, text.find("begin"));
  EXPECT_EQ(whole.end, text.rfind("end\nendmodule") + 3);
  EXPECT_GT(whole.len(), 0xFFFFu);
  EXPECT_EQ(f.at(f.hir.exprs.back().span), "12003:3");  // y = 2, the last expression made
}

TEST(Body, Statements) {
  check({
      {"initial while () x = 1;", "initial (while ?[] (x = 1))"},
      {"initial if () x = 1;", "initial (if ?[] (x = 1) _)"},
      {"initial begin if (a) x = 1; else if (b) x = 2; else ; end",
       "initial (begin #2 (if a (x = 1) (if b (x = 2) ;)))"},
      {"initial disable fork;", "initial (disable _)"},
      {"initial disable blk;", "initial (disable blk)"},
      {"initial wait fork;", "initial (wait _ _)"},
      {"initial wait (x) y = 1;", "initial (wait x (y = 1))"},
      {"initial casez (x) 1, 2: y = 1; default: ; endcase", "initial (casez x 1, 2: (y = 1); default: ;)"},
      {"initial repeat (3) x++;", "initial (repeat 3 (x++))"},
      {"initial forever #5 clk = ~clk;", "initial (forever _ (#5 (clk = (~clk))))"},
      {"initial do x = 1; while (y);", "initial (do y (x = 1))"},
      {"initial begin return; return x; break; continue; -> ev; end",
       "initial (begin #2 (return _) (return x) (break) (continue) (-> ev))"},
      {"initial begin assign a = b; deassign a; force a = 1; release a; end",
       "initial (begin #2 (assign (a = b)) (deassign a) (force (a = 1)) (release a))"},
      {"initial assert (x) y = 1; else y = 0;", "initial (assert x (y = 1) (y = 0))"},
      {"initial assume (x);", "initial (assume x ; _)"},
      {"initial randsequence (main) main : x; x : {y = 1;}; endsequence", "initial ?[main main x x y]"},
  });
}

TEST(Body, Loops) {
  check({
      {"initial for (int i = 0, j = 0; i < n; i++, j++) ;", "initial (for #2 [; (i < n); (i++), (j++)] ;)"},
      {"initial for (i = 0; ; ) ;", "initial (for #2 [(i = 0); _; ] ;)"},
      {"initial foreach (mm[i, , k]) x = 1;", "initial (foreach #2 mm (x = 1))"},
  });
  // The loop variables belong to the loop's scope, the array to the module's.
  sema_fixture::File f("top.sv", "module m;\ninitial foreach (mm[i, , k]) x = 1;\nendmodule\n");
  EXPECT_EQ(sema_fixture::members(f.hir, hir::ScopeId{2}), "var i: implicit; var k: implicit");
}

TEST(Body, Timing) {
  check({
      {"always @(posedge clk iff en or negedge rst) x = 1;", "always (@(posedge clk iff en, negedge rst) (x = 1))"},
      {"always @(*) x = 1;", "always (@* (x = 1))"},
      {"always @* x = 1;", "always (@* (x = 1))"},
      {"always @clk x = 1;", "always (@(clk) (x = 1))"},
      {"initial a <= #1 b;", "initial (a <= #1 b)"},
      {"initial a = repeat (3) @(posedge c) b;", "initial (a = repeat(3)@(posedge c) b)"},
      {"initial a = repeat (3) @* b;", "initial (a = repeat(3)@() b)"},
  });
}

TEST(Body, Expressions) {
  struct Expr {
    const char* rhs;
    const char* lowered;
  };
  for (Expr c : std::initializer_list<Expr>{
           {"(a)", "a"},
           {"()", "?[]"},
           {"a.b.c", "a.b.c"},
           {"p::q::r", "p::q::r"},
           {"c.new", "c.new"},
           {"$unit::x", "$unit::x"},
           {"this.x", "<this>.x"},
           {"x[3]", "x[3]"},
           {"x[7:0]", "x[7:0]"},
           {"x[i+:4]", "x[i+:4]"},
           {"x[i-:4]", "x[i-:4]"},
           {"f(a, .b(c))", "f(a, .b(c))"},
           // A call with a `with` clause keeps only its names.
           {"arr.find with (item > 2)", "?[arr find item]"},
           {"{4{a, b}}", "{4{a, b}}"},
           {"{<< 8 {a}}", "{<< 8 {a}}"},
           {"{>> {a}}", "{>> {a}}"},
           {"'{a: 1, default: 0}", "'{a: 1, <default>: 0}"},
           {"T'{1, 2}", "T'{1, 2}"},
           {"8'(x)", "8'(x)"},
           {"signed'(x)", "<signed>'(x)"},
           {"x inside {1, y}", "(x inside {1, y})"},
           {"a dist {1 := 2}", "?[a]"},
           {"\\bus+idx ", "bus+idx"},
           {"8'h /* c */ ff", "8'hff"},
           {"-a + b * c", "((-a) + (b * c))"},
           {"c ? a : b", "(c ? a : b)"},
           {"i++", "(i++)"},
           {"$bits(logic [3:0])", "$bits(type:logic[3:0])"},
           {"type(a)", "type:type(a)"},
           {"tagged Valid 5", "tagged Valid 5"},
           {"null", "<null>"},
           {"$", "<$>"},
       }) {
    sema_fixture::File f("top.sv", std::string("module m; initial x = ") + c.rhs + ";\nendmodule\n");
    EXPECT_EQ(sema_fixture::members(f.hir, hir::ScopeId{1}), std::string("initial (x = ") + c.lowered + ")") << c.rhs;
  }
}

// Each infix operator the syntax facts say makes a binary expression is
// lowered as one, with its operator; the others (`?`, `inside`, `dist`) as
// what their own node is.
TEST(Body, InfixOperatorsOfTheSyntaxFacts) {
  namespace facts = vemra_syntax::facts;
  using K = vemra_syntax::SyntaxKind;
  for (const facts::InfixRow& row : facts::INFIX_OPERATORS) {
    const std::string op(vemra_syntax::kind::text(row.op));
    std::string rhs = "a " + op + " b";
    if (row.op == K::QUESTION) rhs += " : c";
    if (row.op == K::INSIDE_KW || row.op == K::DIST_KW) rhs = "a " + op + " {b}";
    sema_fixture::File f("top.sv", "module m; initial x = " + rhs + ";\nendmodule\n");
    const auto* a = f.hir.exprs.back().kind.as<hir::ExprKind::Assignment>();
    ASSERT_NE(a, nullptr) << rhs;
    const auto* b = f.hir[a->rhs].kind.as<hir::ExprKind::Binary>();
    EXPECT_EQ(b != nullptr, row.node == K::BIN_EXPR) << rhs;
    if (b) {
      EXPECT_EQ(b->op, row.op) << rhs;
    }
  }
}

// An expression's span runs from its first token with a span to its last,
// comments and white space inside the expression's node left out at both
// ends; when the two lie in different texts, it is the first token's.
TEST(Body, ExpressionSpans) {
  struct Span {
    const char* rhs;
    const char* spans;  // the text the right-hand side's span covers
  };
  for (Span c : std::initializer_list<Span>{
           {"b", "b"},
           {"  b  /* c */", "b"},
           {"b // c", "b"},
           {"8'h /* c */ ff", "8'h /* c */ ff"},
           {"(a + b) * c", "(a + b) * c"},
           {"a /* c */ + b /* d */", "a /* c */ + b"},
           {"f(a,\n  b)", "f(a,\n  b)"},
           {"a + `ONE", "a"},
       }) {
    const std::string text = std::string("`define ONE 1\nmodule m; initial x = ") + c.rhs + "\n;\nendmodule\n";
    sema_fixture::File f("top.sv", text);
    ASSERT_FALSE(f.hir.exprs.empty()) << c.rhs;
    const hir::Expr& assign = f.hir.exprs.back();
    const auto* a = assign.kind.as<hir::ExprKind::Assignment>();
    ASSERT_NE(a, nullptr) << c.rhs;
    const vemra_text::span::Span lhs = f.hir[f.hir[a->lhs].span], rhs = f.hir[f.hir[a->rhs].span];
    ASSERT_EQ(rhs.source, lhs.source) << c.rhs;
    EXPECT_EQ(text.substr(rhs.start, rhs.len()), c.spans) << c.rhs;
  }
}

// Every expression comes after its operands, every statement after its parts.
TEST(Body, ArenaOrder) {
  sema_fixture::File f("top.sv", "module m; initial begin if (a + b) x = f(c[1], {d, e}); end endmodule\n");
  const hir::Hir& h = f.hir;
  auto operands_before = [&](uint32_t id) {
    bool ok = true;
    std::visit(
        [&](const auto& k) {
          using T = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<T, hir::ExprKind::Binary>) ok = hir::index(k.lhs) < id && hir::index(k.rhs) < id;
          if constexpr (std::is_same_v<T, hir::ExprKind::Call>) ok = hir::index(k.callee) < id;
          if constexpr (std::is_same_v<T, hir::ExprKind::Select>)
            ok = hir::index(k.base) < id && hir::index(k.index) < id;
          if constexpr (std::is_same_v<T, hir::ExprKind::Assignment>)
            ok = hir::index(k.lhs) < id && hir::index(k.rhs) < id;
        },
        h.exprs[id].kind.v);
    return ok;
  };
  for (uint32_t i = 0; i < h.exprs.size(); ++i)
    EXPECT_TRUE(operands_before(i)) << sema_fixture::expr(h, hir::ExprId{i});
  ASSERT_EQ(h.stmts.size(), 3u);
  EXPECT_TRUE(h.stmts[2].kind.is<hir::StmtKind::Block>());
}

}  // namespace
