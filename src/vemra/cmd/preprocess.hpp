// `preprocess` (`pp`): what the preprocessor makes of each file, in one of
// five forms: the expanded text, the expanded tokens, where macro-made tokens
// came from, the directives and macro usages as written, or the macro table
// the file leaves behind.
#pragma once

#include <cstdint>
#include <string>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra_preproc/build.hpp"
#include "vemra_preproc/tokens.hpp"

namespace vemra::cmd::preprocess {

struct Counts {
  uint64_t tokens = 0;      // expanded tokens (form tokens)
  uint64_t directives = 0;  // directive items (form directives)
  uint64_t references = 0;  // macro usages (form directives)
  uint64_t defined = 0;     // macro table entries after the scan (form directives)
};

Status run(const Preprocess& pp, Ctx ctx);

Result<Counts> one(Sink& sink, const std::string& path, Emit emit, const vemra_preproc::build::Build& build,
                   bool quiet);

// The text from the start of the span's first token to the end of its last,
// exactly as written; empty for an empty span.
std::string text(const vemra_preproc::tokens::Input& input, vemra_preproc::tokens::TokenSpan span);

}  // namespace vemra::cmd::preprocess
