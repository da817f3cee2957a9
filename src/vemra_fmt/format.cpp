#include "vemra_fmt/format.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_fmt {

namespace {

using vemra_syntax::SyntaxKind;

}  // namespace

std::string_view newline(const vemra_syntax::tree::SyntaxNode& root) {
  for (std::optional<vemra_syntax::tree::SyntaxToken> t = root.first_token(); t; t = t->next_token()) {
    if (t->kind() != SyntaxKind::WHITESPACE) continue;
    std::string_view s = t->text();
    size_t lf = s.find('\n');
    if (lf == std::string_view::npos) continue;
    return lf > 0 && s[lf - 1] == '\r' ? "\r\n" : "\n";
  }
  return "\n";
}

namespace {

using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::TextRange;

bool blank(char c) {
  static constexpr uint64_t BLANKS =
      1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r' | 1ull << '\f' | 1ull << '\v';
  return static_cast<unsigned char>(c) <= ' ' && (BLANKS >> static_cast<unsigned char>(c) & 1) != 0;
}

// Characters of each line of `text`, by line, exact only past `width`: a
// line of no more bytes than that is measured in bytes, as only its
// comparison with the width is read.
std::vector<uint64_t> line_widths(std::string_view text, uint64_t width) {
  std::vector<uint64_t> widths;
  widths.reserve(text.size() / 32 + 1);
  for (size_t from = 0;;) {
    const size_t nl = text.find('\n', from);
    const std::string_view line = text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    uint64_t w = line.size();
    if (w > width) {
      w = vemra_text::utf8::count(line);
      for (char c : line) w -= c == '\r';
    }
    widths.push_back(w);
    if (nl == std::string_view::npos) return widths;
    from = nl + 1;
  }
}

// Whether some line of `text` holds more bytes than `width`: only such a
// line may pass the width in characters.
bool any_long_line(std::string_view text, uint64_t width) {
  for (size_t from = 0;;) {
    const size_t nl = text.find('\n', from);
    if ((nl == std::string_view::npos ? text.size() : nl) - from > width) return true;
    if (nl == std::string_view::npos) return false;
    from = nl + 1;
  }
}

// Offsets in `text` of code that prints past the width in `printed`, one
// per such printed line, at its first character; with `fitted`, only of
// lines made of source lines that fitted the width as written. A line comment
// (its start among `comments`, sorted) trailing code passes the width
// wherever the code and its padding put it, as no code breaks for a
// comment: a line whose code fits does not count. Both
// texts hold the same characters outside white space; where they do not,
// nothing is found.
// `in_widths` and `out_widths` are the line_widths of the two texts.
std::vector<uint32_t> grown(std::string_view text, std::string_view printed, uint64_t width, bool fitted_only,
                            std::span<const uint32_t> comments, std::span<const uint64_t> in_widths,
                            std::span<const uint64_t> out_widths) {
  std::vector<uint32_t> out;
  // Past the last long line there is nothing to find.
  size_t last = out_widths.size();
  while (last > 0 && out_widths[last - 1] <= width) --last;
  if (last == 0) return out;
  size_t i = 0, in_line = 0;
  size_t out_line = 0;
  // Of a long printed line, where its code starts in `text`.
  static constexpr uint32_t NONE = std::numeric_limits<uint32_t>::max();
  size_t next_comment = 0;
  // The next character of `text` outside white space, which must be `c`.
  auto match = [&](char c) {
    for (; i < text.size() && blank(text[i]); ++i)
      if (text[i] == '\n') ++in_line;
    return i < text.size() && text[i] == c;
  };
  for (size_t from = 0;; ++out_line) {
    const size_t nl = printed.find('\n', from);
    const std::string_view line =
        printed.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    if (out_widths[out_line] <= width) {
      // A line within the width: only followed through the text. Most are
      // found there whole, past the blanks before them.
      size_t b = 0, e = line.size();
      while (b < e && blank(line[b])) ++b;
      while (e > b && blank(line[e - 1])) --e;
      if (b < e && match(line[b]) && text.substr(i, e - b) == line.substr(b, e - b)) {
        i += e - b;
      } else {
        for (char c : line) {
          if (blank(c)) continue;
          if (!match(c)) return {};
          ++i;
        }
      }
    } else {
      uint32_t first = NONE;
      bool fitted = true;         // every source line it takes from fitted
      uint64_t column = 0;        // characters before this one on the line
      bool code = false;          // the line holds code before this
      bool comment_fits = false;  // a line comment trails code that fits
      for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (blank(c)) {
          column += c != '\r';
          continue;
        }
        if (!match(c)) return {};
        while (next_comment < comments.size() && comments[next_comment] < i) ++next_comment;
        if (next_comment < comments.size() && comments[next_comment] == i && code && !comment_fits)
          comment_fits = column <= width + 1;
        if (first == NONE) first = static_cast<uint32_t>(i);
        fitted &= !fitted_only || in_widths[in_line] <= width;
        code = true;
        column += vemra_text::utf8::is_boundary(line, at);
        ++i;
      }
      if (first != NONE && fitted && !comment_fits) out.push_back(first);
    }
    if (nl == std::string_view::npos || out_line + 1 == last) return out;
    from = nl + 1;
  }
}

