// The design of a run: every file lowered into its model as it is read, and
// the models joined in file order once all are read. The front end then
// checks each file of the built design (`check`), or runs the design rules
// on it (`lint`), on the run's workers.
//
//   // per file, on any worker:
//   file::Parsed p = f.parse(file::Form::Expanded);
//   design::Lowered l = design::lower(f, p.tree);    // f is spent
//   // once every file is in, on the main thread:
//   const Design d = design::join(lowered);          // file i is FileId i
//
// Between the read and the join a file keeps only its model and the origins
// table its findings are rendered against; sessions, tokens and trees are
// gone. The design is only read once built, by any number of workers.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_pipeline::design {

using vemra_sema::design::Design;
using vemra_sema::design::FileId;

// One file, read and lowered. The parts are held by pointer, so a list of
// thousands stays a few words per file while it grows, and the design takes
// each model over where it lies instead of moving it into a list of its own
// (which held every model's record twice while the design was joined).
struct Lowered {
  std::unique_ptr<vemra_sema::hir::Hir> hir;  // empty once joined
  // The model's scope tables, built on the worker that lowered it rather
  // than on the main thread once every file is in.
  std::unique_ptr<vemra_sema::design::Scopes> scopes;  // empty once joined
  // Where the file was expanded: the design's spans in this file point
  // into it.
  std::unique_ptr<vemra_text::origins::Origins> origins;
};

// Lowers `expanded`, the file's tree as expanded, builds the model's scope
// tables and takes the file's origins table; the rest of the file is left to
// be dropped.
Lowered lower(file::File& file, const vemra_parse::Parsed& expanded);

// A file left out of the design: an empty model and scope tables, and no
// origins.
Lowered left_out();

// The design of every file's model, in the order given: the file at
// position i is FileId i. The models and their tables move into the design.
Design join(std::span<Lowered* const> files);

}  // namespace vemra_pipeline::design
