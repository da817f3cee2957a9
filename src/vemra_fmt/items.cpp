// The formatter's vertical structure: sequences of items with their
// alignment runs, bodies between a header and an end, parenthesised lists.
#include <algorithm>
#include <utility>

#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/verbatim.hpp"
#include "vemra_fmt/width.hpp"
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
      if (first && first->kind() == K::ASSIGNMENT) {
        Children c = significant_children(*first);
        if (c.size() >= 2) return RunKey{1, c[1].kind()};
      }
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

// An empty statement, also where the parser made it a case item of its own
// (after a macro call that ends a case item), an empty constraint, and a
// stray semicolon the parser kept as written.
bool lone_semicolon(const SyntaxNode& n) {
  if (is_empty_stmt(n)) return true;
  if (n.kind() != K::CASE_ITEM && n.kind() != K::CONSTRAINT_EXPR && n.kind() != K::VERBATIM) return false;
  Children c = significant_children(n);
  if (c.size() != 1) return false;
  if (n.kind() != K::CASE_ITEM) return c[0].is_token() && c[0].kind() == K::SEMICOLON;
  return c[0].is_node() && is_empty_stmt(*c[0].as_node());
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
  auto breaks_after = [](const SyntaxToken& from) {
    std::optional<SyntaxToken> t = from.next_token();
    for (; t && !significant(t->kind()); t = t->next_token())
      if (t->kind() == K::WHITESPACE && t->text().find('\n') != std::string_view::npos) return true;
    return !t;
  };
  const std::optional<SyntaxToken> semicolon = first_significant(n);
  return !breaks_after(*last) || !semicolon || !breaks_after(*semicolon);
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

// Where a row has the column that the rules line up only where its author
// did: the declared name of a typedef, the statement of a case item or a
// labelled statement after its colon, the statement of an `if` without
// `else` after its condition, the packed dimensions of a declaration's
// type.
std::optional<SyntaxToken> anchor(const SyntaxNode& row) {
  Children c = significant_children(row);
  switch (row.kind()) {
    case K::TYPEDEF:
      if (c.size() >= 3 && c[c.size() - 2].kind() == K::DECLARATOR)
        return first_significant(*c[c.size() - 2].as_node());
      return std::nullopt;
    case K::CASE_ITEM:
    case K::LABELED_STMT:
      if (c.size() >= 3 && c.back().is_node() && c[c.size() - 2].kind() == K::COLON)
        return first_significant(*c.back().as_node());
      return std::nullopt;
    case K::IF_STMT:
      if (std::optional<SyntaxNode> then = if_body(row)) return first_significant(*then);
      return std::nullopt;
    case K::PORT:
    case K::VAR_DECL:
    case K::STRUCT_MEMBER:
    case K::PARAM_DECL:
      for (const SyntaxElement& e : c) {
        if (e.kind() != K::TYPE_REF) continue;
        Children t = significant_children(*e.as_node());
        for (size_t i = 1; i < t.size(); ++i)
          if (t[i].kind() == K::DIMENSION && t[i - 1].kind() != K::DIMENSION) return first_significant(*t[i].as_node());
        return std::nullopt;
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Where the main column of a row starts: the first declared name, the
// statement of a case item, the operator of an assignment, the `=` of an
// enum constant or bins.
std::optional<SyntaxToken> main_anchor(const SyntaxNode& row) {
  Children c = significant_children(row);
  switch (row.kind()) {
    case K::PORT:
    case K::PARAM_DECL:
    case K::VAR_DECL:
    case K::STRUCT_MEMBER:
      for (const SyntaxElement& e : c)
        if (e.kind() == K::DECLARATOR) return first_significant(*e.as_node());
      return std::nullopt;
    case K::TYPEDEF:
    case K::CASE_ITEM:
    case K::LABELED_STMT:
    case K::IF_STMT: return anchor(row);
    case K::ENUM_VARIANT:
    case K::BINS:
      for (const SyntaxElement& e : c)
        if (e.kind() == K::EQ) return e.as_token();
      return std::nullopt;
    case K::CONTINUOUS_ASSIGN:
    case K::PROCEDURAL_ASSIGN:
    case K::EXPR_STMT:
      for (const SyntaxElement& e : c)
        if (e.kind() == K::ASSIGNMENT) {
          Children a = significant_children(*e.as_node());
          return a.size() >= 2 && a[1].is_token() ? a[1].as_token() : std::nullopt;
        }
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The cell column where `main_anchor` stands.
uint64_t main_column(K kind) {
  return kind == K::PORT || kind == K::PARAM_DECL || kind == K::VAR_DECL || kind == K::STRUCT_MEMBER ||
                 kind == K::TYPEDEF
             ? column::NAMES
             : 0;
}

// The name of a macro call item ("`name"); empty for anything else.
std::string_view macro_name(const SyntaxElement& e) {
  std::optional<SyntaxNode> n = e.as_node();
  if (!n || n->kind() != K::MACRO_CALL) return {};
  std::optional<SyntaxToken> t = first_significant(*n);
  return t ? t->text() : std::string_view();
}

// The display indentation of the line the node's first significant token
// starts, when only white space stands before it there.
std::optional<uint64_t> starts_line(std::string_view text, const SyntaxNode& n) {
  std::optional<SyntaxToken> t = first_significant(n);
  if (!t) return std::nullopt;
  const width::Lines::Place at = width::Lines(text).at(t->offset());
  if (at.display != at.indent) return std::nullopt;
  return at.indent;
}

// How far right of the items around it the author indented the item
// elements[i]: of the nearest item before it, else after it, that the
// layout places at the sequence's indentation and that starts its line.
uint64_t deeper_than_around(std::string_view text, Elements elements, size_t i) {
  const std::optional<uint64_t> own = starts_line(text, *elements[i].as_node());
  if (!own) return 0;
  auto around = [&](size_t j) -> std::optional<uint64_t> {
    std::optional<SyntaxNode> n = elements[j].as_node();
    if (!n || n->kind() == K::DIRECTIVE || n->kind() == K::CONDITIONAL_REGION || n->kind() == K::VERBATIM)
      return std::nullopt;
    return starts_line(text, *n);
  };
  std::optional<uint64_t> ref;
  for (size_t j = i; j-- > 0 && !ref;) ref = around(j);
  for (size_t j = i + 1; j < elements.size() && !ref; ++j) ref = around(j);
  return ref && *own > *ref ? *own - *ref : 0;
}

// A region the parser kept as written (a list an `ifdef splits, say), as an
// item: as far right of the items around it as its author put it, with its
// comments before it, and the comments that trail its last line kept there
// as written, so that their padding stays.
Doc region(Writer& w, Elements elements, size_t i) {
  const SyntaxNode n = *elements[i].as_node();
  const std::span<const comments::Comment> all = w.comments.all();
  std::optional<comments::Range> after = w.comments.after(n);
  uint32_t limit = 0;
  if (std::optional<SyntaxToken> last = last_significant(n))
    if (std::optional<SyntaxNode> dir = comments::line_directive(*last)) limit = dir->range().end;
  uint32_t trailing = 0;
  if (after) {
    uint32_t k = after->first;
    for (; k < after->end && all[k].before == 0 && !all[k].joined; ++k)
      limit = std::max(limit, all[k].token.range().end);
    // A column of comments continuing the last one moves with it as a
    // block: then none is kept here.
    if (k < after->end && all[k].joined) limit = 0;
    else trailing = k - after->first;
  }
  const uint64_t deeper = deeper_than_around(w.text, elements, i);
  std::optional<comments::Range> before = w.comments.before(n);
  Doc body;
  if (std::optional<verbatim::Cut> cut = verbatim::verbatim(n, w.text, limit, &w.lines)) {
    // The padding below stands for part of the first line's indentation
    // (after comments the line is indented as far): lines indented less
    // than the first go where they stood from it.
    if (!before) cut->verbatim.indent -= static_cast<uint32_t>(std::min<uint64_t>(deeper, cut->verbatim.indent));
    body = Doc::verbatim(std::move(cut->verbatim));
  }
  Doc rest = after ? w.comments.take(comments::Range{after->first + trailing, after->end}) : Doc();

  std::optional<SyntaxToken> first = first_significant(n);
  Doc blank = first ? blank_line_before(*first) : Doc();
  if (deeper == 0)
    return Doc::cat(Doc::hard_line(), w.comments.take(before), std::move(blank), std::move(body), std::move(rest));
  // The line breaks before the first comment come before the padding, the
  // rest hangs from it.
  const bool commented = before && !before->empty();
  Doc lead, inner_blank;
  if (commented) {
    const uint64_t b = all[before->first].before;
    lead = b == 0 ? Doc() : b == 1 ? Doc::hard_line() : Doc::blank_line();
    inner_blank = std::move(blank);
  } else {
    lead = std::move(blank);
  }
  static constexpr std::string_view SPACES = "                                                                ";
  Doc pad;
  for (uint64_t left = deeper; left > 0;) {
    const uint64_t step = std::min<uint64_t>(left, SPACES.size());
    pad = Doc::cat(std::move(pad), Doc::text(SPACES.substr(0, step)));
    left -= step;
  }
  return Doc::cat(Doc::hard_line(), std::move(lead), std::move(pad),
                  Doc::hang(Doc::cat(w.comments.take(before, false), std::move(inner_blank), std::move(body))),
                  std::move(rest));
}

// Items whose code starts after a label and its colon, or after an `if`'s
// condition: they line up that code only as their author did, as it
// differs too much from row to row.
bool labels(K kind) { return kind == K::CASE_ITEM || kind == K::LABELED_STMT || kind == K::IF_STMT; }

// A labelled immediate assertion, whose condition and `else` line up in a
// run as those of an unlabelled one do.
bool labelled_assertion(const SyntaxNode& n) {
  if (n.kind() != K::LABELED_STMT) return false;
  Children c = significant_children(n);
  return c.size() == 3 && c[2].is_node() && c[2].kind() == K::IMMEDIATE_ASSERTION;
}

// The rows an item makes in its table: one, or one per assignment of a
// statement that makes several.
size_t row_count(const SyntaxNode& node) {
  size_t n = 0;
  if (node.kind() == K::CONTINUOUS_ASSIGN || node.kind() == K::PROCEDURAL_ASSIGN)
    for (const SyntaxNode& c : node.children()) n += c.kind() == K::ASSIGNMENT;
  return std::max<size_t>(n, 1);
}

}  // namespace

bool aligned_by_hand(const SyntaxNode& node) {
  // The later assignments of a statement are rows of their own.
  if (node.kind() == K::CONTINUOUS_ASSIGN || node.kind() == K::PROCEDURAL_ASSIGN) {
    bool later = false;
    for (const SyntaxNode& c : node.children())
      if (c.kind() == K::ASSIGNMENT) {
        if (later && aligned_by_hand(c)) return true;
        later = true;
      }
  }
  std::optional<SyntaxToken> t = first_significant(node);
  const std::optional<SyntaxToken> last = last_significant(node);
  if (!t || !last) return false;
  bool after_code = false;
  for (; t; t = t->next_token()) {
    const K k = t->kind();
    if (k == K::WHITESPACE) {
      const std::string_view s = t->text();
      // Cells lie on a row's first line; what follows lines up in tables of
      // its own.
      if (s.find('\n') != std::string_view::npos) return false;
      if (after_code && (s.size() >= 2 || s == "\t")) {
        std::optional<SyntaxToken> next = t->next_token();
        if (next && next->kind() != K::LINE_COMMENT && next->kind() != K::BLOCK_COMMENT &&
            next->range().end <= last->range().end)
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

bool written_one_per_line(std::string_view text, Elements elements) {
  std::optional<SyntaxToken> previous;
  size_t entries = 0;
  for (const SyntaxElement& e : elements) {
    std::optional<SyntaxNode> n = e.as_node();
    if (!n) continue;
    std::optional<SyntaxToken> first = first_significant(*n);
    std::optional<SyntaxToken> last = last_significant(*n);
    if (!first || !last) continue;
    if (previous) {
      const uint32_t from = previous->range().end, to = first->range().start;
      if (to < from || text.substr(from, to - from).find('\n') == std::string_view::npos) return false;
    }
    previous = last;
    ++entries;
  }
  return entries >= 2;
}

Doc Writer::items(Elements elements, std::optional<SyntaxElement> previous) {
  // Macro pairs such as `x_utils_begin ... `x_utils_end enclose a list of
  // their own; the items between stay one level deeper where the author
  // indented them so.
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string_view name = macro_name(elements[i]);
    if (!name.ends_with("_begin")) continue;
    const std::string_view stem = name.substr(0, name.size() - 5);
    size_t from = i + 1;
    while (from < elements.size() &&
           (is_separator(elements[from]) || (elements[from].is_node() && lone_semicolon(*elements[from].as_node()))))
      ++from;
    size_t to = from;
    for (; to < elements.size(); ++to) {
      const std::string_view n = macro_name(elements[to]);
      if (n.size() == stem.size() + 3 && n.starts_with(stem) && n.ends_with("end")) break;
    }
    if (to == elements.size() || to == from) continue;
    std::optional<SyntaxToken> opener = first_significant(*elements[i].as_node());
    std::optional<SyntaxToken> inner =
        elements[from].is_node() ? first_significant(*elements[from].as_node()) : elements[from].as_token();
    if (!opener || !inner) continue;
    const auto o = lines.at(opener->range().start);
    const auto n = lines.at(inner->range().start);
    if (n.display != n.indent || n.indent <= o.indent) continue;
    return Doc::cat(items(elements.first(from)), Doc::indent(items(elements.subspan(from, to - from))),
                    items(elements.subspan(to)));
  }
  // A semicolon after a statement that does not end in one (`end;`,
  // `join_none;`, a macro call used as a statement) stays on its line, as
  // does a second one the author put there; like a separator, it does not
  // break a run.
  auto glued = [&](size_t i) {
    std::optional<SyntaxNode> n = elements[i].as_node();
    const std::optional<SyntaxElement> before = i > 0 ? std::optional(elements[i - 1]) : previous;
    return n && before && lone_semicolon(*n) && ends_line_of(*before, *n) && !comment_lines_before(comments, *n);
  };
  const bool by_hand_only = std::exchange(tables_by_hand_only, false);
  // First the runs: which items share a table, and whether the author lined
  // its rows up, which the rules of its rows need to know.
  constexpr uint32_t NONE = UINT32_MAX;
  std::vector<uint32_t> run_of(elements.size(), NONE);
  std::vector<uint8_t> skips(elements.size(), 0);
  // Per run: lined up by hand (HAND), also in the column of its anchors
  // (LINED); lining up its code only when lined up by hand (HAND_ONLY), or
  // in the column of its anchors (LINED_ONLY); its anchors stand in its
  // main column (MAIN_ANCHORS); its declarations' values lined up (VALUES),
  // their second names (NAMES), its typedefs' packed dimensions or
  // parameter values (DIMS); a table only where the author lined it up, as
  // runs of `if`s and labelled statements are (BARE).
  constexpr uint16_t HAND = 1, LINED = 2, HAND_ONLY = 4, LINED_ONLY = 8, MAIN_ANCHORS = 16, VALUES = 32, NAMES = 64,
                     BARE = 128, DIMS = 256;
  std::vector<uint16_t> hand_runs;
  // Per item: a typedef whose packed dimensions or parameter values the
  // author lined up with a neighbour's.
  std::vector<uint8_t> dims_row(elements.size(), 0);
  // Per item with a main column: the sub-table of its run the author lined
  // it up in (doc::main_mark); NO_MAIN for an item without one.
  constexpr uint64_t NO_MAIN = UINT64_MAX;
  std::vector<uint64_t> sub_of(elements.size(), NO_MAIN);
  {
    // The rows of the open run with a main column on their first line:
    // their index and the column's display column.
    struct Main {
      size_t item;
      uint64_t column;
    };
    std::vector<Main> mains;
    std::vector<size_t> anchored;  // the rows of the open run with a main column anywhere
    RunKey open;
    bool is_open = false;
    size_t rows = 0;
    bool by_hand = false, lined_up = false, values_up = false, names_up = false, dims_up = false;
    // The anchor of the run's previous row: where it stands and what
    // stands before it.
    struct Place {
      uint64_t column = 0, indent = 0;
      bool wide = false;  // after two spaces or more, or a tab
    };
    std::optional<Place> previous, previous_value, previous_name, previous_dims;
    auto wide_before = [](const SyntaxToken& t) {
      std::optional<SyntaxToken> before = t.prev_token();
      const std::string_view gap = before && before->kind() == K::WHITESPACE ? before->text() : std::string_view();
      return gap.find('\n') == std::string_view::npos && (gap.size() >= 2 || gap == "\t");
    };
    // Whether `a` stands where the same column of the run's previous row
    // does, one of them reached across a gap the author widened.
    auto line_up = [&](std::optional<SyntaxToken> a, std::optional<Place>& before) {
      // A row without the column leaves the rows around it neighbours.
      if (!a || !a->prev_token()) return false;
      const auto at = lines.at(a->range().start);
      const Place p{at.display, at.indent, wide_before(*a)};
      const bool together =
          before && before->column == p.column && before->indent == p.indent && (before->wide || p.wide);
      before = p;
      return together;
    };
    auto lined = [&](const SyntaxNode& row) { return line_up(anchor(row), previous); };
    // The `=` of a declaration of one variable, whose value the rules line
    // up only where its author did.
    auto value_lined = [&](const SyntaxNode& row) {
      std::optional<SyntaxToken> eq;
      if (row.kind() == K::VAR_DECL) {
        Children c = significant_children(row);
        size_t names = 0;
        for (const SyntaxElement& e : c)
          if (e.kind() == K::DECLARATOR) {
            ++names;
            for (const SyntaxElement& x : significant_children(*e.as_node()))
              if (x.kind() == K::EQ) eq = x.as_token();
          }
        if (names != 1) eq.reset();
      }
      return line_up(eq, previous_value);
    };
    // The second of several names a declaration declares, which the rules
    // line up only where its author did.
    auto name_lined = [&](const SyntaxNode& row) {
      std::optional<SyntaxToken> second;
      if (row.kind() == K::VAR_DECL) {
        size_t names = 0;
        for (const SyntaxElement& e : significant_children(row))
          if (e.kind() == K::DECLARATOR && ++names == 2) second = first_significant(*e.as_node());
      }
      // Only on the row's first line: one below is no cell.
      std::optional<SyntaxToken> first = first_significant(row);
      if (second && first &&
          text.substr(first->range().start, second->range().start - first->range().start).find('\n') !=
              std::string_view::npos)
        second.reset();
      return line_up(second, previous_name);
    };
    // The packed dimensions or parameter values of a typedef's type, set
    // apart from the type, which the rules line up only where its author
    // did: each row that lines its own up with a neighbour's takes the
    // column, the others keep theirs where they print.
    size_t dims_before = NONE;
    auto dims_lined_up = [&](const SyntaxNode& row, size_t i) {
      std::optional<SyntaxToken> dims;
      if (row.kind() == K::TYPEDEF)
        for (const SyntaxNode& t : row.children())
          if (t.kind() == K::TYPE_REF) {
            Children c = significant_children(t);
            if (std::optional<size_t> k = typedef_second(c))
              dims = c[*k].is_token() ? c[*k].as_token() : first_significant(*c[*k].as_node());
          }
      if (!dims) return false;
      const bool together = line_up(dims, previous_dims);
      if (together) dims_row[i] = dims_row[dims_before] = 1;
      dims_before = i;
      return together;
    };
    // A run of macro calls, assertions or constraints lines up their
    // arguments or operators only where the author lined its rows up.
    bool hand_cells = false;
    auto close = [&] {
      // Lining up matters from a second row on. Case items line up only
      // as their author lined them up: their statements differ too much.
      if (is_open)
        hand_runs.push_back((rows >= 2 && by_hand ? HAND | (lined_up ? LINED : 0) | (values_up ? VALUES : 0) |
                                                        (names_up ? NAMES : 0) | (dims_up ? DIMS : 0)
                                                  : 0) |
                            (by_hand_only || hand_cells ? HAND_ONLY : 0) | (labels(open.key) ? LINED_ONLY : 0) |
                            (labels(open.key) || open.cls == 2 ? MAIN_ANCHORS : 0) |
                            (open.key == K::IF_STMT || open.key == K::LABELED_STMT ? BARE : 0));
      // The sub-tables: the rows that share their main column, as the
      // author lined them up; the other rows are in none. Where no two rows
      // share it, all the rows form one table.
      std::vector<uint64_t> columns;
      if (is_open && rows >= 2 && by_hand)
        for (const Main& m : mains)
          if (std::find(columns.begin(), columns.end(), m.column) == columns.end() &&
              std::count_if(mains.begin(), mains.end(), [&](const Main& o) { return o.column == m.column; }) >= 2)
            columns.push_back(m.column);
      for (size_t i : anchored) sub_of[i] = 0;
      for (const Main& m : mains) {
        const auto at = std::find(columns.begin(), columns.end(), m.column);
        sub_of[m.item] = columns.empty()       ? 1
                         : at == columns.end() ? doc::LONE
                                               : static_cast<uint64_t>(at - columns.begin()) + 1;
      }
      mains.clear();
      anchored.clear();
      is_open = false;
      hand_cells = false;
    };
    auto main_column = [&](size_t i) {
      const SyntaxNode n = *elements[i].as_node();
      std::optional<SyntaxToken> a = main_anchor(n);
      if (!a) return;
      anchored.push_back(i);
      std::optional<SyntaxToken> first = first_significant(n);
      // Only a column on the row's first line lines up, and not one right
      // after a comment, which alignment does not pad.
      if (!first || a->range().start < first->range().start ||
          text.substr(first->range().start, a->range().start - first->range().start).find('\n') !=
              std::string_view::npos)
        return;
      std::optional<SyntaxToken> before = a->prev_token();
      while (before && before->kind() == K::WHITESPACE) before = before->prev_token();
      if (before && (before->kind() == K::LINE_COMMENT || before->kind() == K::BLOCK_COMMENT)) return;
      mains.push_back({i, lines.at(a->range().start).display});
    };
    for (size_t i = 0; i < elements.size(); ++i) {
      const SyntaxElement& e = elements[i];
      const bool skip =
          e.is_node() && ((may_skip && skipped(*e.as_node())) ||
                          (!kept.empty() && std::find(kept.begin(), kept.end(), e.range()) != kept.end()));
      skips[i] = skip;
      const std::optional<RunKey> key = run_key(e, skip);
      // A run ends at an empty line, so that each table is one block that
      // the author did or did not line up.
      auto joins = [&] {
        const SyntaxNode n = *e.as_node();
        std::optional<SyntaxToken> first = first_significant(n);
        return !blank_before(comments, n, first ? blank_line_before(*first) : Doc());
      };
      if (is_open && key && key->joins(open) && joins()) {
        rows += row_count(*e.as_node());
        by_hand = by_hand || aligned_by_hand(*e.as_node());
        lined_up = lined(*e.as_node()) || lined_up;
        values_up = value_lined(*e.as_node()) || values_up;
        dims_up = dims_lined_up(*e.as_node(), i) || dims_up;
        names_up = name_lined(*e.as_node()) || names_up;
        main_column(i);
        hand_cells = hand_cells || e.kind() == K::MACRO_CALL || e.kind() == K::IMMEDIATE_ASSERTION ||
                     e.kind() == K::CONSTRAINT_EXPR;
      } else if (is_open && (is_separator(e) || glued(i))) {
      } else {
        close();
        if (!key) continue;
        open = *key;
        is_open = true;
        rows = row_count(*e.as_node());
        by_hand = aligned_by_hand(*e.as_node());
        previous = previous_value = previous_name = previous_dims = std::nullopt;
        lined_up = lined(*e.as_node());
        values_up = value_lined(*e.as_node());
        dims_up = dims_lined_up(*e.as_node(), i);
        names_up = name_lined(*e.as_node());
        main_column(i);
        hand_cells = hand_cells || e.kind() == K::MACRO_CALL || e.kind() == K::IMMEDIATE_ASSERTION ||
                     e.kind() == K::CONSTRAINT_EXPR;
      }
      run_of[i] = static_cast<uint32_t>(hand_runs.size());
    }
    close();
    // A BARE run its author did not line up is no run: its items print
    // as any others, with no cells for a table around them.
    for (size_t i = 0; i < elements.size(); ++i)
      if (run_of[i] != NONE && (hand_runs[run_of[i]] & BARE) && !(hand_runs[run_of[i]] & LINED)) {
        run_of[i] = NONE;
        sub_of[i] = NO_MAIN;
      }
  }

  const bool outer_lined = lined, outer_values = values_lined, outer_names = names_lined, outer_dims = dims_lined;
  std::vector<Doc> sequence;
  sequence.reserve(elements.size());
  std::vector<Doc> run;
  uint32_t open_run = NONE;
  auto close = [&] {
    if (run.empty()) return;
    const uint16_t r = hand_runs[open_run];
    // A list the rules would not lay out one entry per line, and case
    // items, line up their code only as their author did.
    Doc rows = Doc::join(std::move(run));
    const bool comments_only = ((r & HAND_ONLY) && !(r & HAND)) || ((r & LINED_ONLY) && !(r & LINED));
    const uint8_t lined_flag = !(r & LINED) ? 0 : (r & MAIN_ANCHORS) ? doc::LINED_MAIN : doc::LINED_SECOND;
    const uint8_t flags = ((r & HAND) ? doc::STRICT : 0) | lined_flag | ((r & HAND_ONLY) ? doc::HAND_ONLY : 0) |
                          ((r & VALUES) ? doc::LINED_VALUE : 0) | ((r & NAMES) ? doc::LINED_NAMES : 0) |
                          ((r & DIMS) ? doc::LINED_SECOND : 0);
    sequence.push_back(comments_only ? Doc::comments_table(std::move(rows)) : Doc::table(std::move(rows), flags));
    run.clear();
  };
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    const bool skip = skips[i] != 0;
    lined = run_of[i] != NONE && (hand_runs[run_of[i]] & LINED);
    values_lined = run_of[i] != NONE && (hand_runs[run_of[i]] & VALUES);
    names_lined = run_of[i] != NONE && (hand_runs[run_of[i]] & NAMES);
    dims_lined = run_of[i] != NONE && (hand_runs[run_of[i]] & DIMS) && dims_row[i];
    Doc item;
    if (std::optional<SyntaxToken> t = e.as_token()) {
      item = is_separator(e) ? token(*t) : Doc::cat(Doc::hard_line(), token(*t));
    } else {
      const SyntaxNode n = *e.as_node();
      if (glued(i)) {
        item = Doc::cat(comments.before(n) ? Doc::space() : Doc(), node(n));
      } else if (n.kind() == K::VERBATIM && !skip) {
        item = region(*this, elements, i);
      } else {
        std::optional<SyntaxToken> first = first_significant(n);
        Doc blank = first ? blank_line_before(*first) : Doc();
        Doc body;
        if (skip) {
          if (std::optional<Doc> d = as_written(n)) body = std::move(*d);
        } else {
          macro_row = run_of[i] != NONE && n.kind() == K::MACRO_CALL;
          assertion_row = run_of[i] != NONE && (n.kind() == K::IMMEDIATE_ASSERTION || labelled_assertion(n));
          // The operator of a constraint `a == b` is a cell.
          if (run_of[i] != NONE && n.kind() == K::CONSTRAINT_EXPR)
            for (const SyntaxNode& c : n.children())
              if (significant(c.kind())) {
                operator_cell = c.kind() == K::BIN_EXPR;
                break;
              }
          row_main = sub_of[i] != NO_MAIN ? doc::main_mark(main_column(n.kind()), sub_of[i]) : doc::ROW;
          body = layout(n);
          macro_row = assertion_row = operator_cell = false;
          row_main = doc::ROW;
        }
        // An item that joins a run marks where its row starts, so that its
        // later lines do not line up as rows of their own.
        const bool in_run = run_of[i] != NONE && run_key(e, skip);
        item =
            Doc::cat(Doc::hard_line(), comments.take(comments.before(n)), std::move(blank),
                     in_run ? Doc::cell_mark(doc::ROW) : Doc(),
                     sub_of[i] != NO_MAIN ? Doc::cell_mark(doc::main_mark(main_column(n.kind()), sub_of[i])) : Doc(),
                     std::move(body), comments.take(comments.after(n)), in_run ? Doc::cell_mark(doc::ROW_END) : Doc());
      }
    }
    if (run_of[i] != open_run) {
      close();
      open_run = run_of[i];
    }
    (open_run == NONE ? sequence : run).push_back(std::move(item));
  }
  close();
  lined = outer_lined;
  values_lined = outer_values;
  dims_lined = outer_dims;
  names_lined = outer_names;
  return Doc::join(std::move(sequence));
}

Doc Writer::shell(Elements header, Elements body, Elements end) {
  if (header.empty()) vemra_text::fatal::internal_error("a header");
  const SyntaxElement& last = header.back();
  Doc head, header_comments;
  if (std::optional<SyntaxToken> t = last.as_token()) {
    // A comment trailing the header line is printed inside the body's
    // indentation, so the line break after it is indented too.
    head = Doc::token(t->text());
    header_comments = comments.take(comments.after_token(*t));
  } else {
    head = node(*last.as_node());
  }
  std::optional<SyntaxElement> before_last;
  if (header.size() >= 2) before_last = header[header.size() - 2];
  Doc end_blank;
  if (!end.empty())
    if (std::optional<SyntaxToken> t = end.front().as_token()) end_blank = blank_line_before(*t);
  std::optional<SyntaxNode> owner = last.parent();
  Doc lead = owner && owner->kind() == K::CLASS_DECL ? broken_as_written(header.first(header.size() - 1))
                                                     : spaced(header.first(header.size() - 1));
  return Doc::cat(std::move(lead), separation(before_last, last), std::move(head),
                  Doc::indent(Doc::cat(std::move(header_comments), items(body, last))), Doc::hard_line(),
                  std::move(end_blank), spaced(end));
}

Doc Writer::broken_as_written(Elements elements) {
  // Parts the author put on lines of their own, a class's `extends` clause
  // say, whose type parameters the layout does not break.
  std::vector<Doc> docs;
  bool broken = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    Doc sep = separation(i ? std::optional(elements[i - 1]) : std::nullopt, elements[i]);
    if (i && sep.kind() == Doc::Kind::Space) {
      const std::optional<SyntaxToken> end =
          elements[i - 1].is_token() ? elements[i - 1].as_token() : last_significant(*elements[i - 1].as_node());
      for (std::optional<SyntaxToken> t = end ? end->next_token() : std::nullopt; t && !significant(t->kind());
           t = t->next_token())
        if (t->kind() == K::WHITESPACE && t->text().find('\n') != std::string_view::npos) {
          sep = Doc::line();
          broken = true;
          break;
        }
    }
    docs.push_back(std::move(sep));
    docs.push_back(element(elements[i]));
  }
  Doc out = Doc::join(std::move(docs));
  if (broken) out = Doc::group(Doc::indent(Doc::indent(std::move(out))));
  return out;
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
  if (one_per_line || !plain)
    return shell(all.first(open + 1), all.subspan(open + 1, close - open - 1), all.subspan(close));
  if (written_one_per_line(text, all.subspan(open + 1, close - open - 1))) {
    tables_by_hand_only = true;
    return shell(all.first(open + 1), all.subspan(open + 1, close - open - 1), all.subspan(close));
  }

  std::vector<Doc> inside;
  inside.push_back(Doc::soft_line());
  for (size_t i = open + 1; i < close; ++i) {
    if (c[i].is_node()) {
      inside.push_back(this->node(*c[i].as_node()));
    } else {
      inside.push_back(token(*c[i].as_token()));
      inside.push_back(Doc::line());
    }
  }
  return Doc::group(Doc::cat(spaced(all.first(open + 1)), Doc::indent(Doc::join(std::move(inside))), Doc::soft_line(),
                             spaced(all.subspan(close))));
}

}  // namespace vemra_fmt::rules
