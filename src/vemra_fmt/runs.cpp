// The reading of a list's runs, and the readings of the author's layout
// that the layout rules share.
#include "vemra_fmt/runs.hpp"

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/reading.hpp"
#include "vemra_fmt/written.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace vemra_fmt::runs {

using namespace rules;
using K = SyntaxKind;

namespace {

bool is_separator(const SyntaxElement& e) { return e.is_token() && (e.kind() == K::SEMICOLON || e.kind() == K::COMMA); }

// Whether `t` bounds a cell of the macro call or call statement `call`: a
// `(`, `,` or `)` of its argument list, or the first token of one of its
// arguments. The spacing between two tokens of one argument is the
// author's own (printed as written, for a macro's): it lines nothing up.
bool bounds_argument(const SyntaxNode& call, const SyntaxToken& t) {
  // A call statement's arguments: the ARG nodes of its call's list.
  const std::optional<SyntaxNode> expr = call.kind() == K::EXPR_STMT ? call.first_child() : std::nullopt;
  const K arg = expr ? K::ARG : K::MACRO_ARG, args = expr ? K::ARG_LIST : K::MACRO_ARG_LIST;
  std::optional<SyntaxNode> p = t.parent();
  // Inside an argument, the token's node up to the argument.
  if (expr)
    while (p && p->kind() != K::ARG && p->kind() != K::ARG_LIST && p != call) p = p->parent();
  if (!p) return false;
  std::optional<SyntaxNode> list = p->kind() == arg ? p->parent() : p;
  if (!list || list->kind() != args || list->parent() != (expr ? *expr : call)) return false;
  if (p->kind() != arg) return true;
  std::optional<SyntaxToken> first = first_significant(*p);
  return first && *first == t;
}

// Which items share an alignment table. Class 0 and 1 join only items with
// the same key; class 2 joins any class-2 item.
struct RunKey {
  uint8_t cls = 0;
  K key = K::LAST;

