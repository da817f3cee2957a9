/*
 * Runs the `files` command. Every source is summarized on the pass's workers, and the summaries
 * are joined into an index. The command then lists tops, explains why a file is needed, or writes
 * a filelist, include directories or paths, narrowed to what the given tops need. When tops narrow
 * the run, each file's rendered diagnostics are held rather than written. Only the kept files'
 * diagnostics are then shown and counted. One word a filelist could not read back as written
 * refuses the whole list before any of it is written.
 */
#include "vemra/cmd/files.hpp"

#include <optional>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_index/warnings.hpp"
#include "vemra_pipeline/index.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd::files {

namespace {

using vemra_index::index::Index;
using vemra_index::index::UnknownTop;
using vemra_index::summary::DeclarationKind;
using vemra_index::summary::Summary;
using vemra_text::utf8::shown;

Error unknown_top(const UnknownTop& u) { return Error::message(u.message()); }

// Whether the cleaned path `dir` is a leading run of the cleaned path
// `file`'s components.
bool under(std::string_view dir, std::string_view file) {
  // For example, under("a/b", "a/b/c.sv") holds but under("a/b", "a/bc.sv") does not, since the
  // next character is not '/'; a `dir` ending in '/', such as "/", needs no separator check.
  if (dir.empty()) return !file.starts_with('/');  // "." holds every relative path
  if (!file.starts_with(dir)) return false;
  return file.size() == dir.size() || file[dir.size()] == '/' || dir.ends_with('/');
}

// What a word of a filelist gives back.
enum class Word : uint8_t {
  File,    // a whole word
  Joined,  // a part of "+incdir+" or "+define+", split at '+'
};

// Why a filelist cannot carry `text` as it is written there (it would read
// back as other words, or as something else), or none.
std::optional<std::string_view> uncarried(std::string_view text, Word word) {
  if (!vemra_text::utf8::valid(text)) return "it is not UTF-8";
  for (size_t i = 0; i < text.size();) {
    auto [c, len] = vemra_text::utf8::decode(text, i);
    if (vemra_text::utf8::is_white_space(c)) return "it holds white space, which parts words";
    i += len;
  }
  // `shown` leaves text unchanged only when nothing in it needs an escape, so any difference means
  // an escaped character.
  if (shown(text) != text) return "it holds a character that is written as an escape";
  if (text.find('$') != std::string_view::npos) return "it holds `$`, which names a variable there";
  if (text.find("//") != std::string_view::npos || text.find("/*") != std::string_view::npos)
    return "it holds `//` or `/*`, which opens a comment there";
  // A joined word such as "+incdir+a+b" would read back as two words, "a" and "b".
  if (word == Word::Joined && text.find('+') != std::string_view::npos) return "it holds `+`, which parts it there";
  if (word == Word::File && (text.starts_with('+') || text.starts_with('-')))
    return "it starts with `+` or `-`, which makes it an option there";
  return std::nullopt;
}

Error refused(std::string_view what, std::string_view text, std::string_view why) {
  // Definitions are named as words, include directories and paths as paths.
  const std::string named = what == "definition" ? vemra_text::utf8::shown_word(text) : error::shown_path(text);
  return Error::message(::fmt::format("{}: a filelist cannot carry this {}: {}", named, what, why));
}

}  // namespace

Result<vemra_pipeline::index::Summarized> summarized(Sink& sink, const std::string& path,
                                                     const vemra_preproc::build::Build& build, Held* held,
                                                     std::string* text, bool with_copies) {
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  if (text) *text = file.session.origins.text(file.source);
  vemra_pipeline::index::Summarized s = vemra_pipeline::index::summarize(file, with_copies);
  // Rendered diagnostics go into the held text when holding, otherwise straight into the sink; a
  // failed render fails the file.
  auto errors =
      render::diagnostics(io::Writer(held ? held->text : sink.diagnostics), file.session.origins, s.diagnostics);
  if (!errors.ok()) return std::move(errors.error());
  (held ? held->errors : sink.errors) += errors.value();
  // Which files were read is all the run asks of the list, which it keeps
  // to its end: a header read again and again (a million times in an
  // include diamond) is one entry.
  std::unordered_set<std::string> seen;
  // Keeps the first appearance of each include, in its original order.
  std::vector<std::string> once;
  for (const std::string& p : s.summary.includes)
    if (seen.insert(p).second) once.push_back(p);
  s.summary.includes = std::move(once);
  return s;
}

