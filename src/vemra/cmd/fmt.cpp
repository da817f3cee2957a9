#include "vemra/cmd/fmt.hpp"

#include <sys/stat.h>

#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd::fmt {

namespace {

constexpr std::string_view STDIN = "<stdin>";

// The files in write mode, each file once: two names of one file (the same
// path twice, or two paths to it) would be formatted and written twice, the
// second time over the first one's work.
std::vector<std::string> once(const std::vector<std::string>& files) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::set<std::string> unknown;
  std::vector<std::string> out;
  for (const std::string& f : files) {
    struct stat st;
    bool fresh = ::stat(f.c_str(), &st) == 0 ? seen.emplace(st.st_dev, st.st_ino).second : unknown.insert(f).second;
    if (fresh) out.push_back(f);
  }
  return out;
}

}  // namespace

Mode mode_of(const Fmt& fmt) {
  if (fmt.check) return Mode::Check;
  if (fmt.diff) return Mode::Diff;
  if (fmt.write) return Mode::Write;
  return Mode::Print;
}

Parsed written(File& file) {
  using vemra_pipeline::file::Check, vemra_pipeline::file::Seed, vemra_pipeline::file::Unparsed;
  return file.parse(Form::Written, Check::None, Seed::Alone, Unparsed::Warned);
}

Result<bool> report(io::Writer out, io::Writer diagnostics, std::string_view path, const File& file,
                    const Parsed& parsed, const vemra_fmt::Options& options, Mode mode, bool quiet) {
  // In fmt, diagnostics never make a file fail.
  if (auto rendered = render::diagnostics(diagnostics, file.session.origins, parsed.diagnostics); !rendered.ok())
    return std::move(rendered.error());

  // The check reads the file's tokens the session lexed when it opened it.
  const vemra_preproc::tokens::Input input = file.session.input(file.source);
  const std::string_view text = input.text();
  vemra_fmt::Formatted formatted = vemra_fmt::format(parsed.tree.root(), input, options);
  if (auto* refusal = std::get_if<vemra_fmt::transparency::Refusal>(&formatted))
    return Error::message(::fmt::format("{}:{}: {}; left as it is, and this is a formatter bug",
                                        vemra_text::utf8::shown(path),
                                        file.session.origins.line_col(file.source, refusal->offset), *refusal));
  const std::string& result = std::get<std::string>(formatted);
  const bool changed = result != text;
  Status wrote;
  switch (mode) {
    case Mode::Print:
      if (!quiet) wrote = out.write(result);
      break;
    case Mode::Check:
      if (changed) wrote = out.write(::fmt::format("{}\n", vemra_text::utf8::shown(path)));
      break;
    case Mode::Diff:
      if (changed) wrote = render::diff(out, path, text, result);
      break;
    case Mode::Write:
      if (changed)
        if (auto why = vemra_text::files::write_back(std::string(path), result))
          return Error::io(path, error::IoError::write(*why));
      break;
  }
  if (!wrote.ok()) return std::move(wrote.error());
  return changed;
}

Status run(const Fmt& fmt, Ctx ctx) {
  auto options = config::fmt_options(fmt.config);
  if (!options.ok()) return std::move(options.error());
  const Mode mode = mode_of(fmt);
  const bool quiet = ctx.run.quiet || mode != Mode::Print;
  const cli::Sources& sources = fmt.sources;

  bool from_stdin = false;
  for (const std::string& f : sources.files) from_stdin = from_stdin || f == "-";
  if (from_stdin) {
    if (sources.files.size() != 1 || !sources.filelists.empty() || !sources.filelists_relative.empty())
      return Error::message("-: stdin is formatted on its own, without other files");
    if (mode == Mode::Write) return Error::message("-: stdin has no file to write back to");
    vemra_text::files::Read<std::string> text = vemra_text::files::read_stdin(vemra_text::files::Bytes::Any);
    if (!text.ok()) return Error::io(STDIN, error::IoError::read(text.error()));
    File file = vemra_pipeline::file::of_text(STDIN, std::move(text.value()), {});
    if (auto why = file.session.refused(file.source)) return Error::io(STDIN, error::IoError::read(*why));
    std::string diagnostics;
    Result<bool> changed =
        report(io::Writer(ctx.out), io::Writer(diagnostics), STDIN, file, written(file), options.value(), mode, quiet);
    if (Status s = ctx.out.flush(); !s.ok()) return s;
    if (!diagnostics.empty())
      if (Status s = io::write_stderr(diagnostics); !s.ok()) return s;
    if (!changed.ok()) return std::move(changed.error());
    if (changed.value() && (mode == Mode::Check || mode == Mode::Diff))
      return Error::message(::fmt::format("{} is not formatted", STDIN));
    return {};
  }

  auto opened = inputs(ctx, sources, {}, {.output = mode == Mode::Print});
  if (!opened.ok()) return std::move(opened.error());
  Inputs& in = opened.value();
  if (mode == Mode::Write) in.resolved.files = once(in.resolved.files);
  auto outcome = in.each<bool>(ctx.out, [&](Sink& sink, const std::string& path) -> Result<bool> {
    // A pipe is read like a file, but writing back would put a regular file
    // in the place of the pipe.
    if (struct stat st;
        mode == Mode::Write && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
      return Error::io(path, error::IoError::text("a pipe has no file to write back to"));
    auto opened = open(path, {});
    if (!opened.ok()) return std::move(opened.error());
    return report(sink.out, io::Writer(sink.diagnostics), path, opened.value(), written(opened.value()),
                  options.value(), mode, quiet);
  });
  if (!outcome.ok()) return std::move(outcome.error());
  const Outcome<bool>& o = outcome.value();
  uint64_t changed = 0;
  for (bool c : o.done) changed += c;
  const bool fails_on_changes = mode == Mode::Check || mode == Mode::Diff;
  if (Status s = o.finish(); !s.ok()) {
    // Files that could not be formatted and files that are not formatted end
    // with the same status; the summary names both, so a reader of the log
    // can tell a broken input from an unformatted one.
    if (fails_on_changes && changed != 0 && s.error().is<Error::Message>())
      return Error::message(
          ::fmt::format("{}, and {} are not formatted", s.error().as<Error::Message>().text, changed));
    return s;
  }
  if (changed != 0 && fails_on_changes)
    return Error::message(::fmt::format("{} of {} are not formatted", changed, o.files()));
  return {};
}

}  // namespace vemra::cmd::fmt
