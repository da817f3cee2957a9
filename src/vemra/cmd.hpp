// What every command that works on files shares: the command context
// (Ctx), the per-file output handle (Sink), one file's finished work on a
// pool worker (Done), the outcome of a pass (Outcome), the opening of a
// run (Inputs) and the writing of its passes.
//
// `each` calls a command's per-file function for every file, on the main
// thread or on the run's workers as vemra_pipeline::driver schedules them,
// and writes each file's header, output, error line and diagnostics in file
// order, so a run on many workers prints the same bytes as a run on one. A
// failed write ends the pass; any other error fails that file alone.
// `design_pass` renders and writes what vemra_pipeline::design's pass finds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vemra/cli.hpp"
#include "vemra/error.hpp"
#include "vemra/io.hpp"
#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_pipeline/design.hpp"
#include "vemra_pipeline/driver.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_pipeline/pool.hpp"
#include "vemra_preproc/build.hpp"

namespace vemra::cmd {

using error::Error;
using error::Result;
using error::Status;

using vemra_pipeline::file::File;
using vemra_pipeline::file::Form;

// Reads one file of the run (vemra_pipeline::file::open); fails with the
// path and the reason it cannot be read.
Result<File> open(const std::string& path, const vemra_preproc::build::Build& build);

// What every command's `run` receives.
struct Ctx {
  io::Stdout& out;
  const cli::RunArgs& run;
};

// The per-file output handle, made by the driver for one call.
struct Sink {
  io::Writer out;            // normal output: standard output, or a worker's buffer
  std::string& diagnostics;  // rendered diagnostics, later copied to standard error
  uint64_t errors = 0;       // errors among what `diagnostics` holds
};

// One file's work done on a pool worker.
template <class T>
struct Done {
  std::string out;
  std::string diagnostics;
  Result<T> result;
  uint64_t errors = 0;
};

// Turns an outcome's counts into the run's result: success, the silent
// failure, or a summary message.
Status finish(uint64_t done, uint64_t failed, uint64_t with_errors);
// "{} file(s)", or "{} of {} file(s)" when files failed.
std::string files_phrase(uint64_t done, uint64_t failed);

template <class T>
struct Outcome {
  std::vector<T> done;  // the successful files' results, in file order
  uint64_t failed = 0;
  uint64_t with_errors = 0;

  Status finish() const { return cmd::finish(done.size(), failed, with_errors); }
  std::string files() const { return files_phrase(done.size(), failed); }
};

// The workers of a run, kept from one pass to the next.
using vemra_pipeline::driver::Workers;

// Says that a pool started short, after flushing standard output: "vemra:
// {started} of {wanted} worker thread(s) could start ({reason}), so the run
// goes on with those" (or "with the main thread alone"). Fails with a
// failed write.
Status told(io::Stdout& out, const vemra_pipeline::pool::Refused& refused);

namespace detail {

// "{prefix}=== {path} ===", after a "\n" unless it is the pass's first file.
Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first);

// The end of writing one file, once its header and output are written: its
// result (kept, or its error line), then its diagnostics, then the pass
// stops if a write failed. `failed_write` is a failed write of this file's
// header or output; the diagnostics are still written after it.
template <class T>
Status settle(io::Stdout& out, Outcome<T>& outcome, Result<T>&& result, std::string_view diagnostics, uint64_t errors,
              Status failed_write) {
  Status stop = std::move(failed_write);
  if (stop.ok()) {
    if (result.ok()) {
      outcome.done.push_back(std::move(result.value()));
    } else if (result.error().template is<Error::Io>()) {
      stop = std::move(result.error());
    } else {
      Status s = out.flush();
      if (s.ok()) s = io::write_stderr(::fmt::format("vemra: {}\n", result.error()));
      if (s.ok()) ++outcome.failed;
      else stop = std::move(s);
    }
  }
  if (!diagnostics.empty()) {
    Status s = out.flush();
    if (s.ok()) s = io::write_stderr(diagnostics);
    if (s.ok()) outcome.with_errors += errors != 0;
    else stop = std::move(s);
  }
  return stop;
}

// The per-file function on file i, given its index too when it takes one.
template <class F>
auto call(const F& f, Sink& sink, std::span<const std::string> files, size_t i) {
  if constexpr (std::is_invocable_v<const F&, Sink&, const std::string&, size_t>) return f(sink, files[i], i);
  else return f(sink, files[i]);
}

}  // namespace detail

