// The formatter's vertical structure: sequences of items with their
// alignment runs, bodies between a header and an end, parenthesised lists.
#include <algorithm>
#include <utility>

#include "vemra_fmt/rules.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::rules {

namespace {

using K = SyntaxKind;

bool is_separator(const SyntaxElement& e) { return e.is_token() && (e.kind() == K::SEMICOLON || e.kind() == K::COMMA); }

// Which items share an alignment table. Class 0 and 1 join only items with
// the same key; class 2 joins any class-2 item.
struct RunKey {
  uint8_t cls = 0;
  K key = K::LAST;

  bool joins(const RunKey& run) const { return cls == run.cls && (cls == 2 || key == run.key); }
};

// The key of an item; none for tokens and for skipped nodes.
std::optional<RunKey> run_key(const SyntaxElement& e, bool skip) {
  std::optional<SyntaxNode> n = e.as_node();
  if (!n || skip) return std::nullopt;
  switch (n->kind()) {
    case K::ENUM_VARIANT:
    case K::STRUCT_MEMBER:
    case K::VAR_DECL:
    case K::PARAM_DECL:
    case K::PORT:
    case K::CONTINUOUS_ASSIGN:
    case K::BINS:
    case K::PROCEDURAL_ASSIGN: return RunKey{0, n->kind()};
    case K::EXPR_STMT: {
      // Assignment statements line up with those of the same operator.
      std::optional<SyntaxNode> first = n->first_child();
      if (first && first->kind() == K::ASSIGNMENT) {
        Children c = significant_children(*first);
        if (c.size() >= 2) return RunKey{1, c[1].kind()};
      }
      return RunKey{2, K::LAST};
    }
    case K::MACRO_CALL:
    case K::IMPORT_DECL:
    case K::CONSTRAINT_EXPR:
    case K::SOLVE_BEFORE:
    case K::RETURN_STMT:
    case K::DISABLE_STMT: return RunKey{2, K::LAST};
    case K::TYPEDEF:
      for (const SyntaxNode& c : n->children())
        if (c.kind() == K::ENUM_TYPE || c.kind() == K::STRUCT_TYPE || c.kind() == K::UNION_TYPE) return std::nullopt;
      return RunKey{2, K::LAST};
    default: return std::nullopt;
  }
}

// An empty statement, also where the parser made it a case item of its own
// (after a macro call that ends a case item).
bool lone_semicolon(const SyntaxNode& n) {
  if (is_empty_stmt(n)) return true;
  if (n.kind() != K::CASE_ITEM) return false;
  Children c = significant_children(n);
  return c.size() == 1 && c[0].is_node() && is_empty_stmt(*c[0].as_node());
}

// Whether a lone semicolon after `e` ends it and shares its last line: after
// an item that does not end in a semicolon of its own (`end`, `join_none`, a
// macro call), but not after a directive, whose line it would join.
bool ended_by_semicolon(const SyntaxElement& e) {
  std::optional<SyntaxNode> n = e.as_node();
  if (!n || n->kind() == K::DIRECTIVE || n->kind() == K::CONDITIONAL_REGION) return false;
  std::optional<SyntaxToken> last = last_token(*n);
  if (!last || last->kind() == K::SEMICOLON) return false;
  for (const SyntaxNode& a : last->ancestors())
    if (a.kind() == K::DIRECTIVE) return false;
  return true;
}

// Whether `n`, written on the line of `previous`, is part of the same
// declaration: after a macro usage, which may stand for its direction or
// type, or a directive, or a port of a lone name after a comma.
bool follows_on_line(const SyntaxElement& previous, const SyntaxNode& n) {
  // What follows a directive on its line is part of that line; text the
  // parser could not read keeps its lines.
  if (previous.kind() == K::MACRO_CALL || previous.kind() == K::DIRECTIVE || previous.kind() == K::VERBATIM ||
      n.kind() == K::VERBATIM)
    return true;
  if (n.kind() != K::PORT || !previous.is_token() || previous.kind() != K::COMMA) return false;
  Children c = significant_children(n);
  return c.size() == 1 && c[0].kind() == K::DECLARATOR;
}

}  // namespace