Result<uint64_t> show_kept(io::Stdout& out, std::span<const Held> held, const Index& index,
                           std::span<const uint32_t> kept) {
  // Standard output is flushed so its text comes out before the diagnostics written to standard
  // error.
  if (Status s = out.flush(); !s.ok()) return std::move(s.error());
  std::vector<bool> is_kept(held.size());
  // `held` and the index's summaries share file indices, so each kept index marks its own held
  // entry.
  for (uint32_t f : kept) is_kept[f] = true;
  uint64_t with_errors = 0;
  std::vector<uint32_t> hidden;
  for (uint32_t f = 0; f < held.size(); ++f) {
    if (!is_kept[f]) {
      // Unkept files with errors have their diagnostics dropped; they are only named in the
      // warning below and do not count toward the run's errors.
      if (held[f].errors != 0) hidden.push_back(f);
    } else if (!held[f].text.empty()) {
      if (Status s = io::write_stderr(held[f].text); !s.ok()) return std::move(s.error());
      with_errors += held[f].errors != 0;
    }
  }
  if (hidden.empty()) return with_errors;
  // A few are named, so the line stays a line however many there are.
  constexpr size_t NAMED = 5;
  std::string names;
  for (size_t i = 0; i < hidden.size() && i < NAMED; ++i)
    names += (i == 0 ? "" : ", ") + shown(index.summaries()[hidden[i]].path);
  // For example, 7 hidden files are written as five names followed by " and 2 more".
  if (hidden.size() > NAMED) names += ::fmt::format(" and {} more", hidden.size() - NAMED);
  if (Status s = io::write_stderr(
          vemra_index::warnings::line<vemra_index::warnings::wording::ERRORS_NOT_NEEDED>(hidden.size(), names));
      !s.ok())
    return std::move(s.error());
  return with_errors;
}

Result<uint64_t> show_all(io::Stdout& out, std::span<const Held> held) {
  if (Status s = out.flush(); !s.ok()) return std::move(s.error());
  uint64_t with_errors = 0;
  for (const Held& h : held) {
    if (Status s = io::write_stderr(h.text); !s.ok()) return std::move(s.error());
    with_errors += h.errors != 0;
  }
  return with_errors;
}

std::vector<std::string> used(std::span<const std::string> incdirs, const Index& index,
                              std::span<const uint32_t> kept) {
  std::vector<std::string> read;
  // Include paths are cleaned so `under` compares them in the same form as the cleaned
  // directories.
  for (uint32_t f : kept)
    for (const std::string& p : index.summaries()[f].includes) read.push_back(vemra_text::files::clean(p));
  std::vector<std::string> out;
  // Each directory is kept once, in its given order and as written, when any kept file's include
  // lies beneath it.
  for (const std::string& dir : incdirs) {
    const std::string d = vemra_text::files::clean(dir);
    for (const std::string& p : read) {
      if (under(d, p)) {
        out.push_back(dir);
        break;
      }
    }
  }
  return out;
}

Status why(io::Stdout& out, const Index& index, std::span<const std::string> tops, const std::string& path) {
  const std::string wanted = vemra_text::files::clean(path);
  const std::vector<Summary>& summaries = index.summaries();
  uint32_t target = 0;
  while (target < summaries.size() && vemra_text::files::clean(summaries[target].path) != wanted) ++target;
  if (target == summaries.size())
    return Error::message(::fmt::format("{}: not in the filelist", error::shown_path(path)));
  auto chain = index.why(tops, target);
  if (auto* u = std::get_if<UnknownTop>(&chain)) return unknown_top(*u);
  const auto& steps = std::get<0>(chain);
  // An empty chain means the file is in the filelist but no top reaches it.
  if (!steps) return Error::message(::fmt::format("{}: the tops do not need it", error::shown_path(path)));
  std::string text;
  for (const vemra_index::index::Step& step : *steps) {
    const std::string file = shown(summaries[step.file].path);
    // A step without `via` is written as its bare path; the others name the declaration that
    // carries the need and where it is used.
    if (!step.via) ::fmt::format_to(std::back_inserter(text), "{}\n", file);
    else
      ::fmt::format_to(std::back_inserter(text), "{}: declares `{}`, used at {}\n", file, shown(step.via->name),
                       step.via->location);
  }
  return out.write(text);
}

