#include "harness.hpp"

#include <gtest/gtest.h>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/raw.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/lexer.hpp"

namespace vemra_parse::harness {

using K = vemra_syntax::SyntaxKind;

Result run(const std::string& text) {
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  vemra_preproc::tokens::Input input(text, tokens, vemra_text::span::SourceId{0});
  Parser p(source::seeded(input, {}));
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
        if (!r.tree.empty()) r.tree += ' ';
        r.tree += fmt::format("({}", e.kind);
        break;
      case event::Event::Tag::Token: {
        const auto& t = tokens[grammar[next++]];
        r.tree += ' ';
        r.tree += text.substr(t.start, t.end - t.start);
        break;
      }
      case event::Event::Tag::Finish: r.tree += ')'; break;
      case event::Event::Tag::Tombstone: break;
    }
  }
  return r;
}

}  // namespace vemra_parse::harness
