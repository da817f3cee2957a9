/*
 * Test support for the grammar tables. run parses a file through a preprocessor session and the
 * library's parse, then prints the tree. direct runs one rule over raw lexer tokens and rebuilds
 * its own tree from the resolved events, with no depth limit. within, statement and items cut the
 * wrapper that a snippet's context puts around the tree. check and check_clean loop over a table
 * and mark failures with the table's line.
 */
#include "harness.hpp"

#include <gtest/gtest.h>

#include "support/tree_notation.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_parse/raw.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/lexer.hpp"

namespace vemra_parse::harness {

using K = vemra_syntax::SyntaxKind;
using vemra_test::notation::print;

namespace {

// The part of `tree` between `head` and `tail`, or the whole tree.
std::string strip(const std::string& tree, const std::string& head, const std::string& tail) {
  // The size test stops head and tail from overlapping: for the tree "ab", head "ab" and tail "b"
  // both match, but the length left would be -1. Any mismatch returns the whole tree, so the
  // failure shows it.
  if (tree.size() < head.size() + tail.size() || !tree.starts_with(head) || !tree.ends_with(tail)) return tree;
  return tree.substr(head.size(), tree.size() - head.size() - tail.size());
}

}  // namespace

Result run(const std::string& text) {
  vemra_preproc::session::Session session;
  // Each call uses a fresh session and adds the snippet as "t.sv", so no state is carried from one
  // row to the next.
  Parsed parsed = parse(session, session.add("t.sv", text), {});
  return {print(parsed.root()), std::move(parsed.diagnostics)};
}

Result direct(const std::string& text, const std::function<void(Parser&)>& rule, ParseContext::Tag tag) {
  auto tokens = vemra_syntax::lexer::Lexer(text).tokenize();
  vemra_preproc::tokens::Input input(text, tokens, vemra_text::span::SourceId{0});
  Parser p(source::seeded(input, {}));
  // The tag is set before the rule runs, so the rule sees it from its first token.
  p.context.tag = tag;
  Marker root = p.start();
  rule(p);
  // The root is the only marker that should still be open; any more means the rule left one
  // unfinished.
  EXPECT_EQ(p.open(), 1u) << "a marker left open: " << text;
  while (!p.at_end() && !p.at(K::EOF_)) p.bump();
  p.complete(std::move(root), K::SOURCE_FILE);
  Result d;
  d.diagnostics = p.events.take_diagnostics();
  // The events as a tree of the grammar tokens. Not the parser's tree
  // builder: that one stops at 2048 levels, and these tables show how deep
  // the rule itself nests.
  vemra_syntax::tree::Builder b;
  // next walks the lexer tokens in step with the Token events, skipping trivia, so each Token
  // event takes the text of the next non-trivia token in order.
  size_t next = 0;
  for (const event::Event& e : std::move(p.events).resolve()) {
    switch (e.tag) {
      case event::Event::Tag::Start: b.start_node(e.kind); break;
      case event::Event::Tag::Finish: b.finish_node(); break;
      case event::Event::Tag::Tombstone: break;
      case event::Event::Tag::Token: {
        while (vemra_syntax::kind::is_trivia(tokens[next].kind)) ++next;
        const auto& t = tokens[next++];
        b.token(e.kind, std::string_view(text).substr(t.start, t.end - t.start));
        break;
      }
    }
  }
  // The rule's nodes and the tokens left after them, without the root.
  std::string out = print(b.finish().root());
  // 13 is the length of "(SOURCE_FILE " and 14 adds the closing paren, so "(SOURCE_FILE (X a) b)"
  // gives "(X a) b". An empty rule prints "(SOURCE_FILE)", which is 13 characters and gives "".
  d.tree = out.size() > 14 ? out.substr(13, out.size() - 14) : std::string();
  return d;
}

std::string within(const std::string& text, const std::string& head, const std::string& tail) {
  // This goes through tree, so diagnostics are dropped here and only the shape is compared.
  return strip(tree(text), head, tail);
}

std::string within_clean(const std::string& text, const std::string& head, const std::string& tail) {
  Result r = run(text);
  if (!r.diagnostics.empty()) return "diagnostics: " + r.tree;
  return strip(r.tree, head, tail);
}

std::string statement(const std::string& text) {
  // The head ends inside PROCEDURAL_BLOCK, so the result is the statement's own node(s).
  return within("initial " + text, "(SOURCE_FILE (PROCEDURAL_BLOCK initial ", "))");
}

std::string items(const std::string& text) { return within(text, "(SOURCE_FILE ", ")"); }

void check(std::span<const Case> cases, const std::function<std::string(const std::string&)>& shown,
           std::source_location from) {
  // from is the caller's default argument, so the trace names the table, not this file.
  testing::ScopedTrace trace(from.file_name(), static_cast<int>(from.line()), "table");
  for (const Case& c : cases) EXPECT_EQ(shown(c.in), c.tree) << c.in;
}

void check_clean(std::span<const Case> cases, const std::function<Result(const std::string&)>& parse,
                 std::source_location from) {
  testing::ScopedTrace trace(from.file_name(), static_cast<int>(from.line()), "table");
  for (const Case& c : cases) {
    // The tree and the emptiness of the diagnostics are checked on their own, so a row can fail on
    // either or both.
    Result r = parse(c.in);
    EXPECT_EQ(r.tree, c.tree) << c.in;
    EXPECT_TRUE(r.diagnostics.empty()) << c.in;
  }
}

}  // namespace vemra_parse::harness
