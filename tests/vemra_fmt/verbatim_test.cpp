#include "vemra_fmt/verbatim.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "docs.hpp"
#include "parsed.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/transparency.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_syntax/lexer.hpp"

using vemra_fmt::verbatim::Cut;
using vemra_fmt::verbatim::verbatim;
using vemra_syntax::SyntaxKind;
using namespace docs;

namespace {

// A snippet with the node marked «like this», and "¦" where the limit for
// trailing comments lies (0 without one). The marks are taken out; the tokens
// that start between « and » form one VERBATIM node of a SOURCE_FILE.
struct Snippet {
  std::string text;
  uint32_t open = 0, close = 0, limit = 0;
  vemra_syntax::tree::Tree tree;

  explicit Snippet(std::string_view marked) {
    auto take = [&](std::string_view mark) -> std::optional<uint32_t> {
      size_t at = text.find(mark);
      if (at == std::string::npos) return std::nullopt;
      text.erase(at, mark.size());
      return static_cast<uint32_t>(at);
    };
    text = marked;
    // Each mark's offset counts the text without the marks before it.
    open = *take("«");
    close = *take("»");
    if (auto l = take("¦")) limit = *l;
    auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
    vemra_syntax::tree::Builder b;
    b.start_node(SyntaxKind::SOURCE_FILE);
    bool inside = false;
    for (const auto& t : tokens) {
      if (t.kind == SyntaxKind::EOF_) break;
      if (!inside && t.start >= open && t.start < close) b.start_node(SyntaxKind::VERBATIM), inside = true;
      if (inside && t.start >= close) b.finish_node(), inside = false;
      b.token(t.kind, std::string_view(text).substr(t.start, t.end - t.start));
    }
    if (inside) b.finish_node();
    b.finish_node();
    tree = b.finish();
  }

  vemra_syntax::tree::SyntaxNode node() const {
    for (auto e : tree.root().preorder())
      if (e.enter() && e.item.kind() == SyntaxKind::VERBATIM) return e.item;
    ADD_FAILURE() << "no marked node in " << text;
    return tree.root();
  }
};

// The block, one source line per line: later lines tagged with their
// indentation or as raw; then where it starts, the lines whose backslashes
// line up, and what it took in past the marked node.
std::string describe(const std::optional<Cut>& cut, const Snippet& s) {
  if (!cut) return "nothing";
  const vemra_fmt::doc::Verbatim& v = cut->verbatim;
  std::string out = v.first;
  for (const VerbatimLine& l : v.lines)
    out += l.kind == VerbatimLine::Kind::Raw ? fmt::format("\n[raw]{}", l.text)
                                             : fmt::format("\n[{}]{}", l.indent, l.text);
  out += fmt::format("\n@{} indent {}", v.column, v.indent);
  if (!v.backslashes.empty()) out += fmt::format(" backslashes {}", fmt::join(v.backslashes, " "));
  if (cut->range.end > s.close) out += fmt::format(" takes «{}»", s.text.substr(s.close, cut->range.end - s.close));
  return out;
}

struct CutCase {
  const char* name;
  const char* snippet;
  const char* want;
};

}  // namespace

