// Statements: the dispatch on the first tokens, the simple statements,
// expression statements and assignments, and what falls back to VERBATIM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_parse/raw.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/lexer.hpp"

namespace {

using namespace vemra_parse;
using K = vemra_syntax::SyntaxKind;
using vemra_parse::harness::Case;
using vemra_parse::harness::check;
using vemra_parse::harness::run;
using vemra_parse::harness::statement;
using vemra_parse::harness::tree;

TEST(Statements, Forms) {
  const Case cases[] = {
      // Immediate assertions: a bare `;` is a pass statement of its own.
      {"assert (a);", "(IMMEDIATE_ASSERTION assert (PAREN_EXPR ( (NAME_REF a) )) (EXPR_STMT ;))"},
      {"assert #0 (a) else $error;",
       "(IMMEDIATE_ASSERTION assert # 0 (PAREN_EXPR ( (NAME_REF a) )) else "
       "(EXPR_STMT (NAME_REF $error) ;))"},
      {"assert #5 (a);", "(IMMEDIATE_ASSERTION assert # 5 (PAREN_EXPR ( (NAME_REF a) )) (EXPR_STMT ;))"},
      {"assert final (a);", "(IMMEDIATE_ASSERTION assert final (PAREN_EXPR ( (NAME_REF a) )) (EXPR_STMT ;))"},
      {"assume (a) x = 1; else y = 2;",
       "(IMMEDIATE_ASSERTION assume (PAREN_EXPR ( (NAME_REF a) )) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;) else "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF y) = (LITERAL_EXPR 2)) ;))"},
      // A cover has no fail statement: the `else` is left to what follows.
      {"cover (a) x = 1;",
       "(IMMEDIATE_ASSERTION cover (PAREN_EXPR ( (NAME_REF a) )) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;))"},
      {"assert x;", "(VERBATIM assert x ;)"},
      // Labels; a scoped name is no label.
      {"done: x = 1;", "(LABELED_STMT done : (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;))"},
      {"p::t v;", "(VAR_DECL (TYPE_REF p :: t) (DECLARATOR v) ;)"},
      // wait, disable, return, break, continue.
      {"wait fork;", "(WAIT_STMT wait fork ;)"},
      {"wait (done);", "(WAIT_STMT wait (PAREN_EXPR ( (NAME_REF done) )) ;)"},
      {"wait (done) x = 1;",
       "(WAIT_STMT wait (PAREN_EXPR ( (NAME_REF done) )) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;))"},
      {"wait done;", "(VERBATIM wait done ;)"},
      {"disable fork;", "(DISABLE_STMT disable fork ;)"},
      {"disable blk;", "(DISABLE_STMT disable (NAME_REF blk) ;)"},
      {"return;", "(RETURN_STMT return ;)"},
      {"return a + 1;", "(RETURN_STMT return (BIN_EXPR (NAME_REF a) + (LITERAL_EXPR 1)) ;)"},
      {"break;", "(BREAK_STMT break ;)"},
      {"continue;", "(CONTINUE_STMT continue ;)"},
      {"break", "(VERBATIM break)"},
      {"return a", "(VERBATIM return a)"},
      // Qualifiers go only with `if` and `case`.
      {"unique if (a) b = 1;",
       "(IF_STMT unique if (PAREN_EXPR ( (NAME_REF a) )) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF b) = (LITERAL_EXPR 1)) ;))"},
      {"priority case (a) default: ; endcase",
       "(CASE_STMT priority case (PAREN_EXPR ( (NAME_REF a) )) (CASE_ITEM default : (EXPR_STMT ;)) "
       "endcase)"},
      {"unique randcase", "(VERBATIM unique randcase)"},
      {"unique foo;", "(VERBATIM unique foo ;)"},
      // Event triggers and timing statements.
      {"-> e;", "(EVENT_TRIGGER -> (NAME_REF e) ;)"},
      {"->> #1 e;", "(EVENT_TRIGGER ->> (DELAY_CONTROL # (LITERAL_EXPR 1)) (NAME_REF e) ;)"},
      {"-> e", "(VERBATIM -> e)"},
      {";", "(EXPR_STMT ;)"},
      {"#10;", "(TIMING_STMT (DELAY_CONTROL # (LITERAL_EXPR 10)) ;)"},
      {"@(e) x = 1;",
       "(TIMING_STMT (EVENT_CONTROL @ (PAREN_EXPR ( (NAME_REF e) ))) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;))"},
      // Assignments, with an intra-assignment control after the operator.
      {"a <= @(posedge c) b;",
       "(EXPR_STMT (ASSIGNMENT (NAME_REF a) <= (EVENT_CONTROL @ (PAREN_EXPR ( posedge "
       "(NAME_REF c) ))) (NAME_REF b)) ;)"},
      {"a += #2 b;", "(EXPR_STMT (ASSIGNMENT (NAME_REF a) += (DELAY_CONTROL # (LITERAL_EXPR 2)) (NAME_REF b)) ;)"},
      {"x.y = 2;", "(EXPR_STMT (ASSIGNMENT (FIELD_EXPR (NAME_REF x) . y) = (LITERAL_EXPR 2)) ;)"},
      {"x++;", "(EXPR_STMT (POSTFIX_EXPR (NAME_REF x) ++) ;)"},
      {"f(a);", "(EXPR_STMT (CALL_EXPR (NAME_REF f) (ARG_LIST ( (ARG (NAME_REF a)) ))) ;)"},
      {"x = 1", "(VERBATIM x = 1)"},
      {"= 1;", "(VERBATIM = 1 ;)"},
      // Procedural assignments.
      {"deassign x;", "(PROCEDURAL_ASSIGN deassign (NAME_REF x) ;)"},
      {"force a = 1;", "(PROCEDURAL_ASSIGN force (ASSIGNMENT (NAME_REF a) = (LITERAL_EXPR 1)) ;)"},
      {"assign a = b;", "(PROCEDURAL_ASSIGN assign (ASSIGNMENT (NAME_REF a) = (NAME_REF b)) ;)"},
      {"release;", "(VERBATIM release ;)"},
      {"release a", "(VERBATIM release a)"},
      // Declarations come before expression statements.
      {"t x;", "(VAR_DECL (TYPE_REF t) (DECLARATOR x) ;)"},
      {"p::t x = 1;", "(VAR_DECL (TYPE_REF p :: t) (DECLARATOR x = (LITERAL_EXPR 1)) ;)"},
      {"(* full *) x = 1;",
       "(EXPR_STMT (ATTRIBUTES ( * (ATTRIBUTE_SPEC full) * )) "
       "(ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;)"},
      // A macro usage standing alone is a node of the list; one that an
      // assignment continues is an operand.
      {"`foo", "(MACRO_CALL `foo)"},
      {"`foo = 1;", "(EXPR_STMT (ASSIGNMENT (NAME_REF (MACRO_CALL `foo)) = (LITERAL_EXPR 1)) ;)"},
  };
  check(cases, statement);
}

