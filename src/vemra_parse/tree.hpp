// A file's tree as written, seen with the session that owns its text (the
// tree's spans mean something only with that session's origins table). A
// view: the session and the parse belong to whoever read the file, and must
// outlive it.
#pragma once

#include <string>

#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace vemra_parse::tree {

struct SyntaxTree {
  const vemra_preproc::session::Session& session;
  const Parsed& parsed;
  SourceId source;

  // The path the file was added with.
  const std::string& path() const;
};

}  // namespace vemra_parse::tree
