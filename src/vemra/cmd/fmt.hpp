// `fmt`: formats files, or standard input given as "-". By default each
// file's formatted text is printed; --check lists the files that are not
// formatted, --diff shows how they would change, --write rewrites them in
// place. A file the formatter refuses is left exactly as it was and reported
// as a formatter bug.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra_fmt/format.hpp"

namespace vemra::cmd::fmt {

enum class Mode : uint8_t { Print, Check, Diff, Write };

// --check, else --diff, else --write, else print.
Mode mode_of(const Fmt& fmt);

Status run(const Fmt& fmt, Ctx ctx);

using vemra_pipeline::file::Parsed;

// The file's tree as written, as `fmt` reads it: on its own, whatever a
// build would define, with a not-parsed warning for each region kept as
// written, so the user knows which regions were not laid out.
Parsed written(File& file);

// One file: its diagnostics into `diagnostics` (what `written` found: all
// that `parse` shows of the file as written), then by mode its formatted
// text, its path when it would change, its diff, or its rewrite. Returns
// whether the formatted text differs from the file's. A refusal is the
// file's error; a failed write to `out` is the bare I/O error.
Result<bool> report(io::Writer out, io::Writer diagnostics, std::string_view path, const File& file,
                    const Parsed& parsed, const vemra_fmt::Options& options, Mode mode, bool quiet);

}  // namespace vemra::cmd::fmt
