/*
 * Shared helpers for every file command. `open` reads one file and tags a read failure with its
 * path. `finish` and `files_phrase` turn a pass's counts into the run's status and a count phrase.
 * `header` and `told` write the per-file heading and the notice of a pool that started short.
 * `inputs` builds a run's opening from its resolved sources.
 */
#include "vemra/cmd.hpp"

#include "vemra_text/utf8.hpp"

namespace vemra::cmd {

Result<File> open(const std::string& path, const vemra_preproc::build::Build& build) {
  vemra_text::files::Read<File> read = vemra_pipeline::file::open(path, build);
  if (!read.ok()) return Error::io(path, error::IoError::read(read.error()));
  return std::move(read).value();
}

// `total` counts only files that were read or failed; files with errors are among `done`. For
// example, done 3, failed 1, with_errors 2 gives "1 of 4 file(s) failed, and 2 have errors". A run
// of exactly one file fails with the silent error instead of a summary.
Status finish(uint64_t done, uint64_t failed, uint64_t with_errors) {
  uint64_t total = done + failed;
  if (failed != 0) {
    if (total == 1) return Error::silent();
    if (with_errors != 0)
      return Error::message(::fmt::format("{} of {} file(s) failed, and {} have errors", failed, total, with_errors));
    return Error::message(::fmt::format("{} of {} file(s) failed", failed, total));
  }
  if (with_errors == 0) return {};
  if (total == 1) return Error::silent();
  return Error::message(::fmt::format("{} of {} file(s) have errors", with_errors, total));
}

// For example, done 2 and failed 1 gives "2 of 3 file(s)".
std::string files_phrase(uint64_t done, uint64_t failed) {
  if (failed == 0) return ::fmt::format("{} file(s)", done);
  return ::fmt::format("{} of {} file(s)", done, done + failed);
}

namespace detail {

Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first) {
  // The leading newline parts this file's block from the previous one; if it fails to write, the
  // header line is not attempted.
  if (!first)
    if (Status s = out.write("\n"); !s.ok()) return s;
  return out.write(::fmt::format("{}=== {} ===\n", prefix, vemra_text::utf8::shown(path)));
}

}  // namespace detail

Status told(io::Stdout& out, const vemra_pipeline::pool::Refused& refused) {
  // Standard output is flushed first, so what it already holds comes out before this notice on
  // standard error.
  if (Status s = out.flush(); !s.ok()) return s;
  return io::write_stderr(
      ::fmt::format("vemra: {} of {} worker thread(s) could start ({}), so the run goes on with {}\n", refused.started,
                    refused.wanted, error::IoError::from_errno(refused.os_error).to_string(),
                    refused.started == 0 ? "the main thread alone" : "those"));
}

Result<Inputs> inputs(const Ctx& ctx, const cli::Sources& sources, const cli::BuildArgs& build, Writes writes) {
  auto resolved = sources::resolve(sources, build);
  if (!resolved.ok()) return std::move(resolved.error());
  // The build is copied out before `resolved` is moved into `in`, because the braced initializer
  // below moves it first.
  vemra_preproc::build::Build settings = resolved.value().build();
  Inputs in{std::move(resolved.value()), std::move(settings), ctx.run, writes.prefix};
  // Forcing quiet when no output is written makes `each` write no headers, since it writes headers
  // only when not quiet.
  in.run.quiet = ctx.run.quiet || !writes.output;
  return in;
}

}  // namespace vemra::cmd
