#include "vemra/cmd.hpp"

#include <sys/stat.h>

#include "vemra/render.hpp"
#include "vemra_preproc/diagnostics.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd {

Result<File> open(const std::string& path, const vemra_preproc::build::Build& build) {
  vemra_text::files::Read<File> read = vemra_pipeline::file::open(path, build);
  if (!read.ok()) return Error::io(path, error::IoError::read(read.error()));
  return std::move(read).value();
}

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

std::string files_phrase(uint64_t done, uint64_t failed) {
  if (failed == 0) return ::fmt::format("{} file(s)", done);
  return ::fmt::format("{} of {} file(s)", done, done + failed);
}

bool expansion_stopped(std::span<const vemra_text::diagnostic::Diagnostic> diagnostics) {
  const auto code = vemra_preproc::diagnostics::wording::EXPANSION_TOO_LARGE.code;
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [&](const vemra_text::diagnostic::Diagnostic& d) { return d.code == code; });
}

Designed left_out(std::string_view path, uint64_t errors) {
  return Designed{vemra_pipeline::design::left_out(), nullptr,
                  ::fmt::format("vemra: {}: its expansion stops at the size limit, so it is left out of the design\n",
                                vemra_text::utf8::shown(path)),
                  errors};
}

Status design_pass(io::Stdout& out, std::vector<Designed>& files,
                   const std::function<Findings(const vemra_pipeline::design::Design&)>& finder, uint64_t jobs,
                   Workers& workers) {
  const size_t n = files.size();
  Pool* pool = nullptr;
  if (n >= 2 && jobs != 1) {
    auto started = workers.pool(out, jobs, n);
    if (!started.ok()) return std::move(started.error());
    if (started.value()->workers() > 0) pool = started.value();
  }
  std::vector<vemra_pipeline::design::Lowered*> lowered;
  lowered.reserve(n);
  for (Designed& f : files) lowered.push_back(&f.lowered);
  const vemra_pipeline::design::Design design = vemra_pipeline::design::join(lowered);
  const Findings find = finder(design);

  // The design is only read from here on. Each file's findings are rendered
  // after what it held; the main thread writes the files in order as they
  // are done, and each file's text and origins go once it is written, so
  // rendered findings never pile up for the whole design.
  struct Rendered {
    uint64_t errors = 0;
    Status status;
    std::exception_ptr thrown;
  };
  auto render_one = [&](size_t i, Rendered& r, std::string spare) {
    Designed& f = files[i];
    if (!f.checked()) return;
    // A written file's buffer is reused where nothing is held yet, and let
    // go otherwise, so spares do not pile up.
    if (f.held.empty()) f.held.swap(spare);
    auto errors = render::diagnostics(io::Writer(f.held), *f.lowered.origins,
                                      find(vemra_pipeline::design::FileId{static_cast<uint32_t>(i)}));
    if (errors.ok()) r.errors = errors.value();
    else r.status = std::move(errors.error());
  };
  uint64_t with_errors = 0;
  // The main thread's part for file i, once rendered.
  auto write_one = [&](size_t i, Rendered& r) -> Status {
    if (!r.status.ok()) return std::move(r.status);
    Designed& f = files[i];
    if (!f.held.empty())
      if (Status s = io::write_stderr(f.held); !s.ok()) return s;
    with_errors += f.errors + r.errors != 0;
    f.lowered.origins.reset();
    return {};
  };
  auto summary = [&]() -> Status {
    if (with_errors == 0) return {};
    if (n == 1) return Error::silent();
    return Error::message(::fmt::format("{} of {} file(s) have errors", with_errors, n));
  };

  if (!pool) {
    if (Status s = out.flush(); !s.ok()) return s;
    for (size_t i = 0; i < n; ++i) {
      Rendered r;
      render_one(i, r, {});
      if (Status s = write_one(i, r); !s.ok()) return s;
      std::string().swap(files[i].held);
    }
    return summary();
  }

  // On the workers, inside the driver's window of files past the one
  // written next.
  Handover<Rendered> hand(pool->workers(), n);
  Finish<Handover<Rendered>> finish{hand, *pool};
  pool->launch([&](size_t) {
    while (auto taken = hand.take()) {
      const size_t i = taken->first;
      Rendered& r = *taken->second;
      try {
        render_one(i, r, hand.buffer());
      } catch (...) {
        r.thrown = std::current_exception();
      }
      hand.done(i, files[i].held.size());
    }
  });

  if (Status s = out.flush(); !s.ok()) return s;
  for (size_t i = 0; i < n; ++i) {
    Rendered& r = hand.await(i);
    if (r.thrown) std::rethrow_exception(std::exchange(r.thrown, nullptr));
    if (Status s = write_one(i, r); !s.ok()) return s;
    std::string held = std::move(files[i].held);
    hand.wrote(std::move(held), {});
  }
  pool->wait();
  return summary();
}

