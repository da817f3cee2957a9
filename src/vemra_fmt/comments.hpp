// Where every comment of a file comes out. Comments are trivia the grammar
// never sees, so before any layout the table collects them all, measures the
// line breaks around each and attaches each once: before a node, after a
// node, after a token, at the end of the file, or inside a directive line
// that is printed as written (never taken on its own). The layout rules take
// a node's or token's comments when they place it; `take` turns them into a
// document with their line breaks, a comment trailing code as a cell of the
// last alignment column, and a column of line comments continuing a trailing
// one as one block. A comment nobody takes is missing from the output, which
// the transparency check then refuses.
//
// Attachments are keyed by a node's or token's place in the tree, never by
// its green node: equal subtrees at two places have comments of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_syntax/kind.hpp"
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
  uint32_t column = 0;   // characters from its line's start
  uint32_t display = 0;  // its display column (a tab to the next multiple of 8)
  uint32_t line = 0;     // offset of the start of the line it starts on
  bool glued = false;    // a block comment printed right against ) ] or }
  bool joined = false;   // a line comment printed in one block with the one before
  // A line comment on a line of its own that heads the column of the line
  // comments trailing code below it: it and the comment lines right below
  // it stand, as written, at the display column of the comment trailing
  // the next line.
  bool heads = false;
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
  // Of the comments after `node`, the last ones that each stand on lines of
  // their own at `column` as written: they leave the node's
  // comments and come back as a range of their own, which the caller
  // places. Nothing where there are none.
  std::optional<Range> split_after(const SyntaxNode& node, uint32_t column);

  // The comments of the range as one document; nothing for none. Without
  // `lead`, the line breaks before the first comment are left to the caller.
  // With `ends_item`, the comments trail the end of an item
  // (`Doc::ends_item`, fitted where the line its author wrote one on fitted
  // the width given to `count_within`).
  doc::Doc take(std::optional<Range> range, bool lead = true, bool ends_item = false) const {
    // Most constructs have no comments: that answer costs no call.
    if (!range || range->empty()) return doc::Doc();
    return take_some(range, lead, ends_item, true);
  }
  // The comments of `range`, lines of their own, one level deeper than
  // what follows them on the next line.
  doc::Doc take_indented(Range range) const;

  std::span<const Comment> all() const { return comments_; }

  // The comments starting at these offsets (ascending) stand between two
  // groups of a table lined up as one: the empty lines around them part no
  // block of it.
  std::span<const uint32_t> blanks_within;

  // The comments starting at these offsets (ascending), where each stands
  // on lines of its own, print where they were written rather than at the
  // layout's indentation (there they fit the width, at the indentation they
  // would not), and so do the comment lines right above and below each in
  // its column, so that a block of them stays together.
  void stay_at(std::span<const uint32_t> starts);
  // The comments at file level (around the root's items and those of its
  // conditional regions) that stand at column 0 as written stay there: in a
  // file whose items are indented as a whole, the items move one level in
  // and the comments kept at the margin do not. After `stay_at`.
  void stay_at_margin();
  // The width that line comments trailing an item fitted as written
  // (`take`).
  void count_within(uint64_t width) { width_ = width; }
  // Whether the first comment of the range stays where it was written
  // (`stay_at`), at the start of a line of its own.
  bool stays(Range range) const;
  // Whether the file is written comma first: more of its commas at line
  // breaks start a line than end one. A list of ports, parameters or
  // arguments with no style of its own takes it.
  bool comma_first() const;
  // Whether printing the range breaks a line: one of its comments starts
  // or ends a line, so that what follows them starts a line of its own.
  bool break_line(std::optional<Range> range) const {
    if (!range) return false;
    for (uint32_t i = range->first; i < range->end; ++i)
      if (comments_[i].before || comments_[i].after ||
          comments_[i].token.kind() == vemra_syntax::SyntaxKind::LINE_COMMENT)
        return true;
    return false;
  }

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

  // Whether comment i, the first of a group whose last has `after` line
  // feeds after it, stays where it was written.
  bool stays_at(uint32_t i, uint64_t after) const;
  // Whether comment i, the first of a group trailing code, stands as
  // written at the display column of a comment on the line above or below
  // it that trails code or continues one that does.
  bool lined_as_written(uint32_t i, uint32_t j) const;
  // Whether comment b starts on the line after the one comment a ends on.
  bool neighbours(const Comment& a, const Comment& b) const;
  // `take`, leaving out the breaks after the last comment where `last_break`
  // is false.
  doc::Doc take_some(std::optional<Range> range, bool lead, bool ends_item, bool last_break) const;
  // A comment's text as a document: a block comment that spans lines as a
  // block whose later lines move with the first.
  doc::Doc body(const Comment& c) const;
  // The comments [i, j), the first and those joined to it, as one block.
  doc::Doc group(uint32_t i, uint32_t j) const;

  std::vector<Comment> comments_;
  std::string_view text_;
  bool crlf_ = false;                        // the printer ends lines with a carriage return too
  mutable std::optional<bool> comma_first_;  // read once asked
  Map before_, after_, after_token_;
  std::vector<uint8_t> marks_;
  Range end_;
  std::vector<uint32_t> stay_;
  uint64_t width_ = 0;  // none counts
};

// Places one run (the comments between two boundary tokens, each with its
// `before` count) and appends them to `out`. `previous` and `next` are the
// boundary tokens around the run; none at the start or end of the file.
// `lines`, when given, measures the comments' columns, resuming where its
// last measure ended.
void place(std::vector<Comment>& out, std::string_view text, std::span<const Pending> run,
           const std::optional<SyntaxToken>& previous, const std::optional<SyntaxToken>& next,
           width::Lines* lines = nullptr);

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