  bool joins(const RunKey& run) const { return cls == run.cls && (cls == 2 || key == run.key); }
};

// Runs of a body whose groups, parted by empty lines, the author may have
// lined up as one table: assignments, declarations, parameters, labelled
// statements and enumeration constants.
bool across_groups(const RunKey& key) {
  return key.cls == 1 || key.key == K::CONTINUOUS_ASSIGN || key.key == K::VAR_DECL || key.key == K::LABELED_STMT ||
         key.key == K::ENUM_VARIANT || key.key == K::PARAM_DECL;
}

// The key of an item; none for tokens and for skipped nodes.
std::optional<RunKey> run_key(const SyntaxElement& e, bool skip) {
  std::optional<SyntaxNode> n = e.as_node();
  if (!n || skip) return std::nullopt;
  switch (n->kind()) {
    case K::VAR_DECL: {
      // A genvar has nothing to line up with the nets and variables around.
      const std::optional<SyntaxElement> first = significant_child(*n, 0);
      return RunKey{0, first && first->kind() == K::GENVAR_KW ? K::GENVAR_KW : K::VAR_DECL};
    }
    case K::ENUM_VARIANT:
    case K::STRUCT_MEMBER:
    case K::PARAM_DECL:
    case K::PORT:
    case K::CONTINUOUS_ASSIGN:
    case K::BINS:
    case K::PROCEDURAL_ASSIGN:
    case K::CASE_ITEM:
    case K::LABELED_STMT:
    // Macro calls and assertions line up their arguments and conditions
    // apart from the rows around them.
    case K::MACRO_CALL:
    case K::IMMEDIATE_ASSERTION: return RunKey{0, n->kind()};
    case K::EXPR_STMT: {
      // Assignment statements line up with those of the same operator.
      std::optional<SyntaxNode> first = n->first_child();
      if (first && first->kind() == K::ASSIGNMENT)
        if (std::optional<SyntaxElement> op = significant_child(*first, 1)) return RunKey{1, op->kind()};
      return RunKey{2, K::LAST};
    }
    // An `if` whose statement follows its condition on the line.
    case K::IF_STMT: return if_body(*n) ? std::optional(RunKey{0, K::IF_STMT}) : std::nullopt;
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

// Whether a lone semicolon after `e` shares the last line of `e`: after
// an item that does not end in a semicolon of its own (`end`, `join_none`, a
// macro call), and after a semicolon or comma when the author did not write
// it alone on its line (`x = 1;;`); never after a directive, whose line it
// would join.
bool ends_line_of(const SyntaxElement& e, const SyntaxNode& n) {
  std::optional<SyntaxToken> last = e.as_token();
  if (std::optional<SyntaxNode> prev = e.as_node()) {
    if (prev->kind() == K::DIRECTIVE || prev->kind() == K::CONDITIONAL_REGION) return false;
    last = last_significant(*prev);
  } else if (!is_separator(e)) {
    return false;
  }
  if (!last) return false;
  for (const SyntaxNode& a : last->ancestors())
    if (a.kind() == K::DIRECTIVE) return false;
  if (last->kind() != K::SEMICOLON && last->kind() != K::COMMA) return true;
  // After a separator, where the author did not write the semicolon alone
  // on its line. The line breaks between tokens count, not those inside a
  // comment, which the layout keeps wherever the comment goes.
  const std::optional<SyntaxToken> semicolon = first_significant(n);
  return !written::ends_line(*last) || !semicolon || !written::ends_line(*semicolon);
}

// Whether `t` is an assignment operator whose value starts the next line,
// no comment between, in `text`, the file its tree was parsed from:
// alignment leaves such an operator where it stands, so it lines up with
// nothing.
bool operator_ends_line(const SyntaxToken& t, std::string_view text) {
  if (t.kind() != K::EQ && t.kind() != K::LT_EQ) return false;
  for (size_t at = t.range().end; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n' || c == '\r') return true;
    if (c != ' ' && c != '\t') return false;
  }
  return false;
}

// Whether a comment placed before the node starts a line of its own.
bool comment_lines_before(const comments::Comments& table, const SyntaxNode& n) {
  if (std::optional<comments::Range> r = table.before(n))
    for (uint32_t i = r->first; i < r->end; ++i)
      if (table.all()[i].before != 0) return true;
  return false;
}

// Whether an empty line stands between the item and the one before it:
// in the white space before it, or around the comments placed before it.
bool blank_before(const comments::Comments& table, const SyntaxNode& n, const Doc& blank) {
  if (!blank.empty()) return true;
  if (std::optional<comments::Range> r = table.before(n))
    for (uint32_t i = r->first; i < r->end; ++i)
      if (table.all()[i].before >= 2 || table.all()[i].after >= 2) return true;
  return false;
}

// What the reading looks at in every row, found once per row: its first
// token, where its first line ends, and where its main column starts.
struct Row {
  SyntaxNode node;
  std::optional<SyntaxToken> first;
  // The first line feed after `first`, or the row's end where it has none.
  uint32_t line_end = 0;
  // Where its main column starts: the first declared name, the declared
  // name of a typedef, the statement of a case item or a labelled
  // statement after its colon, the statement of an `if` without `else`
  // after its condition, the operator of an assignment, the `=` of an enum
  // constant or bins.
  std::optional<SyntaxToken> main;
  // The colon of a case item, which the rules glue to its label unless its
  // author lined the colons up.
  std::optional<SyntaxToken> colon;
  // Of a typedef: the packed dimensions or parameter values of its type
  // (typedef_second).
  std::optional<SyntaxToken> dims;
  // Of a statement of several assignments whose later ones start lines:
  // the indentation they hang at, which its first row reads as; else
  // UINT64_MAX.
  uint64_t later_lead = UINT64_MAX;

  // Whether `t`, a token of the row, stands on the row's first line.
  bool on_first_line(const SyntaxToken& t) const {
    return first && t.range().start >= first->range().start && t.range().start <= line_end;
  }
};

// Whether a row's main column is an operator that ends its line.
bool silent(const Row& r, std::string_view text) {
  return r.main && r.on_first_line(*r.main) && operator_ends_line(*r.main, text);
}

// Rows that declare names: their main column is the first name.
bool declaration(K kind) {
  return kind == K::PORT || kind == K::VAR_DECL || kind == K::STRUCT_MEMBER || kind == K::PARAM_DECL;
}

// Items whose code starts after a label and its colon, or after an `if`'s
// condition: they line up that code only as their author did, as it
// differs too much from row to row.
bool labels(K kind) { return kind == K::CASE_ITEM || kind == K::LABELED_STMT || kind == K::IF_STMT; }

// The `=` among the children of `n`.
std::optional<SyntaxToken> equals_of(const SyntaxNode& n) {
  std::optional<SyntaxToken> eq;
  for (const SyntaxElement& x : n.children_with_tokens())
    if (x.kind() == K::EQ) eq = x.as_token();
  return eq;
}

Row row_of(const SyntaxNode& n, std::string_view text) {
  Row r;
  r.node = n;
  r.first = first_significant(n);
  uint32_t end = 0;
  if (r.first) {
    const uint32_t from = r.first->range().start;
    end = n.range().end;
    const void* nl = std::memchr(text.data() + from, '\n', end - from);
    r.line_end = nl ? static_cast<uint32_t>(static_cast<const char*>(nl) - text.data()) : end;
  }
  switch (n.kind()) {
    case K::PORT:
    case K::VAR_DECL:
    case K::STRUCT_MEMBER:
    case K::PARAM_DECL:
      for (const SyntaxNode& d : n.children())
        if (d.kind() == K::DECLARATOR) {
          r.main = first_significant(d);
          break;
        }
      break;
    case K::TYPEDEF: {
      Children c = significant_children(n);
      if (c.size() >= 3 && c[c.size() - 2].kind() == K::DECLARATOR)
        r.main = first_significant(*c[c.size() - 2].as_node());
      for (const SyntaxNode& t : n.children())
        if (t.kind() == K::TYPE_REF) {
          Children tc = significant_children(t);
          if (std::optional<size_t> k = typedef_second(tc)) r.dims = first_significant(tc[*k]);
        }
      break;
    }
    case K::CASE_ITEM:
    case K::LABELED_STMT: {
      Children c = significant_children(n);
      if (c.size() >= 3 && c.back().is_node() && c[c.size() - 2].kind() == K::COLON) {
        r.main = first_significant(*c.back().as_node());
        r.colon = c[c.size() - 2].as_token();
      }
      break;
    }
    case K::IF_STMT:
      if (std::optional<SyntaxNode> then = if_body(n)) r.main = first_significant(*then);
      break;
    case K::ENUM_VARIANT:
    case K::BINS:
      for (const SyntaxElement& e : n.children_with_tokens())
        if (e.kind() == K::EQ) {
          r.main = e.as_token();
          break;
        }
      break;
    case K::CONTINUOUS_ASSIGN:
    case K::PROCEDURAL_ASSIGN:
    case K::EXPR_STMT: {
      // Past the first assignment only where the statement goes on below.
      const bool several = n.kind() != K::EXPR_STMT && r.line_end < end;
      bool later = false;
      for (const SyntaxNode& a : n.children()) {
        if (a.kind() != K::ASSIGNMENT) continue;
        if (!later) {
          std::optional<SyntaxElement> op = significant_child(a, 1);
          if (op && op->is_token()) r.main = op->as_token();
          later = true;
          if (!several) break;
          continue;
        }
        if (const std::optional<SyntaxToken> first = first_significant(a); first && written::starts_line(*first)) {
          // Measured from the line's start.
          const uint32_t at = first->range().start;
          const size_t nl = text.rfind('\n', at - 1);
          const size_t from = nl == std::string_view::npos ? 0 : nl + 1;
          r.later_lead = width::leading(text.substr(from, at - from));
          break;
        }
      }
      break;
    }
    default: break;
  }
  return r;
}

// The columns of a declaration past its main one, which the rules line up
// only where its author did.
struct Declared {
  std::optional<SyntaxToken> dims;      // the packed dimensions of its type, set apart from the type
  bool typed = false;                   // ... after a type, not alone in an empty type cell
  std::optional<SyntaxToken> value;     // the `=` of its first name's value, its value on its line
  std::optional<SyntaxToken> second;    // its second name
  std::optional<SyntaxToken> unpacked;  // the first unpacked dimension after its first name
  size_t names = 0;                     // the names it declares
};

Declared declared(const SyntaxNode& n, std::string_view text) {
  Declared out;
  if (!declaration(n.kind())) return out;
  bool typed = false;
  for (const SyntaxNode& e : n.children())
    if (e.kind() == K::TYPE_REF && !typed) {
      typed = true;
      // The first packed dimension after an element that is none, or the
      // first of a type made of dimensions alone, after keywords (an empty
      // type cell).
      K before = first_significant(e) != first_significant(n) ? K::COMMA : K::LAST;
      for (const SyntaxElement& t : e.children_with_tokens()) {
        if (!significant(t.kind())) continue;
        if (before != K::LAST && t.kind() == K::DIMENSION && before != K::DIMENSION) {
          out.dims = first_significant(*t.as_node());
          out.typed = before != K::COMMA;
          break;
        }
        before = t.kind();
      }
    } else if (e.kind() == K::DECLARATOR && ++out.names <= 2) {
      if (out.names == 1) {
        out.value = equals_of(e);
        if (out.value && operator_ends_line(*out.value, text)) out.value.reset();
        const std::optional<SyntaxElement> dim = significant_child(e, 1);
        if (dim && dim->kind() == K::DIMENSION) out.unpacked = first_significant(*dim->as_node());
      } else {
        out.second = first_significant(e);
      }
    }
  return out;
}

// The column the rules line up only where its author did: the packed
// dimensions of a declaration's type, and the main column of typedefs,
// case items, labelled statements and `if`s.
std::optional<SyntaxToken> anchor(const Row& row, const Declared& d) {
  const K kind = row.node.kind();
  if (declaration(kind)) return d.dims;
  return kind == K::TYPEDEF || labels(kind) ? row.main : std::nullopt;
}

// The white space right before `t`; empty where there is none.
std::string_view gap_before(const std::optional<SyntaxToken>& t) {
  std::optional<SyntaxToken> gap = t ? t->prev_token() : std::nullopt;
  return gap && gap->kind() == K::WHITESPACE ? gap->text() : std::string_view();
}

using reading::widened;

// ... and on one line.
bool widened_on_line(std::string_view gap) { return gap.find('\n') == std::string_view::npos && widened(gap); }

// blank_line_before(t), reading the text first: white space before `t`
// with fewer than two line feeds holds no empty line.
bool blank_line_at(std::string_view text, const SyntaxToken& t) {
  int feeds = 0;
  for (size_t k = t.range().start; k > 0 && feeds < 2; --k) {
    const char c = text[k - 1];
    if (c == '\n') ++feeds;
    else if (c != ' ' && c != '\t' && c != '\r') break;
  }
  return feeds >= 2 && !blank_line_before(t).empty();
}

// The rows an item makes in its table: one, or one per assignment of a
// statement that makes several.
size_t row_count(const SyntaxNode& node) {
  size_t n = 0;
  if (node.kind() == K::CONTINUOUS_ASSIGN || node.kind() == K::PROCEDURAL_ASSIGN)
    for (const SyntaxNode& c : node.children()) n += c.kind() == K::ASSIGNMENT;
  return std::max<size_t>(n, 1);
}

// What a byte may start, to may_hold_padding.
enum class Byte : uint8_t { CODE, BLANK, LINE_FEED, SLASH, QUOTE, TICK, OTHER };
constexpr std::array<Byte, 256> BYTES = [] {
  std::array<Byte, 256> b{};
  b[' '] = b['\t'] = b['\r'] = Byte::BLANK;
  b['\n'] = Byte::LINE_FEED;
  b['/'] = Byte::SLASH;
  b['"'] = Byte::QUOTE;
  b['`'] = Byte::TICK;
  b['\\'] = Byte::OTHER;
  for (size_t c = 0x80; c < 0x100; ++c) b[c] = Byte::OTHER;
  return b;
}();

// Whether the text from `from` to the first line break, or to `to`, may
// hold a gap `padded` reads as padding, read as the lexer reads it:
// white space of two characters or a tab after code and before code. Where
// the text holds what the reading below does not follow (an escaped name,
// a macro's quote or paste, a string it cannot end on the line, other
// scripts), it may. A row without such a gap is read without walking its
// tokens.
bool may_hold_padding(std::string_view text, uint32_t from, uint32_t to) {
  const auto at = [&](uint32_t k) { return BYTES[static_cast<unsigned char>(text[k])]; };
  const auto next_is = [&](uint32_t k, char c) { return k + 1 < to && text[k + 1] == c; };
  bool after_code = false;  // the last token read is no comment
  for (uint32_t i = from; i < to;) {
    switch (at(i)) {
      case Byte::CODE:
        do ++i;
        while (i < to && at(i) == Byte::CODE);
        after_code = true;
        break;
      case Byte::BLANK: {
        uint32_t j = i;
        while (j < to && at(j) == Byte::BLANK) ++j;
        // White space that holds a line break ends the row's first line.
        if (j < to && at(j) == Byte::LINE_FEED) return false;
        // Built in place: j < to lies within the text.
        const std::string_view ahead(text.data() + j, to - j);
        const bool comment =
            ahead.starts_with("//") || (ahead.starts_with("/*") && ahead.find("*/", 2) != std::string_view::npos);
        // A gap before a colon may be one before a case item's (glued_colon).
        if (after_code && j < to && !comment && (widened(std::string_view(text.data() + i, j - i)) || text[j] == ':'))
          return true;
        after_code = false;
        i = j;
        break;
      }
      case Byte::LINE_FEED: return false;
      case Byte::SLASH:
        if (next_is(i, '/')) {
          // To the line's end (a lone carriage return ends it too).
          while (i < to && text[i] != '\n' && text[i] != '\r') ++i;
          after_code = false;
        } else if (next_is(i, '*')) {
          const size_t close = text.substr(i, to - i).find("*/", 2);
          if (close == std::string_view::npos) return true;
          i += static_cast<uint32_t>(close + 2);
          after_code = false;
        } else {
          ++i;
          after_code = true;
        }
        break;
      case Byte::QUOTE: {
        uint32_t j = i + 1;
        while (j < to && text[j] != '"' && text[j] != '\\' && text[j] != '\n' && text[j] != '\r') ++j;
        if (j == to || text[j] != '"') return true;
        i = j + 1;
        after_code = true;
        break;
      }
      case Byte::TICK:
        // A macro's or directive's name; not a quote or a paste.
        if (i + 1 == to || !(std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) return true;
        ++i;
        after_code = true;
        break;
      case Byte::OTHER: return true;
    }
  }
  return false;
}

// A token the layout glues to the one before it where the author did not
// set it apart in a column: the colon of a case item, the first unpacked
// dimension after a declared name, the parenthesis that opens a macro
// call's arguments. Any gap before it is one its author made.
bool glued_colon(const SyntaxToken& t) {
  if (t.kind() == K::COLON) return t.parent().kind() == K::CASE_ITEM || t.parent().kind() == K::LABELED_STMT;
  if (t.kind() == K::L_PAREN) {
    const SyntaxNode list = t.parent();
    const std::optional<SyntaxNode> call = list.parent();
    return list.kind() == K::MACRO_ARG_LIST && call && call->kind() == K::MACRO_CALL;
  }
  if (t.kind() != K::L_BRACK || t.parent().kind() != K::DIMENSION) return false;
  const std::optional<SyntaxNode> declarator = t.parent().parent();
  return declarator && declarator->kind() == K::DECLARATOR && significant_child(*declarator, 1) == t.parent();
}

// Whether the author lined the node (whose first token is `first`) up by
// hand: on its first line, two tokens set apart by more than one space (or
// a tab), other than the space before a comment; reading the text first
// where it is given.
bool padded(const SyntaxNode& node, std::optional<SyntaxToken> first, std::string_view text) {
  // The later assignments of a statement are rows of their own.
  if (node.kind() == K::CONTINUOUS_ASSIGN || node.kind() == K::PROCEDURAL_ASSIGN) {
    bool later = false;
    for (const SyntaxNode& c : node.children())
      if (c.kind() == K::ASSIGNMENT) {
        if (later && padded(c, first_significant(c), text)) return true;
        later = true;
      }
  }
  std::optional<SyntaxToken> t = first;
  // The prefilter reads no gap before a macro call's parenthesis.
  if (!t ||
      (!text.empty() && node.kind() != K::MACRO_CALL && !may_hold_padding(text, t->range().start, node.range().end)))
    return false;
  const std::optional<SyntaxToken> last = last_significant(node);
  if (!last) return false;
  // In a call, only gaps that bound its arguments.
  const bool arguments = node.kind() == K::MACRO_CALL || call_statement(node);
  bool after_code = false;
  for (; t; t = t->next_token()) {
    const K k = t->kind();
    if (k == K::WHITESPACE) {
      const std::string_view s = t->text();
      // Cells lie on a row's first line; what follows lines up in tables of
      // its own.
      if (s.find('\n') != std::string_view::npos) return false;
      std::optional<SyntaxToken> next = t->next_token();
      if (after_code && (widened(s) || (next && glued_colon(*next)))) {
        if (next && next->kind() != K::LINE_COMMENT && next->kind() != K::BLOCK_COMMENT &&
            next->range().end <= last->range().end && (!arguments || bounds_argument(node, *next)))
          return true;
      }
      after_code = false;
    } else {
      after_code = k != K::LINE_COMMENT && k != K::BLOCK_COMMENT;
    }
    if (*t == *last) break;
  }
  return false;
}

// The tokens on the first line of a row (`node`, from its token `first`),
// where they stand, added to `out` as the row after `row`.
void line_stops(std::optional<SyntaxToken> first, const SyntaxNode& node, std::string_view text, width::Lines& lines,
                uint32_t& row, std::vector<reading::Stop>& out, uint64_t given_lead = UINT64_MAX) {
  ++row;
  const std::optional<SyntaxToken> last = last_significant(node);
  if (!first || !last) return;
  // A row may start after code on its line (a separator's comma).
  std::optional<SyntaxToken> before = first->prev_token();
  if (before && before->kind() == K::WHITESPACE && before->text().find('\n') == std::string_view::npos)
    before = before->prev_token();
  bool after_code = before && before->kind() != K::WHITESPACE && before->kind() != K::LINE_COMMENT &&
                    before->kind() != K::BLOCK_COMMENT;
  // The indentation of the line, measured again past a comment that
  // spans lines, unless given.
  std::optional<uint64_t> lead;
  if (given_lead != UINT64_MAX) lead = given_lead;
  // The white space before the token, followed along rather than looked
  // back for.
  std::string_view gap = gap_before(first);
  for (std::optional<SyntaxToken> t = first; t; t = t->next_token()) {
    const K k = t->kind();
    if (k == K::WHITESPACE) {
      if (t->text().find('\n') != std::string_view::npos) return;
      gap = t->text();
    } else if (k == K::LINE_COMMENT || k == K::BLOCK_COMMENT) {
      after_code = false;
      gap = {};
      if (t->text().find('\n') != std::string_view::npos) lead.reset();
    } else {
      const bool glued = !gap.empty() && glued_colon(*t);
      const bool wide = after_code && (widened(gap) || glued);
      // Where the gap starts, measured first as measures go forward.
      const uint64_t from = wide ? lines.at(t->range().start - static_cast<uint32_t>(gap.size())).display : 0;
      const auto at = lines.at(t->range().start);
      if (!lead) lead = reading::lead(text, at, t->range().start);
      out.push_back({at.display, *lead, row, wide, reading::stop_class(t->text()), 0,
                     wide ? at.display - from - (glued ? 0 : 1) : 0, glued && k == K::L_PAREN});
      after_code = true;
      gap = {};
    }
    if (*t == *last) return;
  }
}

// A buffer kept on the thread from list to list, cleared: most lists are
// short, and each reader of its own would allocate its buffers afresh.
// Readers do not nest.
template <class T, int Tag = 0>
T& kept() {
  static thread_local T t;
  t.clear();
  return t;
}

// Reads one list's runs: the state of the run open while the items are
// walked in order, and what the reading has found so far.
class Reader {
 public:
  explicit Reader(const List& list) : list_(list) {
    hang_after_bracket();
    out_.items.resize(list.elements.size());
    for (size_t i = 0; i < list.elements.size(); ++i) out_.items[i].glued = glued(i);
    out_.comma_first = comma_first(list.elements, &list.comments);
    groups_lined();
  }

  Reading read() &&;

 private:
  using Place = reading::Place;
  // A row of the open run with its main column on its first line: its
  // index and that column's display column.
  struct Main {
    size_t item;
    uint64_t column;
    // Reached across padding: from the gap before `token` where there is
    // one, else `wide`. Read only where sub-tables may meet (number_subs).
    std::optional<SyntaxToken> token = std::nullopt;
    bool wide = false;
  };
  // A row of the open run, and whether its main column and its colon may
  // line up (main_at). Its columns are measured only where the run turns
  // out lined up by hand (close), as nothing else reads them.
  struct Cells {
    size_t item = 0;
    Row row;
    bool main = false, colon = false;
    bool call = false;  // a call statement (call_statement)
    size_t rows = 0;    // row_count
    // The `=` of the value of a declaration of one name (measure).
    std::optional<SyntaxToken> value;
  };

  // A semicolon after a statement that does not end in one (`end;`,
  // `join_none;`, a macro call used as a statement) stays on its line, as
  // does a second one the author put there; like a separator, it does not
  // break a run.
  bool glued(size_t i) const;
  // Whether an empty line stands before item i, whose first token is
  // `first`.
  bool blank_before_row(size_t i, const SyntaxNode& n, const std::optional<SyntaxToken>& first) const;
  // Whether item i joins the open run: of its key, with no empty line
  // before it, so that each table is one block the author did or did not
  // line up, unless the author lined up its main column with the row's
  // before the empty line.
  bool joins(size_t i, const RunKey& key, const Row& row);
  // Of a body: whether the author lined up the group of the open run before
  // the empty line at item i (of row `row`) with the group it starts.
  bool body_groups_lined(size_t i, const Row& row);
  // A row as the reading of groups parted by empty lines needs it.
  reading::GroupRow group_row(const Row& row, bool blank_before);
  std::vector<reading::GroupRow>& group_rows_ = kept<std::vector<reading::GroupRow>>();
  // Whether the author padded the closing bracket right before `t` (and its
  // own gap), from the row's first token `first` on: a label padded inside
  // its parentheses, `len_t'(4'b1   ) :`.
  bool padded_before(const SyntaxToken& first, const SyntaxToken& t) const;
  // Where the main column of a row stands on its first line; none where it
  // starts a later line.
  std::optional<Place> main_place(const Row& row);
  // A list whose first row follows its opening bracket on the bracket's
  // line, the later rows hung under it: that row reads as indented where
  // it starts, as they are (hung_).
  void hang_after_bracket();
  // The indentation of the line `at` (of a token at `offset`) as rows
  // compare it: reading::lead, or the hung first row's.
  uint64_t lead_at(const width::Lines::Place& at, uint32_t offset) const {
    return hung_ && at.line == hung_->first ? hung_->second : reading::lead(list_.text, at, offset);
  }
  // Of a row, the anchors it reaches across a gap the author widened
  // (reading::GroupRow::wide).
  // `type`: the first token of its type after keywords, where it has one.
  static uint8_t wide_anchors(const Row& row, const Declared& d, std::optional<SyntaxToken>* type = nullptr);
  // COMMENT where a comment trailing the row is reached across padding.
  static uint8_t comment_wide(const Row& row);
  // Where the author lined up the rows of a port or parameter list across
  // an empty line (joins): into lined_.
  void groups_lined();
  // Starts a run at item i, or adds item i to the open one.
  void start(size_t i, const RunKey& key, const Row& row);
  void add(size_t i, const Row& row);
  // Ends the open run: records it and the sub-tables of its rows.
  void close();
  // Where the open run falls apart into tables its author lined up each on
  // its own: the first row lined up with no token of the row before it,
  // where both are lined up with their other neighbours. 0 for none. Only
  // in runs with no main column, whose sub-tables nothing else reads.
  [[gnu::noinline]] size_t parted_at();
  // Closes the open run as two: its rows before row k, then the others.
  [[gnu::cold, gnu::noinline]] void part(size_t k);
  // Whether the author lined up some row of the open run by hand
  // (padded), and the gap widened lines its token up with a like
  // one on the row before or after: a stray double blank lines up nothing.
  bool by_hand();
  // The tokens on the first line of a row, where they stand, added to
  // `out` (by_hand); of each later assignment of a statement too, a row
  // of its own. Rows count on from `row`.
  void stops(const Cells& c, uint32_t& row, std::vector<reading::Stop>& out) const;
  // Measures the cells of the open run's rows, lined up by hand: which
  // columns line up, and where the main columns stand.
  void measure(Run& run);
  // The operands and operators on the first lines of the open run's values
  // that its author lined up with like ones of the rows around (Reading::
  // operands). Only in runs lined up by hand.
  void operands();
  // Adds the tokens of a value after its operator `from`, up to `last` or
  // the end of the line, as stops of row `row`.
  void operand_row(const SyntaxToken& from, const SyntaxToken& last, uint32_t row);
  // Numbers the sub-tables of the rows in `mains` (close).
  void number_subs(const std::vector<Main>& mains, bool strict);
  // Where `a` stands, a column of a row; none for none. With `narrowest`,
  // `a` is a token the layout glues to the one before it (a case item's
  // colon): a gap before it is one its author widened where it is wider
  // than the narrowest one of the run, the author's own spacing.
  std::optional<Place> place(std::optional<SyntaxToken> a, std::optional<size_t> narrowest = std::nullopt);
  // The packed dimensions or parameter values of a typedef's type, set
  // apart from the type, which the rules line up only where its author
  // did: each row that lines its own up with a neighbour's takes the
  // column, the others keep theirs where they print.
  bool dims_lined_up(const Row& row, size_t i);
  // Whether `a`, of a row, may stand in a main column that lines up: on
  // the row's first line and not right after a comment.
  bool main_at(const Row& row, const SyntaxToken& a) const;
  // Whether two macro calls one after the other in the open run line up a
  // bound of their arguments (bounds_argument), on their first lines, one
  // of them reached across a gap the author widened.
  bool bounds_lined_up();

  const List& list_;
  // The line of the opening bracket the first row follows, and where that
  // row starts (hang_after_bracket).
  std::optional<std::pair<size_t, uint64_t>> hung_;
  Reading out_;
  RunKey open_;
  bool is_open_ = false;
  size_t rows_ = 0;
  bool dims_up_ = false;
  // A run of macro calls, assertions or constraints lines up their
  // arguments or operators only where the author lined its rows up.
  bool hand_cells_ = false;
  // The names of the macros the run calls, in the order first called.
  std::vector<std::string_view>& macros_ = kept<std::vector<std::string_view>>();
  // The bounds of the arguments of a row and of the row before it
  // (bounds_lined_up).
  struct Bound {
    uint64_t column = 0, indent = 0;
    bool wide = false;
    K kind = K::LAST;  // `(`, `,`, `)`, or MACRO_ARG for the start of an argument
  };
  std::vector<Bound>& previous_bounds_ = kept<std::vector<Bound>, 0>();
  std::vector<Bound>& bounds_ = kept<std::vector<Bound>, 1>();
  std::vector<reading::Stop>& stops_ = kept<std::vector<reading::Stop>>();
  // A token of a value (operands): where it stands, and its row.
  struct OperandStop {
    uint32_t offset = 0, row = 0;
    uint64_t column = 0;
    uint32_t depth = 0;  // brackets open around it in its value
    uint64_t from = 0;   // the display column of its value's operator
    bool wide = false;
    char cls = 0;
  };
  std::vector<OperandStop>& operand_stops_ = kept<std::vector<OperandStop>>();
  // Per place (operands): the last stop there.
  std::unordered_map<uint64_t, size_t>& operand_above_ = kept<std::unordered_map<uint64_t, size_t>>();
  std::vector<Cells>& cells_ = kept<std::vector<Cells>>();  // of the open run's rows
  // The dimensions of the run's previous typedef.
  reading::Column dims_;
  size_t dims_before_ = SIZE_MAX;
  // The rows' main columns, and their colons' (measure).
  std::vector<Main>& mains_ = kept<std::vector<Main>, 0>();
  std::vector<Main>& colon_mains_ = kept<std::vector<Main>, 1>();
  bool colons_up_ = false;
  // Every row of the run has its value's `=` at one column (measure).
  bool values_together_ = false;
  // Whether the run goes on across an empty line.
  bool across_ = false;
  // Whether the list's author lined rows up across an empty line.
  // Per element: it stands in a stretch of port or parameter rows whose
  // author lined up its groups as one table (groups_lined).
  std::vector<uint8_t>& lined_ = kept<std::vector<uint8_t>>();
  bool list_of_ports_ = false;  // a port or parameter list, read as a whole
  // Kept from run to run (number_subs): the main columns in order, and
  // their sub-tables.
  std::vector<uint64_t>& columns_ = kept<std::vector<uint64_t>>();
  std::vector<uint8_t>& wides_ = kept<std::vector<uint8_t>, 1>();
  std::vector<uint16_t>& subs_ = kept<std::vector<uint16_t>>();
};

}  // namespace

namespace {

// The comma style of a list's commas (among `elements`, or the children of
// `list`): first, last, or none where no comma stands at a line break.
template <class Range>
std::optional<bool> comma_style(Range&& elements, bool* any = nullptr) {
  size_t leading = 0, ending = 0;
  for (const SyntaxElement& e : elements) {
    if (!e.is_token() || e.kind() != K::COMMA) continue;
    if (any) *any = true;
    const SyntaxToken comma = *e.as_token();
    if (written::after_comment_line(comma)) return true;
    if (written::starts_line(comma)) ++leading;
    else if (written::ends_line(comma)) ++ending;
  }
  if (leading == 0 && ending == 0) return std::nullopt;
  return leading > ending;
}

// The list printed beside `list` in one construct: a header's parameter
// and port lists, an instance's overrides and connections.
std::optional<SyntaxNode> sibling_list(const SyntaxNode& list) {
  const std::optional<SyntaxNode> owner = list.parent();
  if (!owner) return std::nullopt;
  auto child = [](const SyntaxNode& n, K kind) -> std::optional<SyntaxNode> {
    for (const SyntaxNode& c : n.children())
      if (c.kind() == kind) return c;
    return std::nullopt;
  };
  if (list.kind() == K::PARAM_PORT_LIST) return child(*owner, K::PORT_LIST);
  if (list.kind() == K::PORT_LIST) return child(*owner, K::PARAM_PORT_LIST);
  if (list.kind() != K::ARG_LIST) return std::nullopt;
  if (owner->kind() == K::INSTANTIATION)
    if (std::optional<SyntaxNode> instance = child(*owner, K::INSTANCE)) return child(*instance, K::ARG_LIST);
  if (owner->kind() == K::INSTANCE)
    if (std::optional<SyntaxNode> instantiation = owner->parent();
        instantiation && instantiation->kind() == K::INSTANTIATION)
      return child(*instantiation, K::ARG_LIST);
  return std::nullopt;
}

}  // namespace

bool comma_first(Elements elements, const comments::Comments* file) {
  bool any = false;
  if (std::optional<bool> style = comma_style(elements, &any)) return *style;
  // A list with no comma at a line break takes the style of the list beside
  // it, so that one header or instance reads in one style, else the file's;
  // one of a single entry has no comma to lead.
  if (!any) return false;
  const std::optional<SyntaxNode> list = elements.front().parent();
  if (!list) return false;
  // The file's style holds for lists of ports, parameters and arguments
  // alone.
  const K kind = list->kind();
  const auto file_style = [&] {
    return file && (kind == K::PORT_LIST || kind == K::PARAM_PORT_LIST || kind == K::ARG_LIST) && file->comma_first();
  };
  const std::optional<SyntaxNode> sibling = sibling_list(*list);
  if (!sibling) return file_style();
  if (std::optional<bool> style = comma_style(sibling->children_with_tokens())) return *style;
  return file_style();
}

bool bare_port(const SyntaxNode& n) {
  if (n.kind() != K::PORT) return false;
  const Children c = significant_children(n);
  return c.size() == 1 && c[0].kind() == K::DECLARATOR;
}

namespace {

bool Reader::glued(size_t i) const {
  const Elements elements = list_.elements;
  std::optional<SyntaxNode> n = elements[i].as_node();
  const std::optional<SyntaxElement> before = i > 0 ? std::optional(elements[i - 1]) : list_.previous;
  if (!n || !before) return false;
  // The names of one port declaration stay on its line where the author
  // wrote them there, and so does a port after a macro usage that stands
  // for its direction.
  if (bare_port(*n)) {
    const std::optional<SyntaxToken> first = first_significant(*n);
    if (!first || written::starts_line(*first) || comment_lines_before(list_.comments, *n)) return false;
    if (std::optional<SyntaxNode> b = before->as_node()) return b->kind() == K::MACRO_CALL;
    // After a port that declares a direction or type, or names of one; not
    // in a list of names alone (a port list of the older style). The comma
    // between must not start a line either, as in a list written comma
    // first.
    if (before->kind() != K::COMMA || i < 2 || written::starts_line(*before->as_token())) return false;
    std::optional<SyntaxNode> port = elements[i - 2].as_node();
    return port && port->kind() == K::PORT && (!bare_port(*port) || out_.items[i - 2].glued);
  }
  if (!lone_semicolon(*n) || !ends_line_of(*before, *n) || comment_lines_before(list_.comments, *n)) return false;
  // A comment that ends the line before keeps the semicolon off it.
  const std::optional<SyntaxToken> semicolon = first_significant(*n);
  return semicolon && !written::after_comment_line(*semicolon);
}

bool Reader::blank_before_row(size_t i, const SyntaxNode& n, const std::optional<SyntaxToken>& first) const {
  // In a list written comma first, an empty line before the comma is one
  // before the item it leads, as the layout prints it, and so is one around
  // the comments between the entry before and the comma.
  const Elements elements = list_.elements;
  if (i > 0 && elements[i - 1].is_token() && elements[i - 1].kind() == K::COMMA) {
    if (blank_line_at(list_.text, *elements[i - 1].as_token())) return true;
    if (out_.comma_first && i > 1)
      if (std::optional<SyntaxNode> entry = elements[i - 2].as_node())
        if (std::optional<comments::Range> r = list_.comments.after(*entry))
          for (uint32_t k = r->first; k < r->end; ++k)
            if (list_.comments.all()[k].before >= 2 || list_.comments.all()[k].after >= 2) return true;
  }
  return blank_before(list_.comments, n, first && blank_line_at(list_.text, *first) ? Doc::blank_line() : Doc());
}

bool Reader::joins(size_t i, const RunKey& key, const Row& row) {
  if (!is_open_ || !key.joins(open_)) return false;
  if (!blank_before_row(i, row.node, row.first)) return true;
  // An empty line ends the run, unless the author lined up the groups of a
  // port or parameter list as one table (groups_lined), or in a body the
  // groups of assignments or declarations on either side of it
  // (body_groups_lined): then they stay one.
  const bool lined = list_of_ports_ ? !lined_.empty() && lined_[i]
                                    : across_groups(key) && !cells_.empty() && body_groups_lined(i, row);
  if (!lined) return false;
  across_ = true;
  return true;
}

void Reader::groups_lined() {
  const Elements elements = list_.elements;
  std::optional<SyntaxNode> owner = elements.empty() ? std::nullopt : elements[0].parent();
  if (!owner || (owner->kind() != K::PORT_LIST && owner->kind() != K::PARAM_PORT_LIST)) return;
  list_of_ports_ = true;
  // Without an empty line in the whole list there are no groups to read.
  const uint32_t from_at = elements.front().range().start, to_at = elements.back().range().end;
  if (!written::holds_empty_line(list_.text.substr(from_at, to_at - from_at))) return;
  // Each stretch of rows between elements of other kinds (a directive, say)
  // is read on its own: what lines one up says nothing of another.
  std::vector<reading::GroupRow> rows;
  size_t from = 0;  // the first element of the stretch
  auto close = [&](size_t to) {
    if (!rows.empty() && reading::groups_lined(rows))
      std::fill(lined_.begin() + static_cast<std::ptrdiff_t>(from), lined_.begin() + static_cast<std::ptrdiff_t>(to),
                1);
    rows.clear();
    from = to;
  };
  lined_.assign(elements.size(), 0);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].is_token()) continue;
    const std::optional<RunKey> key = run_key(elements[i], false);
    if (!key || (key->key != K::PORT && key->key != K::PARAM_DECL)) {
      close(i);
      continue;
    }
    const Row row = row_of(*elements[i].as_node(), list_.text);
    rows.push_back(group_row(row, blank_before_row(i, row.node, row.first)));
  }
  close(elements.size());
}

reading::GroupRow Reader::group_row(const Row& row, bool blank_before) {
  reading::GroupRow r;
  r.main = main_place(row);
  r.silent = silent(row, list_.text);
  r.blank_before = blank_before;
  r.past_width = row.first && width::line_past(list_.text, row.first->range().start, list_.width);
  if (!declaration(row.node.kind())) {
    // An assignment has neither type nor declared value.
    r.wide = (r.main && r.main->wide ? reading::MAIN : 0) | comment_wide(row);
    return r;
  }
  const Declared d = declared(row.node, list_.text);
  if (d.value) r.value = list_.lines.at(d.value->range().start).display;
  std::optional<SyntaxToken> type;
  r.wide = wide_anchors(row, d, &type);
  if (type && row.first && type->range().start < list_.text.size() &&
      list_.text.find('\n', row.first->range().start) > type->range().start)
    r.type = list_.lines.at(type->range().start).display;
  // In a body, a declaration with unpacked dimensions after its name, or a
  // comment before its name, is read within its group only.
  if (!list_of_ports_ && (d.unpacked || (row.first && row.main && written::comment_between(*row.first, *row.main))))
    r.past_width = true;
  return r;
}

bool Reader::body_groups_lined(size_t i, const Row& row) {
  // A group lined up with another is padded on one side at least: the rows
  // on either side of the empty line tell first.
  const Row& last = cells_.back().row;
  const auto padded = [&](const Row& r) {
    return r.first && may_hold_padding(list_.text, r.first->range().start, r.node.range().end);
  };
  // A row whose operator ends its line tells nothing: the rows past it do.
  if (!padded(last) && !padded(row) && !silent(last, list_.text) && !silent(row, list_.text)) return false;
  std::vector<reading::GroupRow>& rows = group_rows_;
  rows.clear();
  // The group before: the open run's rows back to its last empty line.
  size_t k = cells_.size();
  while (k > 0) {
    --k;
    if (blank_before_row(cells_[k].item, cells_[k].row.node, cells_[k].row.first)) break;
  }
  for (size_t c = k; c < cells_.size(); ++c) rows.push_back(group_row(cells_[c].row, c == k && c > 0));
  // The group after: the rows of the run's kind up to the next empty line.
  rows.push_back(group_row(row, true));
  const Elements elements = list_.elements;
  for (size_t j = i + 1; j < elements.size(); ++j) {
    if (elements[j].is_token()) continue;
    const std::optional<RunKey> key = run_key(elements[j], false);
    if (!key || !key->joins(open_)) break;
    const Row next = row_of(*elements[j].as_node(), list_.text);
    if (blank_before_row(j, next.node, next.first)) break;
    rows.push_back(group_row(next, false));
  }
  return reading::groups_lined(rows);
}

uint8_t Reader::wide_anchors(const Row& row, const Declared& d, std::optional<SyntaxToken>* type) {
  auto wide = [](const std::optional<SyntaxToken>& t) { return widened_on_line(gap_before(t)); };
  uint8_t out = 0;
  // The main column as main_place reads it, which needs no measure.
  if (row.main && row.on_first_line(*row.main) && widened(gap_before(row.main))) out |= reading::MAIN;
  Children c = significant_children(row.node);
  // The type: the first element after the attributes and the keywords.
  size_t k = children::skip_attributes(c);
  const size_t keywords = k;
  while (k < c.size() && c[k].is_token() && children::declaration_keyword(c[k].kind())) ++k;
  if (k != keywords && k < c.size()) {
    // A port without a type has its name there.
    if (type && !(row.main && first_significant(c[k]) == row.main)) *type = first_significant(c[k]);
    if (wide(first_significant(c[k]))) out |= reading::TYPE;
  }
  // The `=` of the first name's value.
  if (d.value && wide(d.value)) out |= reading::VALUE;
  // The packed dimensions, set apart from the type.
  if (d.dims && wide(d.dims)) out |= reading::DIMS;
  return out | comment_wide(row);
}

uint8_t Reader::comment_wide(const Row& row) {
  // A comment trailing the row, after its comma, on its line.
  const std::optional<SyntaxToken> last = last_significant(row.node);
  const std::optional<SyntaxToken> t = last ? written::comment_ending_line(*last) : std::nullopt;
  return t && widened_on_line(gap_before(t)) ? reading::COMMENT : 0;
}

void Reader::hang_after_bracket() {
  if (!list_.previous || !list_.previous->is_token() || list_.previous->kind() != K::L_PAREN) return;
  if (list_.elements.empty() || !list_.elements.front().is_node()) return;
  const std::optional<SyntaxToken> first = first_significant(*list_.elements.front().as_node());
  if (!first || written::starts_line(*first, list_.text)) return;
  const auto at = list_.lines.at(first->range().start);
  hung_ = {at.line, at.display};
}

std::optional<Reader::Place> Reader::main_place(const Row& row) {
  if (!row.main || !row.on_first_line(*row.main) || operator_ends_line(*row.main, list_.text)) return std::nullopt;
  const uint32_t offset = row.main->range().start;
  const auto at = list_.lines.at(offset);
  return Place{at.display, row.later_lead != UINT64_MAX ? row.later_lead : lead_at(at, offset),
               widened(gap_before(row.main))};
}

std::optional<Reader::Place> Reader::place(std::optional<SyntaxToken> a, std::optional<size_t> narrowest) {
  if (!a || !a->prev_token()) return std::nullopt;
  const auto at = list_.lines.at(a->range().start);
  const std::string_view gap = gap_before(a);
  const bool wide =
      narrowest ? gap.size() > *narrowest && gap.find('\n') == std::string_view::npos : widened_on_line(gap);
  return Place{at.display, lead_at(at, a->range().start), wide};
}

bool Reader::padded_before(const SyntaxToken& first, const SyntaxToken& t) const {
  // The blanks right before `t` are its own gap, read by `place`; before
  // them, a closing bracket that the author padded to line `t` up.
  const std::string_view text = list_.text;
  size_t i = t.range().start;
  while (i > first.range().start && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  if (i < first.range().start + 3 || (text[i - 1] != ')' && text[i - 1] != '}' && text[i - 1] != ']')) return false;
  return text[i - 2] == ' ' && text[i - 3] == ' ';
}

bool Reader::dims_lined_up(const Row& row, size_t i) {
  if (!row.dims) return false;
  const bool together = dims_.add(place(row.dims));
  if (together) out_.items[i].dims = out_.items[dims_before_].dims = true;
  dims_before_ = i;
  return together;
}

bool Reader::main_at(const Row& row, const SyntaxToken& a) const {
  // Only a column on the row's first line lines up, and not one right
  // after a comment or an operator whose value starts the next line, which
  // alignment does not pad.
  if (!row.on_first_line(a) || operator_ends_line(a, list_.text)) return false;
  // A comment ends in `/` or before a line break: what stands before the
  // blanks ahead of `a` tells, mostly, without walking back the tokens.
  size_t k = a.range().start;
  while (k > 0 && (list_.text[k - 1] == ' ' || list_.text[k - 1] == '\t')) --k;
  if (k > 0 && list_.text[k - 1] != '/' && list_.text[k - 1] != '\n' && list_.text[k - 1] != '\r') return true;
  std::optional<SyntaxToken> before = a.prev_token();
  while (before && before->kind() == K::WHITESPACE) before = before->prev_token();
  return !before || (before->kind() != K::LINE_COMMENT && before->kind() != K::BLOCK_COMMENT);
}

void Reader::start(size_t i, const RunKey& key, const Row& row) {
  // Room for the rows of the list's runs, made once.
  if (cells_.capacity() == 0) {
    cells_.reserve(list_.elements.size() - i);
    mains_.reserve(list_.elements.size() - i);
  }
  open_ = key;
  is_open_ = true;
  rows_ = 0;
  dims_up_ = hand_cells_ = false;
  dims_ = reading::Column();
  macros_.clear();
  across_ = false;
  add(i, row);
}

void Reader::add(size_t i, const Row& row) {
  const SyntaxNode& n = row.node;
  Cells& c = cells_.emplace_back();
  c.rows = row_count(n);
  rows_ += c.rows;
  dims_up_ = dims_lined_up(row, i) || dims_up_;
  c.item = i;
  c.row = row;
  if (row.main) {
    c.main = main_at(row, *row.main);
    c.colon = row.colon && main_at(row, *row.colon);
  }
  // Calls are statements of no operator: runs of class 2 only.
  const std::optional<SyntaxNode> call = open_.cls == 2 ? call_statement(n) : std::nullopt;
  c.call = call.has_value();
  hand_cells_ = hand_cells_ || n.kind() == K::MACRO_CALL || n.kind() == K::IMMEDIATE_ASSERTION ||
                n.kind() == K::CONSTRAINT_EXPR || call;
  if (n.kind() == K::MACRO_CALL || call) {
    // The name of the macro: the call's first token; of a subroutine, the
    // text that names it.
    std::string_view name = row.first ? row.first->text() : std::string_view();
    if (call && row.first)
      if (const std::optional<SyntaxNode> callee = call->first_child()) {
        const uint32_t from = row.first->range().start;
        name = list_.text.substr(from, callee->range().end - from);
      }
    const auto at = std::find(macros_.begin(), macros_.end(), name);
    out_.items[i].macro = static_cast<uint32_t>(at - macros_.begin());
    if (at == macros_.end()) macros_.push_back(name);
  }
}

bool Reader::bounds_lined_up() {
  bool together = false;
  previous_bounds_.clear();
  for (const Cells& c : cells_) {
    bounds_.clear();
    const SyntaxNode& row = c.row.node;
    const std::optional<SyntaxToken> first = c.row.first, last = last_significant(row);
    for (std::optional<SyntaxToken> t = first; first && last; t = t->next_token()) {
      if (t->kind() == K::WHITESPACE && t->text().find('\n') != std::string_view::npos) break;
      if (*t != *first && significant(t->kind()) && bounds_argument(row, *t)) {
        const auto at = list_.lines.at(t->range().start);
        // Like lines up with like: the start of an argument with the start
        // of one, a comma with a comma.
        const K kind = t->parent().kind() == K::MACRO_ARG ? K::MACRO_ARG : t->kind();
        const std::string_view gap = gap_before(t);
        bounds_.push_back({at.display, at.indent, widened(gap) || (!gap.empty() && glued_colon(*t)), kind});
      }
      if (*t == *last) break;
    }
    for (const Bound& b : bounds_)
      for (const Bound& p : previous_bounds_)
        together = together || (b.column == p.column && b.indent == p.indent && b.kind == p.kind && (b.wide || p.wide));
    std::swap(previous_bounds_, bounds_);
  }
  return together;
}

bool Reader::by_hand() {
  if (std::none_of(cells_.begin(), cells_.end(),
                   [&](const Cells& c) { return padded(c.row.node, c.row.first, list_.text); }))
    return false;
  stops_.clear();
  uint32_t row = 0;
  // Read as the rows come: most runs lined up by hand show it in their
  // first rows. `last` is where the stops of the last row read start.
  size_t last = 0;
  for (const Cells& c : cells_) {
    stops(c, row, stops_);
    if (reading::rows_lined_up(std::span(stops_).subspan(last))) return true;
    last = stops_.size();
    while (last > 0 && stops_[last - 1].row == row) --last;
  }
  return false;
}

void Reader::stops(const Cells& c, uint32_t& row, std::vector<reading::Stop>& out) const {
  // The later assignments of a statement that start lines are rows of
  // their own.
  uint64_t lead = c.row.later_lead;
  if (lead == UINT64_MAX && hung_ && c.item == 0) lead = hung_->second;
  line_stops(c.row.first, c.row.node, list_.text, list_.lines, row, out, lead);
  if (lead == UINT64_MAX) return;
  bool later = false;
  for (const SyntaxNode& a : c.row.node.children())
    if (a.kind() == K::ASSIGNMENT) {
      const std::optional<SyntaxToken> first = first_significant(a);
      if (later && first && written::starts_line(*first)) line_stops(first, a, list_.text, list_.lines, row, out);
      later = true;
    }
}

size_t Reader::parted_at() {
  const size_t n = cells_.size();
  if (n < 4 || across_ || cells_[0].row.main || std::any_of(cells_.begin(), cells_.end(), [&](const Cells& c) {
        // Each row on one line that fits as written, so that it prints as
        // its author lined it up and reads so again.
        return c.row.main || c.row.node.range().end > c.row.line_end ||
               list_.lines.at(c.row.line_end).display > list_.width;
      }))
    return 0;
  // Two rows part where one of them is padded and they line nothing up.
  // Every part is two rows or more and padded somewhere: as printed, it
  // reads as lined up again. Read two rows at a time, as they come.
  stops_.clear();
  uint32_t row = 0;
  stops(cells_[0], row, stops_);
  size_t first = 0, start = 0;
  bool padded = false;
  for (size_t k = 1; k <= n; ++k) {
    if (k < n) {
      const size_t above = stops_.size();
      stops(cells_[k], row, stops_);
      const std::span<const reading::Stop> both(stops_);
      const bool lined = reading::rows_lined_up(both);
      const bool wide = !lined && std::any_of(both.begin(), both.end(), [](const reading::Stop& t) { return t.wide; });
      if (lined) padded = padded || reading::rows_lined_up(both, true);
      stops_.erase(stops_.begin(), stops_.begin() + static_cast<std::ptrdiff_t>(above));
      if (!wide) continue;
    }
    if (k - start < 2 || !padded) return 0;
    if (k < n && first == 0) first = k;
    start = k;
    padded = false;
  }
  return first;
}

void Reader::part(size_t k) {
  std::vector<Cells> rest(cells_.begin() + static_cast<std::ptrdiff_t>(k), cells_.end());
  cells_.resize(k);
  rows_ = 0;
  for (const Cells& c : cells_) rows_ += c.rows;
  const uint32_t run = static_cast<uint32_t>(out_.runs.size());
  const RunKey key = open_;
  close();
  for (size_t i = rest.front().item; i < out_.items.size(); ++i)
    if (out_.items[i].run == run) out_.items[i].run = run + 1;
  start(rest.front().item, key, rest.front().row);
  for (size_t j = 1; j < rest.size(); ++j) add(rest[j].item, rest[j].row);
  close();
}

void Reader::close() {
  if (!is_open_) return;
  // Lining up matters from a second row on. Case items line up only as
  // their author lined them up: their statements differ too much.
  const bool strict = rows_ >= 2 && by_hand();
  // Two tables the author lined up one below the other, each at columns
  // of its own, are two runs: one table would push one to the other's
  // columns.
  if (const size_t k = strict ? parted_at() : 0) return part(k);
  Run r;
  r.by_hand = strict;
  // Only there do a call statement's arguments line up: elsewhere only
  // the comments would.
  if (strict)
    for (const Cells& c : cells_) out_.items[c.item].call = c.call;
  if (strict) {
    const auto lined_from = static_cast<std::ptrdiff_t>(out_.lined.size());
    measure(r);
    operands();
    std::sort(out_.lined.begin() + lined_from, out_.lined.end());
  }
  r.dims_lined = strict && dims_up_;
  r.hand_only = list_.by_hand_only || hand_cells_;
  r.anchors_only = labels(open_.key);
  r.main_anchors = labels(open_.key) || open_.cls == 2;
  r.bare = open_.key == K::IF_STMT || open_.key == K::LABELED_STMT;
  r.as_written = strict && macros_.size() >= 2 && bounds_lined_up();
  r.across_blocks = across_;
  r.every_block = across_ && !list_of_ports_;
  out_.runs.push_back(r);
  for (const Cells& c : cells_) {
    if (c.row.main) out_.items[c.item].sub = 0;
    if (c.main && !strict) mains_.push_back({c.item, 0});
  }
  // Rows whose values the author lined up in one column, whatever their
  // names, are one table: it has no sub-tables.
  number_subs(strict && colons_up_ ? colon_mains_ : mains_, strict && !values_together_);
  // A row that starts another sub-table than the row before it, below a
  // comment line.
  for (size_t k = 1; strict && k < cells_.size(); ++k) {
    Item& item = out_.items[cells_[k].item];
    const std::optional<uint16_t> before = out_.items[cells_[k - 1].item].sub;
    item.below_comment = item.sub && before && *item.sub != *before && *item.sub != doc::LONE &&
                         comment_lines_before(list_.comments, cells_[k].row.node) &&
                         !blank_before_row(cells_[k].item, cells_[k].row.node, cells_[k].row.first);
  }
  mains_.clear();
  colon_mains_.clear();
  cells_.clear();
  colons_up_ = values_together_ = false;
  is_open_ = false;
  hand_cells_ = false;
}

void Reader::measure(Run& run) {
  // The cells of each row in the order they stand in the text, so that each
  // measure of the lines resumes from the one before.
  reading::Column colons, anchors, values, names;
  // Dimensions alone in an empty type cell line up in the column of
  // dimensions only beside dimensions set apart from a type: lined up with
  // each other alone, they stand in the column of types.
  std::optional<std::pair<Place, bool>> dims;  // of the previous row with some, and whether typed
  bool dims_lined = false;
  // The narrowest gap before a colon, and before the unpacked dimensions,
  // of the run: the author's spacing there, wider gaps being padding.
  size_t colon_gap = SIZE_MAX, unpacked_gap = SIZE_MAX;
  for (Cells& c : cells_) {
    if (c.row.colon && c.row.on_first_line(*c.row.colon))
      colon_gap = std::min(colon_gap, gap_before(c.row.colon).size());
    const Declared d = declared(c.row.node, list_.text);
    if (d.names == 1) c.value = d.value;
    if (d.unpacked && c.row.on_first_line(*d.unpacked))
      unpacked_gap = std::min(unpacked_gap, gap_before(d.unpacked).size());
  }
  reading::Column unpacked;
  // The `=` of every row's value at one column, on its first line.
  std::optional<uint64_t> equals;
  values_together_ = true;
  bool any_value = false, values_unpadded = true;
  // Rows with a colon, and those whose colon is glued to its label.
  size_t colon_rows = 0, colon_glued = 0;
  // The cells lined up by hand make a difference from a third row on: the
  // tokens of the columns whose cells set where they stand, with where.
  const bool hand = rows_ >= 3;
  // The columns whose cells lined up by hand set where they stand: main,
  // value, dimensions, second name, unpacked dimensions; per column, the
  // offsets of its tokens, where they stand, and which the author lined
  // up. Kept from list to list: most lists have none.
  struct Hand {
    std::vector<uint32_t> at;
    std::vector<Place> places;
    std::vector<uint8_t> lined;
  };
  static thread_local std::array<Hand, 5> hand_;
  for (Hand& h : hand_) {
    h.at.clear();
    h.places.clear();
  }
  const auto take = [&](Hand& h, std::optional<SyntaxToken> t, const std::optional<Place>& p) {
    if (hand && t && p) {
      h.at.push_back(t->range().start);
      h.places.push_back(*p);
    }
  };
  for (const Cells& c : cells_) {
    const Row& row = c.row;
    const K kind = row.node.kind();
    const Declared d = declared(row.node, list_.text);
    const bool variable = kind == K::VAR_DECL;
    const auto first_line = [&](std::optional<SyntaxToken> t) { return t && row.on_first_line(*t) ? t : std::nullopt; };
    std::optional<Place> colon = place(row.colon, colon_gap);
    // Labels padded inside (`len_t'(4'b1   ) :`) reach their colon's column
    // across that gap as well.
    if (colon && !colon->wide && row.first && row.colon) colon->wide = padded_before(*row.first, *row.colon);
    colons.add(colon);
    if (colon) {
      ++colon_rows;
      colon_glued += gap_before(row.colon).empty();
    }
    if (c.colon)
      colon_mains_.push_back(
          {c.item, list_.lines.at(row.colon->range().start).display, std::nullopt, colon && colon->wide});
    if (d.dims && declaration(kind)) {
      if (const std::optional<Place> p = place(d.dims)) {
        dims_lined = dims_lined || (dims && (dims->second || d.typed) && reading::lined_up(dims->first, *p));
        dims = std::pair(*p, d.typed);
        if (row.on_first_line(*d.dims)) take(hand_[2], d.dims, p);
      }
    } else {
      anchors.add(place(runs::anchor(row, d)));
    }
    if (c.main) mains_.push_back({c.item, list_.lines.at(row.main->range().start).display, row.main});
    if (hand) {
      take(hand_[0], row.main, main_place(row));
      // The later assignments of a statement that start lines are rows of
      // their own.
      if (kind == K::CONTINUOUS_ASSIGN || kind == K::PROCEDURAL_ASSIGN) {
        bool later = false;
        for (const SyntaxNode& a : row.node.children()) {
          if (a.kind() != K::ASSIGNMENT) continue;
          if (!later) {
            later = true;
            continue;
          }
          const std::optional<SyntaxToken> first = first_significant(a);
          const std::optional<SyntaxElement> op = significant_child(a, 1);
          if (first && written::starts_line(*first) && op && op->is_token() && !written::starts_line(*op->as_token())) {
            const SyntaxToken t = *op->as_token();
            const auto at = list_.lines.at(t.range().start);
            take(hand_[0], t, Place{at.display, lead_at(at, t.range().start), widened(gap_before(t))});
          }
        }
      }
    }
    // The value of a declaration of one variable, and a second name on the
    // row's first line: one below is no cell.
    const std::optional<Place> value = place(d.value);
    values.add(variable && d.names == 1 ? value : std::nullopt);
    if (d.value && row.on_first_line(*d.value)) {
      any_value = true;
      values_unpadded = values_unpadded && !widened(gap_before(d.value));
      take(hand_[1], d.value, value);
      values_together_ = values_together_ && value && (!equals || *equals == value->column);
      equals = value ? value->column : 0;
    } else {
      values_together_ = false;
    }
    const std::optional<SyntaxToken> second = first_line(d.second);
    const std::optional<Place> second_at = place(second);
    names.add(variable ? second_at : std::nullopt);
    take(hand_[3], second, second_at);
    const std::optional<SyntaxToken> unpacked_token = first_line(d.unpacked);
    const std::optional<Place> unpacked_at = place(unpacked_token, unpacked_gap);
    unpacked.add(unpacked_at);
    take(hand_[4], unpacked_token, unpacked_at);
  }
  if (hand) {
    const size_t from = out_.lined.size();
    for (Hand& h : hand_) {
      h.lined.assign(h.places.size(), 0);
      reading::lined_places(h.places, h.lined);
      for (size_t i = 0; i < h.at.size(); ++i)
        if (h.lined[i]) out_.lined.push_back(h.at[i]);
    }
    std::sort(out_.lined.begin() + static_cast<std::ptrdiff_t>(from), out_.lined.end());
  }
  // Where the statements after the labels line up, colons most rows glue
  // to their labels are no table of their own: two that meet in one column
  // by a slip (`KEEP :` beside `ROUND:`) leave the statements' column be.
  colons_up_ = colons.lined() && (2 * colon_glued <= colon_rows || !anchors.lined());
  run.colons_lined = colons_up_;
  run.anchors_lined = anchors.lined() || dims_lined || colons_up_;
  run.values_lined = values.lined();
  run.values_unpadded = any_value && values_unpadded;
  run.names_lined = names.lined();
  run.unpacked_lined = unpacked.lined();
}

void Reader::operand_row(const SyntaxToken& from, const SyntaxToken& last, uint32_t row) {
  std::string_view gap;
  SyntaxToken before = from;  // the token before, of code
  uint32_t depth = 0;
  // Display columns, measured along the line from the operator's.
  const uint64_t at = list_.lines.at(from.range().start).display;
  uint64_t column = width::display(from.text(), at);
  for (std::optional<SyntaxToken> t = from.next_token(); t; t = t->next_token()) {
    const K k = t->kind();
    if (k == K::WHITESPACE) {
      gap = t->text();
      if (gap.find('\n') == std::string_view::npos) {
        column = width::display(gap, column);
        continue;
      }
    }
    // Cells lie on a row's first line, before any comment; a pattern is a
    // table of its own.
    if (k == K::WHITESPACE || k == K::LINE_COMMENT || k == K::BLOCK_COMMENT || k == K::APOSTROPHE_L_BRACE) return;
    // Tokens the layout glues to the one before or after them, where a gap
    // is never its author's padding: closing brackets and separators, what
    // opens a bracket, the brackets of selects and calls, member names.
    const K b = before.kind();
    // Where the layout glues a token it still lines up, any gap is the
    // author's padding: the operand of a unary operator, the bracket of a
    // select (`valid     [N-1]`), the first token inside a bracket
    // (`(  "li x%0d"`), but inside a select, where a gap right-justifies a
    // number and nothing lines up with it.
    const bool select = k == K::L_BRACK && (reading::stop_class(before.text()) == 'w' || b == K::R_BRACK);
    const bool inside = b == K::L_PAREN || b == K::L_BRACE;
    const bool stuck = k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE || k == K::COMMA || k == K::SEMICOLON ||
                       k == K::DOT || k == K::COLON_COLON || k == K::APOSTROPHE || (k == K::L_BRACK && !select) ||
                       b == K::L_BRACK || b == K::DOT || b == K::COLON_COLON || b == K::APOSTROPHE || b == K::HASH ||
                       (k == K::L_PAREN && reading::stop_class(before.text()) == 'w');
    if (!stuck) {
      const bool glued =
          select || inside || (vemra_syntax::facts::is_unary_operator(b) && before.parent().kind() == K::UNARY_EXPR);
      operand_stops_.push_back({t->range().start, row, column, depth, at, glued ? !gap.empty() : widened(gap),
                                reading::stop_class(t->text())});
    }
    column = width::display(t->text(), column);
    if (k == K::L_PAREN || k == K::L_BRACK || k == K::L_BRACE) ++depth;
    else if ((k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE) && depth > 0) --depth;
    gap = {};
    before = *t;
    if (*t == last) return;
  }
}

void Reader::operands() {
  // Most runs hold no gap of two blanks or a tab in any value: those are
  // read no further.
  const auto gapped = [&](const Cells& c) {
    const K kind = c.row.node.kind();
    const bool assigns = kind == K::CONTINUOUS_ASSIGN || kind == K::PROCEDURAL_ASSIGN || kind == K::EXPR_STMT ||
                         kind == K::CASE_ITEM || kind == K::LABELED_STMT;
    const std::optional<SyntaxToken>& from = c.value ? c.value : assigns ? c.row.main : std::nullopt;
    if (!from) return false;
    // The first line; all of a statement of several assignments.
    const bool several = kind == K::CONTINUOUS_ASSIGN || kind == K::PROCEDURAL_ASSIGN;
    const uint32_t end = several ? c.row.node.range().end : c.row.line_end;
    if (end <= from->range().start) return false;
    const std::string_view v = list_.text.substr(from->range().start, end - from->range().start);
    // A gap after code, not a later line's indentation nor before a
    // comment: widened, or where the layout glues the token after it.
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] != ' ' && v[i] != '\t') continue;
      const size_t j = std::min(v.find_first_not_of(" \t", i), v.size());
      const char before = i > 0 ? v[i - 1] : '\n', after = j < v.size() ? v[j] : '\n';
      const bool code = before != '\n' && before != '\r' && after != '\n' && after != '\r' && after != '/';
      const bool word = std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == ']';
      if (code && (widened(v.substr(i, j - i)) || before == '(' || before == '{' || (after == '[' && word)))
        return true;
      i = j;
    }
    return false;
  };
  if (std::none_of(cells_.begin(), cells_.end(), gapped)) return;
  // The values of the rows, each a row of its own; a row with none parts
  // the rows around it.
  operand_stops_.clear();
  uint32_t row = 0;
  const auto value = [&](const SyntaxToken& from, const SyntaxToken& last) { operand_row(from, last, ++row); };
  for (const Cells& c : cells_) {
    const Row& r = c.row;
    SyntaxNode node = r.node;
    // The statement of a case item or labelled statement.
    if (node.kind() == K::CASE_ITEM || node.kind() == K::LABELED_STMT)
      for (const SyntaxNode& n : r.node.children()) node = n;
    const K kind = node.kind();
    if (kind == K::CONTINUOUS_ASSIGN || kind == K::PROCEDURAL_ASSIGN || kind == K::EXPR_STMT) {
      bool later = false;
      for (const SyntaxNode& a : node.children()) {
        if (a.kind() != K::ASSIGNMENT) continue;
        const std::optional<SyntaxElement> op = significant_child(a, 1);
        const std::optional<SyntaxToken> first = first_significant(a), last = last_significant(a);
        // The later assignments of a statement that start lines are rows
        // of their own.
        if (op && op->is_token() && last && first && (later ? written::starts_line(*first) : r.on_first_line(*first)))
          value(*op->as_token(), *last);
        else ++row;
        later = true;
      }
    } else if (c.value && r.on_first_line(*c.value) && node == r.node) {
      if (const std::optional<SyntaxToken> last = last_significant(node)) value(*c.value, *last);
    } else {
      ++row;
    }
  }
  // A token at the display column of a like one in the nearest row above
  // with one there, as many brackets open around both (a token inside
  // parentheses lines up with none outside) and their values' operators in
  // one column (values that start apart line up nothing), one of them
  // reached across a widened gap: both keep the column. Rows between with
  // no such token there (a shorter value, another operator) part nothing,
  // nor does indentation: the later lines of a statement line up with its
  // first.
  std::vector<OperandStop>& s = operand_stops_;
  std::vector<uint8_t> lined(s.size(), 0);
  operand_above_.clear();
  const auto key = [](const OperandStop& o) {
    const auto cap = [](uint64_t v) { return std::min<uint64_t>(v, 0xffff); };
    return cap(o.column) | cap(o.from) << 16 | cap(o.depth) << 32 | uint64_t{static_cast<unsigned char>(o.cls)} << 48;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    auto [it, fresh] = operand_above_.try_emplace(key(s[i]), i);
    if (fresh) continue;
    const OperandStop& a = s[it->second];
    if (a.row != s[i].row && (a.wide || s[i].wide)) lined[i] = lined[it->second] = 1;
    it->second = i;
  }
  // Any other token at the place of such a pair joins its column: the
  // author lined it up with them, by a gap too narrow to tell.
  for (size_t i = 0; i < s.size(); ++i)
    if (lined[i]) operand_above_[key(s[i])] = i;
  for (size_t i = 0; i < s.size(); ++i) lined[i] = lined[operand_above_[key(s[i])]];
  // A row whose author padded a number that lines up with nothing (numbers
  // justified to the right) keeps none of its columns: kept in part, its
  // padding would read as ragged.
  uint32_t rows = 0;
  for (const OperandStop& o : s) rows = std::max(rows, o.row);
  std::vector<uint8_t> ragged(rows + 1, 0);
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].wide && !lined[i] && std::isdigit(static_cast<unsigned char>(list_.text[s[i].offset])))
      ragged[s[i].row] = 1;
  for (size_t i = 0; i < s.size(); ++i)
    if (ragged[s[i].row]) lined[i] = 0;
  // One cell column per place that lines up, numbered in the order the
  // places stand along the rows: tokens of other places at one display
  // column (another operator column, another depth) stay apart.
  const auto place = [&](const OperandStop& o) { return std::tuple(o.column, o.from, o.depth, o.cls); };
  std::vector<std::tuple<uint64_t, uint64_t, uint32_t, char>> places;
  for (size_t i = 0; i < s.size(); ++i)
    if (lined[i]) places.push_back(place(s[i]));
  if (places.empty()) return;
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  const size_t from = out_.operands.size();
  for (size_t i = 0; i < s.size(); ++i) {
    if (!lined[i]) continue;
    const auto rank = static_cast<size_t>(std::lower_bound(places.begin(), places.end(), place(s[i])) - places.begin());
    out_.operands.push_back(
        {s[i].offset, static_cast<uint16_t>(std::min<size_t>(doc::column::OPERANDS + rank, UINT16_MAX))});
    out_.lined.push_back(s[i].offset);
  }
  std::sort(out_.operands.begin() + static_cast<std::ptrdiff_t>(from), out_.operands.end(),
            [](const reading::Operand& a, const reading::Operand& b) { return a.offset < b.offset; });
}

