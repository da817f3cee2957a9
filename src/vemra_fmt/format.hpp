// The formatter's entry. Its modules: `doc` (documents and the printer),
// `align` (table cells after printing), `verbatim` (text kept as written),
// `comments` (where every comment comes out), `rules` (the layout of each
// node kind) and `transparency` (the check every printed text must pass).
//
//   auto r = vemra_fmt::format(root, text, options);
//   if (auto* refusal = std::get_if<Refusal>(&r)) ... keep the file ...
//
// `format` keeps no state between calls and owns what it builds, so files
// are formatted on several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vemra_fmt/transparency.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmt {

// The settings of one call. The formatter takes them as given: the front end
// fills them from the configuration file, falling back to these defaults.
struct Options {
  uint64_t width = 100;   // the line width the printer aims at
  uint64_t indent = 2;    // spaces one level of indentation adds
  uint64_t max_pad = 12;  // most spaces alignment adds to line up a column of
                          // a table that is not strict
  friend bool operator==(const Options&, const Options&) = default;
};

// The formatted text of the whole file, or why it must not replace the input.
using Formatted = std::variant<std::string, transparency::Refusal>;

// What one call did besides printing, for the layout checker: the items it
// printed as written because the transparency check refused their layout
// (a fault of the layout that the output hides).
struct Report {
  uint32_t fallbacks = 0;
  // Why, in order: the refusal of each printed text that made one.
  std::vector<transparency::Refusal> refusals;
};

// Formats the file whose tree, parsed as written, is `root` and whose text
// is `text`. A file holding a protected envelope comes back unchanged; any
// other output is checked against the input and refused when a compiler
// would read it differently. Line breaks the printer makes take the input's
// first line end ("\r\n" or "\n").
Formatted format(const vemra_syntax::tree::SyntaxNode& root, std::string_view text, const Options& options,
                 Report* report = nullptr);
// The same for a file whose text is lexed already: `input` is the text with
// its tokens, which the check reads instead of lexing the text again.
Formatted format(const vemra_syntax::tree::SyntaxNode& root, const vemra_preproc::tokens::Input& input,
                 const Options& options, Report* report = nullptr);
// The same for a file read and parsed as written.
Formatted format(const vemra_parse::tree::SyntaxTree& tree, const Options& options);

// The line end the printer writes: "\r\n" when the first white space holding
// a line feed has a carriage return right before it, else "\n".
std::string_view newline(const vemra_syntax::tree::SyntaxNode& root);

}  // namespace vemra_fmt