// The kinds whose children the layout places as a sequence of items.
bool holds_items(SyntaxKind k) {
  if (vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k)) return true;
  switch (k) {
    case SyntaxKind::SOURCE_FILE:
    case SyntaxKind::FUNCTION_DECL:
    case SyntaxKind::TASK_DECL:
    case SyntaxKind::CLOCKING_DECL:
    case SyntaxKind::COVERGROUP_DECL:
    case SyntaxKind::PROPERTY_DECL:
    case SyntaxKind::SEQUENCE_DECL:
    case SyntaxKind::BLOCK:
    case SyntaxKind::CASE_STMT:
    case SyntaxKind::CONDITIONAL_BRANCH:
    case SyntaxKind::BINS_BLOCK:
    case SyntaxKind::CONSTRAINT_BLOCK:
    case SyntaxKind::PORT_LIST:
    case SyntaxKind::PARAM_PORT_LIST: return true;
    default: return false;
  }
}

// A design unit or subroutine: too much to keep as written for one line.
bool unit(SyntaxKind k) {
  return vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k) || k == SyntaxKind::FUNCTION_DECL ||
         k == SyntaxKind::TASK_DECL || k == SyntaxKind::CLOCKING_DECL || k == SyntaxKind::COVERGROUP_DECL;
}

// The token that holds `offset`, found from the root down: the offsets
// asked are few, the tokens of a file many.
std::optional<vemra_syntax::tree::SyntaxToken> token_at(const SyntaxNode& root, uint32_t offset) {
  SyntaxNode n = root;
  for (;;) {
    std::optional<SyntaxNode> down;
    for (const vemra_syntax::tree::SyntaxElement& e : n.children_with_tokens()) {
      if (e.range().end <= offset) continue;
      if (std::optional<vemra_syntax::tree::SyntaxToken> t = e.as_token()) return t;
      down = e.as_node();
      break;
    }
    if (!down) return std::nullopt;
    n = *down;
  }
}

// The innermost item around each offset (sorted), by its range; none where
// that item is a whole design unit or subroutine.
std::vector<TextRange> items_at(const SyntaxNode& root, std::span<const uint32_t> offsets) {
  std::vector<TextRange> out;
  for (size_t k = 0; k < offsets.size();) {
    const std::optional<vemra_syntax::tree::SyntaxToken> t = token_at(root, offsets[k]);
    if (!t) break;
    for (const SyntaxNode& a : t->ancestors()) {
      std::optional<SyntaxNode> p = a.parent();
      if (!p) break;
      if (holds_items(p->kind())) {
        if (!unit(a.kind()) && std::find(out.begin(), out.end(), a.range()) == out.end()) out.push_back(a.range());
        break;
      }
    }
    while (k < offsets.size() && offsets[k] < t->range().end) ++k;
  }
  return out;
}

// Whether the comment stands between the items of a sequence, not inside
// one (whose layout places it).
bool between_items(const vemra_syntax::tree::SyntaxToken& comment) {
  // Items also stand one per line in braced member lists and in the
  // connection lists of instances.
  auto sequence = [](const SyntaxNode& n) {
    const SyntaxKind k = n.kind();
    if (holds_items(k) || k == SyntaxKind::ENUM_TYPE || k == SyntaxKind::STRUCT_TYPE || k == SyntaxKind::UNION_TYPE)
      return true;
    std::optional<SyntaxNode> p = n.parent();
    return k == SyntaxKind::ARG_LIST && p &&
           (p->kind() == SyntaxKind::INSTANCE || p->kind() == SyntaxKind::INSTANTIATION);
  };
  if (sequence(comment.parent())) return true;
  for (const SyntaxNode& a : comment.ancestors()) {
    std::optional<SyntaxNode> p = a.parent();
    if (!p) break;
    if (sequence(*p)) {
      std::optional<vemra_syntax::tree::SyntaxToken> first = vemra_syntax::facts::first_significant(a);
      return first && comment.range().start < first->range().start;
    }
  }
  return false;
}

