// `pickle`: the files a design needs as one source on standard output. The
// files are summarised and kept as `files` keeps them (the --top names, all
// files without), optionally ordered, then written either as written, each
// include replaced by the included text and framed by the command line's
// definitions and "`undefineall", or, with --expand, as a compiler reads
// them, with the design-unit names the kept files declare optionally given
// a prefix and a suffix wherever they are named. Either way what a header
// declares at file level is written once for all the files that read it
// (vemra_pipeline/copies.hpp), since the output is one compilation unit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra/cmd/files.hpp"
#include "vemra_index/summary.hpp"
#include "vemra_pipeline/copies.hpp"
#include "vemra_preproc/build.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra::cmd::pickle {

Status run(const Pickle& pickle, Ctx ctx);

// What the first pass keeps of a file: its summary, with --expand its
// expanded tree, else its text, and with --top its diagnostics, held until
// the tops say whether the file is kept. A file whose expansion stopped at the size
// limit keeps no tree: it would be cut off where the expansion stopped, and
// as large as the limit.
struct First {
  vemra_index::summary::Summary summary;
  std::optional<vemra_syntax::tree::Tree> tree;
  files::Held held;
  bool stopped = false;  // the expansion stopped at the size limit
  std::string text;      // without --expand: what is inlined, so no file is read twice
  // What each text it read puts at file level; none when the expansion stopped.
  std::vector<vemra_pipeline::copies::Copy> copies;
};

// Opens, expands, parses and summarises one file; its diagnostics go to the
// sink and their errors count in it, or, with `hold`, they are held in the
// result. Without `expand` the file's text is kept.
Result<First> one(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build, bool expand,
                  bool hold = false);

}  // namespace vemra::cmd::pickle
