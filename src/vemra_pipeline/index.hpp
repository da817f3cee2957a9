// The file index's road: one file summarised from its tree as expanded
// (the definition names it declares and uses, the files it read, whether it
// holds a protected envelope). `files` and `pickle` join the summaries of a
// run into a vemra_index::index::Index and keep the files the tops need.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "vemra_index/index.hpp"
#include "vemra_index/summary.hpp"
#include "vemra_pipeline/copies.hpp"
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
  // What each text it read puts at file level, when asked for.
  std::vector<copies::Copy> copies;
};

// Expands the file (from a copy of its seed table, so no file sees
// another's definitions), parses the expansion and summarises it, and with
// `with_copies` finds its copies. What the expansion and the parse found
// moves into the result. Never fails.
Summarized summarize(file::File& file, bool with_copies = false);

// The files a run keeps, and what a user should know about them.
struct Kept {
  // The files the tops need, with every encrypted file, ascending; every
  // file without tops.
  std::vector<uint32_t> files;
  // One "vemra: ..." line each, in this order: with tops, every encrypted
  // file (kept whatever the tops need); the first use of each instantiated
  // or imported name that no file declares, among the kept files; every
  // name declared again, over all files.
  std::string warnings;
};

// The files `files` and `pickle` keep for the top names; the first top that
// no file declares, instead.
std::variant<Kept, vemra_index::index::UnknownTop> kept(const vemra_index::index::Index& index,
                                                        std::span<const std::string> tops);

}  // namespace vemra_pipeline::index
