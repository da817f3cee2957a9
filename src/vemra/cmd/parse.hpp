// `parse`: the syntax tree of every file, as written (directives, macro
// usages and conditional regions as nodes) or, with --expand, as a compiler
// reads it; its diagnostics; a proof that the tree's text is the input; and
// a statistics line and a timing line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra_preproc/build.hpp"

namespace vemra::cmd::parse {

using Duration = std::chrono::nanoseconds;

// What one file that succeeded adds to the statistics.
struct Stats {
  uint64_t bytes = 0;   // the file's own text
  uint64_t tokens = 0;  // its own tokens, or the expanded tokens with --expand
  uint64_t nodes = 0;
  uint64_t leaves = 0;
  Duration load_time{};
  Duration expand_time{};
  Duration parse_time{};
};

Status run(const Parse& parse, Ctx ctx);

Result<Stats> one(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build, bool expand,
                  bool quiet);

// "1.25s", "12.5ms" or "830µs".
std::string duration_text(Duration d);

}  // namespace vemra::cmd::parse
