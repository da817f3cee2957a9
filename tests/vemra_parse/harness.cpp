#include "harness.hpp"

#include <gtest/gtest.h>

#include "vemra_parse/grammar.hpp"
#include "vemra_parse/raw.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/lexer.hpp"

namespace vemra_parse::harness {

using K = vemra_syntax::SyntaxKind;

namespace {

// "(KIND tok tok (KIND ...))" of resolved events: the texts of the grammar
// tokens, which are the tokens the events take, in order.
std::string render(const std::string& text, const std::vector<vemra_syntax::lexer::Token>& tokens,
                   const std::vector<event::Event>& events) {
  std::vector<uint32_t> grammar;
  for (uint32_t i = 0; i < tokens.size(); ++i)
    if (!vemra_syntax::kind::is_trivia(tokens[i].kind)) grammar.push_back(i);
  size_t next = 0;
  std::string out;
  for (const event::Event& e : events) {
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
  return out;
}

// The part of `tree` between `head` and `tail`, or the whole tree.
std::string strip(const std::string& tree, const std::string& head, const std::string& tail) {
  if (tree.size() < head.size() + tail.size() || !tree.starts_with(head) || !tree.ends_with(tail))
    return tree;
  return tree.substr(head.size(), tree.size() - head.size() - tail.size());
}

}  // namespace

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
  r.tree = render(text, tokens, std::move(p.events).resolve());
  return r;
}

Result direct(const std::string& text, const std::function<void(Parser&)>& rule,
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
  Result d;
  d.diagnostics = p.events.take_diagnostics();
  std::string out = render(text, tokens, std::move(p.events).resolve());
  // Drop the root: "(SOURCE_FILE " ... ")".
  d.tree = out.size() > 14 ? out.substr(13, out.size() - 14) : std::string();
  return d;
}

std::string within(const std::string& text, const std::string& head, const std::string& tail) {
  return strip(tree(text), head, tail);
}

std::string within_clean(const std::string& text, const std::string& head,
                         const std::string& tail) {
  Result r = run(text);
  if (!r.diagnostics.empty()) return "diagnostics: " + r.tree;
  return strip(r.tree, head, tail);
}

std::string statement(const std::string& text) {
  return within("initial " + text, "(SOURCE_FILE (PROCEDURAL_BLOCK initial ", "))");
}

std::string items(const std::string& text) { return within(text, "(SOURCE_FILE ", ")"); }

void check(std::span<const Case> cases,
           const std::function<std::string(const std::string&)>& shown,
           std::source_location from) {
  testing::ScopedTrace trace(from.file_name(), static_cast<int>(from.line()), "table");
  for (const Case& c : cases) EXPECT_EQ(shown(c.in), c.tree) << c.in;
}

void check_clean(std::span<const Case> cases,
                 const std::function<Result(const std::string&)>& parse,
                 std::source_location from) {
  testing::ScopedTrace trace(from.file_name(), static_cast<int>(from.line()), "table");
  for (const Case& c : cases) {
    Result r = parse(c.in);
    EXPECT_EQ(r.tree, c.tree) << c.in;
    EXPECT_TRUE(r.diagnostics.empty()) << c.in;
  }
}

}  // namespace vemra_parse::harness
