// The scan of one text as written: every directive and macro usage in text
// order, each with the tokens it takes, and the macro table after applying
// every directive in order (conditionals are not evaluated: both branches
// count). Nothing is expanded, read or reported.
#pragma once

#include <optional>
#include <ranges>
#include <variant>
#include <vector>

#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/macros.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_preproc {

// A directive or a macro usage; items never overlap, and each starts at its
// TICK_IDENT token.
using Item = std::variant<directive::Directive, macros::Usage>;

// The tokens an item takes.
inline tokens::TokenSpan range(const Item& item) {
  return std::visit([](const auto& x) { return x.range; }, item);
}

struct Scan {
  std::vector<Item> items;
  macros::MacroTable macros;  // the seed after every directive of the text

  // The directive items, in order, borrowed: a view into `items`, so not
  // offered on a temporary scan, which would leave it dangling.
  auto directives() const& {
    return items | std::views::filter([](const Item& i) { return std::holds_alternative<directive::Directive>(i); }) |
           std::views::transform([](const Item& i) -> const directive::Directive& { return std::get<0>(i); });
  }
  void directives() const&& = delete;
};

// Scans `input`, applying its directives to `seed`, which the scan takes
// over (hand a copy to keep yours).
Scan scan_seeded(const tokens::Input& input, macros::MacroTable seed);

// A text's tokens with every protected envelope passed through unread, as
// an expansion passes it: from the opening "`pragma" to the end of the
// closing line, each token that is not white space, a comment or directive
// trivia becomes DIRECTIVE_TRIVIA, so no scan, parse or rule reads what an
// envelope holds. Envelopes open where a scan against an empty table finds a
// directive, so not inside a define's body or a usage's arguments.
struct Unread {
  tokens::TokenList tokens;
  std::vector<uint32_t> unclosed;  // the opening "`pragma" of each envelope nothing closes
};

// None when the text opens no envelope: its own tokens stand.
std::optional<Unread> unread(const tokens::Input& input);

// The warning for a text that holds bytes that are not UTF-8, at the first
// of them, `first_stray`, in a comment or a string; none when that is the
// text's end or lies elsewhere (such a text is refused as it is read).
std::optional<vemra_text::diagnostic::Diagnostic> stray_byte(const tokens::Input& input, uint32_t first_stray);

// What the lexer and a scan against an empty table find wrong in a text
// without expanding it, in every branch of its conditional regions: bytes
// that are not UTF-8 (stray_byte), bytes that are no token, conditional
// directives that close nothing or are never closed, conditionals without a
// name, malformed `line and `pragma lines, includes that name no file,
// directives defined as macros and envelopes never closed; nothing inside an
// envelope. Each is the diagnostic an expansion raises for it; spans are in
// the text's own view.
std::vector<vemra_text::diagnostic::Diagnostic> written_findings(const tokens::Input& input);

}  // namespace vemra_preproc
