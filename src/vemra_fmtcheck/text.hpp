// One side of a check, input or output: the text parsed as written, its
// significant tokens (every token but white space, comments included) with
// their lines and display columns, and its lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmtcheck::text {

using vemra_syntax::SyntaxKind;
using Node = vemra_syntax::tree::SyntaxNode;

inline constexpr uint32_t NONE = UINT32_MAX;

struct Tok {
  SyntaxKind kind = SyntaxKind::EOF_;
  uint32_t start = 0, end = 0;  // bytes
  uint32_t line = 0;            // 0-based line of its first byte
  uint32_t last_line = 0;       // line of its last byte (block comments span lines)
  uint32_t col = 0;             // display column of its first byte, a tab to the next multiple of 8
  uint32_t end_col = 0;         // display column after its last byte, on `last_line`
  uint32_t gap = 0;    // display columns of blank before it: from the previous token of its line, or the indentation
  bool first = false;  // the first significant token of its line
  bool tab = false;    // a tab stands on its line before it
  Node parent;

  bool comment() const { return kind == SyntaxKind::LINE_COMMENT || kind == SyntaxKind::BLOCK_COMMENT; }
};

struct Line {
  uint32_t start = 0, end = 0;   // bytes, the line end left out
  uint32_t first = 0, last = 0;  // the tokens starting on the line: [first, last)
  uint32_t width = 0;            // characters, a tab counting one (as the formatter counts)
  bool covered = false;          // inside a token that started on an earlier line

  bool empty() const { return first == last; }
};

class Text {
 public:
  explicit Text(std::string_view text);
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  std::string_view text() const { return text_; }
  Node root() const { return parsed_->root(); }
  const std::vector<Tok>& toks() const { return toks_; }
  const std::vector<Line>& lines() const { return lines_; }
  const Tok& tok(uint32_t i) const { return toks_[i]; }
  const Line& line(uint32_t l) const { return lines_[l]; }

  // The significant tokens of a node: [first, last), empty when it has none.
  std::pair<uint32_t, uint32_t> span(const Node& n) const;
  // The same without the comments at either end.
  std::pair<uint32_t, uint32_t> code_span(const Node& n) const;
  // The index of the token that starts at byte `offset`; NONE when none does.
  uint32_t index_at(uint32_t offset) const;
  // The first and the last token starting on a line that is not a comment;
  // NONE when the line holds only comments or nothing.
  uint32_t first_code(uint32_t line) const;
  uint32_t last_code(uint32_t line) const;

 private:
  std::unique_ptr<vemra_preproc::session::Session> session_;
  std::unique_ptr<vemra_parse::Parsed> parsed_;
  std::string_view text_;
  std::vector<Tok> toks_;
  std::vector<Line> lines_;
};

}  // namespace vemra_fmtcheck::text
