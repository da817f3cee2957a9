// The fixture of the expression and declaration tables (no tests of its
// own): runs one grammar rule from the start of a snippet and dumps what it
// recorded, then the tokens it left, so a table shows both.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/raw.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/lexer.hpp"

namespace vemra_parse::fixture {

using K = vemra_syntax::SyntaxKind;

struct Dump {
  std::string tree;
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
};

// "(NODE tok ...) left left": the rule's nodes, then the texts of the tokens
// it did not take.
Dump direct(const std::string& text, const std::function<void(Parser&)>& rule,
            ParseContext::Tag tag) {
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  vemra_preproc::tokens::Input input(text, tokens, vemra_text::span::SourceId{0});
  Parser p(source::seeded(input, {}));
  p.context.tag = tag;
  Marker root = p.start();
  rule(p);
  EXPECT_EQ(p.open(), 1u) << "a marker left open: " << text;
  while (!p.at_end() && !p.at(K::EOF_)) p.bump();
  p.complete(std::move(root), K::SOURCE_FILE);
  Dump d;
  d.diagnostics = p.events.take_diagnostics();
  std::vector<uint32_t> grammar;
  for (uint32_t i = 0; i < tokens.size(); ++i)
    if (!vemra_syntax::kind::is_trivia(tokens[i].kind)) grammar.push_back(i);
  size_t next = 0;
  std::string out;
  for (const event::Event& e : std::move(p.events).resolve()) {
    switch (e.tag) {
      case event::Event::Tag::Start:
        if (!out.empty()) out += ' ';
        out += fmt::format("({}", e.kind);
        break;
      case event::Event::Tag::Token: {
        const auto& t = tokens[grammar[next++]];
        out += ' ';
        out += text.substr(t.start, t.end - t.start);
        break;
      }
      case event::Event::Tag::Finish: out += ')'; break;
      case event::Event::Tag::Tombstone: break;
    }
  }
  // Drop the root: "(SOURCE_FILE " ... ")".
  d.tree = out.size() > 14 ? out.substr(13, out.size() - 14) : std::string();
  return d;
}

}  // namespace vemra_parse::fixture
