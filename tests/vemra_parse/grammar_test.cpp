// The grammar, seen through its resolved events: "(KIND tok tok (KIND ...))"
// with the grammar tokens' texts, trivia left out.
#include <gtest/gtest.h>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/lexer.hpp"

using namespace vemra_parse;
using K = vemra_syntax::SyntaxKind;

namespace {

struct Result {
  std::string tree;
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
};

Result run(const std::string& text) {
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  Parser p(source::Tokens::raw(text, tokens, vemra_text::span::SourceId{0}, {}));
  Marker root = p.start();
  while (!p.at_end() && !p.at(K::EOF_)) {
    uint32_t before = p.pos();
    item::item(p, std::nullopt);
    EXPECT_GT(p.pos(), before) << "no progress";
    if (p.pos() == before) break;
  }
  p.complete(std::move(root), K::SOURCE_FILE);
  Result r;
  r.diagnostics = p.events.take_diagnostics();
  std::vector<uint32_t> grammar;
  for (uint32_t i = 0; i < tokens.size(); ++i)
    if (!vemra_syntax::kind::is_trivia(tokens[i].kind)) grammar.push_back(i);
  size_t next = 0;
  for (const event::Event& e : std::move(p.events).resolve()) {
    switch (e.tag) {
      case event::Event::Tag::Start:
        if (!r.tree.empty() && r.tree.back() != '(') r.tree += ' ';
        r.tree += fmt::format("({}", e.kind);
        break;
      case event::Event::Tag::Token: {
        const auto& t = tokens[grammar[next++]];
        r.tree += ' ';
        r.tree += text.substr(t.start, t.end - t.start);
        break;
      }
      case event::Event::Tag::Finish: r.tree += ')'; break;
      case event::Event::Tag::Tombstone: r.tree += '~'; break;
    }
  }
  return r;
}

}  // namespace

TEST(Items, DesignUnitsAndVerbatimFallback) {
  struct Case {
    const char* in;
    const char* tree;
  } cases[] = {
      {"", "(SOURCE_FILE)"},
      {"module m; endmodule : m", "(SOURCE_FILE (MODULE_DECL module m ; endmodule : m))"},
      {"macromodule m; endmodule", "(SOURCE_FILE (MODULE_DECL macromodule m ; endmodule))"},
      {"(* keep *) module m; endmodule",
       "(SOURCE_FILE (MODULE_DECL (ATTRIBUTES ( * keep * )) module m ; endmodule))"},
      {"interface class c; endclass : new",
       "(SOURCE_FILE (CLASS_DECL interface class c ; endclass : new))"},
      {"virtual class c; endclass", "(SOURCE_FILE (CLASS_DECL virtual class c ; endclass))"},
      {"interface i; endinterface", "(SOURCE_FILE (INTERFACE_DECL interface i ; endinterface))"},
      {"package p; endpackage program q; endprogram",
       "(SOURCE_FILE (PACKAGE_DECL package p ; endpackage) (PROGRAM_DECL program q ; endprogram))"},
      {"module m;", "(SOURCE_FILE (VERBATIM module m ;))"},
      {"generate endgenerate", "(SOURCE_FILE (GENERATE_REGION generate endgenerate))"},
      {"generate", "(SOURCE_FILE (VERBATIM generate))"},
      {"specify a = 1; endspecify", "(SOURCE_FILE (VERBATIM specify a = 1 ; endspecify))"},
      {"and g (a, b, c);", "(SOURCE_FILE (VERBATIM and g ( a , b , c ) ;))"},
      {"end : blk x", "(SOURCE_FILE (VERBATIM end : blk) (VERBATIM x))"},
      {"module m; initial x = 1; endmodule",
       "(SOURCE_FILE (MODULE_DECL module m ; (PROCEDURAL_BLOCK initial (VERBATIM x = 1 ;)) endmodule))"},
      {"typedef class c; extern function f(); x",
       "(SOURCE_FILE (VERBATIM typedef class c ;) (VERBATIM extern function f ( ) ;) (VERBATIM x))"},
      {"property p; a; endproperty", "(SOURCE_FILE (VERBATIM property p ; a ; endproperty))"},
      {"randcase 1: x; endcase", "(SOURCE_FILE (VERBATIM randcase 1 : x ;) (VERBATIM endcase))"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.in).tree, c.tree) << c.in;
}

TEST(Verbatim, UnclosedOpenerAtEndOfFile) {
  Result r = run("module m; always begin x = 1;");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  const auto& d = r.diagnostics[0];
  EXPECT_EQ(d.code.text(), "unclosed-at-end-of-file");
  EXPECT_EQ(d.message, "the file ends with `begin` still open");
  EXPECT_EQ(d.pointing_text, "expected `end`");
  EXPECT_EQ(d.span.start, 17u);

  Result paren = run("x (a");
  ASSERT_EQ(paren.diagnostics.size(), 1u);
  EXPECT_EQ(paren.diagnostics[0].message, "the file ends with `(` still open");
  EXPECT_EQ(paren.diagnostics[0].pointing_text, "expected `)`");
}

TEST(Verbatim, NestingLimit) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "module m; ";
  for (int i = 0; i < 300; ++i) text += "endmodule ";
  Result r = run(text);
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].code.text(), "nested-too-deep");
  EXPECT_EQ(r.diagnostics[0].message, "nested more than 256 deep");
}

TEST(Parser, PastGroupAndBump) {
  std::string text = "( ( a ) b ) c (";
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  Parser p(source::Tokens::raw(text, tokens, vemra_text::span::SourceId{0}, {}));
  EXPECT_EQ(p.past_group(0, K::L_PAREN, K::R_PAREN), 6u);
  EXPECT_EQ(p.past_group(6, K::L_PAREN, K::R_PAREN), 7u);  // not an opener
  EXPECT_EQ(p.past_group(7, K::L_PAREN, K::R_PAREN), 8u);  // unclosed: the EOF's offset
  Marker m = p.start();
  for (int i = 0; i < 20; ++i) p.bump();
  EXPECT_EQ(p.pos(), 8u);  // bump stops at EOF
  p.complete(std::move(m), K::VERBATIM);
}
