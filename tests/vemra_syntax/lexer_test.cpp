#include "vemra_syntax/lexer.hpp"

#include <random>

#include <gtest/gtest.h>

using namespace vemra_syntax::lexer;
using vemra_syntax::SyntaxKind;
namespace kind = vemra_syntax::kind;

namespace {

// "KIND text" for every token but the final EOF, which is checked separately.
std::string dump(const std::string& text) {
  std::vector<Token> toks = Lexer(text).tokenize();
  std::string out;
  for (const Token& t : toks) {
    if (t.kind == SyntaxKind::EOF_) break;
    if (!out.empty()) out += " | ";
    out += fmt::format("{} {}", t.kind, text.substr(t.start, t.end - t.start));
  }
  return out;
}

// Tokens cover the text exactly, in order, and one EOF ends the list.
void expect_covers(const std::string& text) {
  std::vector<Token> toks = Lexer(text).tokenize();
  ASSERT_FALSE(toks.empty());
  uint32_t at = 0;
  for (size_t i = 0; i + 1 < toks.size(); ++i) {
    ASSERT_EQ(toks[i].start, at);
    ASSERT_LT(toks[i].start, toks[i].end);
    ASSERT_NE(toks[i].kind, SyntaxKind::EOF_);
    if (i > 0 && toks[i].kind == SyntaxKind::LEX_ERROR) {
      ASSERT_NE(toks[i - 1].kind, SyntaxKind::LEX_ERROR) << "errors merge";
    }
    at = toks[i].end;
  }
  EXPECT_EQ(toks.back(), (Token{at, at, SyntaxKind::EOF_}));
  EXPECT_EQ(at, text.size());
}

}  // namespace

TEST(Lexer, EmptyText) { EXPECT_EQ(Lexer(std::string()).tokenize(), (std::vector<Token>{{0, 0, SyntaxKind::EOF_}})); }

