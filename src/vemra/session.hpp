// Read, expand when asked, parse: the one road from a path to a syntax tree
// that every command working on preprocessed or parsed text takes.
//
//   auto opened = session::open(path, build);   // read, lex, fresh session
//   if (!opened.ok()) ... the file's error ...
//   session::Parsed p = opened.value().parse(session::Form::Expanded);
//   ... render opened.value().diagnostics, then p.tree.diagnostics ...
//
// An `Opened` file owns its session, so every text loaded for it (includes,
// macro-made texts) and every span in its trees and diagnostics stays valid
// while it lives. It is used by one thread at a time; the `Build` it was
// opened with may be shared read-only by every worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vemra/error.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/build.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra::session {

using Duration = std::chrono::nanoseconds;

// What a file's tree is built from.
enum class Form : uint8_t {
  // The file's own tokens: directives, macro usages and conditional regions
  // become nodes.
  Written,
  // The preprocessor's output: what a compiler reads.
  Expanded,
};

// One file's tree and what building it took.
struct Parsed {
  Form form = Form::Written;
  vemra_parse::Parsed tree;
  // The expansion, when one ran (its diagnostics have moved to the opened
  // file's list): always for Expanded; for Written when the build names
  // include directories or definitions.
  std::optional<vemra_preproc::expand::Expanded> expansion;
  // The tokens the grammar read from: the file's own (trivia and EOF
  // included), or the expanded ones.
  uint64_t tokens = 0;
  Duration expand_time{};  // zero when no expansion ran
  Duration parse_time{};
};

struct Opened {
  vemra_preproc::session::Session session;
  // What was found in the file so far: the diagnostics of its expansions,
  // or of the scan of its text as written.
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
  vemra_text::span::SourceId source;  // the file's own text

  // Expands the file from a copy of the session's seed table. The
  // expansion's diagnostics move to the end of `diagnostics`; the result
  // holds none. Never fails.
  vemra_preproc::expand::Expanded expand();

  // Builds the file's tree in `form`. The file is expanded first for
  // Expanded, and also for Written when the build names include directories
  // or definitions: its directives are then scanned against the macros that
  // expansion ends with, else against an empty table. Never fails: problems
  // are in `diagnostics` (the expansion's, or without one what the lexer and
  // the directive scan find) and in the tree's own list.
  Parsed parse(Form form);

  // Whether the tree's text is exactly what it was built from: the file's
  // own text, or for Expanded the expansion written back as text.
  bool round_trips(const Parsed& parsed) const;
};

// Reads the file whole as UTF-8 text and registers it, lexed, in a fresh
// session that holds a copy of `build` (its definitions become the seed
// table). Fails with the path and the reason the file cannot be read.
error::Result<Opened> open(const std::string& path, const vemra_preproc::build::Build& build);

}  // namespace vemra::session