// Whether the line of `text` that holds `start`, measured as its
// indentation prints when kept (a tab to the next multiple of 8), fits
// `width`.
bool fits_as_kept(std::string_view text, uint32_t start, uint64_t width) {
  const size_t nl = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
  const size_t from = nl == std::string_view::npos ? 0 : nl + 1;
  size_t to = text.find('\n', start);
  if (to == std::string_view::npos) to = text.size();
  if (to > from && text[to - 1] == '\r') --to;
  const std::string_view line = text.substr(from, to - from);
  const size_t lead = line.find_first_not_of(" \t");
  if (lead == std::string_view::npos) return true;
  return width::display(line.substr(0, lead)) + vemra_text::utf8::count(line.substr(lead)) <= width;
}

// Of the `offsets` (ascending), those inside a comment that starts its line
// between items are taken out; the starts of those comments are returned,
// ascending, where the comment's line fits `width` as it stands: one that
// does not is laid out, as it would be on the next pass.
std::vector<uint32_t> own_line_comments(const SyntaxNode& root, std::string_view text, std::vector<uint32_t>& offsets,
                                        uint64_t width) {
  std::vector<uint32_t> out, rest;
  for (size_t k = 0; k < offsets.size();) {
    const std::optional<vemra_syntax::tree::SyntaxToken> t = token_at(root, offsets[k]);
    if (!t) break;
    const uint32_t start = t->range().start;
    bool own_line =
        (t->kind() == SyntaxKind::LINE_COMMENT || t->kind() == SyntaxKind::BLOCK_COMMENT) && between_items(*t);
    for (uint32_t i = start; own_line && i > 0 && text[i - 1] != '\n'; --i) own_line = blank(text[i - 1]);
    for (; k < offsets.size() && offsets[k] < t->range().end; ++k) {
      if (!own_line) {
        rest.push_back(offsets[k]);
      } else if ((out.empty() || out.back() != start) && fits_as_kept(text, start, width)) {
        out.push_back(start);
      }
    }
  }
  offsets = std::move(rest);
  return out;
}

// The innermost item around `offset` that no range of `kept` covers yet,
// design units and subroutines included; none when every item around it is
// covered, or when no item holds it.
std::optional<TextRange> uncovered_item(const SyntaxNode& root, uint32_t offset, std::span<const TextRange> kept) {
  const std::optional<vemra_syntax::tree::SyntaxToken> t = token_at(root, offset);
  if (!t) return std::nullopt;
  for (const SyntaxNode& a : t->ancestors()) {
    std::optional<SyntaxNode> p = a.parent();
    if (!p) break;
    if (!holds_items(p->kind())) continue;
    const TextRange r = a.range();
    const bool covered =
        std::any_of(kept.begin(), kept.end(), [&](const TextRange& k) { return k.start <= r.start && r.end <= k.end; });
    if (!covered) return r;
  }
  return std::nullopt;
}

