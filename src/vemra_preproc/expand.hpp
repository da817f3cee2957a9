// The expansion engine: turns one file's tokens into what a compiler reads.
// Directives are applied, macro usages replaced by their bodies with the
// arguments substituted, included files inlined, only the taken branch of
// each conditional region kept, and protected envelopes passed through as
// trivia. Every output token keeps a span in a view of the origins table that
// records the expansions it came through, so it traces back to where it was
// written. Also here: writing expanded tokens back as text that lexes to the
// same tokens (render, separator).
//
// The engine's own state lives in expander.hpp, private to this library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_preproc/include.hpp"
#include "vemra_preproc/macros.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_preproc::expand {

using macros::MacroTable;
using tokens::Input;
using tokens::SharedTokens;
using tokens::SourceId;
using tokens::Span;
using tokens::Token;
using tokens::TokenCache;
using tokens::TokenId;
using tokens::TokenList;
using tokens::TokenSpan;
using vemra_syntax::SyntaxKind;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::origins::Origins;

// One token of preprocessed text: its bytes in the view that records the
// expansions it came through, and its kind.
struct ExpandedToken {
  Span span;
  SyntaxKind kind = SyntaxKind::EOF_;

  friend bool operator==(const ExpandedToken&, const ExpandedToken&) = default;
};

// The result of expanding one file.
struct Expanded {
  // In order; ends with the file's EOF, and holds the EOF of every file
  // inlined by an include.
  std::vector<ExpandedToken> tokens;
  // Every problem found, in the order raised.
  std::vector<Diagnostic> diagnostics;
  // The seed after every define, undef and undefineall met on the way.
  MacroTable macros;
};

// Bounds that keep a hostile input from exhausting memory or the stack.
//
// The size of an expansion is what expanding makes beyond the file's own
// text, counted as the memory it takes by the time the file is parsed (the
// parse, not the expansion, is where a file's memory peaks): for every token
// it produces from macro bodies, included files and made texts, the token's
// bytes and a charge for its places in the output, the pieces and the span
// map of the parse, its events and its share of the tree; a charge per
// expansion record (its row and view in the origins table), per text it
// makes or includes (the text's record, view and cached tokens, beside its
// bytes), and per diagnostic raised outside the file's own text (the record
// with its texts, and its resolution); and one per token read inside a
// macro body (so bodies that produce nothing still cost). A token that
// never reaches the output (an operand a paste joins, a token rendered into
// a made text) gives its places back, and a text a paste made of one token
// that a later paste joins again gives back all but its records, which the
// next made text takes: a name pasted through nested macros costs what it
// ends as, not every level it went through. The file's own tokens cost
// nothing: a file without macros or includes never reaches the limit. The
// limit grows with the input: a base, and more for every byte of the file
// and of each file it includes (once per path). Past the limit the
// expansion stops and the rest of the file is left out; the output stays
// far inside 32-bit offsets. The charges are measured, not derived: a file
// stopped at the limit, of any shape, peaks within some tens of percent of
// the limit above what the same run takes without it.
inline constexpr uint64_t SIZE_BASE = uint64_t{64} << 20;
inline constexpr uint64_t SIZE_PER_INPUT_BYTE = 64;
inline constexpr uint64_t TOKEN_CHARGE = 64;
inline constexpr uint64_t EXPANSION_CHARGE = 128;
inline constexpr uint64_t TEXT_CHARGE = 256;
inline constexpr uint64_t DIAGNOSTIC_CHARGE = 1024;
// Of a made text's charge, what its records take (its buffer, plain view
// and the view it is seen through): a text left unused gives back the rest,
// and the next made text takes its records.
inline constexpr uint64_t TEXT_RECORD_CHARGE = 64;
// How deeply nested expansions (macro bodies, arguments, branches, included
// files, kept lines, pasted operands) may stack up; what lies deeper is left
// out. Leaves room for the include limit with a guard region per file.
inline constexpr uint32_t DEPTH_LIMIT = 1000;

// Expands the whole file `file` of the origins table, whose tokens must be in
// `cache`, starting from `seed`. Texts, expansion rows and views are added
// to `origins`, token lists of included and made texts to `cache`.
Expanded file(Origins& origins, TokenCache& cache, const include::Includes& includes,
              const vemra_text::files::Reader& reader, SourceId file, MacroTable seed);

// What goes between two tokens that were not adjacent so they lex apart:
// "", " ", or "\n" when a space cannot part them (after a line comment,
// unless `next` already starts its line break).
std::string_view separator(std::string_view prev, std::string_view next);

// Expanded tokens read as text: calls `step(token, text, before)` for each
// token, EOF tokens skipped, with the token's text and what must stand
// before it: nothing for the first token and for a token that was adjacent
// to the one before it in one text, else their `separator`. Rendering,
// stringification, the parser's source and the formatter all join tokens by
// this one walk. The texts stay owned by the origins table.
//
//   spaced(origins, tokens, [&](const ExpandedToken&, std::string_view text,
//                               std::string_view before) { out += before; out += text; });
template <class Step>
void spaced(const Origins& origins, std::span<const ExpandedToken> tokens, Step&& step) {
  // Tokens alternate between a few views (a body, an argument, the file):
  // remember the texts of the views met last. The state stays in locals, so
  // a caller writing bytes does not make the compiler reload it.
  struct Last {
    SourceId view{UINT32_MAX};
    SourceId buffer{};
    const char* text = nullptr;
  };
  std::array<Last, 16> last{};
  // The view of the token before, most often the view of this one too: its
  // buffer and text are then at hand without a look in the table.
  SourceId view{UINT32_MAX};
  SourceId buffer{};
  const char* text = nullptr;
  uint32_t prev_end = 0;
  std::string_view prev_text;
  bool first = true;
  for (const ExpandedToken& t : tokens) {
    if (t.kind == SyntaxKind::EOF_) continue;
    bool same_buffer = true;
    if (t.span.source != view) [[unlikely]] {
      Last& l = last[vemra_text::span::raw(t.span.source) % last.size()];
      if (l.view != t.span.source) {
        const vemra_text::origins::Buffer& b = origins.buffer(t.span.source);
        l = Last{t.span.source, b.id, b.text().data()};
      }
      same_buffer = l.buffer == buffer;
      view = t.span.source;
      buffer = l.buffer;
      text = l.text;
    }
    const std::string_view here(text + t.span.start, t.span.len());
    const bool joined = first || (same_buffer && prev_end == t.span.start);
    step(t, here, joined ? std::string_view() : separator(prev_text, here));
    first = false;
    prev_end = t.span.end;
    prev_text = here;
  }
}

// The tokens written back as text: each separator and text of `spaced` in
// turn.
std::string render(const Origins& origins, std::span<const ExpandedToken> tokens);

// Protected envelopes, which expansion and a scan as written both pass
// through unread.

// Whether the token at `index` starts a "`pragma" line whose next words are
// "protect" and `keyword` on its line (vemra_syntax::facts::protects).
bool protects(const Input& input, uint32_t index, std::string_view keyword);

// Where an envelope ends: after the line that closes it, or, when no line
// does, at the end of the range looked in (an EOF there left out).
struct Envelope {
  uint32_t end = 0;  // one past its last token
  bool closed = false;
};

// The envelope whose opening "`pragma" is token `at` (`protects` holds for
// it with BEGIN_PROTECTED), its closing line looked for before token `end`.
Envelope envelope(const Input& input, uint32_t at, uint32_t end);

}  // namespace vemra_preproc::expand
