// The file index's road: one file summarised from its tree as expanded
// (the definition names it declares and uses, the files it read, whether it
// holds a protected envelope). `files` and `pickle` join the summaries of a
// run into a vemra_index::index::Index.
#pragma once

#include <vector>

#include "vemra_index/summary.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_syntax/tree.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_pipeline::index {

struct Summarized {
  vemra_index::summary::Summary summary;
  // The expansion's diagnostics, then the parse's.
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
  // The tree as expanded, for a command that writes it out.
  vemra_syntax::tree::Tree tree;
};

// Expands the file (from a copy of its seed table, so no file sees
// another's definitions), parses the expansion and summarises it. The
// file's diagnostics move into the result. Never fails.
Summarized summarize(file::File& file);

}  // namespace vemra_pipeline::index