// The formatter's steps, with the transparency check `check` of the printed
// text.
template <class Check>
Formatted run(const vemra_syntax::tree::SyntaxNode& root, std::string_view text, const Options& options, Check check) {
  // Without the word in its text a file holds no envelope: no walk needed.
  if (text.find(vemra_syntax::facts::BEGIN_PROTECTED) != std::string_view::npos && vemra_syntax::facts::encrypted(root))
    return std::string(text);
  // The document is built, printed and dropped here: its parts come from one
  // arena, freed at once.
  doc::Arena arena;
  const doc::PrintOptions print_options{newline(root), options.width, options.indent, options.max_pad,
                                        // Formatted text is about as long as its input.
                                        text.size() + text.size() / 8 + 64};
  // The comments that stay where they were written (below).
  std::vector<uint32_t> stay;
  // The file with the items whose ranges `kept` lists printed as written.
  auto print = [&](std::span<const TextRange> kept) {
    return doc::print(rules::write(root, text, kept, options.width, stay), print_options);
  };
  std::string printed = print({});
  // A byte order mark is white space to the lexer, which the layout drops:
  // it goes back at the start.
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  const size_t bom = text.starts_with(BOM) ? BOM.size() : 0;
  // Where no layout keeps within the width what fitted in it as written,
  // the item keeps its author's line breaks.
  // Where line comments start, from after the byte order mark: found on
  // the first print with a line past the width, as most have none.
  std::optional<std::vector<uint32_t>> line_comments;
  auto comments_at = [&]() -> std::span<const uint32_t> {
    if (!line_comments) {
      line_comments.emplace();
      root.each_entered([](const SyntaxNode&) {},
                        [&](const vemra_syntax::tree::SyntaxToken& t) {
                          if (t.kind() == SyntaxKind::LINE_COMMENT && t.range().start >= bom)
                            line_comments->push_back(t.range().start - static_cast<uint32_t>(bom));
                        });
    }
    return *line_comments;
  };
  // `laid_out`: the long lines are the layout's, whose padding lines up
  // comments (text kept as written is padded by its author).
  // The widths of the lines as written: measured on the first print with a
  // line past the width, likewise.
  std::optional<std::vector<uint64_t>> in_widths;
  auto long_lines = [&](std::string_view out, std::span<const uint64_t> out_widths, bool fitted_only,
                        bool laid_out = true) {
    std::vector<uint32_t> at;
    if (std::none_of(out_widths.begin(), out_widths.end(), [&](uint64_t w) { return w > options.width; })) return at;
    if (!in_widths) in_widths = line_widths(text.substr(bom), options.width);
    at = grown(text.substr(bom), out, options.width, fitted_only,
               laid_out ? comments_at() : std::span<const uint32_t>(), *in_widths, out_widths);
    for (uint32_t& o : at) o += static_cast<uint32_t>(bom);
    return at;
  };
  std::vector<uint32_t> wide;
  if (any_long_line(printed, options.width)) wide = long_lines(printed, line_widths(printed, options.width), true);
  // A comment on lines of its own that the layout's indentation pushes past
  // the width stays where it was written, where it fitted.
  stay = own_line_comments(root, text, wide, options.width);
  std::vector<TextRange> kept = items_at(root, wide);
  // An item that as written, where it now stands, passes the width with
  // lines that fitted where they stood keeps its layout, so that a second
  // pass, reading it as written, decides the same. Laying out an item moves
  // the items kept inside it to where they may no longer fit, and the
  // comments inside it to where the layout puts them: until nothing
  // changes.
  static constexpr int SETTLE = 32;
  bool changed = !kept.empty() || !stay.empty();
  for (int round = 0; changed && round < SETTLE; ++round) {
    printed = print(kept);
    // An item kept as written fits where it now stands, or a second pass,
    // which reads its lines as too wide, lays it out.
    const std::vector<uint64_t> out_widths = line_widths(printed, options.width);
    const std::vector<uint32_t> as_written = long_lines(printed, out_widths, true, false);
    const size_t dropped = std::erase_if(kept, [&](const TextRange& r) {
      return std::any_of(as_written.begin(), as_written.end(), [&](uint32_t o) { return r.start <= o && o < r.end; });
    });
    std::vector<uint32_t> now = long_lines(printed, out_widths, true);
    const std::vector<uint32_t> more = own_line_comments(root, text, now, options.width);
    const size_t had = stay.size();
    std::vector<uint32_t> merged;
    std::set_union(stay.begin(), stay.end(), more.begin(), more.end(), std::back_inserter(merged));
    stay = std::move(merged);
    changed = dropped != 0 || stay.size() != had;
  }
  if (changed) printed = print(kept);
  // A text the check refuses keeps the item where it differs as written,
  // then the item around that, and so on: no input is refused, at worst the
  // whole file stays as it is.
  static constexpr int ROUNDS = 16;
  for (int round = 0;; ++round) {
    printed.insert(0, text.substr(0, bom));
    std::optional<transparency::Refusal> r = check(printed);
    if (!r) return printed;
    std::optional<TextRange> item;
    if (round < ROUNDS) item = uncovered_item(root, r->offset, kept);
    if (!item) return std::string(text);
    kept.push_back(*item);
    printed = print(kept);
  }
}

}  // namespace

Formatted format(const vemra_syntax::tree::SyntaxNode& root, std::string_view text, const Options& options) {
  return run(root, text, options, [&](std::string_view printed) { return transparency::check(text, printed); });
}

Formatted format(const vemra_syntax::tree::SyntaxNode& root, const vemra_preproc::tokens::Input& input,
                 const Options& options) {
  return run(root, input.text(), options,
             [&](const std::string& printed) { return transparency::check(input, printed); });
}

Formatted format(const vemra_parse::tree::SyntaxTree& tree, const Options& options) {
  // The input is lexed already: its session holds it.
  return format(tree.parsed.root(), tree.session.input(tree.source), options);
}

}  // namespace vemra_fmt
