// A file read from disk and parsed as written, with the session that owns
// its text (the tree's spans mean something only with that session's
// origins table).
#pragma once

#include <string>
#include <variant>

#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/files.hpp"

namespace vemra_parse::tree {

struct SyntaxTree {
  vemra_preproc::session::Session session;
  Parsed parsed;
  SourceId source;

  // Reads the file whole and parses it against an empty macro table; the
  // reason when it cannot be read as UTF-8 text. Problems of the text never
  // make it fail: they are in the parse's diagnostics.
  static vemra_text::files::Read<SyntaxTree> read(const std::string& path);

  // The path the file was added with.
  const std::string& path() const;
};

}  // namespace vemra_parse::tree