void Reader::number_subs(const std::vector<Main>& mains, bool strict) {
  columns_.clear();
  wides_.clear();
  bool near = false;
  for (const Main& m : mains) {
    near = near || (!columns_.empty() &&
                    (columns_.back() + reading::NEAR == m.column || m.column + reading::NEAR == columns_.back()));
    columns_.push_back(m.column);
  }
  // Whether padding reaches each: measured only where two columns meet.
  if (near)
    for (const Main& m : mains) wides_.push_back(m.token ? widened(gap_before(m.token)) : m.wide);
  else wides_.resize(mains.size());
  subs_.resize(mains.size());
  reading::sub_tables(columns_, wides_, strict, subs_);
  for (size_t k = 0; k < mains.size(); ++k) {
    Item& item = out_.items[mains[k].item];
    item.sub = subs_[k];
    item.beside = strict && ((k > 0 && columns_[k - 1] == columns_[k]) ||
                             (k + 1 < mains.size() && columns_[k + 1] == columns_[k]));
  }
}

Reading Reader::read() && {
  const Elements elements = list_.elements;
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    Item& item = out_.items[i];
    item.skip =
        e.is_node() &&
        ((list_.may_skip && skipped(*e.as_node())) ||
         (!list_.kept.empty() && std::find(list_.kept.begin(), list_.kept.end(), e.range()) != list_.kept.end()));
    const std::optional<RunKey> key = run_key(e, item.skip);
    if (item.glued && is_open_) {
      // It stays on the line of a row of the open run.
    } else if (key) {
      const Row row = row_of(*e.as_node(), list_.text);
      if (joins(i, *key, row)) {
        add(i, row);
      } else if (!is_open_ || !item.glued) {
        close();
        start(i, *key, row);
      }
    } else if (!is_open_ || (!is_separator(e) && !item.glued)) {
      close();
      continue;
    }
    item.run = static_cast<uint32_t>(out_.runs.size());
    item.row = key.has_value() && !item.glued;
  }
  close();
  // A bare run its author did not line up is no run: its items print as
  // any others, with no cells for a table around them.
  for (Item& item : out_.items)
    if (item.run != NO_RUN && out_.runs[item.run].bare && !out_.runs[item.run].anchors_lined) {
      item.run = NO_RUN;
      item.row = false;
      item.sub.reset();
    }
  return std::move(out_);
}

}  // namespace