TEST(Statements, DeclarationWithoutSemicolonIsParsedAgain) {
  // The declaration lacks its `;`, the expression statement too: verbatim,
  // and nothing of either attempt stays.
  EXPECT_EQ(statement("begin int x = 1 end"), "(BLOCK begin (VERBATIM int x = 1) end)");
  EXPECT_TRUE(run("initial begin int x = 1 end").diagnostics.empty());
}

TEST(Statements, AmongItems) {
  const Case cases[] = {
      // Action statements of an immediate assertion are statements even
      // where items are parsed.
      {"module m; assert #0 (a) x = 1; endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (IMMEDIATE_ASSERTION assert # 0 (PAREN_EXPR ( "
       "(NAME_REF a) )) (EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;)) endmodule))"},
      {"lbl: assert (x);",
       "(SOURCE_FILE (LABELED_STMT lbl : (IMMEDIATE_ASSERTION assert (PAREN_EXPR ( (NAME_REF x) "
       ")) (EXPR_STMT ;))))"},
      {"$display(1);",
       "(SOURCE_FILE (EXPR_STMT (CALL_EXPR (NAME_REF $display) (ARG_LIST ( (ARG (LITERAL_EXPR 1)) "
       "))) ;))"},
      {";", "(SOURCE_FILE (EXPR_STMT ;))"},
  };
  check(cases, tree);
}

