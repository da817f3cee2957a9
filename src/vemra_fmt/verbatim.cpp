#include "vemra_fmt/verbatim.hpp"

#include <string>
#include <vector>

#include "vemra_fmt/width.hpp"

namespace vemra_fmt::verbatim {

namespace {

using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxToken;
using K = SyntaxKind;

bool significant(K k) { return !vemra_syntax::kind::is_trivia(k); }
bool has_lf(std::string_view s) { return s.find('\n') != std::string_view::npos; }

// Builds the lines of a block: the first line, then later lines that are
// re-indented or raw.
class Lines {
 public:
  enum class Kind : uint8_t { First, Indented, Raw };

  void append(std::string_view s) { text_ += s; }
  bool ends_with(char c) const { return !text_.empty() && text_.back() == c; }

  // Ends the line being built and starts an empty one of `kind`.
  void end(Kind kind, uint32_t indent) {
    if (kind_ == Kind::First) v_.first = std::move(text_);
    else if (kind_ == Kind::Indented) v_.lines.push_back(doc::VerbatimLine::indented(std::move(text_), indent_));
    else v_.lines.push_back(doc::VerbatimLine::raw(std::move(text_)));
    text_.clear();
    kind_ = kind;
    indent_ = indent;
  }

  // The index of the line being built: 0 for the first.
  uint64_t index() const { return kind_ == Kind::First ? 0 : v_.lines.size() + 1; }

  doc::Verbatim& finish() {
    end(Kind::First, 0);
    return v_;
  }

