// One file of a run, read once: its text, lexed, in a preprocessing session
// that holds the run's build settings (include directories, definitions and
// the header cache every file of the run shares). Every tree of the file is
// built from that one text: as written (the formatter, the syntax rules, the
// dumps) and as expanded (the design, the file index), as often as a command
// needs, without reading the file again. Every command reads its files
// here: `lex` dumps the tokens of this lexing, and `pickle` inlines each
// file it writes from the text its first pass read here.
//
//   auto read = file::open(path, build);     // read, lex, fresh session
//   if (!read.ok()) ... read.error() is why ...
//   file::File& f = read.value();
//   file::Parsed p = f.parse(file::Form::Expanded);
//   ... p.diagnostics: all that reading and parsing it found ...
//
// A File owns its session, so every text loaded for it (includes, macro-made
// texts) and every span in its trees and diagnostics stays valid while it
// lives. It is used by one thread at a time; the Build it was opened with is
// shared read-only by every worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_preproc/build.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/files.hpp"

namespace vemra_pipeline::file {

using Duration = std::chrono::nanoseconds;

// What a file's tree is built from.
enum class Form : uint8_t {
  // The file's own tokens: directives, macro usages and conditional regions
  // become nodes.
  Written,
  // The preprocessor's output: what a compiler reads.
  Expanded,
};

// What the directives of a tree as written are scanned against.
enum class Seed : uint8_t {
  // Nothing: the file means what it says on its own, whatever the build
  // defines. What the lexer and the directive scan find is reported.
  Alone,
  // When the build names include directories or definitions, the macros an
  // expansion of the file ends with: the file is expanded first, and the
  // expansion's findings are reported instead. Else as Alone.
  Build,
};

// Whether text the grammar kept as written is reported.
enum class Unparsed : uint8_t {
  // Not by the parse: the syntax rules say it their own way, and the design
  // and the file index never show it.
  Silent,
  // A not-parsed warning for each run of it that none of the grammar's
  // findings points at already, for the commands that show the tree.
  Warned,
};

// Whether the caller will ask `round_trips` of the tree `parse` builds.
enum class Check : uint8_t {
  None,
  // Keep the pieces an expanded tree was built from, for the round trip to
  // compare with.
  RoundTrip,
};

// One file's tree, what building it found and what it took.
struct Parsed {
  Form form = Form::Written;
  // Its own list of diagnostics is empty: what the grammar found is in
  // `diagnostics`.
  vemra_parse::Parsed tree;
  // Everything building the tree found, one list, in the order it was
  // found: the expansion's findings when one ran, else what the lexer and
  // the directive scan found; then the grammar's; then the not-parsed
  // warnings, when asked for. Every command renders this list (a command's
  // own findings after it), and rendering orders it by where each finding
  // is reported, so all show a file's problems in one order.
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
  // The expansion, when one ran (its diagnostics have moved to
  // `diagnostics`): always for Expanded; for Written seeded by the build
  // when it names include directories or definitions. For Expanded its
  // token list is let go once cut into pieces, before the grammar runs: the
  // pieces hold all it reads, and a large file is at its largest while it
  // is parsed.
  std::optional<vemra_preproc::expand::Expanded> expansion;
  // The tokens the grammar read from: the file's own (trivia and EOF
  // included), or the expanded ones.
  uint64_t tokens = 0;
  Check check = Check::None;  // as `parse` was asked
  Duration expand_time{};     // zero when no expansion ran
  Duration parse_time{};
  // The text an expanded tree was built from, piece by piece, when the parse
  // was asked for Check::RoundTrip; empty otherwise. Its texts are owned by
  // the file's session. Clear it once the round trip is checked.
  std::vector<vemra_parse::source::Piece> pieces;
};

// What is found in the file is in what each parse or expansion returns:
// nothing of it stays here, so a file parsed twice reports each parse's
// findings once.
struct File {
  vemra_preproc::session::Session session;
  vemra_text::span::SourceId source;  // the file's own text

  // The path the file was read from (a fatal error for a text without one,
  // which `open` and `of_text` never make).
  const std::string& path() const;

  // Expands the file from a copy of the session's seed table, so no file
  // sees another's definitions. Never fails: problems are in the result's
  // diagnostics.
  vemra_preproc::expand::Expanded expand();

  // Builds the file's tree in `form`: for Expanded the file is expanded
  // first; for Written its directives are scanned as `seed` says (ignored
  // for Expanded). The one way every command reads a file, so all report the
  // same problems of it. Never fails: problems are in the result's
  // `diagnostics`.
  Parsed parse(Form form, Check check = Check::None, Seed seed = Seed::Alone, Unparsed unparsed = Unparsed::Silent);

  // A tree as written seen with this file's session, as the linter takes it.
  vemra_parse::tree::SyntaxTree syntax(const vemra_parse::Parsed& written) const;

  // Whether the tree's text is exactly what it was built from: the file's
  // own text, or for Expanded the expansion written back as text, as the
  // pieces kept by Check::RoundTrip hold it (asking of an expanded tree
  // parsed without it is a fatal internal error). Compared as the tree is
  // walked: neither text is built.
  bool round_trips(const Parsed& parsed) const;
};

// Reads the file whole (a pipe too: it was named on the command line or in a
// filelist) and registers it, lexed, in a fresh session that holds a copy of
// `build` (its definitions become the seed table). Fails with the reason the
// file cannot be read: among them a byte that is not UTF-8 outside its
// comments and strings (vemra_preproc::session::refused).
vemra_text::files::Read<File> open(const std::string& path, const vemra_preproc::build::Build& build);

// The same over a text already in hand (standard input, a test's snippet),
// registered under `path`; includes are read through `reader`, or from disk
// when it is null. Its bytes are not judged: ask `session.refused`.
File of_text(std::string_view path, std::string text, const vemra_preproc::build::Build& build,
             std::unique_ptr<vemra_text::files::Reader> reader = nullptr);

}  // namespace vemra_pipeline::file
