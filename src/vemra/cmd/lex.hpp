// `lex`: every file as the lexer sees it, one line per token, the spans it
// cannot lex, and a proof that the tokens cover the text byte for byte; the
// run ends with one statistics line.
#pragma once

#include <cstdint>
#include <string>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"

namespace vemra::cmd::lex {

// What one file that succeeded adds to the statistics line.
struct Stats {
  uint64_t bytes = 0;
  uint64_t tokens = 0;  // every token, trivia and EOF included, --no-trivia or not
};

Status run(const Lex& lex, Ctx ctx);

// One file: dumps its tokens into `out` (unless `quiet`), then lists its
// unlexable spans. Fails with the path's read error, "{} unlexable span(s)"
// or "the token stream does not round-trip"; a failed write is the bare I/O
// error.
Result<Stats> one(io::Writer& out, const std::string& path, bool no_trivia, bool quiet);

}  // namespace vemra::cmd::lex
