/*
 * Works out where the printer emits each comment of a syntax tree: before or after a node, after a
 * token, inside a directive, or at the end. Comments::of walks every token once and gathers each
 * stretch of comments between two non-trivia tokens into a run. place() files every comment of a
 * run with its line-feed counts, column and anchor. of() then indexes the comments by anchor into
 * index ranges and notes whether line ends are CRLF. take() later turns such a range into Doc
 * pieces, and body() renders each comment's text.
 */
#include "vemra_fmt/comments.hpp"

#include <algorithm>

#include "vemra_fmt/width.hpp"
#include "vemra_preproc/directive.hpp"

namespace vemra_fmt::comments {

namespace {

using vemra_syntax::SyntaxKind;
using K = SyntaxKind;
using doc::Doc;

bool is_comment(K k) { return k == K::LINE_COMMENT || k == K::BLOCK_COMMENT; }

uint64_t line_feeds(std::string_view text, uint32_t from, uint32_t to) {
  if (to <= from) return 0;
  return static_cast<uint64_t>(std::count(text.begin() + from, text.begin() + to, '\n'));
}

bool contains(const SyntaxNode& n, const SyntaxToken& t) {
  return n.range().start <= t.range().start && n.range().end >= t.range().end;
}

}  // namespace

// Scans back from offset over spaces, tabs, CR, FF and VT, counting newlines. It stops at any
// other character, at the start of the text, or at the second newline, so it returns 0, 1 or 2;
// "a\n\n\n  //" gives 2 at the slash.
uint8_t breaks_before(std::string_view text, uint32_t offset) {
  uint8_t n = 0;
  for (uint32_t i = offset; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '\n') {
      if (++n == 2) return n;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
      break;
    }
  }
  return n;
}

// Climbs from start while the next parent up is neither the root nor a node containing other.
// Gives none when start is the root or already holds other, so when previous and next share a
// parent, neither side gets a node.
std::optional<SyntaxNode> largest(const std::optional<SyntaxNode>& start, const std::optional<SyntaxToken>& other) {
  if (!start || !start->parent()) return std::nullopt;
  if (other && contains(*start, *other)) return std::nullopt;
  SyntaxNode best = *start;
  for (;;) {
    std::optional<SyntaxNode> up = best.parent();
    // `best` is below the root, so it has a parent; stop below the root.
    if (!up->parent()) return best;
    if (other && contains(*up, *other)) return best;
    best = *up;
  }
}

// The enclosing directive, but only when token does not precede the directive's first non-trivia
// token and that keyword names one of the listed types; any other keyword gives none.
std::optional<SyntaxNode> line_directive(const SyntaxToken& token) {
  std::optional<SyntaxNode> dir;
  for (const SyntaxNode& a : token.ancestors())
    if (a.kind() == K::DIRECTIVE) {
      dir = a;
      break;
    }
  if (!dir) return std::nullopt;
  std::optional<SyntaxToken> keyword;
  for (const auto& e : dir->children_with_tokens())
    if (auto t = e.as_token(); t && !vemra_syntax::kind::is_trivia(t->kind())) {
      keyword = *t;
      break;
    }
  if (!keyword || token.range().start < keyword->range().start) return std::nullopt;
  using vemra_preproc::directive::DirectiveType;
  std::optional<DirectiveType> type = vemra_preproc::directive::lookup(keyword->text());
  if (!type) return std::nullopt;
  switch (*type) {
    case DirectiveType::Define:
    case DirectiveType::Timescale:
    case DirectiveType::DefaultNettype:
    case DirectiveType::UnconnectedDrive:
    case DirectiveType::NoUnconnectedDrive:
    case DirectiveType::Line:
    case DirectiveType::BeginKeywords:
    case DirectiveType::Pragma: return dir;
    default: return std::nullopt;
  }
}