// Every prefix of a program rich in statements, cut at any token: the parse
// ends, every grammar token lands in the tree once, and no marker is left.

size_t tokens_in_tree(const std::string& text, size_t& grammar_tokens) {
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  grammar_tokens = 0;
  for (const auto& t : tokens)
    if (!vemra_syntax::kind::is_trivia(t.kind) && t.kind != K::EOF_) ++grammar_tokens;
  vemra_preproc::session::Session session;
  Parsed parsed = parse(session, session.add("t.sv", text), {});
  EXPECT_EQ(parsed.root().text(), text);
  size_t n = 0;
  for (auto t = parsed.root().first_token(); t; t = t->next_token())
    if (!vemra_syntax::kind::is_trivia(t->kind())) ++n;
  return n;
}

TEST(Statements, EveryPrefixIsLossless) {
  const std::string program =
      "module m; task automatic t(input int a); int q[$]; begin : b fork #1 x <= @(posedge c) y; "
      "join_any end : b case (a) inside [0:1], 2: if (a) x = 1; else x = 2; default ; endcase "
      "for (int i = 0, j = 0; i < 4; i++) foreach (q[k]) do q[k]++; while (q[k] < 3); "
      "randsequence (m) m : a := 2 { x = 1; } | if (c) b else d; b : case (x) 0: a; endcase; "
      "endsequence wait fork; ->> #2 e; assert #0 (x) else $error; endtask "
      "class c; constraint k { a -> { b < 2; } if (z) soft y == 1; solve a before b; } endclass "
      "always_comb unique case (s) `A: ; endcase endmodule";
  auto tokens = vemra_syntax::lexer::Lexer(program).tokenize();
  for (const auto& t : tokens) {
    std::string prefix = program.substr(0, t.start);
    size_t grammar = 0;
    EXPECT_EQ(tokens_in_tree(prefix, grammar), grammar) << prefix;
  }
}

// Through the parser's entry point: trivia placed around statements, and a
// file cut off inside a block.

// The texts of the statements of a kind, in tree order.
std::vector<std::string> texts_of(const Node& root, K kind) {
  std::vector<std::string> out;
  for (const auto& ev : root.preorder())
    if (ev.enter() && ev.item.kind() == kind) out.push_back(ev.item.text());
  return out;
}

TEST(Statements, TrailingCommentBelongsToTheStatement) {
  vemra_preproc::session::Session session;
  const std::string text = "initial begin\n  x = 1; // one\n  y = 2; /* two */\nend\n";
  Parsed parsed = parse(session, session.add("t.sv", text), {});
  EXPECT_EQ(parsed.root().text(), text);
  std::vector<std::string> statements = texts_of(parsed.root(), K::EXPR_STMT);
  ASSERT_EQ(statements.size(), 2u);
  // The comment is inside; the line break after it is not.
  EXPECT_EQ(statements[0].substr(statements[0].find('x')), "x = 1; // one");
  EXPECT_EQ(statements[1].substr(statements[1].find('y')), "y = 2; /* two */");
}

TEST(Statements, FileEndingInsideABlockIsAnError) {
  vemra_preproc::session::Session session;
  Parsed parsed = parse(session, session.add("t.sv", "initial begin"), {});
  ASSERT_EQ(parsed.diagnostics.size(), 1u);
  const auto& d = parsed.diagnostics[0];
  EXPECT_EQ(d.severity, vemra_text::diagnostic::Severity::Error);
  EXPECT_EQ(d.message, "the file ends with `begin` still open");
  EXPECT_EQ(d.pointing_text, "expected `end`");
}

}  // namespace