// Runs `f(Sink&, const std::string& path) -> Result<T>` over `files`, or
// `f(Sink&, path, i)` with the file's index in `files`, on the run's
// `workers` (or workers of its own) as vemra_pipeline::driver::run
// schedules them. Returns the outcome, or the bare I/O error of a failed
// write. A pass whose results are all `kept` for the rest of the run says
// so (driver::Settings::kept).
template <class T, class F>
Result<Outcome<T>> each(io::Stdout& out, std::span<const std::string> files, const cli::RunArgs& run,
                        std::string_view prefix, const F& f, Workers* workers = nullptr, bool kept = false) {
  Outcome<T> outcome;
  Status stop;  // why the pass stopped
  const bool headers = files.size() >= 2 && !run.quiet;
  auto stopped = [&](Status s) {
    if (s.ok()) return true;
    stop = std::move(s);
    return false;
  };
  std::string diagnostics;  // the main thread's, file after file
  vemra_pipeline::driver::Pass<std::optional<Done<T>>> pass;
  pass.alone = [&](size_t i) {
    if (headers && !stopped(detail::header(out, prefix, files[i], i == 0))) return false;
    diagnostics.clear();
    Sink sink{io::Writer(out), diagnostics, 0};
    Result<T> r = detail::call(f, sink, files, i);
    return stopped(detail::settle(out, outcome, std::move(r), diagnostics, sink.errors, {}));
  };
  // The file whose output came out while it was in work, with its header,
  // and a failed write of that output.
  size_t streamed = SIZE_MAX;
  Status stream_failed;
  pass.work = [&](size_t i, std::optional<Done<T>>& done, vemra_pipeline::driver::Spares& spares,
                  vemra_pipeline::driver::Outlet& outlet) {
    std::string o = spares.take(), d = spares.take();
    Sink sink{io::Writer(o, outlet), d, 0};
    Result<T> r = detail::call(f, sink, files, i);
    const uint64_t bytes = o.capacity() + d.capacity();
    done.emplace(Done<T>{std::move(o), std::move(d), std::move(r), sink.errors});
    return bytes;
  };
  pass.stream = [&](size_t i, std::string& bytes) {
    if (streamed != i) {
      streamed = i;
      stream_failed = {};
      if (headers) stream_failed = detail::header(out, prefix, files[i], i == 0);
    }
    // After a failed write the rest of the file's output is dropped: the
    // pass stops once its diagnostics are written.
    if (stream_failed.ok()) stream_failed = out.write(bytes);
    return stream_failed.ok();
  };
  pass.write = [&](size_t i, std::optional<Done<T>>& done, vemra_pipeline::driver::Spares& spares) {
    Done<T> d = std::move(*done);
    done.reset();
    Status wrote;
    if (streamed == i) wrote = std::move(stream_failed);
    else if (headers) wrote = detail::header(out, prefix, files[i], i == 0);
    if (wrote.ok()) wrote = out.write(d.out);
    if (!stopped(detail::settle(out, outcome, std::move(d.result), d.diagnostics, d.errors, std::move(wrote))))
      return false;
    spares.give(std::move(d.out));
    spares.give(std::move(d.diagnostics));
    return true;
  };
  pass.told = [&](const vemra_pipeline::pool::Refused& refused) { return stopped(told(out, refused)); };
  Workers own;
  if (!vemra_pipeline::driver::run(workers != nullptr ? *workers : own, files.size(),
                                   {.jobs = run.jobs, .paths = files, .kept = kept}, pass))
    return std::move(stop.error());
  return outcome;
}

// How a command's passes write each file.
struct Writes {
  // Whether a file's own output is written; when it is not, no file gets a
  // header either, as under --quiet.
  bool output = true;
  std::string_view prefix = "";  // before "=== {path} ===" in a file's header
};

// The opening every command's `run` shares once its own options are read:
// its sources resolved, the build settings they give, and the settings of
// its passes of the driver over the files.
struct Inputs {
  sources::Resolved resolved;
  vemra_preproc::build::Build build;  // resolved.build(): one header cache for the run
  cli::RunArgs run;                   // the run's, quiet when no file's output is written
  std::string_view prefix;
  // The passes' workers, kept from one pass to the next.
  mutable std::unique_ptr<Workers> workers = std::make_unique<Workers>();

  // One pass of the driver (`each`) over the resolved files, or over `files`.
  template <class T, class F>
  Result<Outcome<T>> each(io::Stdout& out, const F& f) const {
    return cmd::each<T>(out, resolved.files, run, prefix, f, workers.get());
  }
  template <class T, class F>
  Result<Outcome<T>> each(io::Stdout& out, std::span<const std::string> files, const F& f) const {
    return cmd::each<T>(out, files, run, prefix, f, workers.get());
  }
  // The same over the resolved files, for a pass that keeps every file's
  // result for the rest of the run.
  template <class T, class F>
  Result<Outcome<T>> each_kept(io::Stdout& out, const F& f) const {
    return cmd::each<T>(out, resolved.files, run, prefix, f, workers.get(), true);
  }
};

// The design pass over `files`, every one read without failure (see
// vemra_pipeline::design::run): each file's held text and its findings,
// rendered on the workers, written to standard error in file order once
// standard output is flushed. Succeeds, or fails with the summary of the
// files with errors, or with a failed write.
template <vemra_pipeline::design::Pass P>
Status design_pass(io::Stdout& out, std::vector<vemra_pipeline::design::Designed<P>>& files, const P& pass,
                   const Inputs& in);

// Resolves `sources` with `build` (sources::resolve), failing as it does.
Result<Inputs> inputs(const Ctx& ctx, const cli::Sources& sources, const cli::BuildArgs& build, Writes writes = {});

template <vemra_pipeline::design::Pass P>
Status design_pass(io::Stdout& out, std::vector<vemra_pipeline::design::Designed<P>>& files, const P& pass,
                   const Inputs& in) {
  using Designed = vemra_pipeline::design::Designed<P>;
  Status stop;  // why the pass stopped
  auto stopped = [&](Status s) {
    if (s.ok()) return true;
    stop = std::move(s);
    return false;
  };
  vemra_pipeline::design::Report<P> report;
  report.found = [](size_t, Designed& f, std::vector<vemra_text::diagnostic::Diagnostic>&& found) {
    return render::diagnostics(f.held, *f.lowered.origins, found);
  };
  report.start = [&] { return stopped(out.flush()); };
  report.write = [&](size_t, Designed& f) { return f.held.empty() || stopped(io::write_stderr(f.held)); };
  report.told = [&](const vemra_pipeline::pool::Refused& refused) { return stopped(told(out, refused)); };
  const std::optional<uint64_t> with_errors =
      vemra_pipeline::design::run(files, pass, report, in.run.jobs, *in.workers);
  if (!with_errors) return std::move(stop.error());
  return finish(files.size(), 0, *with_errors);
}

}  // namespace vemra::cmd
