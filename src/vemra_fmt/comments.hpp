// Where every comment of a file comes out. Comments are trivia the grammar
// never sees, so before any layout the table collects them all, measures the
// line breaks around each and attaches each once: before a node, after a
// node, after a token, at the end of the file, or inside a directive line
// that is printed as written (never taken on its own). The layout rules take
// a node's or token's comments when they place it; `take` turns them into a
// document that carries the author's line breaks before each and a comment
// trailing code as a cell of the last alignment column. A comment on a line
// of its own takes the indentation of the code around it, wherever its
// author put it. A comment nobody takes is missing from the output, which
// the transparency check then refuses.
//
// Attachments are keyed by a node's or token's place in the tree, never by
// its green node: equal subtrees at two places have comments of their own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vemra_fmt/doc.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmt::comments {

using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;

enum class Place : uint8_t {
  Before,      // printed before `node`
  After,       // printed after `node`
  AfterToken,  // printed after `anchor`
  End,         // printed at the end of the file
  Directive,   // part of a directive line or define body printed as written
};

struct Comment {
  Place place = Place::End;
  SyntaxNode node;     // Before, After
  SyntaxToken anchor;  // AfterToken
  SyntaxToken token;   // the LINE_COMMENT or BLOCK_COMMENT
  // Line feeds from the end of the code or comment before it (the start of
  // the text for a file's first comment), and to the next comment of its run
  // or the code after the run (the end of the text); 0 when glued.
  uint64_t before = 0;
  uint64_t after = 0;
  uint32_t column = 0;  // characters from its line's start
  bool glued = false;   // a block comment printed right against ) ] or }
  bool opens = false;   // a block comment right after ( [ { or '{: no space before it
};

// Half-open indexes into `Comments::comments`.
struct Range {
  uint32_t first = 0;
  uint32_t end = 0;
  bool empty() const { return first == end; }
  friend bool operator==(const Range&, const Range&) = default;
};

// A comment as collected, before it is placed.
struct Pending {
  SyntaxToken token;
  uint64_t before = 0;
};

// The line breaks in the white space right before `offset` of `text`, the
// one that ends a token ending its line (a line continuation) included: 0,
// 1, or 2 for an empty line or more.
uint8_t breaks_before(std::string_view text, uint32_t offset);

class Comments {
 public:
  // Every comment of the tree over `text` (the whole file), placed. One
  // walk over the tokens.
  static Comments of(const SyntaxNode& root, std::string_view text);

  std::optional<Range> before(const SyntaxNode& node) const {
    return marked(node.place(), BEFORE) ? find(before_, node_key(node)) : std::nullopt;
  }
  std::optional<Range> after(const SyntaxNode& node) const {
    return marked(node.place(), AFTER) ? find(after_, node_key(node)) : std::nullopt;
  }
  std::optional<Range> after_token(const SyntaxToken& token) const {
    return marked(token.parent().place(), IN_TOKENS) ? find(after_token_, token_key(token)) : std::nullopt;
  }
  Range end() const { return end_; }

  // The comments of the range as one document; nothing for none.
  doc::Doc take(std::optional<Range> range) const;

  std::span<const Comment> all() const { return comments_; }

  // The author's line breaks before `c` (at most 2), as the printer reads them.
  uint8_t breaks_before(const Comment& c) const { return comments::breaks_before(text_, c.token.range().start); }

 private:
  using Map = std::unordered_map<uint64_t, Range>;

  // Per node place, which maps hold an entry for it (or, for IN_TOKENS, for
  // one of its tokens): most nodes and tokens have no comments, and this
  // answers them without a probe.
  enum : uint8_t { BEFORE = 1, AFTER = 2, IN_TOKENS = 4 };
  bool marked(uint32_t place, uint8_t what) const { return place < marks_.size() && (marks_[place] & what); }
  void mark(uint32_t place, uint8_t what) {
    if (place >= marks_.size()) marks_.resize(place + 1);
    marks_[place] |= what;
  }

  static uint64_t node_key(const SyntaxNode& n) { return n.place(); }
  static uint64_t token_key(const SyntaxToken& t) { return (uint64_t{t.parent().place()} << 32) | t.index(); }
  static std::optional<Range> find(const Map& m, uint64_t key) {
    if (m.empty()) return std::nullopt;
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }

  // A block comment over several lines as a block whose later lines keep
  // their place relative to its first, where its line ends are the
  // printer's; else as it stands.
  doc::Doc body(const Comment& c) const;

  std::string_view text_;
  bool crlf_ = false;  // the printer ends lines with a carriage return too
  std::vector<Comment> comments_;
  Map before_, after_, after_token_;
  std::vector<uint8_t> marks_;
  Range end_;
};

// Places one run (the comments between two boundary tokens, each with its
// `before` count) and appends them to `out`. `previous` and `next` are the
// boundary tokens around the run; none at the start or end of the file.
void place(std::vector<Comment>& out, std::string_view text, std::span<const Pending> run,
           const std::optional<SyntaxToken>& previous, const std::optional<SyntaxToken>& next);

// The highest ancestor of `start` (itself included) below the root that
// does not contain `other`'s text; none when `start` is absent, is the root
// or already contains it.
std::optional<SyntaxNode> largest(const std::optional<SyntaxNode>& start, const std::optional<SyntaxToken>& other);

// The DIRECTIVE around `token` when that directive runs to the end of its
// line (define, timescale, default_nettype, unconnected_drive,
// nounconnected_drive, line, begin_keywords, pragma) and the token does not
// stand before its keyword; none otherwise.
std::optional<SyntaxNode> line_directive(const SyntaxToken& token);

}  // namespace vemra_fmt::comments
