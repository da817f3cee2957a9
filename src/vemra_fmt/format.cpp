#include "vemra_fmt/format.hpp"

#include <array>

#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/rules.hpp"

namespace vemra_fmt {

namespace {

using vemra_syntax::SyntaxKind;

}  // namespace

bool encrypted(const vemra_syntax::tree::SyntaxNode& root) {
  static constexpr std::array<std::string_view, 3> WORDS = {"`pragma", "protect", "begin_protected"};
  for (const auto& event : root.preorder()) {
    if (!event.enter() || event.item.kind() != SyntaxKind::DIRECTIVE) continue;
    size_t matched = 0;
    for (const auto& e : event.item.children_with_tokens()) {
      std::optional<vemra_syntax::tree::SyntaxToken> t = e.as_token();
      if (!t || vemra_syntax::kind::is_trivia(t->kind())) continue;
      if (t->text() != WORDS[matched]) break;
      if (++matched == WORDS.size()) return true;
    }
  }
  return false;
}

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

// The formatter's steps, with the transparency check `check` of the printed
// text.
template <class Check>
Formatted run(const vemra_syntax::tree::SyntaxNode& root, std::string_view text, const Options& options,
              Check check) {
  // Without the word in its text a file holds no envelope: no walk needed.
  if (text.find("begin_protected") != std::string_view::npos && encrypted(root)) return std::string(text);
  // The document is built, printed and dropped here: its parts come from one
  // arena, freed at once.
  doc::Arena arena;
  doc::Doc document = rules::write(root, text);
  std::string printed =
      // Formatted text is about as long as its input.
      doc::print(document, doc::PrintOptions{newline(root), options.width, options.indent, options.max_pad,
                                             text.size() + text.size() / 8 + 64});
  // A byte order mark is white space to the lexer, which the layout drops:
  // it goes back at the start.
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  if (text.starts_with(BOM)) printed.insert(0, BOM);
  if (std::optional<transparency::Refusal> r = check(printed)) return *r;
  return printed;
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