Status run(const Files& files, Ctx ctx) {
  auto opened = inputs(ctx, files.sources, files.build, {.output = false});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();
  const sources::Resolved& r = in.resolved;

  // With tops, a file's diagnostics are shown, and its errors fail the run,
  // only when the tops need the file: they are held until the index says.
  const bool by_tops = !files.top.empty() && files.emit != Emit::Tops;
  struct Read {
    Summary summary;
    Held held;
  };
  auto outcome = in.each<Read>(ctx.out, [&](Sink& sink, const std::string& path) -> Result<Read> {
    Read r;
    // Without holding, `r.held` stays empty and the diagnostics go through the sink, which `each`
    // writes in file order.
    auto s = summarized(sink, path, in.build, by_tops ? &r.held : nullptr);
    if (!s.ok()) return std::move(s.error());
    r.summary = std::move(s.value().summary);
    return r;
  });
  if (!outcome.ok()) return std::move(outcome.error());
  std::vector<Summary> summaries;
  std::vector<Held> held;
  // Both vectors are filled in the same order, so one index addresses a file in each.
  for (Read& r : outcome.value().done) {
    summaries.push_back(std::move(r.summary));
    held.push_back(std::move(r.held));
  }
  // With a failed file no index is built; every held diagnostic is shown, and its errors are added
  // to those already counted.
  if (outcome.value().failed != 0) {
    auto shown_errors = show_all(ctx.out, held);
    if (!shown_errors.ok()) return std::move(shown_errors.error());
    return finish(held.size(), outcome.value().failed, outcome.value().with_errors + shown_errors.value());
  }
  uint64_t done = summaries.size(), with_errors = outcome.value().with_errors;
  const Index index(std::move(summaries));
  // Written in full, then failed when a file had errors.
  auto written = [&](Status s) { return s.ok() ? finish(done, 0, with_errors) : s; };

  std::string text;
  if (files.emit == Emit::Tops) {
    // What a user means by a top: a module or a program, named once however
    // often it is declared.
    std::unordered_set<std::string_view> listed;
    // A name declared in several places is listed once, in the order the index gives.
    for (const auto& [f, d] : index.tops())
      if ((d->kind == DeclarationKind::Module || d->kind == DeclarationKind::Program) && listed.insert(d->name).second)
        ::fmt::format_to(std::back_inserter(text), "{}\n", shown(d->name));
    return written(ctx.out.write(text));
  }

  auto kept = vemra_pipeline::index::kept(index, files.top);
  if (auto* u = std::get_if<UnknownTop>(&kept)) {
    // Held diagnostics are still shown before the unknown top's error.
    if (auto s = show_all(ctx.out, held); !s.ok()) return std::move(s.error());
    return unknown_top(*u);
  }
  std::vector<uint32_t> list = std::move(std::get<vemra_pipeline::index::Kept>(kept).files);
  // Under tops, the run's counts become those of the kept files only: `done` is the kept count and
  // `with_errors` comes from `show_kept`.
  if (by_tops) {
    auto shown_errors = show_kept(ctx.out, held, index, list);
    if (!shown_errors.ok()) return std::move(shown_errors.error());
    done = list.size();
    with_errors = shown_errors.value();
  }
  // Swapping with an empty vector releases the held diagnostics' memory before the output is
  // built.
  std::vector<Held>().swap(held);
  if (Status s = io::write_stderr(std::get<vemra_pipeline::index::Kept>(kept).warnings); !s.ok()) return s;
  // With a file to explain, only its chain is written; the list is not.
  if (files.why) return written(why(ctx.out, index, files.top, *files.why));

  if (files.order) list = index.ordered(list);
  // Without tops every given include directory is listed; with tops, only those a kept file read
  // from.
  const std::vector<std::string> incdirs = files.top.empty() ? r.incdirs : used(r.incdirs, index, list);
  // Nothing is written when one word would not read back as written.
  if (files.emit == Emit::Filelist || files.emit == Emit::Incdirs)
    for (const std::string& dir : incdirs) {
      // The first include directory a filelist cannot carry refuses the whole output.
      if (auto why = uncarried(dir, Word::Joined)) return refused("include directory", dir, *why);
      text += "+incdir+" + dir + "\n";
    }
  if (files.emit == Emit::Filelist)
    for (const std::string& define : r.defines) {
      if (auto why = uncarried(define, Word::Joined)) return refused("definition", define, *why);
      text += "+define+" + define + "\n";
    }
  if (files.emit == Emit::Filelist || files.emit == Emit::Files)
    for (uint32_t f : list) {
      const std::string& path = index.summaries()[f].path;
      // A path starting with '-', for example, would read back as an option.
      if (auto why = uncarried(path, Word::File)) return refused("path", path, *why);
      text += path + "\n";
    }
  return written(ctx.out.write(text));
}

}  // namespace vemra::cmd::files