// Files a run of comments lying between the non-trivia tokens previous and next; previous is
// absent at the start of the text and next at its end.
void place(std::vector<Comment>& out, std::string_view text, std::span<const Pending> run,
           const std::optional<SyntaxToken>& previous, const std::optional<SyntaxToken>& next) {
  if (run.empty()) return;
  std::optional<SyntaxNode> p, n;
  if (previous) p = largest(previous->parent(), next);
  if (next) n = largest(next->parent(), previous);
  const uint32_t next_start = next ? next->range().start : static_cast<uint32_t>(text.size());
  // A directive's keyword or a macro name right after a block comment starts
  // a line of its own, whatever the source did.
  bool directive_next = false;
  if (next && next->kind() == K::TICK_IDENT) {
    K pk = next->parent().kind();
    directive_next = pk == K::DIRECTIVE || pk == K::CONDITIONAL_REGION || pk == K::CONDITIONAL_BRANCH;
  }

  // A comment trails previous until some comment of the run has a line break before it; that
  // comment and every later one of the run are then leading.
  bool trailing = previous.has_value();
  for (size_t i = 0; i < run.size(); ++i) {
    const SyntaxToken& tok = run[i].token;
    const uint32_t start = tok.range().start, end = tok.range().end;
    const uint32_t surroundings = i + 1 < run.size() ? run[i + 1].token.range().start : next_start;
    const bool line = tok.kind() == K::LINE_COMMENT;

    Comment c;
    c.token = tok;
    c.before = run[i].before;
    const size_t nl = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    const size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
    c.column = static_cast<uint32_t>(width::chars(text.substr(line_start, start - line_start)));

    if (c.before != 0) trailing = false;
    // Only a block comment can share a line with next, and never when next is a directive keyword.
    const bool same_line = !line && !directive_next && line_feeds(text, end, next_start) == 0;

    if (trailing && previous->kind() == K::LINE_CONTINUATION) {
      c.place = Place::Directive;
    } else if (line_directive(tok)) {
      c.place = Place::Directive;
    } else if (trailing && same_line && n) {
      c.place = Place::Before;
      c.node = *n;
    } else if (trailing && p) {
      c.place = Place::After;
      c.node = *p;
    } else if (!previous && n) {
      c.place = Place::Before;
      c.node = *n;
      trailing = false;
    } else if (!previous) {
      c.place = Place::End;
      trailing = false;
    } else if (!trailing && n) {
      c.place = Place::Before;
      c.node = *n;
    } else if (!trailing && p) {
      c.place = Place::After;
      c.node = *p;
    } else if (!trailing) {
      c.place = Place::AfterToken;
      c.anchor = *previous;
    } else {
      c.place = Place::AfterToken;
      c.anchor = *previous;
    }

    // Marks a first block comment written right after an opening bracket, which take() prints with
    // no space before it.
    c.opens = !line && i == 0 && c.before == 0 && previous &&
              (previous->kind() == K::L_PAREN || previous->kind() == K::L_BRACK || previous->kind() == K::L_BRACE ||
               previous->kind() == K::APOSTROPHE_L_BRACE);
    c.after = line_feeds(text, end, surroundings);
    // The last block comment before a closing bracket stays against it, with no line feeds kept,
    // whatever the source had.
    if (!line && i + 1 == run.size() && next &&
        (next->kind() == K::R_PAREN || next->kind() == K::R_BRACK || next->kind() == K::R_BRACE)) {
      c.glued = true;
      c.after = 0;
    }
    out.push_back(c);
  }
}

// Whitespace only sets the line end. A comment joins the run, and its before counts the line feeds
// since the last comment or other token. Any other token closes the run and becomes previous.
Comments Comments::of(const SyntaxNode& root, std::string_view text) {
  Comments t;
  std::vector<Pending> run;
  std::optional<SyntaxToken> previous;
  uint32_t last_end = 0;
  t.text_ = text;
  bool newline_found = false;
  for (std::optional<SyntaxToken> tok = root.first_token(); tok; tok = tok->next_token()) {
    const K k = tok->kind();
    if (k == K::WHITESPACE) {
      // The line end the printer writes comes from the first line break
      // between tokens.
      if (!newline_found) {
        std::string_view w = tok->text();
        if (size_t lf = w.find('\n'); lf != std::string_view::npos) {
          newline_found = true;
          t.crlf_ = lf > 0 && w[lf - 1] == '\r';
        }
      }
      continue;
    }
    if (is_comment(k)) {
      run.push_back({*tok, line_feeds(text, last_end, tok->range().start)});
    } else {
      // Most tokens have no comments before them.
      if (!run.empty()) {
        place(t.comments_, text, run, previous, tok);
        run.clear();
      }
      previous = tok;
    }
    // Whitespace skips this step, so last_end is the end of the last comment or other token.
    last_end = tok->range().end;
  }
  place(t.comments_, text, run, previous, std::nullopt);

  // Each key maps to a half-open index range from its first comment to its last: entries at 3 and
  // 5 give [3, 6).
  auto enter = [](Map& m, uint64_t key, uint32_t i) {
    auto [it, fresh] = m.try_emplace(key, Range{i, i + 1});
    if (!fresh) it->second.end = i + 1;
  };
  bool any_end = false;
  for (uint32_t i = 0; i < t.comments_.size(); ++i) {
    const Comment& c = t.comments_[i];
    switch (c.place) {
      case Place::Before:
        enter(t.before_, node_key(c.node), i);
        t.mark(c.node.place(), BEFORE);
        break;
      case Place::After:
        enter(t.after_, node_key(c.node), i);
        t.mark(c.node.place(), AFTER);
        break;
      case Place::AfterToken:
        enter(t.after_token_, token_key(c.anchor), i);
        t.mark(c.anchor.parent().place(), IN_TOKENS);
        break;
      case Place::End:
        if (!any_end) t.end_.first = i;
        t.end_.end = i + 1;
        any_end = true;
        break;
      case Place::Directive: break;
    }
  }
  return t;
}

