// Rendering shared by the commands: the process-wide diagnostic form, the
// dumps' one-line form of a piece of source (`elide`), and the one writer of
// a file's diagnostics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/error.hpp"
#include "vemra/io.hpp"
#include "vemra_diag/terminal.hpp"
#include "vemra_syntax/tree.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra::render {

// The --diagnostics form. Written once by the entry point before any file is
// read or any worker exists; only read afterwards.
extern cli::DiagnosticFormat FORMAT;

// The text as a quoted literal ("\"", "\\", \t, \r, \n and \0 escaped, other
// non-printable and combining characters as \u{hex}); a text longer than 60
// bytes is cut at the last character boundary at or before byte 60 and
// "..." follows the closing quote.
std::string elide(std::string_view text);
// The same, appended to `out`.
void elide_into(std::string& out, std::string_view text);
// The whole text quoted and escaped as `elide` does, never cut.
void quote_into(std::string& out, std::string_view text);

// The text's words (split at Unicode white space) joined by one space; past
// 60 characters, the first 60 and "...". No quoting, but what could drive a
// terminal is escaped as `vemra_text::utf8::shown` does.
std::string flat(std::string_view text);

// The tree dump: "KIND@start..end" per node, indented two spaces a level,
// and "KIND@start..end \"text\"" per token, one level deeper than its node.
error::Status tree(io::Writer out, const vemra_syntax::tree::SyntaxNode& node, uint64_t depth);

// Nodes (the node itself included) and tokens of a subtree.
std::pair<uint64_t, uint64_t> count(const vemra_syntax::tree::SyntaxNode& node);

// Box drawing and colours for diagnostics, from the process's terminal
// policy. Written once by the entry point, with FORMAT; off until then.
extern vemra_diag::terminal::Style STYLE;

// Writes one file's diagnostics into `out` in the FORMAT form (resolved,
// sorted, repeats dropped; at most 20 pretty reports) and returns the number
// of errors among them; nothing and 0 for an empty list.
error::Result<uint64_t> diagnostics(io::Writer out, const vemra_text::origins::Origins& origins,
                                    const std::vector<vemra_text::diagnostic::Diagnostic>& list);
// The same appended to a buffer, which cannot fail.
uint64_t diagnostics(std::string& into, const vemra_text::origins::Origins& origins,
                     const std::vector<vemra_text::diagnostic::Diagnostic>& list);

// Colours for what goes to standard output: on exactly when it is a
// terminal. Computed once, on first use.
bool colour();

// The unified diff of a file's text against its formatted text: both header
// lines with `path`, then hunks of a shortest line edit script with three
// lines of context ("\\ No newline at end of file" after a last line without
// one), painted when `colour` is set.
std::string unified(std::string_view path, std::string_view old_text, std::string_view new_text, bool colour);
// `unified` of the two texts, painted when `colour()`, written to `out`.
// Fails with the bare error of a failed write.
error::Status diff(io::Writer out, std::string_view path, std::string_view old_text, std::string_view new_text);

}  // namespace vemra::render