Doc Writer::items(Elements elements) {
  std::vector<Doc> sequence;
  sequence.reserve(elements.size());
  std::vector<Doc> run;
  RunKey open;
  auto close = [&] {
    if (run.empty()) return;
    sequence.push_back(Doc::table(Doc::join(std::move(run)), false));
    run.clear();
  };

  // A comma its author put at the start of a line leads the item after it
  // there: that item follows it on its line. In a list written so, the
  // first item stands where the others do after their commas.
  bool after_leading_comma = false;
  bool comma_first = false;
  for (size_t i = 0; i + 1 < elements.size() && !comma_first; ++i)
    if (elements[i].kind() == K::COMMA && elements[i + 1].is_node())
      comma_first = breaks_before(*elements[i].as_token()) > 0 && breaks_before(*first_of(elements[i + 1])) == 0;
  bool first_item = true;
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    const bool skip = e.is_node() && ((may_skip && skipped(*e.as_node())) ||
                                      std::find(kept.begin(), kept.end(), e.range()) != kept.end());
    const bool led = std::exchange(after_leading_comma, false);
    if (i > 0 && e.is_node()) first_item = false;
    Doc item;
    if (std::optional<SyntaxToken> t = e.as_token()) {
      if (is_separator(e)) {
        const uint8_t k = e.kind() == K::COMMA && i + 1 < elements.size() && elements[i + 1].is_node() ? claim(*t) : 0;
        if (k) {
          after_leading_comma = true;
          item = Doc::cat(line_break(k), token(*t));
        } else {
          item = token(*t);
        }
      } else {
        const uint8_t k = claim(*t);
        item = Doc::cat(Doc::hard_line(), line_break(k), token(*t));
      }
    } else {
      const SyntaxNode n = *e.as_node();
      std::optional<SyntaxToken> lone = lone_semicolon(n) ? first_token(n) : std::nullopt;
      if (i > 0 && lone && (ended_by_semicolon(elements[i - 1]) || !broken_before(*lone))) {
        // A semicolon after a statement that does not end in one (`end;`,
        // `join_none;`, a macro call used as a statement) stays on its line
        // unless its author broke before it; so does one more semicolon its
        // author wrote on the line of an item, rather than stand alone.
        item = node(n);
      } else {
        // Each item starts a line of its own, after its comments; its later
        // lines where its author broke them are continuations, one level in.
        std::optional<SyntaxToken> first = first_token(n);
        const uint8_t k = first ? claim(*first) : 0;
        Doc body;
        if (skip) {
          if (std::optional<Doc> d = as_written(n)) body = std::move(*d);
        } else {
          body = layout(n);
        }
        // On the line of the item before it, where its author put it, stays
        // what a macro usage before it may expand into the start of, and a
        // port that only names one more of the ports declared before it.
        const bool stays = k == 0 && i > 0 && (led || follows_on_line(elements[i - 1], n));
        if (comma_first && first_item && !stays) body = Doc::cat(Doc::indentation("  "), std::move(body));
        // What stands right against a directive stays against it.
        const bool against = stays && elements[i - 1].kind() == K::DIRECTIVE && first &&
                             elements[i - 1].range().end == first->range().start;
        item =
            Doc::cat(against ? Doc()
                     : stays ? Doc::space()
                             : Doc::hard_line(),
                     comments_before(n), line_break(k), Doc::cont(std::move(body)), comments.take(comments.after(n)));
      }
    }

    std::optional<RunKey> key = run_key(e, skip);
    if (!run.empty() && key && key->joins(open)) {
      run.push_back(std::move(item));
    } else if (!run.empty() && is_separator(e)) {
      run.push_back(std::move(item));
    } else {
      close();
      if (key) {
        open = *key;
        run.push_back(std::move(item));
      } else {
        sequence.push_back(std::move(item));
      }
    }
  }
  close();
  return Doc::join(std::move(sequence));
}

Doc Writer::shell(Elements header, Elements body, Elements end) {
  if (header.empty()) vemra_text::fatal::internal_error("a header");
  const SyntaxElement& last = header.back();
  Doc head, header_comments;
  if (std::optional<SyntaxToken> t = last.as_token()) {
    // A comment trailing the header line is printed inside the body's
    // indentation, so the line break after it is indented too.
    head = bare(*t);
    header_comments = comments.take(comments.after_token(*t));
  } else {
    head = node(*last.as_node());
  }
  std::optional<SyntaxElement> before_last;
  if (header.size() >= 2) before_last = header[header.size() - 2];
  Doc end_blank;
  if (!end.empty())
    if (std::optional<SyntaxToken> t = end.front().as_token(); t && claim(*t) >= 2) end_blank = Doc::blank_line();
  return Doc::cat(spaced(header.first(header.size() - 1)), separation(before_last, last), std::move(head),
                  Doc::indent(Doc::cat(std::move(header_comments), items(body))), Doc::hard_line(),
                  std::move(end_blank), spaced(end));
}

Doc Writer::list(const SyntaxNode& node, bool one_per_line) {
  Children c = significant_children(node);
  size_t open = 0;
  while (open < c.size() && !(c[open].is_token() && c[open].kind() == K::L_PAREN)) ++open;
  if (open == c.size()) return verbatim(node);
  for (size_t i = 0; i < open; ++i)
    if (!(c[i].is_token() && c[i].kind() == K::HASH)) return verbatim(node);
  const size_t close = c.size() - 1;
  if (close == open || !(c[close].is_token() && c[close].kind() == K::R_PAREN)) return verbatim(node);
  bool plain = true;
  for (size_t i = open + 1; i < close; ++i) {
    if (c[i].is_token() && c[i].kind() != K::COMMA) return verbatim(node);
    if (c[i].is_node() && c[i].kind() != K::ARG && c[i].kind() != K::PARAM_DECL && c[i].kind() != K::PORT)
      plain = false;
  }
  const Elements all(c);
  if (close == open + 1) return spaced(all);
  // One entry per line, one level deeper than the line the open bracket
  // stands on, the closing bracket back at that line's indentation.
  if (one_per_line || !plain)
    return Doc::anchor(shell(all.first(open + 1), all.subspan(open + 1, close - open - 1), all.subspan(close)));

  // On one line where it fits, else one entry per line one level in; the
  // entries its author broke between, not after the parenthesis, hang under
  // the first.
  return bracketed(Doc(), spaced(all.first(open + 1)), all.subspan(open + 1, close - open - 1), *c[close].as_token(),
                   Doc(), false);
}

}  // namespace vemra_fmt::rules
