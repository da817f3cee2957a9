#include "vemra_fmt/comments.hpp"

#include <algorithm>
#include <cstring>

#include "vemra_fmt/width.hpp"
#include "vemra_fmt/written.hpp"
#include "vemra_preproc/directive.hpp"
#include "vemra_syntax/facts.hpp"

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

// The breaks a count of line feeds asks for: 0 a space, 1 a line break, more
// an empty line (one inside a block of a table, `within`).
Doc breaks(uint64_t n, bool within = false) {
  if (n == 0) return Doc::space();
  if (n == 1) return Doc::hard_line();
  return within ? Doc::blank_line_within() : Doc::blank_line();
}

// A token after which an entry of a list starts.
bool opens_entry(const SyntaxToken& t) {
  const K k = t.kind();
  return k == K::L_PAREN || k == K::L_BRACE || k == K::APOSTROPHE_L_BRACE || k == K::COMMA;
}

}  // namespace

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

void place(std::vector<Comment>& out, std::string_view text, std::span<const Pending> run,
           const std::optional<SyntaxToken>& previous, const std::optional<SyntaxToken>& next, width::Lines* lines) {
  if (run.empty()) return;
  width::Lines own(text);
  width::Lines& at = lines ? *lines : own;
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

  bool trailing = previous.has_value();
  // The most recent comment not joined to another, when a line comment may
  // join it.
  // A continuing comment stands in its column as displayed too: a tab may
  // stand for the spaces of the line above.
  std::optional<size_t> joinable;
  // A line comment on the line below continues a trailing one when it
  // stands in its column, a few columns left of it or anywhere right of it,
  // where the code that follows starts further left: a comment of its own
  // stands at the code's indentation, one under another off by a slip of
  // the hand or indented under it goes on with it.
  const auto continues = [&](const Comment& head, const Comment& c) {
    if (head.column == c.column || head.display == c.display) return true;
    static constexpr uint32_t SLIP = 4;
    return c.column + SLIP >= head.column && next && written::starts_line(*next) &&
           c.column > at.at(next->range().start).chars + SLIP;
  };
  for (size_t i = 0; i < run.size(); ++i) {
    const SyntaxToken& tok = run[i].token;
    const uint32_t start = tok.range().start, end = tok.range().end;
    const uint32_t surroundings = i + 1 < run.size() ? run[i + 1].token.range().start : next_start;
    const bool line = tok.kind() == K::LINE_COMMENT;

    Comment c;
    c.token = tok;
    c.before = run[i].before;
    const width::Lines::Place place = at.at(start);
    c.column = static_cast<uint32_t>(place.chars);
    c.display = static_cast<uint32_t>(place.display);
    c.line = place.line;

    if (line && c.before == 1 && joinable && continues(out[*joinable], c)) {
      const Comment& head = out[*joinable];
      c.place = head.place;
      c.node = head.node;
      c.anchor = head.anchor;
      c.joined = true;
      c.after = line_feeds(text, end, surroundings);
      out.push_back(c);
      continue;
    }
    if (c.before != 0) trailing = false;
    const bool same_line = !line && !directive_next && line_feeds(text, end, next_start) == 0;

    bool joins = false;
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
      joins = line;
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
      joins = line;
    }
    joinable = joins ? std::optional<size_t>(out.size()) : std::nullopt;

    c.after = line_feeds(text, end, surroundings);
    // A block comment that starts a line of a list and runs into the entry
    // after it goes with that entry: where the line breaks is the list's
    // layout's to decide, which may have put it there.
    if (!line && !directive_next && i == 0 && c.before == 1 && c.after == 0 && c.place == Place::Before &&
        tok.text().find('\n') == std::string_view::npos && opens_entry(*previous))
      c.before = 0;
    // Before a closing bracket, and before a separator it was written
    // against (`x /* keep */;`), a block comment is glued.
    if (!line && i + 1 == run.size() && next &&
        (next->kind() == K::R_PAREN || next->kind() == K::R_BRACK || next->kind() == K::R_BRACE ||
         ((next->kind() == K::SEMICOLON || next->kind() == K::COMMA) && tok.range().end == next->range().start))) {
      c.glued = true;
      c.after = 0;
    }
    out.push_back(c);
  }
}