Reading read(const List& list) { return Reader(list).read(); }

bool rows_by_hand(std::span<const SyntaxNode> rows, std::string_view text, width::Lines& lines) {
  if (std::none_of(rows.begin(), rows.end(),
                   [&](const SyntaxNode& r) { return padded(r, first_significant(r), text); }))
    return false;
  std::vector<reading::Stop> stops;
  uint32_t row = 0;
  for (const SyntaxNode& r : rows) line_stops(first_significant(r), r, text, lines, row, stops);
  return reading::rows_lined_up(stops);
}

// One line per run: the items it holds (a row as its index, a separator or
// lone semicolon in brackets), then its fields that are set; then one line
// for the items' sub-tables where any has one ("-" for none, "L" for a row
// lined up with no other), and the items printed as written.
std::string describe(const Reading& r) {
  std::string out;
  for (size_t k = 0; k < r.runs.size(); ++k) {
    std::string items;
    for (size_t i = 0; i < r.items.size(); ++i)
      if (r.items[i].run == k) items += r.items[i].row ? fmt::format(" {}", i) : fmt::format(" [{}]", i);
    if (items.empty()) continue;
    const Run& run = r.runs[k];
    std::string fields;
    auto add = [&](bool on, const char* name) {
      if (on) fields += fmt::format(" {}", name);
    };
    add(run.by_hand, "by_hand");
    add(run.anchors_lined, "anchors_lined");
    add(run.colons_lined, "colons_lined");
    add(run.values_lined, "values_lined");
    add(run.names_lined, "names_lined");
    add(run.unpacked_lined, "unpacked_lined");
    add(run.dims_lined, "dims_lined");
    add(run.hand_only, "hand_only");
    add(run.anchors_only, "anchors_only");
    add(run.main_anchors, "main_anchors");
    add(run.as_written, "as_written");
    add(run.across_blocks, "across_blocks");
    add(run.every_block, "every_block");
    out += fmt::format("run{}:{}\n", items, fields);
  }
  std::string subs, skips, dims, glued, below;
  bool any_sub = false;
  for (size_t i = 0; i < r.items.size(); ++i) {
    const std::optional<uint16_t> s = r.items[i].sub;
    any_sub = any_sub || s;
    subs += !s ? " -" : *s == doc::LONE ? " L" : fmt::format(" {}", *s);
    if (r.items[i].skip) skips += fmt::format(" {}", i);
    if (r.items[i].dims) dims += fmt::format(" {}", i);
    if (r.items[i].glued) glued += fmt::format(" {}", i);
    if (r.items[i].below_comment) below += fmt::format(" {}", i);
  }
  if (any_sub) out += "subs:" + subs + "\n";
  if (!skips.empty()) out += "skip:" + skips + "\n";
  if (!dims.empty()) out += "dims:" + dims + "\n";
  if (!glued.empty()) out += "glued:" + glued + "\n";
  if (!below.empty()) out += "below comment:" + below + "\n";
  if (r.comma_first) out += "comma first\n";
  return out;
}

