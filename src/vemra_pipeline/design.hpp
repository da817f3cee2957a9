// The design of a run and the pass over it: every file lowered into its
// model as it is read, prepared for the pass and cut to its outline; once
// all are read, the models joined in file order and each file's findings
// found on the run's workers. `check` and the design rules of `lint` are
// the two passes (`Check`, `Lint`), and the commands and their tests run
// both through the same two calls.
//
//   // per file, on any worker, once the file is read:
//   design::Designed<design::Check> d = design::read(file, id, pass);   // file is spent
//   // once every file is in, on the main thread:
//   auto with_errors = design::run(files, pass, report, jobs, workers);
//
// Between the read and the join a file keeps only its outline, what the
// pass prepared of it and the origins table its findings are rendered
// against; sessions, tokens and trees are gone. The design is only read
// once built, by any number of workers. The caller renders and writes the
// findings (`Report`): nothing here writes.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_lint/config.hpp"
#include "vemra_lint/linter.hpp"
#include "vemra_lint/waiver.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/driver.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_sema/check.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_pipeline::design {

using vemra_sema::design::Design;
using vemra_sema::design::FileId;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::origins::Origins;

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
  std::unique_ptr<Origins> origins;
};

// Lowers `expanded`, the file's tree as expanded, builds the model's scope
// tables and takes the file's origins table; the rest of the file is left to
// be dropped.
Lowered lower(file::File& file, const vemra_parse::Parsed& expanded);

// The names of the modules, interfaces, programs and packages at the top of
// a tree as expanded, added to `out`: its design units, and text kept as
// written that opens one (as the unit an expansion stopped in is). Only the
// top is read: a tree cut at the size limit is large.
void declared_at_top(const vemra_parse::Parsed& expanded, std::vector<std::string>& out);

// A file left out of the design, given what its expansion declares as far
// as it went: a model that holds only the names of the definitions and
// packages it declares there and in its text as written, so that what they
// hold is undecided; and no origins.
Lowered left_out(file::File& file, std::vector<std::string> declared);

// The design of every file's model, in the order given: the file at
// position i is FileId i. The models and their tables move into the design.
Design join(std::span<Lowered* const> files);

// A pass over the design: what one kind of design finding reads of each
// file before the design is built, and finds in each file once it is. A
// pass holds the run's settings, read by every worker at once, and gives
//   P::Prepared   what one file keeps from its read to its findings;
//   P::Over       what the pass holds over the whole design;
//   prepare(id, lowered, origins)   on the worker that read the file, over
//                                   its whole model (an empty one when it
//                                   is left out, with the file's origins);
//   outline(lowered, prepared)      cuts the model and its scope tables to
//                                   what the design and `finish` read;
//   over(design, prepared)          once, on the main thread, given every
//                                   file's record in file order;
//   finish(over, id, prepared, origins)  the file's findings, on any worker.
template <class P>
concept Pass = requires(const P& pass, FileId id, Lowered& lowered, const Origins& origins,
                        typename P::Prepared& prepared, const Design& design,
                        std::span<typename P::Prepared* const> all, const typename P::Over& over) {
  { pass.prepare(id, std::as_const(lowered), origins) } -> std::same_as<typename P::Prepared>;
  pass.outline(lowered, std::as_const(prepared));
  { pass.over(design, all) } -> std::same_as<typename P::Over>;
  { pass.finish(over, id, std::move(prepared), origins) } -> std::same_as<std::vector<Diagnostic>>;
};

// `check`: names nothing declares, packages and members that do not exist,
// instances their definitions do not take.
struct Check {
  using Prepared = vemra_sema::check::Prepared;
  struct Over {
    const Design& design;
  };
  Prepared prepare(FileId id, const Lowered& lowered, const Origins& origins) const;
  void outline(Lowered& lowered, const Prepared& prepared) const;
  Over over(const Design& design, std::span<Prepared* const> all) const;
  std::vector<Diagnostic> finish(const Over& over, FileId id, Prepared&& prepared, const Origins& origins) const;
};

// The design rules of `lint`, at each file's levels. The waivers of a file
// are read from its tree as written, which this pass does not read: the
// caller puts them in the file's record once it is read.
struct Lint {
  std::span<const vemra_lint::config::Config> levels;  // each file's, in file order
  struct Prepared {
    vemra_lint::Prepared rules;
    vemra_lint::waiver::Waivers waivers;
  };
  using Over = vemra_lint::Linter;
  Prepared prepare(FileId id, const Lowered& lowered, const Origins& origins) const;
  void outline(Lowered& lowered, const Prepared& prepared) const;
  Over over(const Design& design, std::span<Prepared* const> all) const;
  std::vector<Diagnostic> finish(const Over& over, FileId id, Prepared&& prepared, const Origins& origins) const;
};

// Whether a file's expansion stopped at the size limit, as the diagnostics
// of its expansion say.
bool expansion_stopped(std::span<const Diagnostic> diagnostics);

// One file of a design pass once read: its part of the design, what the
// pass prepared of it, and what it holds back to be written before its
// findings.
//
// A file whose expansion stopped at the size limit is left out of the
// design: what it holds of its expansion is cut off where it stopped, and
// its model and origins would grow with the expansion, not with the file
// (an include diamond of a kilobyte reaches the limit). Its model is empty,
// it keeps no origins and gets no findings, and it holds the line that
// says so: "vemra: {path}: its expansion stops at the size limit, so it is
// left out of the design".
template <class P>
struct Designed {
  Lowered lowered;
  std::unique_ptr<typename P::Prepared> prepared;  // gone once the file's findings are found
  std::string held;                                // rendered diagnostics, written just before the findings
  uint64_t errors = 0;                             // errors among the file's own diagnostics, written or held