// A line comment, or a block comment on one line, becomes a single token. Each later line of a
// multi-line block comment splits into its leading spaces and tabs, measured in display columns,
// and the rest.
Doc Comments::body(const Comment& c) const {
  const std::string_view s = c.token.text();
  if (c.token.kind() != K::BLOCK_COMMENT || s.find('\n') == std::string_view::npos)
    return Doc::token(s, breaks_before(c));
  doc::Verbatim v;
  size_t from = 0;
  bool first = true;
  for (;;) {
    size_t lf = s.find('\n', from);
    std::string_view line = s.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
    if (lf != std::string_view::npos) {
      // A line whose CR disagrees with the file's line end keeps the whole comment as one
      // unchanged token; in CRLF files the CR is stripped.
      if (line.ends_with('\r') != crlf_) return Doc::token(s, breaks_before(c));
      if (crlf_) line.remove_suffix(1);
    }
    if (first) {
      v.first = std::string(line);
      first = false;
    } else {
      size_t lead = line.find_first_not_of(" \t");
      if (lead == std::string_view::npos) lead = line.size();
      v.lines.push_back(doc::VerbatimLine::indented(std::string(line.substr(lead)),
                                                    static_cast<uint32_t>(width::display(line.substr(0, lead)))));
    }
    if (lf == std::string_view::npos) break;
    from = lf + 1;
  }
  const uint32_t start = c.token.range().start;
  const size_t nl = start == 0 ? std::string_view::npos : text_.rfind('\n', start - 1);
  const size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
  const std::string_view head = text_.substr(line_start, start - line_start);
  v.column = static_cast<uint32_t>(width::display(head));
  v.indent = static_cast<uint32_t>(width::leading(head));
  Doc out = Doc::verbatim(std::move(v));
  return Doc::cat(Doc::kept(breaks_before(c)), std::move(out));
}

Doc Comments::take(std::optional<Range> range) const {
  if (!range || range->empty()) return Doc();
  std::vector<Doc> out;
  for (uint32_t i = range->first; i < range->end; ++i) {
    const Comment& c = comments_[i];
    // A line comment always ends its line, so it counts at least one line feed after it.
    const uint64_t after = c.token.kind() == K::LINE_COMMENT ? std::max<uint64_t>(c.after, 1) : c.after;
    // A comment on the line of what comes before it keeps one space; the
    // line breaks before the others are its author's, which it carries.
    if (c.before == 0 && c.place != Place::Before && !c.opens) out.push_back(Doc::space());
    // A comment trailing a construct is a cell whether or not the source
    // broke the line after it: the layout often does (before `end`), and a
    // second pass must find the same cells. A block comment over several
    // lines is none: its later lines would not move with its padding; nor
    // is one against a closing bracket, which always follows it.
    const bool lines = c.token.kind() == K::BLOCK_COMMENT && c.token.text().find('\n') != std::string_view::npos;
    if (c.before == 0 && (after != 0 || c.place == Place::After) && c.place != Place::End && !lines && !c.glued)
      out.push_back(Doc::cell_mark(doc::TRAILING));
    // For `x = 1; // c` this gives a space, a TRAILING cell mark and the comment, with no space
    // after, since after is at least 1.
    out.push_back(body(c));
    // What follows on the comment's line keeps one space; what follows on a
    // later line carries its author's break.
    if (!c.glued && after == 0) out.push_back(Doc::space());
  }
  return Doc::join(std::move(out));
}

}  // namespace vemra_fmt::comments