namespace detail {

Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first) {
  if (!first)
    if (Status s = out.write("\n"); !s.ok()) return s;
  return out.write(::fmt::format("{}=== {} ===\n", prefix, vemra_text::utf8::shown(path)));
}

}  // namespace detail

Flight::Flight(std::span<const uint64_t> sizes, size_t workers) : cap_(UINT64_MAX) {
  if (sizes.empty()) return;
  uint64_t largest = 0, total = 0;
  for (uint64_t s : sizes) {
    largest = std::max(largest, s);
    total += s;
  }
  const uint64_t large = workers > 4 ? 2 : 1;
  cap_ = large * largest + workers * (total / sizes.size());
}

std::vector<size_t> take_order(std::span<const uint64_t> sizes, size_t workers) {
  const size_t n = sizes.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  uint64_t total = 0;
  for (uint64_t s : sizes) total += s;
  if (n == 0 || total == 0 || workers < 2) return order;
  // Where each file is taken, in files from the start; a file's lead is
  // counted in average files.
  const double average = static_cast<double>(total) / static_cast<double>(n);
  std::vector<double> start(n);
  for (size_t i = 0; i < n; ++i) {
    double lead = static_cast<double>(workers - 1) * (static_cast<double>(sizes[i]) / average - 1);
    start[i] = static_cast<double>(i) - std::max(0.0, lead);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start[a] < start[b]; });
  return order;
}

std::vector<uint64_t> sizes_of(Pool& pool, std::span<const std::string> paths) {
  std::vector<uint64_t> sizes(paths.size());
  pool.run(paths.size(), [&](size_t i) {
    struct stat st;
    if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes[i] = static_cast<uint64_t>(st.st_size);
  });
  return sizes;
}

uint64_t total_size(std::span<const std::string> paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
  }
  return total;
}

namespace {

std::string short_pool_warning(const vemra_pipeline::pool::Refused& refused) {
  return ::fmt::format("vemra: {} of {} worker thread(s) could start ({}), so the run goes on with {}\n",
                       refused.started, refused.wanted, error::IoError::from_errno(refused.os_error).to_string(),
                       refused.started == 0 ? "the main thread alone" : "those");
}

}  // namespace

Result<Pool*> Workers::pool(io::Stdout& out, uint64_t jobs, size_t files) {
  if (kept_ && kept_->workers() == std::min(Pool::wanted(jobs, files), most_)) return kept_.get();
  kept_.reset();
  kept_ = Pool::start(jobs, files, most_);
  if (const auto& refused = kept_->refused()) {
    most_ = refused->started;
    if (Status s = out.flush(); !s.ok()) return std::move(s.error());
    if (Status s = io::write_stderr(short_pool_warning(*refused)); !s.ok()) return std::move(s.error());
  }
  return kept_.get();
}

Result<Inputs> inputs(const Ctx& ctx, const cli::Sources& sources, const cli::BuildArgs& build, Writes writes) {
  auto resolved = sources::resolve(sources, build);
  if (!resolved.ok()) return std::move(resolved.error());
  vemra_preproc::build::Build settings = resolved.value().build();
  Inputs in{std::move(resolved.value()), std::move(settings), ctx.run, writes.prefix};
  in.run.quiet = ctx.run.quiet || !writes.output;
  return in;
}

}  // namespace vemra::cmd