TEST(Verbatim, Cut) {
  const CutCase cases[] = {
      {"only comments", "x «// a\n/* b */» y", "nothing"},
      {"mid-line", "x = 1; «y = 2;»", "y = 2;\n@7 indent 0"},
      {"starts a line", "x;\n  «y = 2;»", "y = 2;\n@2 indent 2"},
      {"mid-line after indentation", "  x = «y;»", "y;\n@6 indent 2"},
      {"a tab and two spaces", "\t  «y»", "y\n@10 indent 10"},
      {"leading comments are left out", "«/* a */ x;»", "x;\n@8 indent 0"},
      {"trailing spaces go, empty lines stay", "«a   \n\n\t  b»  \n", "a\n[0]\n[10]b\n@0 indent 0"},
      {"a define of four lines", "«`define M(a) \\\n  x = a; \\\n  y = a;\\\n  z = a;»\n",
       "`define M(a)\\\n[raw]  x = a;\\\n[raw]  y = a;\\\n[raw]  z = a;\n@0 indent 0 backslashes 0 "
       "1 2"},
      {"a continuation in a macro string", "«`define M `\"a \\\n b`\" \\\n c»",
       "`define M `\"a \\\n[raw] b`\" \\\n[raw] c\n@0 indent 0"},
      {"a continuation after a line comment", "«`define M a // x \\\n b \\\n c»",
       "`define M a // x \\\n[raw] b \\\n[raw] c\n@0 indent 0"},
      {"a continuation after a token paste", "«`define M(a) a`` \\\n b \\\n c»",
       "`define M(a) a`` \\\n[raw] b \\\n[raw] c\n@0 indent 0"},
      {"two defines apart", "«`define A a \\\n b\n`define B `\"x \\\n y`\"»",
       "`define A a\\\n[raw] b\n[0]`define B `\"x \\\n[raw] y`\"\n@0 indent 0 backslashes 0"},
      {"a block comment's later lines are re-indented with it", "«x /* a\n   b\n   c */ y»",
       "x /* a\n[3]b\n[3]c */ y\n@0 indent 0"},
      {"a block comment whose line ends are not the file's stays raw", "«x\n /* a\r\n b */ y»",
       "x\n[1]/* a\r\n[raw] b */ y\n@0 indent 0"},
      {"carriage returns", "«a\r\n  b /* c\r\n d */ e»", "a\n[2]b /* c\n[1]d */ e\n@0 indent 0"},
      {"a trailing comment within the limit", "«`define A 1» // c¦\nx", "`define A 1 // c\n@0 indent 0 takes « // c»"},
      {"a trailing comment past the limit", "«`define A 1» // c\nx", "`define A 1\n@0 indent 0"},
      {"comments one after another", "«x;» /* a */ // b¦\ny", "x; /* a */ // b\n@0 indent 0 takes « /* a */ // b»"},
      {"a comment glued to code must end by the limit", "«x;»/* a */¦ // b\ny",
       "x;/* a */\n@0 indent 0 takes «/* a */»"},
      {"a line break ends the extension", "«x;»\n// c¦", "x;\n@0 indent 0"},
      {"after a closing continuation no limit holds", "«`define A \\\n» // c",
       "`define A\\\n[raw] // c\n@0 indent 0 backslashes 0 takes « // c»"},
  };
  for (const CutCase& c : cases) {
    Snippet s(c.snippet);
    EXPECT_EQ(describe(verbatim(s.node(), s.text, s.limit), s), c.want) << c.name;
  }
}

TEST(Verbatim, ParsedModule) {
  vemra_preproc::session::Session session;
  auto id = session.add("m.sv", "// head\nmodule m;\n  always @(posedge clk)\n\tx <= y; // z\nendmodule\n");
  vemra_parse::Parsed parsed = vemra_parse::parse(session, id, {});
  std::optional<vemra_syntax::tree::SyntaxNode> module;
  for (auto e : parsed.root().preorder())
    if (e.enter() && e.item.kind() == SyntaxKind::MODULE_DECL) module = e.item;
  ASSERT_TRUE(module);
  std::optional<Cut> cut = verbatim(*module, session.input(id).text(), 0);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->verbatim,
            (Verbatim{"module m;",
                      {VerbatimLine::indented("always @(posedge clk)", 2), VerbatimLine::indented("x <= y; // z", 8),
                       VerbatimLine::indented("endmodule", 0)},
                      {},
                      0,
                      0}));
  EXPECT_EQ(cut->range.start, 8u);
}

