#include "vemra/cmd.hpp"

#include "vemra/render.hpp"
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

Status design_pass(io::Stdout& out, std::vector<Designed>& files,
                   const std::function<Findings(const vemra_pipeline::design::Design&)>& finder) {
  std::vector<vemra_pipeline::design::Lowered*> lowered;
  lowered.reserve(files.size());
  for (Designed& f : files) lowered.push_back(&f.lowered);
  const vemra_pipeline::design::Design design = vemra_pipeline::design::join(lowered);
  const Findings find = finder(design);

  // The design is only read from here on.
  struct Rendered {
    uint64_t errors = 0;
    Status status;
  };
  auto rendered = vemra_pipeline::design::each_file<Rendered>(design, [&](vemra_pipeline::design::FileId id) {
    Designed& f = files[static_cast<uint32_t>(id)];
    auto errors = render::diagnostics(io::Writer(f.held), *f.lowered.origins, find(id));
    if (!errors.ok()) return Rendered{0, std::move(errors.error())};
    return Rendered{errors.value(), {}};
  });
  if (auto* refused = std::get_if<vemra_pipeline::pool::Refused>(&rendered)) return refused_error(*refused);

  if (Status s = out.flush(); !s.ok()) return s;
  uint64_t with_errors = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    Rendered& r = std::get<0>(rendered)[i];
    if (!r.status.ok()) return r.status;
    if (!files[i].held.empty())
      if (Status s = io::write_stderr(files[i].held); !s.ok()) return s;
    with_errors += files[i].errors + r.errors != 0;
  }
  if (with_errors == 0) return {};
  if (files.size() == 1) return Error::silent();
  return Error::message(::fmt::format("{} of {} file(s) have errors", with_errors, files.size()));
}

namespace detail {

Status header(io::Stdout& out, std::string_view prefix, std::string_view path, bool first) {
  if (!first)
    if (Status s = out.write("\n"); !s.ok()) return s;
  return out.write(::fmt::format("{}=== {} ===\n", prefix, vemra_text::utf8::shown(path)));
}

}  // namespace detail

Result<std::unique_ptr<Pool>> start_pool(uint64_t jobs, size_t files) {
  auto started = Pool::start(jobs, files);
  if (auto* refused = std::get_if<vemra_pipeline::pool::Refused>(&started)) return refused_error(*refused);
  return std::move(std::get<0>(started));
}

Error refused_error(const vemra_pipeline::pool::Refused& refused) {
  return Error::message(::fmt::format("could not start {} thread(s): {}", refused.jobs,
                                      error::IoError::from_errno(refused.os_error).to_string()));
}

Status on_default_pool(size_t count, const std::function<void(size_t)>& work) {
  if (auto refused = vemra_pipeline::pool::on_default_pool(count, work)) return refused_error(*refused);
  return {};
}

}  // namespace vemra::cmd