TEST(Lexer, Forms) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"module m;", "MODULE_KW module | WHITESPACE   | IDENT m | SEMICOLON ;"},
      {"Module", "IDENT Module"},
      {"10step", "TIME_LITERAL 10s | IDENT tep"},
      {"1step 1steps", "ONE_STEP_KW 1step | WHITESPACE   | ONE_STEP_KW 1step | IDENT s"},
      {"1.e3", "INT_LITERAL 1 | DOT . | IDENT e3"},
      {"1.5e3ns 2.5ps 1_0e-2",
       "REAL_LITERAL 1.5e3 | IDENT ns | WHITESPACE   | TIME_LITERAL 2.5ps | WHITESPACE   | REAL_LITERAL 1_0e-2"},
      {"4'b1010", "INT_LITERAL 4 | BASED_LITERAL 'b1010"},
      {"'b_1", "INT_BASE 'b | IDENT _1"},
      {"'o8 'sh?F_x", "BASED_LITERAL 'o8 | WHITESPACE   | BASED_LITERAL 'sh?F_x"},
      {"'h FF", "INT_BASE 'h | WHITESPACE   | IDENT FF"},
      {"'x1", "UNBASED_UNSIZED_LITERAL 'x | INT_LITERAL 1"},
      {"'s x", "APOSTROPHE ' | IDENT s | WHITESPACE   | IDENT x"},
      {"'{a}", "APOSTROPHE_L_BRACE '{ | IDENT a | R_BRACE }"},
      {"$display $ $$ $1 $a$b",
       "SYSTEM_IDENT $display | WHITESPACE   | DOLLAR $ | WHITESPACE   | SYSTEM_IDENT $$ | WHITESPACE   | SYSTEM_IDENT "
       "$1 | WHITESPACE   | SYSTEM_IDENT $a$b"},
      {"\"a\\\"b\" x", "STRING_LITERAL \"a\\\"b\" | WHITESPACE   | IDENT x"},
      {"\"ab\ncd\"", "LEX_ERROR \"ab | WHITESPACE \n | IDENT cd | LEX_ERROR \""},
      {"\"a\\\nb\"", "STRING_LITERAL \"a\\\nb\""},
      {"\"open", "LEX_ERROR \"open"},
      {"\\bus[0] x", "ESCAPED_IDENT \\bus[0]  | IDENT x"},
      {"\\a\r\nb", "ESCAPED_IDENT \\a\r | WHITESPACE \n | IDENT b"},
      {"x \\esc", "IDENT x | WHITESPACE   | LEX_ERROR \\esc"},
      {"\\ x", "LEX_ERROR \\ | WHITESPACE   | IDENT x"},
      {"\\\rx", "LEX_ERROR \\\r | IDENT x"},
      {"a\\\nb", "IDENT a | LINE_CONTINUATION \\\n | IDENT b"},
      {"`define `\" `\\`\" `` `1",
       "TICK_IDENT `define | WHITESPACE   | MACRO_QUOTE `\" | WHITESPACE   | MACRO_ESCAPED_QUOTE `\\`\" | WHITESPACE   "
       "| MACRO_PASTE `` | WHITESPACE   | LEX_ERROR ` | INT_LITERAL 1"},
      {"`\\x `\\`x", "LEX_ERROR `\\ | IDENT x | WHITESPACE   | LEX_ERROR `\\` | IDENT x"},
      {"\xc3\xa9\xe2\x82\xac", "LEX_ERROR \xc3\xa9\xe2\x82\xac"},
      {"a\x0b\x0c\x7f"
       "b",
       "IDENT a | LEX_ERROR \x0b\x0c\x7f | IDENT b"},
      {std::string("a\0b", 3), std::string("IDENT a | LEX_ERROR \0 | IDENT b", 31)},
      {"/* a */x/*/ y", "BLOCK_COMMENT /* a */ | IDENT x | SLASH / | STAR * | SLASH / | WHITESPACE   | IDENT y"},
      {"/*/*/", "BLOCK_COMMENT /*/*/"},
      {"// c\r\nx", "LINE_COMMENT // c | WHITESPACE \r\n | IDENT x"},
      // A line comment ends before a lone carriage return too, runs over NUL
      // and non-ASCII bytes, and may end the text.
      {"// c\rx", "LINE_COMMENT // c | WHITESPACE \r | IDENT x"},
      {std::string("//a") + '\0' + "b\xc3\xa9\nx",
       std::string("LINE_COMMENT //a") + '\0' + "b\xc3\xa9 | WHITESPACE \n | IDENT x"},
      {"x//", "IDENT x | LINE_COMMENT //"},
      // A colon before a comment stays a colon; before an unclosed "/*" it
      // is still the dist weight.
      {"a://c", "IDENT a | COLON : | LINE_COMMENT //c"},
      {"a:/* c */", "IDENT a | COLON : | BLOCK_COMMENT /* c */"},
      {"a:/*c", "IDENT a | COLON_SLASH :/ | STAR * | IDENT c"},
      {"a:/ 2", "IDENT a | COLON_SLASH :/ | WHITESPACE   | INT_LITERAL 2"},
      // A byte-order mark is leading white space, joined by what follows;
      // elsewhere it is no token.
      {"\xef\xbb\xbfmodule", "WHITESPACE \xef\xbb\xbf | MODULE_KW module"},
      {"\xef\xbb\xbf \nm", "WHITESPACE \xef\xbb\xbf \n | IDENT m"},
      {"m\xef\xbb\xbf", "IDENT m | LEX_ERROR \xef\xbb\xbf"},
      {"a+//c", "IDENT a | PLUS + | LINE_COMMENT //c"},
      {"<<<<", "LT_LT_LT <<< | LT <"},
      {"|-> |=> #-# #=# <-> +/- +%- ##",
       "PIPE_MINUS_GT |-> | WHITESPACE   | PIPE_EQ_GT |=> | WHITESPACE   | HASH_MINUS_HASH #-# | WHITESPACE   | "
       "HASH_EQ_HASH #=# | WHITESPACE   | LT_MINUS_GT <-> | WHITESPACE   | PLUS_SLASH_MINUS +/- | WHITESPACE   | "
       "PLUS_PERCENT_MINUS +%- | WHITESPACE   | HASH_HASH ##"},
      {"a+/b", "IDENT a | PLUS + | SLASH / | IDENT b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dump(c.in), c.out) << c.in;
    expect_covers(c.in);
  }
}

