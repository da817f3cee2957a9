/*
 * Writes the files the tops need as one text. A first pass summarises every file, holding its
 * diagnostics back when tops are given. The summaries are joined into an index that picks the kept
 * files and, with --order, orders them. Copies of a text whose file-level items an earlier kept
 * file already writes are then left out. With --expand, each kept file's expanded tree is written,
 * with its declared names optionally given a prefix and suffix. Otherwise, each file's text is
 * written with its includes inlined, between the build's definitions and an "`undefineall".
 */
#include "vemra/cmd/pickle.hpp"

#include <algorithm>
#include <span>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "vemra/cmd/files.hpp"
#include "vemra/sources.hpp"
#include "vemra_index/index.hpp"
#include "vemra_index/names.hpp"
#include "vemra_index/warnings.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/index.hpp"
#include "vemra_pipeline/inlining.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd::pickle {

namespace {

using vemra_index::summary::Summary;
using vemra_index::warnings::line;
namespace wording = vemra_index::warnings::wording;

// One kept file written as written, its includes inlined, between the
// definitions and an "`undefineall".
Status write_inlined(Sink& sink, const std::string& path, std::string text,
                     const vemra_preproc::include::Includes& includes, const std::string& defines,
                     const vemra_pipeline::inlining::Bare& bare) {
  // A failed inlining still passes on the warnings it gathered. A hit limit becomes a plain
  // message; any other failure becomes the read error of the path it names.
  auto inlined = vemra_pipeline::inlining::inlined(path, std::move(text), includes, bare);
  if (auto* f = std::get_if<vemra_pipeline::inlining::Failure>(&inlined)) {
    sink.diagnostics += f->warnings;
    if (f->limit) return Error::message(f->message());
    return Error::io(f->path, error::IoError::read(f->read));
  }
  const auto& done = std::get<vemra_pipeline::inlining::Inlined>(inlined);
  sink.diagnostics += done.warnings;
  const std::string& t = done.text;
  std::string out = defines;
  out += t;
  // The newline keeps "`undefineall" on a line of its own when the text does not end in one.
  if (!t.empty() && t.back() != '\n') out += '\n';
  out += "`undefineall\n";
  return sink.out.write(out);
}

// The text with the stretches in `cut` (ascending, apart) left out.
std::string without(std::string text, std::span<const std::pair<uint32_t, uint32_t>> cut) {
  // Each cut is skipped by copying from the end of the previous one up to its start: "abcdef" with
  // cut {(1,3)} gives "a" then "def", so "adef". The arithmetic relies on the stretches being
  // ascending and apart.
  if (cut.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (const auto& [from, to] : cut) {
    out.append(text, copied, from - copied);
    copied = to;
  }
  out.append(text, copied);
  return out;
}

}  // namespace

Result<First> one(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build, bool expand,
                  bool hold) {
  files::Held held;
  std::string text;
  // The text is copied only when inlining, since expansion writes from the tree. The copies are
  // always asked for.
  auto s = files::summarized(sink, path, build, hold ? &held : nullptr, expand ? nullptr : &text, true);
  if (!s.ok()) return std::move(s.error());
  // Starts with no tree and not stopped; the tree is set below only when expanding and the
  // expansion ran to its end.
  First first{std::move(s.value().summary), std::nullopt, std::move(held), false, std::move(text), {}};
  first.stopped = vemra_pipeline::design::expansion_stopped(s.value().diagnostics);
  if (expand && !first.stopped) first.tree = std::move(s.value().tree);
  // A copy cut off where the expansion stopped is not what a compiler reads.
  if (!first.stopped) first.copies = std::move(s.value().copies);
  return first;
}

Status run(const Pickle& pickle, Ctx ctx) {
  auto opened = inputs(ctx, pickle.sources, pickle.build, {.output = false});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();
  const sources::Resolved& r = in.resolved;
  const vemra_preproc::build::Build& build = in.build;

  // With tops, a file's diagnostics are shown, and its errors fail the run,
  // only when the tops need the file: they are held until the index says.
  const bool by_tops = !pickle.top.empty();
  auto outcome = in.each<First>(
      ctx.out, [&](Sink& sink, const std::string& path) { return one(sink, path, build, pickle.expand, by_tops); });
  if (!outcome.ok()) return std::move(outcome.error());
  // Later steps index `firsts` and `r.files` with the same file numbers the index uses.
  std::vector<First>& firsts = outcome.value().done;
  std::vector<files::Held> held;
  held.reserve(firsts.size());
  for (First& f : firsts) held.push_back(std::move(f.held));
  // When any file failed, no index is made. Every held diagnostic is shown, and its errors join
  // those already counted.
  if (outcome.value().failed != 0) {
    auto shown_errors = files::show_all(ctx.out, held);
    if (!shown_errors.ok()) return std::move(shown_errors.error());
    return finish(held.size(), outcome.value().failed, outcome.value().with_errors + shown_errors.value());
  }
  std::vector<Summary> summaries;
  summaries.reserve(firsts.size());
  for (First& f : firsts) summaries.push_back(std::move(f.summary));
  const vemra_index::index::Index index(std::move(summaries));

  auto kept = vemra_pipeline::index::kept(index, pickle.top);
  // An unknown top also shows every held diagnostic, since no kept list exists to filter them.
  if (auto* u = std::get_if<vemra_index::index::UnknownTop>(&kept)) {
    if (auto s = files::show_all(ctx.out, held); !s.ok()) return std::move(s.error());
    return Error::message(u->message());
  }
  std::vector<uint32_t> list = std::move(std::get<vemra_pipeline::index::Kept>(kept).files);
  // Without tops, the first pass fails on any file's errors. With tops, it fails only on the kept
  // files' errors, counted over the kept files.
  Status first_pass = finish(firsts.size(), 0, outcome.value().with_errors);
  if (by_tops) {
    auto shown_errors = files::show_kept(ctx.out, held, index, list);
    if (!shown_errors.ok()) return std::move(shown_errors.error());
    first_pass = finish(list.size(), 0, shown_errors.value());
  }
  std::vector<files::Held>().swap(held);
  if (Status s = io::write_stderr(std::get<vemra_pipeline::index::Kept>(kept).warnings); !s.ok()) return s;
  // Ordering comes before `left_out`, since which copy counts as earlier depends on the list's
  // order.
  if (pickle.order) list = index.ordered(list);

  // A text whose file-level items an earlier copy wrote is left out.
  std::vector<std::vector<uint32_t>> left;
  {
    std::vector<std::span<const vemra_pipeline::copies::Copy>> copies;
    copies.reserve(list.size());
    for (uint32_t f : list) copies.emplace_back(firsts[f].copies);
    std::string warnings;
    // `left[i]` holds the indices, into `firsts[list[i]].copies`, of the copies left out of the
    // i-th kept file.
    left = vemra_pipeline::copies::left_out(
        copies, pickle.expand ? vemra_pipeline::copies::Writing::Expanded : vemra_pipeline::copies::Writing::Inlined,
        warnings);
    if (Status s = io::write_stderr(warnings); !s.ok()) return s;
  }

  if (pickle.expand) {
    const std::string prefix = pickle.prefix.value_or(""), suffix = pickle.suffix.value_or("");
    // Renaming applies only with a non-empty prefix or suffix. Then every name declared in a kept
    // file is renamed unless `exclude_rename` lists it.
    const bool renaming = !prefix.empty() || !suffix.empty();
    // Only probed, so its hashing decides nothing about the output.
    std::unordered_set<std::string> rename;
    if (renaming) {
      for (uint32_t f : list)
        for (const auto& d : index.summaries()[f].declarations) rename.insert(d.name);
      for (const std::string& name : pickle.exclude_rename) rename.erase(name);
      std::string warnings;
      for (uint32_t f : list)
        if (index.summaries()[f].encrypted)
          warnings += line<wording::ENCRYPTED_NOT_RENAMED>(vemra_text::utf8::shown(index.summaries()[f].path));
      // A use the renaming cannot follow keeps its name: say where, so the
      // user can mend the few it breaks.
      for (uint32_t f : list)
        for (const auto& u : index.summaries()[f].unsure)
          if (rename.contains(u.name))
            warnings += line<wording::UNSURE_RENAME>(u.location, vemra_text::utf8::shown_word(u.name));
      if (Status s = io::write_stderr(warnings); !s.ok()) return s;
    }
    // Names not in the set yield nullopt and stay as written. A renamed name is prefix, name,
    // suffix: "fifo" with prefix "a_" becomes "a_fifo".
    auto renamed = [&](std::string_view name) -> std::optional<std::string> {
      if (!rename.contains(std::string(name))) return std::nullopt;
      return ::fmt::format("{}{}{}", prefix, name, suffix);
    };
    for (size_t i = 0; i < list.size(); ++i) {
      const uint32_t f = list[i];
      if (firsts[f].stopped) {
        // Its errors fail the run; the rest is written.
        if (Status s = ctx.out.flush(); !s.ok()) return s;
        if (Status s = io::write_stderr(
                line<wording::EXPANSION_STOPPED_NOT_WRITTEN>(vemra_text::utf8::shown(index.summaries()[f].path)));
            !s.ok())
          return s;
        continue;
      }
      if (!firsts[f].tree) vemra_text::fatal::internal_error("kept when expanding");
      const auto root = firsts[f].tree->root();
      std::vector<std::pair<uint32_t, uint32_t>> cut;
      for (uint32_t c : left[i]) {
        const auto& ranges = firsts[f].copies[c].ranges;
        cut.insert(cut.end(), ranges.begin(), ranges.end());
      }
      // Sorted because `without` needs the stretches ascending, and they are gathered copy by
      // copy.
      std::sort(cut.begin(), cut.end());
      std::string text = renaming ? vemra_index::names::renamed(root, renamed, cut) : without(root.text(), cut);
      if (!text.empty() && text.back() != '\n') text += '\n';
      if (Status s = ctx.out.write(text); !s.ok()) return s;
    }
    // A file whose expansion stopped is not written, but its errors, counted in the first pass,
    // still fail the run here.
    return first_pass;
  }

  std::string defines;
  // Each build definition becomes a "`define" line placed before every file's text.
  for (const auto& [name, value] : build.defines) defines += ::fmt::format("`define {} {}\n", name, value);
  // Each kept file is inlined from the text the first pass read.
  std::vector<std::string> paths, texts;
  std::vector<vemra_pipeline::inlining::Bare> bare(list.size());
  paths.reserve(list.size());
  texts.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const uint32_t f = list[i];
    paths.push_back(r.files[f]);
    texts.push_back(std::move(firsts[f].text));
    // The chains of left-out copies go into `bare[i]` for the inliner; `firsts` is released after
    // this loop.
    for (uint32_t c : left[i]) bare[i].insert(std::move(firsts[f].copies[c].chain));
  }
  std::vector<First>().swap(firsts);
  // A second pass over the kept paths, where `i` is the position in `list`, matching `texts` and
  // `bare`.
  auto written = in.each<bool>(ctx.out, paths, [&](Sink& sink, const std::string& path, size_t i) -> Result<bool> {
    if (Status s = write_inlined(sink, path, std::move(texts[i]), build.includes, defines, bare[i]); !s.ok())
      return std::move(s.error());
    return true;
  });
  if (!written.ok()) return std::move(written.error());
  // A failure to write takes precedence over the first pass's errors.
  if (Status s = written.value().finish(); !s.ok()) return s;
  return first_pass;
}

}  // namespace vemra::cmd::pickle
