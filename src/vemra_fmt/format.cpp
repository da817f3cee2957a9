#include "vemra_fmt/format.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_fmt {

namespace {

using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::TextRange;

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
    case SyntaxKind::GENERATE_REGION:
    case SyntaxKind::PORT_LIST:
    case SyntaxKind::PARAM_PORT_LIST: return true;
    default: return false;
  }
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

// The innermost item around `offset` that no range of `kept` covers yet;
// none when every item around it is covered, or when no item holds it.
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
Formatted run(const SyntaxNode& root, std::string_view text, const Options& options, Check check, Report* report) {
  // Without the word in its text a file holds no envelope: no walk needed.
  if (text.find(vemra_syntax::facts::BEGIN_PROTECTED) != std::string_view::npos && vemra_syntax::facts::encrypted(root))
    return std::string(text);
  // The document is built, printed and dropped here: its parts come from one
  // arena, freed at once.
  doc::Arena arena;
  const doc::PrintOptions print_options{newline(root), options.width, options.indent, options.max_pad,
                                        // Formatted text is about as long as its input.
                                        text.size() + text.size() / 8 + 64};
  // A byte order mark is white space to the lexer, which the layout drops:
  // it goes back at the start.
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  const std::string_view bom = text.starts_with(BOM) ? BOM : std::string_view();
  // The items kept as written because the check refused their layout.
  std::vector<TextRange> kept;
  // A text the check refuses keeps the item where it differs as written,
  // then the item around that, and so on: no input is refused, at worst the
  // whole file stays as it is.
  static constexpr int ROUNDS = 16;
  for (int round = 0;; ++round) {
    std::string printed = doc::print(rules::write(root, text, kept), print_options);
    printed.insert(0, bom);
    std::optional<transparency::Refusal> r = check(printed);
    if (!r) return printed;
    if (report) {
      ++report->fallbacks;
      report->refusals.push_back(*r);
    }
    std::optional<TextRange> item;
    if (round < ROUNDS) item = uncovered_item(root, r->offset, kept);
    if (!item) return std::string(text);
    kept.push_back(*item);
  }
}

}  // namespace

Formatted format(const vemra_syntax::tree::SyntaxNode& root, std::string_view text, const Options& options,
                 Report* report) {
  return run(
      root, text, options, [&](std::string_view printed) { return transparency::check(text, printed); }, report);
}

Formatted format(const vemra_syntax::tree::SyntaxNode& root, const vemra_preproc::tokens::Input& input,
                 const Options& options, Report* report) {
  return run(
      root, input.text(), options, [&](const std::string& printed) { return transparency::check(input, printed); },
      report);
}

Formatted format(const vemra_parse::tree::SyntaxTree& tree, const Options& options) {
  // The input is lexed already: its session holds it.
  return format(tree.parsed.root(), tree.session.input(tree.source), options);
}

}  // namespace vemra_fmt