TEST(Lexer, EveryPunctuationTextLexesAsItsKind) {
  for (uint16_t v = kind::raw(SyntaxKind::L_PAREN); v <= kind::raw(SyntaxKind::TILDE_CARET); ++v) {
    SyntaxKind k = kind::from_raw(v);
    std::string t(kind::text(k));
    std::vector<Token> toks = Lexer(t).tokenize();
    ASSERT_EQ(toks.size(), 2u) << t;
    EXPECT_EQ(toks[0].kind, k) << t;
  }
}

TEST(Lexer, DefineLineCommentsSplitBeforeTheContinuation) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"`define A 1 // c\\\n// d\\\r\n2\n// e\\\nx",
       "TICK_IDENT `define | WHITESPACE   | IDENT A | WHITESPACE   | INT_LITERAL 1 | WHITESPACE   | "
       "LINE_COMMENT // c | LINE_CONTINUATION \\\n | LINE_COMMENT // d | LINE_CONTINUATION \\\r\n | "
       "INT_LITERAL 2 | WHITESPACE \n | LINE_COMMENT // e\\ | WHITESPACE \n | IDENT x"},
      {"x // c\\\ny", "IDENT x | WHITESPACE   | LINE_COMMENT // c\\ | WHITESPACE \n | IDENT y"},
      {"`define A // c\\", "TICK_IDENT `define | WHITESPACE   | IDENT A | WHITESPACE   | LINE_COMMENT // c\\"},
      {"`define A // c\\\rx",
       "TICK_IDENT `define | WHITESPACE   | IDENT A | WHITESPACE   | LINE_COMMENT // c\\ | WHITESPACE \r | IDENT x"},
      {"`define A //\\\nB",
       "TICK_IDENT `define | WHITESPACE   | IDENT A | WHITESPACE   | LINE_COMMENT // | LINE_CONTINUATION \\\n | IDENT "
       "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dump(c.in), c.out) << c.in;
    expect_covers(c.in);
  }
}