Comments Comments::of(const SyntaxNode& root, std::string_view text) {
  Comments t;
  std::vector<Pending> run;
  std::optional<SyntaxToken> previous;
  uint32_t last_end = 0;
  t.text_ = text;
  width::Lines lines(text);
  bool newline_found = false;
  // Every token in order, by the walk that costs least.
  root.each_entered([](const SyntaxNode&) {},
                    [&](const SyntaxToken& tok) {
                      const K k = tok.kind();
                      if (k == K::WHITESPACE) {
                        // The line end the printer writes comes from the first line break
                        // between tokens.
                        if (!newline_found) {
                          std::string_view w = tok.text();
                          if (size_t lf = w.find('\n'); lf != std::string_view::npos) {
                            newline_found = true;
                            t.crlf_ = lf > 0 && w[lf - 1] == '\r';
                          }
                        }
                        return;
                      }
                      if (is_comment(k)) {
                        run.push_back({tok, line_feeds(text, last_end, tok.range().start)});
                      } else {
                        // Most tokens have no comments before them.
                        if (!run.empty()) {
                          place(t.comments_, text, run, previous, tok, &lines);
                          run.clear();
                        }
                        previous = tok;
                      }
                      last_end = tok.range().end;
                    });
  place(t.comments_, text, run, previous, std::nullopt, &lines);

  auto enter = [](Map& m, uint64_t key, uint32_t i) {
    auto [it, fresh] = m.try_emplace(key, Range{i, i + 1});
    if (!fresh) it->second.end = i + 1;
  };
  bool any_end = false;
  for (uint32_t i = 0; i < t.comments_.size(); ++i) {
    const Comment& c = t.comments_[i];
    // The heads of a comment column stand right above the first line
    // comment trailing code in it, each right above the next.
    if (c.before == 0 && i > 0 && t.comments_[i - 1].before != 0 && t.comments_[i - 1].display == c.display &&
        c.display != 0 && c.token.kind() == K::LINE_COMMENT)
      for (uint32_t k = i; k-- > 0;) {
        Comment& above = t.comments_[k];
        if (above.before == 0 || above.display != c.display || above.token.kind() != K::LINE_COMMENT ||
            !t.neighbours(above, t.comments_[k + 1]))
          break;
        above.heads = true;
      }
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

bool Comments::comma_first() const {
  if (comma_first_) return *comma_first_;
  // Read from the text only where a list has no style of its own. A comma
  // in a comment or a string counts too: few stand at a line break.
  const std::string_view s = text_;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t leading = 0, ending = 0;
  for (size_t i = s.find(','); i != std::string_view::npos; i = s.find(',', i + 1)) {
    size_t b = i;
    while (b > 0 && blank(s[b - 1])) --b;
    if (b == 0 || s[b - 1] == '\n') {
      ++leading;
      continue;
    }
    size_t a = i + 1;
    while (a < s.size() && blank(s[a])) ++a;
    if (a == s.size() || s[a] == '\n' || s.substr(a, 2) == "//") ++ending;
  }
  comma_first_ = leading > ending;
  return *comma_first_;
}

Doc Comments::body(const Comment& c) const {
  const std::string_view s = c.token.text();
  if (c.token.kind() != K::BLOCK_COMMENT || s.find('\n') == std::string_view::npos) return Doc::token(s);
  // The later lines of a block comment move with its first: each keeps its
  // indentation relative to the comment, as text kept as written does. Only
  // where every line ends as the printer ends lines, else the comment is
  // printed exactly as it stands.
  doc::Verbatim v;
  size_t from = 0;
  bool first = true;
  for (;;) {
    size_t lf = s.find('\n', from);
    std::string_view line = s.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
    if (lf != std::string_view::npos) {
      if (line.ends_with('\r') != crlf_) return Doc::token(s);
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
  // Later lines its author indented less than the comment's own line move
  // with it no further left than its indentation: the least indented one
  // lands there, not at column 0.
  for (const doc::VerbatimLine& l : v.lines)
    if (!l.text.empty()) v.indent = std::min(v.indent, l.indent);
  v.comments = true;
  return Doc::verbatim(std::move(v));
}

void Comments::stay_at(std::span<const uint32_t> starts) {
  stay_.clear();
  // Comment b is on the line right below comment a, in its column, with
  // nothing between them.
  auto below = [&](size_t a, size_t b) {
    const Comment &x = comments_[a], &y = comments_[b];
    if (y.before != 1 || y.column != x.column) return false;
    const std::string_view between = text_.substr(x.token.range().end, y.token.range().start - x.token.range().end);
    return std::all_of(between.begin(), between.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  };
  for (uint32_t start : starts) {
    auto it = std::lower_bound(comments_.begin(), comments_.end(), start,
                               [](const Comment& c, uint32_t s) { return c.token.range().start < s; });
    if (it == comments_.end() || it->token.range().start != start) continue;
    size_t lo = static_cast<size_t>(it - comments_.begin()), hi = lo;
    while (lo > 0 && comments_[lo].before == 1 && below(lo - 1, lo)) --lo;
    while (hi + 1 < comments_.size() && below(hi, hi + 1)) ++hi;
    for (size_t k = lo; k <= hi; ++k) stay_.push_back(comments_[k].token.range().start);
  }
  // Code of a file the parser could not read stands as written, at a depth
  // the layout cannot know: above such text written from column 0, the
  // comment lines stay as written too.
  for (const Comment& c : comments_) {
    if (c.place != Place::Before || c.before == 0 || c.node.kind() != K::VERBATIM) continue;
    const std::optional<SyntaxNode> parent = c.node.parent();
    const std::optional<SyntaxToken> first = vemra_syntax::facts::first_significant(c.node);
    if (parent && parent->kind() == K::SOURCE_FILE && first &&
        (first->range().start == 0 || text_[first->range().start - 1] == '\n'))
      stay_.push_back(c.token.range().start);
  }
  std::sort(stay_.begin(), stay_.end());
  stay_.erase(std::unique(stay_.begin(), stay_.end()), stay_.end());
}

void Comments::stay_at_margin() {
  for (const Comment& c : comments_) {
    if (c.column != 0) continue;
    if (c.place == Place::End ||
        ((c.place == Place::Before || c.place == Place::After) && vemra_syntax::facts::at_file_level(c.node)))
      stay_.push_back(c.token.range().start);
  }
  std::sort(stay_.begin(), stay_.end());
  stay_.erase(std::unique(stay_.begin(), stay_.end()), stay_.end());
}

Doc Comments::group(uint32_t i, uint32_t j) const {
  const Comment& first = comments_[i];
  if (j == i + 1) return body(first);
  doc::Verbatim v;
  v.first = std::string(first.token.text());
  // The lines below stand under the first, also where its author's hand
  // slipped by a column or a tab.
  for (uint32_t k = i + 1; k < j; ++k)
    v.lines.push_back(doc::VerbatimLine::indented(std::string(comments_[k].token.text()), first.display));
  v.column = first.display;
  v.indent = first.display;
  v.comments = true;
  return Doc::verbatim(std::move(v));
}

bool Comments::neighbours(const Comment& a, const Comment& b) const {
  // Exactly one line break between the end of one comment and the start of
  // the next.
  const uint32_t from = a.token.range().end, to = b.token.range().start;
  if (from >= to) return false;
  // A line comment ends its line: the next starts past its line break.
  if (a.token.kind() == K::LINE_COMMENT)
    return b.line == from + 1 + (from < text_.size() && text_[from] == '\r' ? 1 : 0);
  const char* gap = text_.data() + from;
  const void* first = std::memchr(gap, '\n', to - from);
  if (!first) return false;
  const char* after = static_cast<const char*>(first) + 1;
  return !std::memchr(after, '\n', static_cast<size_t>(text_.data() + to - after));
}

bool Comments::lined_as_written(uint32_t i, uint32_t j) const {
  const Comment& c = comments_[i];
  if (i > 0) {
    const Comment& above = comments_[i - 1];
    if (above.display == c.display && (above.before == 0 || above.joined) && neighbours(above, c)) return true;
  }
  if (j < comments_.size()) {
    const Comment& below = comments_[j];
    if (below.display == c.display && below.before == 0 && neighbours(comments_[j - 1], below)) return true;
  }
  return false;
}

bool Comments::stays_at(uint32_t i, uint64_t after) const {
  const Comment& first = comments_[i];
  // The file's first comment has no line break before it, and stays too.
  return (first.before != 0 || first.token.range().start == 0) && after != 0 &&
         std::binary_search(stay_.begin(), stay_.end(), first.token.range().start);
}

std::optional<Range> Comments::split_after(const SyntaxNode& node, uint32_t column) {
  if (!marked(node.place(), AFTER)) return std::nullopt;
  auto it = after_.find(node_key(node));
  if (it == after_.end()) return std::nullopt;
  Range& r = it->second;
  uint32_t k = r.end;
  while (k > r.first && comments_[k - 1].before != 0 && !comments_[k - 1].joined && comments_[k - 1].column == column)
    --k;
  if (k == r.end) return std::nullopt;
  const Range tail{k, r.end};
  r.end = k;
  return tail;
}

bool Comments::stays(Range range) const {
  if (range.empty()) return false;
  uint32_t j = range.first + 1;
  while (j < range.end && comments_[j].joined) ++j;
  const Comment& last = comments_[j - 1];
  const uint64_t after = last.token.kind() == K::LINE_COMMENT && last.after == 0 ? 1 : last.after;
  return stays_at(range.first, after);
}

Doc Comments::take_indented(Range range) const {
  if (range.empty()) return Doc();
  const Comment& last = comments_[range.end - 1];
  const uint64_t after = last.token.kind() == K::LINE_COMMENT && last.after == 0 ? 1 : last.after;
  return Doc::cat(Doc::indent(take_some(range, true, false, false)), last.glued ? Doc() : breaks(after));
}

Doc Comments::take_some(std::optional<Range> range, bool lead, bool ends_item, bool last_break) const {
  if (!range || range->empty()) return Doc();
  std::vector<Doc> out;
  // At most a break, a cell mark, the comment and a break each.
  out.reserve(4 * (range->end - range->first));
  for (uint32_t i = range->first; i < range->end;) {
    const Comment& first = comments_[i];
    uint32_t j = i + 1;
    while (j < range->end && comments_[j].joined) ++j;
    const Comment& last = comments_[j - 1];
    uint64_t after = last.after;
    const bool within = std::binary_search(blanks_within.begin(), blanks_within.end(), first.token.range().start);
    if (last.token.kind() == K::LINE_COMMENT && after == 0) after = 1;

    // A comment on lines of its own that would pass the width where the
    // layout puts it stays where it was written, at the start of its line.
    const uint32_t start = first.token.range().start;
    if (stays_at(i, after)) {
      const size_t nl = text_.rfind('\n', start - 1);
      const size_t line = nl == std::string_view::npos ? 0 : nl + 1;
      // At the file's start, a line break sets the margin of its first line.
      out.push_back(Doc::column_zero(Doc::cat(start == 0                  ? Doc::hard_line()
                                              : lead || i != range->first ? breaks(first.before, within)
                                                                          : Doc(),
                                              Doc::text(text_.substr(line, start - line)), group(i, j))));
      if (last_break || j != range->end) out.push_back(breaks(after, within));
      i = j;
      continue;
    }
    // A block comment right after an opening bracket is glued to it, as
    // the last one before a closing bracket is to that: `(/*unused*/)`.
    const bool opened =
        first.before == 0 && first.place == Place::AfterToken && first.token.kind() == K::BLOCK_COMMENT &&
        (first.anchor.kind() == K::L_PAREN || first.anchor.kind() == K::L_BRACK || first.anchor.kind() == K::L_BRACE);
    if ((first.before != 0 || first.place != Place::Before) && (lead || i != range->first) && !opened)
      out.push_back(breaks(first.before, within));
    // A comment trailing a construct is a cell whether or not the source
    // broke the line after it: the layout often does (before `end`), and a
    // second pass must find the same cells.
    // Not one that follows another comment on its line: it trails no code.
    // Nor a block comment over several lines: padded, its first line would
    // leave the others behind.
    const bool trailing =
        first.before == 0 && (after != 0 || first.place == Place::After) && first.place != Place::End &&
        i == range->first &&
        (first.token.kind() == K::LINE_COMMENT || first.token.text().find('\n') == std::string_view::npos);
    if (trailing)
      out.push_back(Doc::cell_mark(lined_as_written(i, j) ? doc::Mark::trailing_lined() : doc::Mark::trailing()));
    else if (first.heads) out.push_back(Doc::cell_mark(doc::Mark::column_head()));
    const bool fitted =
        first.token.kind() == K::LINE_COMMENT && first.column + width::chars(first.token.text()) <= width_;
    out.push_back(trailing && ends_item ? Doc::ends_item(group(i, j), fitted) : group(i, j));
    if (!last.glued && (last_break || j != range->end)) out.push_back(breaks(after, within));
    i = j;
  }
  return Doc::concat(std::move(out));
}

}  // namespace vemra_fmt::comments