  // Whether the file gets findings: it is not left out.
  bool checked() const { return lowered.origins != nullptr; }
};

// What the expansion and the parse of a file as expanded found (in that
// order), with the origins they point into.
using Own = std::function<void(const Origins& origins, std::vector<Diagnostic>&& found)>;

// The line a file left out of the design holds.
std::string left_out_line(std::string_view path);

// Reads the file as expanded for `pass`, as file `id` of the design:
// parsed, lowered, prepared and cut to its outline; `own`, when given, is
// handed what the expansion and the parse found first. The file's origins
// move into the result; the rest of it is left to be dropped. `held` and
// `errors` are left to the caller, but for the line of a file left out.
template <Pass P>
Designed<P> read(file::File& file, FileId id, const P& pass, const Own& own = {}) {
  file::Parsed parsed = file.parse(file::Form::Expanded);
  const bool stopped = expansion_stopped(parsed.diagnostics);
  if (own) own(file.session.origins, std::move(parsed.diagnostics));
  Designed<P> d;
  if (stopped) {
    std::vector<std::string> declared;
    declared_at_top(parsed.tree, declared);
    // Let the expansion go before the file is read as written.
    parsed = {};
    d.lowered = left_out(file, std::move(declared));
    d.prepared = std::make_unique<typename P::Prepared>(pass.prepare(id, d.lowered, file.session.origins));
    d.held = left_out_line(file.path());
    return d;
  }
  d.lowered = lower(file, parsed.tree);
  // What the file decides alone is decided here, on the worker, so the
  // design need only hold its outline.
  d.prepared = std::make_unique<typename P::Prepared>(pass.prepare(id, d.lowered, *d.lowered.origins));
  pass.outline(d.lowered, *d.prepared);
  return d;
}

// Where a pass's findings go: the front end renders and writes them, a
// test keeps them. Each writing function returns false when a write
// failed, which stops the pass (the caller keeps why).
template <class P>
struct Report {
  // File i's findings, on any worker, with its record (whose `held` they
  // are rendered into, after what it holds); returns the errors among them.
  std::function<uint64_t(size_t i, Designed<P>& file, std::vector<Diagnostic>&& found)> found;
  // Once, before the first file is written.
  std::function<bool()> start;
  // File i once its findings are in, on the main thread in file order.
  // Its origins go once it returns.
  std::function<bool(size_t i, Designed<P>& file)> write;
  // A pool that started short.
  driver::Told told;
};

// The pass over the design of `files`, every one read without failure, in
// file order: the design is joined from their models, the pass's
// design-wide part made, then each file's findings found on the run's
// workers (`jobs` of them) and handed to `report` with the file, which
// writes the files in file order; each file's text and origins go once it
// is written, so rendered findings never pile up for the whole design.
// Returns how many files have errors (a file counts once, for its own
// diagnostics or its findings), or nothing when a write failed.
template <Pass P>
std::optional<uint64_t> run(std::vector<Designed<P>>& files, const P& pass, const Report<P>& report, uint64_t jobs,
                            driver::Workers& workers) {
  const size_t n = files.size();
  std::vector<Lowered*> lowered;
  std::vector<typename P::Prepared*> prepared;
  lowered.reserve(n);
  prepared.reserve(n);
  for (Designed<P>& f : files) {
    lowered.push_back(&f.lowered);
    prepared.push_back(f.prepared.get());
  }
  const Design design = join(lowered);
  const typename P::Over over = pass.over(design, prepared);
  std::vector<typename P::Prepared*>().swap(prepared);

  // File i's findings, rendered into a written file's buffer where nothing
  // is held yet (and let go otherwise, so spares do not pile up).
  auto find = [&](size_t i, std::string spare) -> uint64_t {
    Designed<P>& f = files[i];
    if (!f.checked()) return 0;
    if (f.held.empty()) f.held.swap(spare);
    const FileId id{static_cast<uint32_t>(i)};
    std::unique_ptr<typename P::Prepared> p = std::move(f.prepared);
    return report.found(i, f, pass.finish(over, id, std::move(*p), *f.lowered.origins));
  };
  uint64_t with_errors = 0;
  auto written = [&](size_t i, uint64_t errors) {
    Designed<P>& f = files[i];
    if (!report.write(i, f)) return false;
    with_errors += f.errors + errors != 0;
    f.lowered.origins.reset();
    return true;
  };
  driver::Pass<uint64_t> each;
  each.alone = [&](size_t i) {
    if (!written(i, find(i, {}))) return false;
    std::string().swap(files[i].held);
    return true;
  };
  each.work = [&](size_t i, uint64_t& errors, driver::Spares& spares, driver::Outlet&) -> uint64_t {
    errors = find(i, spares.take());
    return files[i].held.size();
  };
  each.write = [&](size_t i, uint64_t& errors, driver::Spares& spares) {
    if (!written(i, errors)) return false;
    std::string held = std::move(files[i].held);
    spares.give(std::move(held));
    return true;
  };
  each.told = report.told;
  // The run ends with this pass: nothing after it needs the freed blocks.
  if (!report.start() || !driver::run(workers, n, {.jobs = jobs, .trim = false}, each)) return std::nullopt;
  return with_errors;
}

}  // namespace vemra_pipeline::design