TEST(Lexer, DefineLinesEndAtTheLineBreak) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      // The line break after an escaped name ends the define, not the name.
      {"`define E \\foo\nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT E | WHITESPACE   | ESCAPED_IDENT \\foo | WHITESPACE \n | IDENT w"},
      {"`define E \\foo \nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT E | WHITESPACE   | ESCAPED_IDENT \\foo  | WHITESPACE \n | IDENT w"},
      {"x \\foo\ny", "IDENT x | WHITESPACE   | ESCAPED_IDENT \\foo\n | IDENT y"},
      // Inside `"...`" the four string escapes are two-byte tokens of their
      // own, so the closing `" is not swallowed.
      {"`define N(x) `\"x\\n\\t\\\"\\\\`\" \\n ",
       "TICK_IDENT `define | WHITESPACE   | IDENT N | L_PAREN ( | IDENT x | R_PAREN ) | WHITESPACE   | "
       "MACRO_QUOTE `\" | IDENT x | ESCAPED_IDENT \\n | ESCAPED_IDENT \\t | ESCAPED_IDENT \\\" | "
       "ESCAPED_IDENT \\\\ | MACRO_QUOTE `\" | WHITESPACE   | ESCAPED_IDENT \\n "},
      // Outside a define line the mark opens nothing.
      {"`\"x\\n`\" ", "MACRO_QUOTE `\" | IDENT x | ESCAPED_IDENT \\n`\" "},
      // A line break inside an open formal list does not end the define:
      // the line of its ")" is still the define's.
      {"`define F(a,\n b) \\e\nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | COMMA , | WHITESPACE \n  | "
       "IDENT b | R_PAREN ) | WHITESPACE   | ESCAPED_IDENT \\e | WHITESPACE \n | IDENT w"},
      {"`define F(a = (1,\n2)\n) `\"\\n`\" // c\\\n",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | WHITESPACE   | EQ = | "
       "WHITESPACE   | L_PAREN ( | INT_LITERAL 1 | COMMA , | WHITESPACE \n | INT_LITERAL 2 | R_PAREN ) | "
       "WHITESPACE \n | R_PAREN ) | WHITESPACE   | MACRO_QUOTE `\" | ESCAPED_IDENT \\n | MACRO_QUOTE `\" | "
       "WHITESPACE   | LINE_COMMENT // c | LINE_CONTINUATION \\\n"},
      // Not when the "(" stands apart from the name, nor once the list is
      // closed, nor after a directive on a later line left it open.
      {"`define F (a,\n \\e\nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | WHITESPACE   | L_PAREN ( | IDENT a | COMMA , | "
       "WHITESPACE \n  | ESCAPED_IDENT \\e\n | IDENT w"},
      {"`define F(a) a\n \\e\nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | R_PAREN ) | WHITESPACE   | "
       "IDENT a | WHITESPACE \n  | ESCAPED_IDENT \\e\n | IDENT w"},
      {"`define F(a,\n`endif \\e\nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | COMMA , | WHITESPACE \n | "
       "TICK_IDENT `endif | WHITESPACE   | ESCAPED_IDENT \\e\n | IDENT w"},
      {"`define F(a,\n`__LINE__ \\e\n)w",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | COMMA , | WHITESPACE \n | "
       "TICK_IDENT `__LINE__ | WHITESPACE   | ESCAPED_IDENT \\e | WHITESPACE \n | R_PAREN ) | IDENT w"},
      // A list never closed ends its define with the define's own line: the
      // lines after it, up to the end or to a directive, are ordinary text.
      {"`define F(a,\nx // c \\\n \\e\n`__LINE__",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | COMMA , | WHITESPACE \n | IDENT x | "
       "WHITESPACE   | LINE_COMMENT // c \\ | WHITESPACE \n  | ESCAPED_IDENT \\e\n | TICK_IDENT `__LINE__"},
      {"`define F(a, // c \\\n\\e\n`\"\\n`\"\n`define G(b) \\f\nw",
       "TICK_IDENT `define | WHITESPACE   | IDENT F | L_PAREN ( | IDENT a | COMMA , | WHITESPACE   | "
       "LINE_COMMENT // c  | LINE_CONTINUATION \\\n | ESCAPED_IDENT \\e | WHITESPACE \n | MACRO_QUOTE `\" | "
       "ESCAPED_IDENT \\n`\"\n | TICK_IDENT `define | WHITESPACE   | IDENT G | L_PAREN ( | IDENT b | R_PAREN ) | "
       "WHITESPACE   | ESCAPED_IDENT \\f | WHITESPACE \n | IDENT w"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dump(c.in), c.out) << c.in;
    expect_covers(c.in);
  }
}

TEST(Lexer, RandomBytesAreCoveredExactly) {
  std::mt19937 rng(1800);
  // Bias towards bytes that start tokens, so longer tokens come up too.
  const std::string alphabet = "ab1_$'\"`\\/*\n\r\t :+-#<>=|&.eEsxz{}()[]\x80\xc3\xa9\x01";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 64, ' ');
    for (char& c : text) c = rng() % 4 == 0 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
    expect_covers(text);
  }
}

TEST(Lexer, ListIsHeldAtItsSize) {
  // A file's tokens are held while it is in work, a header's for the run:
  // dense or sparse, a large list keeps no more than an eighth of it spare.
  const std::string dense(30000, '+');  // a token a byte
  const std::string words = [] {
    std::string s;
    for (int k = 0; k < 3000; ++k) s += "ab cd ";  // about a token per two bytes
    return s;
  }();
  const std::string comments = [] {
    std::string s;
    for (int k = 0; k < 3000; ++k) s += "// a long comment, two tokens a line\n";
    return s;
  }();
  for (const std::string& text : {dense, words, comments, std::string()}) {
    const auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
    EXPECT_LE(tokens.capacity() - tokens.size(), tokens.size() / 8) << text.substr(0, 20);
  }
}