// A block printed where it lands keeps every token, and a define's
// backslashes move only where the check lets them.
TEST(Verbatim, PrintedBlocksPassTheCheck) {
  const struct {
    const char* name;
    const char* snippet;
    const char* want;
  } cases[] = {
      {"backslashes lined up", "«`define M(a) \\\n  x = a;\\\n  yyyy = a; \\\n  z»\n",
       "  `define M(a) \\\n  x = a;       \\\n  yyyy = a;    \\\n  z\n"},
      {"padded backslashes line up one column after the widest line, whatever their padding",
       "«`define M(a)    \\\n  x = a;       \\\n  z»\n", "  `define M(a) \\\n  x = a;       \\\n  z\n"},
      {"a tab before a backslash", "«`define M(a)\t\\\n\tx = a; \\\n  z»\n", "  `define M(a) \\\n\tx = a; \\\n  z\n"},
      {"a paste before a backslash", "«`define M(a) a`` \\\n  yyyyyyyyyyyyyyyyyyyy \\\n  z»\n",
       "  `define M(a) a`` \\\n  yyyyyyyyyyyyyyyyyyyy \\\n  z\n"},
      {"a body re-indented", "«module m;\n    x;\n  y;\nendmodule»\n", "  module m;\n      x;\n    y;\n  endmodule\n"},
      {"a comment block moves with its item", "«x; /* a\n      b */\n  y;»\n", "  x; /* a\n        b */\n    y;\n"},
  };
  for (const auto& c : cases) {
    Snippet s(c.snippet);
    std::optional<Cut> cut = verbatim(s.node(), s.text, s.limit);
    ASSERT_TRUE(cut) << c.name;
    std::string printed = print(indent(cat(hard(), Doc::verbatim(std::move(cut->verbatim)))));
    EXPECT_EQ(printed, c.want) << c.name;
    auto refusal = vemra_fmt::transparency::check(s.text, printed);
    EXPECT_FALSE(refusal) << c.name << ": " << fmt::format("{}", *refusal);
  }
}

// Where offsets lie on their lines: display columns (tabs to multiples of
// 8), characters and the line's indentation, measured forwards, across line
// feeds and backwards alike.
TEST(Verbatim, LinePlaces) {
  const std::string text = "\t  a\xC3\xA9 b\n    c\td\n\ne";
  struct Case {
    uint32_t offset;
    uint64_t display, chars, indent;
  };
  const Case cases[] = {
      {3, 10, 3, 10},  // a, after a tab and two spaces
      {7, 13, 6, 10},  // b, after a two-byte character
      {13, 4, 4, 4},   // c, on the next line
      {15, 8, 6, 4},   // d, after a tab
      {3, 10, 3, 10},  // a again, backwards
      {18, 0, 0, 0},   // e, past an empty line
  };
  vemra_fmt::width::Lines lines(text);
  for (const Case& c : cases) {
    const vemra_fmt::width::Lines::Place p = lines.at(c.offset);
    EXPECT_EQ(p.display, c.display) << c.offset;
    EXPECT_EQ(p.chars, c.chars) << c.offset;
    EXPECT_EQ(p.indent, c.indent) << c.offset;
  }
}

// A layout that cuts many nodes of one long line reads that line once.
TEST(Verbatim, OneLongLineIsReadOnce) {
  std::string text = "module m;\n ";
  for (int i = 0; i < 5000; ++i) text += " assert property (@(posedge clk) a |-> b);";
  text += "\nendmodule\n";
  vemra_fmt::width::Lines lines(text);
  for (size_t at = text.find("assert"); at != std::string::npos; at = text.find("assert", at + 1))
    lines.at(static_cast<uint32_t>(at));
  EXPECT_LE(lines.scanned(), text.size());

  // The layout of the file, whose assertions are kept as written.
  const fixture::Parsed p(text);
  vemra_fmt::doc::Arena arena;
  vemra_fmt::rules::Writer w(vemra_fmt::comments::Comments::of(p.root(), p.text()), p.text());
  vemra_fmt::doc::Doc d = w.items(vemra_fmt::rules::significant_children(p.root()));
  EXPECT_LE(w.lines.scanned(), 2 * text.size());
}

// Lists on one long line read it forward: the place of each entry is read
// before its own lists are.
TEST(Verbatim, OneLongLineOfListsIsReadOnce) {
  std::string text = "module m;\n  initial begin";
  for (int i = 0; i < 2000; ++i) text += " x = f(a, g(b, {c, d}), e);";
  text += "\n  end\nendmodule\n";
  const fixture::Parsed p(text);
  vemra_fmt::doc::Arena arena;
  vemra_fmt::rules::Writer w(vemra_fmt::comments::Comments::of(p.root(), p.text()), p.text());
  vemra_fmt::doc::Doc d = w.items(vemra_fmt::rules::significant_children(p.root()));
  EXPECT_LE(w.lines.scanned(), 2 * text.size());
}