 private:
  doc::Verbatim v_;
  std::string text_;
  Kind kind_ = Kind::First;
  uint32_t indent_ = 0;
};

// The significant tokens of the node and what lies between them, then the
// comments that trail the last one on its line.
std::vector<SyntaxToken> kept(const SyntaxNode& node, uint32_t limit) {
  std::vector<SyntaxToken> out;
  std::optional<SyntaxToken> first = node.first_token(), last = node.last_token();
  if (!first) return out;
  size_t last_significant = 0;
  bool any = false;
  for (std::optional<SyntaxToken> t = first; t; t = t->next_token()) {
    if (any || significant(t->kind())) {
      if (significant(t->kind())) last_significant = out.size();
      any = true;
      out.push_back(*t);
    }
    if (*t == *last) break;
  }
  if (!any) return out;
  out.resize(last_significant + 1);

  // A token right after code or a taken comment must end by the limit.
  bool tested = out.back().kind() != K::LINE_CONTINUATION;
  std::optional<SyntaxToken> held;
  for (std::optional<SyntaxToken> t = out.back().next_token(); t; t = t->next_token()) {
    K k = t->kind();
    if (k == K::WHITESPACE) {
      if (has_lf(t->text()) || (tested && t->range().end > limit)) break;
      held = t;
      tested = false;
    } else if (k == K::LINE_COMMENT || k == K::BLOCK_COMMENT) {
      if (tested && t->range().end > limit) break;
      if (held) out.push_back(*held);
      held.reset();
      out.push_back(*t);
      tested = true;
    } else {
      break;
    }
  }
  return out;
}

// Where the directive whose backtick name is `t` ends, or 0 when `t` heads
// no directive node.
uint32_t directive_end(const SyntaxToken& t) {
  const SyntaxNode p = t.parent();
  return p.kind() == K::DIRECTIVE ? p.range().end : 0;
}

// Whether white space lies inside a directive, after its backtick name: a
// line break there (in a define whose formal list runs over lines) is part
// of the directive's text, and its lines stay as written.
bool inside_directive(const SyntaxToken& t) {
  const SyntaxNode p = t.parent();
  if (p.kind() != K::DIRECTIVE) return false;
  for (const auto& e : p.children_with_tokens()) {
    std::optional<SyntaxToken> c = e.as_token();
    if (!c) return false;
    if (significant(c->kind())) return c->range().start < t.range().start;
  }
  return false;
}

// Which tokens are the line continuations of a define whose backslashes may
// be lined up: all of one define's, or none when any of them lies in a macro
// string or right after a line comment or a token paste, or the define runs
// over a line break of its own (its lines stay as written).
std::vector<bool> continuations(const std::vector<SyntaxToken>& toks) {
  std::vector<bool> recorded(toks.size());
  std::vector<size_t> current;
  bool recording = false, valid = false, in_string = false;
  uint32_t end = 0;  // of the define being recorded
  auto close = [&] {
    if (recording && valid)
      for (size_t i : current) recorded[i] = true;
    recording = false;
  };
  for (size_t i = 0; i < toks.size(); ++i) {
    K k = toks[i].kind();
    // A define inside the body of the one being recorded is part of it.
    const bool nested = recording && toks[i].range().start < end;
    if (k == K::TICK_IDENT && toks[i].text() == "`define" && !nested) {
      current.clear();
      recording = valid = true;
      in_string = false;
      end = directive_end(toks[i]);
    } else if (!recording) {
      continue;
    } else if (k == K::MACRO_QUOTE) {
      in_string = !in_string;
    } else if (k == K::LINE_CONTINUATION) {
      current.push_back(i);
      // The white space between a token paste and the backslash is part of
      // the define's text (the transparency check holds it), so it must not
      // be padded: look past it.
      size_t before = i;
      if (before > 0 && toks[before - 1].kind() == K::WHITESPACE) --before;
      if (in_string ||
          (before > 0 && (toks[before - 1].kind() == K::LINE_COMMENT || toks[before - 1].kind() == K::MACRO_PASTE)))
        valid = false;
    } else if (k == K::WHITESPACE && has_lf(toks[i].text())) {
      if (toks[i].range().start < end) valid = false;
      else close();
    }
  }
  close();
  return recorded;
}

// Whether every line break in `s` is the printer's: "\r\n" when `crlf`,
// else a bare "\n".
bool ends_as_printed(std::string_view s, bool crlf) {
  for (size_t i = s.find('\n'); i != std::string_view::npos; i = s.find('\n', i + 1))
    if ((i > 0 && s[i - 1] == '\r') != crlf) return false;
  return crlf || s.find('\r') == std::string_view::npos;
}

}  // namespace

std::optional<Cut> verbatim(const SyntaxNode& node, std::string_view text, uint32_t limit, width::Lines* at) {
  const std::vector<SyntaxToken> toks = kept(node, limit);
  if (toks.empty()) return std::nullopt;

  const uint32_t start = toks.front().offset();
  width::Lines own(text);
  const width::Lines::Place place = (at ? *at : own).at(start);

  const std::vector<bool> recorded = continuations(toks);
  // The printer ends lines as the file's first line ends.
  const size_t lf = text.find('\n');
  const bool crlf = lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r';
  Lines lines;
  std::vector<uint64_t> backslashes;
  for (size_t i = 0; i < toks.size(); ++i) {
    const K k = toks[i].kind();
    const std::string_view s = toks[i].text();
    if (k == K::WHITESPACE && i + 1 < toks.size() && recorded[i + 1]) continue;
    if (recorded[i]) backslashes.push_back(lines.index());
    size_t cut = s.find('\n');
    if (cut == std::string_view::npos) {
      lines.append(s);
      continue;
    }
    // White space loses what ends its first line and gives the indentation
    // of each line it starts; any other token, and white space inside a
    // directive, keeps its lines raw. A block comment's later lines move
    // with it, as where the layout places it, when they end as the printer
    // ends lines.
    const bool indents = k == K::WHITESPACE && !inside_directive(toks[i]);
    if (k == K::BLOCK_COMMENT && !inside_directive(toks[i]) && ends_as_printed(s, crlf)) {
      lines.append(s.substr(0, cut - (crlf ? 1 : 0)));
      while (cut != std::string_view::npos) {
        std::string_view piece = s.substr(cut + 1);
        size_t next = piece.find('\n');
        piece = piece.substr(0, next == std::string_view::npos ? next : next - (crlf ? 1 : 0));
        const size_t lead = std::min(piece.find_first_not_of(" \t"), piece.size());
        lines.end(Lines::Kind::Indented, static_cast<uint32_t>(width::display(piece.substr(0, lead))));
        lines.append(piece.substr(lead));
        cut = next == std::string_view::npos ? next : cut + 1 + next;
      }
      continue;
    }
    if (!indents) lines.append(s.substr(0, cut));
    // A stray backslash keeps a space after it: right before the line end
    // it would continue the line.
    else if (cut > 0 && lines.ends_with('\\') && i > 0 && toks[i - 1].kind() != K::LINE_COMMENT) lines.append(" ");
    while (cut != std::string_view::npos) {
      std::string_view piece = s.substr(cut + 1);
      size_t next = piece.find('\n');
      piece = piece.substr(0, next);
      if (indents) {
        lines.end(Lines::Kind::Indented, static_cast<uint32_t>(width::display(piece)));
      } else {
        lines.end(Lines::Kind::Raw, 0);
        lines.append(piece);
      }
      cut = next == std::string_view::npos ? next : cut + 1 + next;
    }
  }

  Cut out{std::move(lines.finish()), TextRange{start, toks.back().range().end}};
  out.verbatim.backslashes = std::move(backslashes);
  out.verbatim.column = static_cast<uint32_t>(place.display);
  out.verbatim.indent = static_cast<uint32_t>(place.indent);
  return out;
}

}  // namespace vemra_fmt::verbatim