uint16_t main_column(SyntaxKind kind) {
  return kind == K::PORT || kind == K::PARAM_DECL || kind == K::VAR_DECL || kind == K::STRUCT_MEMBER ||
                 kind == K::TYPEDEF
             ? column::NAMES
             : 0;
}

bool lone_semicolon(const SyntaxNode& n) {
  const K kind = n.kind();
  if (kind == K::EXPR_STMT) return is_empty_stmt(n);
  if (kind != K::CASE_ITEM && kind != K::CONSTRAINT_EXPR && kind != K::VERBATIM) return false;
  const std::optional<SyntaxElement> only = significant_child(n, 0);
  if (!only || significant_child(n, 1)) return false;
  if (kind != K::CASE_ITEM) return only->is_token() && only->kind() == K::SEMICOLON;
  return only->is_node() && is_empty_stmt(*only->as_node());
}

}  // namespace vemra_fmt::runs

namespace vemra_fmt::rules {

using K = SyntaxKind;

bool written_one_per_line(std::string_view text, Elements elements) {
  std::optional<SyntaxToken> previous;
  size_t entries = 0;
  for (const SyntaxElement& e : elements) {
    std::optional<SyntaxNode> n = e.as_node();
    if (!n) continue;
    std::optional<SyntaxToken> first = first_significant(*n);
    std::optional<SyntaxToken> last = last_significant(*n);
    // An empty entry (a macro argument left out) starts no line: the list
    // is not one per line, as the layout prints it after its comma.
    if (!first || !last) return false;
    if (previous) {
      const uint32_t from = previous->range().end, to = first->range().start;
      if (to < from || text.substr(from, to - from).find('\n') == std::string_view::npos) return false;
    }
    previous = last;
    ++entries;
  }
  return entries >= 2;
}

}  // namespace vemra_fmt::rules
