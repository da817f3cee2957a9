// `files`: summarise which definitions every file declares and uses, join
// the summaries into the file index, and write a filelist from it: all
// files, or only those the --top names need, optionally ordered so each
// file follows those it depends on; or the files, include directories or
// candidate tops alone; or, with --why, the chain of references by which the
// tops need one file. Names declared twice or nowhere, and protected files,
// are warned about on standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra_index/index.hpp"
#include "vemra_pipeline/index.hpp"
#include "vemra_preproc/build.hpp"

namespace vemra::cmd::files {

Status run(const Files& files, Ctx ctx);

// One file's rendered diagnostics, held back until the tops say whether
// the file is kept, and the errors among them.
struct Held {
  std::string text;
  uint64_t errors = 0;
};

// Opens, expands, parses and summarises one file, with its tree as
// expanded; its diagnostics go to the sink and their errors count in it,
// or, given `held`, they are held there. The summary names each file read
// through includes once, at its first load. A file with errors (a header not
// found, say) is summarised all the same, and the errors fail the run when
// the file is kept: what is written from it may not mean what the design
// means. Given `text`, the file's text is copied there; with `with_copies`,
// the copies of the texts it read are found.
Result<vemra_pipeline::index::Summarized> summarized(Sink& sink, const std::string& path,
                                                     const vemra_preproc::build::Build& build, Held* held = nullptr,
                                                     std::string* text = nullptr, bool with_copies = false);

// With tops, what the run shows of the first pass's diagnostics: those of
// the kept files (`kept`, any order), in file order, then one line naming
// the files not kept whose diagnostics hold errors. Standard output is
// flushed first. Returns how many kept files have errors, or a failed
// write.
Result<uint64_t> show_kept(io::Stdout& out, std::span<const Held> held, const vemra_index::index::Index& index,
                           std::span<const uint32_t> kept);
// What the run shows when no kept list can be made (a file failed, a top
// is declared nowhere): every file's held diagnostics, in file order.
// Returns how many files have errors, or a failed write.
Result<uint64_t> show_all(io::Stdout& out, std::span<const Held> held);

// The include directories, in their order, under which some file that the
// kept files read lies; compared lexically, component by component.
std::vector<std::string> used(std::span<const std::string> incdirs, const vemra_index::index::Index& index,
                              std::span<const uint32_t> kept);

// Writes the chain of files from a top's file to the file `path` names,
// one line each; fails when the path is not in the list or not needed.
Status why(io::Stdout& out, const vemra_index::index::Index& index, std::span<const std::string> tops,
           const std::string& path);

}  // namespace vemra::cmd::files
