/*
 * Builds the token and line tables for one side of a check. It parses the text in its own session
 * and collects every token but white space in tree order. It then walks the bytes once to give
 * each token its line, display column, gap and end, and each line its token range and width. Every
 * lookup binary-searches toks_ by start offset, so it relies on the tokens lying in byte order.
 */
#include "vemra_fmtcheck/text.hpp"

#include <algorithm>

#include "vemra_text/utf8.hpp"

namespace vemra_fmtcheck::text {

Text::Text(std::string_view text) : session_(std::make_unique<vemra_preproc::session::Session>()) {
  const vemra_text::span::SourceId id = session_->add("in.sv", std::string(text));
  parsed_ = std::make_unique<vemra_parse::Parsed>(vemra_parse::parse(*session_, id, {}));
  text_ = session_->origins.text(id);
  root().each_entered([](const Node&) {},
                      [&](const vemra_syntax::tree::SyntaxToken& t) {
                        if (t.kind() == SyntaxKind::WHITESPACE) return;
                        Tok k;
                        k.kind = t.kind();
                        k.start = t.offset();
                        k.end = t.offset() + t.text_len();
                        k.parent = t.parent();
                        toks_.push_back(k);
                      });

  // One pass over the bytes gives every token its line and columns, and
  // every line its extent and width.
  uint32_t line = 0, col = 0, width = 0;
  bool tab = false;
  size_t next_start = 0, next_end = 0;
  auto start_line = [&](uint32_t at) {
    Line l;
    l.start = at;
    l.first = l.last = static_cast<uint32_t>(next_start);
    lines_.push_back(l);
  };
  auto end_line = [&](uint32_t at) {
    const bool cr = at > lines_.back().start && text_[at - 1] == '\r';
    lines_.back().end = cr ? at - 1 : at;
    lines_.back().width = cr ? width - 1 : width;
  };
  start_line(0);
  const auto size = static_cast<uint32_t>(text_.size());
  for (uint32_t p = 0;; ++p) {
    // Several tokens can start at one byte when some are empty, so all of them take the column
    // reached before that byte is read.
    while (next_start < toks_.size() && toks_[next_start].start == p) {
      Tok& k = toks_[next_start];
      k.line = line;
      k.col = col;
      k.tab = tab;
      const Tok* prev = next_start > 0 ? &toks_[next_start - 1] : nullptr;
      // A block comment that ends on this line leaves prev->last_line equal to line, so the token
      // after it is not first.
      k.first = prev == nullptr || prev->last_line < line;
      // Example: prev ends at column 5 and this token starts at 8, giving gap 3; std::min keeps
      // the subtraction from going below zero.
      k.gap = k.first ? col : col - std::min(col, prev->end_col);
      k.last_line = line;
      k.end_col = col;
      ++next_start;
      lines_.back().last = static_cast<uint32_t>(next_start);
    }
    if (p == size) {
      end_line(p);
      break;
    }
    const char c = text_[p];
    if (c == '\n') {
      end_line(p);
    } else if (c == '\t') {
      // Example: column 3 goes to 8 and column 8 goes to 16, while width counts the tab as one.
      col = (col / 8 + 1) * 8;
      ++width;
      tab = true;
    } else if (vemra_text::utf8::is_boundary(text_, p)) {
      ++col;
      ++width;
    }
    while (next_end < next_start && toks_[next_end].end <= p + 1) {
      // A token ends once its last byte is read, so end_col lies past that byte; empty tokens keep
      // the values set when they started.
      if (toks_[next_end].end > toks_[next_end].start) {
        toks_[next_end].last_line = line;
        toks_[next_end].end_col = col;
      }
      ++next_end;
    }
    if (c == '\n') {
      ++line;
      col = width = 0;
      tab = false;
      start_line(p + 1);
    }
  }
  // A final line end leaves no line behind it.
  if (lines_.size() > 1 && lines_.back().start == size) lines_.pop_back();
  // Lines inside a token that spans lines, such as a block comment, get marked covered.
  for (const Tok& k : toks_)
    for (uint32_t l = k.line + 1; l <= k.last_line && l < lines_.size(); ++l) lines_[l].covered = true;
}

std::pair<uint32_t, uint32_t> Text::span(const Node& n) const {
  const vemra_syntax::tree::TextRange r = n.range();
  auto by_start = [](const Tok& t, uint32_t at) { return t.start < at; };
  // Tokens whose start lies in [r.start, r.end) belong to the node.
  auto first = std::lower_bound(toks_.begin(), toks_.end(), r.start, by_start);
  auto last = std::lower_bound(first, toks_.end(), r.end, by_start);
  return {static_cast<uint32_t>(first - toks_.begin()), static_cast<uint32_t>(last - toks_.begin())};
}

std::pair<uint32_t, uint32_t> Text::code_span(const Node& n) const {
  auto [first, last] = span(n);
  while (first < last && toks_[first].comment()) ++first;
  while (last > first && toks_[last - 1].comment()) --last;
  return {first, last};
}

uint32_t Text::index_at(uint32_t offset) const {
  auto it =
      std::lower_bound(toks_.begin(), toks_.end(), offset, [](const Tok& t, uint32_t at) { return t.start < at; });
  if (it == toks_.end() || it->start != offset) return NONE;
  return static_cast<uint32_t>(it - toks_.begin());
}

uint32_t Text::first_code(uint32_t line) const {
  const Line& l = lines_[line];
  for (uint32_t i = l.first; i < l.last; ++i)
    if (!toks_[i].comment()) return i;
  return NONE;
}

uint32_t Text::last_code(uint32_t line) const {
  const Line& l = lines_[line];
  // i runs one past the index, so the unsigned count stops at l.first without wrapping.
  for (uint32_t i = l.last; i > l.first; --i)
    if (!toks_[i - 1].comment()) return i - 1;
  return NONE;
}

}  // namespace vemra_fmtcheck::text
