#include "vemra/cmd/pickle.hpp"

#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>

#include "vemra/cmd/files.hpp"
#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_pipeline/index.hpp"
#include "vemra_index/index.hpp"
#include "vemra_index/names.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd::pickle {

namespace {

namespace fs = std::filesystem;
namespace directive = vemra_preproc::directive;
using vemra_index::summary::Summary;
using vemra_syntax::SyntaxKind;

bool regular_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The header an include operand names: the literal without its quotes, or
// what stands between the angle brackets; none for a macro usage.
std::optional<std::pair<std::string, bool>> header_name(const vemra_preproc::tokens::Input& in,
                                                        const directive::IncludeName& name) {
  if (auto* l = std::get_if<directive::Literal>(&name)) {
    std::string_view t = in.text(l->token.index);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return std::pair{std::string(t), false};
  }
  if (auto* a = std::get_if<directive::Angled>(&name)) return std::pair{std::string(in.text(a->tokens)), true};
  return std::nullopt;
}

// One kept file written as written, its includes inlined, between the
// definitions and an "`undefineall".
Status write_inlined(Sink& sink, const std::string& path, const vemra_preproc::include::Includes& includes,
                     const std::string& defines) {
  std::vector<std::string> stack{canonical(path)};
  auto text = inlined(sink, path, includes, stack);
  if (!text.ok()) return std::move(text.error());
  const std::string& t = text.value();
  std::string out = defines;
  out += t;
  if (!t.empty() && t.back() != '\n') out += '\n';
  out += "`undefineall\n";
  return sink.out.write(out);
}

}  // namespace

std::string canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? path : p.string();
}

Result<First> one(Sink& sink, const std::string& path, const vemra_preproc::build::Build& build, bool expand) {
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  vemra_pipeline::index::Summarized s = vemra_pipeline::index::summarize(file);
  auto errors = render::diagnostics(io::Writer(sink.diagnostics), file.session.origins, s.diagnostics);
  if (!errors.ok()) return std::move(errors.error());
  // The file is written all the same, but an error (a header not found,
  // say) fails the run: the output may lack what the design needs.
  sink.errors += errors.value();
  First first{std::move(s.summary), std::nullopt};
  if (expand) first.tree = std::move(s.tree);
  return first;
}

Result<std::string> inlined(Sink& sink, const std::string& path, const vemra_preproc::include::Includes& includes,
                            std::vector<std::string>& stack) {
  vemra_text::files::Read<std::string> text = vemra_text::files::read_text(path);
  if (!text.ok()) return Error::io(path, error::IoError::read(text.error()));
  vemra_preproc::session::Session session;
  const vemra_text::span::SourceId id = session.add(path, std::move(text).value());
  const vemra_preproc::tokens::Input in = session.input(id);
  const vemra_preproc::Scan scan = vemra_preproc::scan_seeded(in, {});
  const std::string_view source = in.text();

  std::string out;
  out.reserve(source.size());
  size_t copied = 0;
  for (const directive::Directive& d : scan.directives()) {
    const auto* operand = std::get_if<directive::IncludeName>(&d.operands);
    if (d.kind != directive::DirectiveType::Include || !operand) continue;
    const uint32_t start = in.token(d.range.first).start;
    auto warn = [&](std::string_view what) {
      ::fmt::format_to(std::back_inserter(sink.diagnostics), "vemra: {}:{}: {}, so it is left as a directive\n",
                       vemra_text::utf8::shown(path), session.origins.line_col(id, start), what);
    };
    auto name = header_name(in, *operand);
    if (!name) {
      warn("a macro names this header");
      continue;
    }
    std::optional<std::string> header;
    for (std::string& candidate : includes.search(name->first, path, name->second)) {
      if (regular_file(candidate)) {
        header = std::move(candidate);
        break;
      }
    }
    if (!header) continue;
    // Compared by canonical path: a header reached again under another name
    // (through a link to a folder above it, say) is still found on the stack.
    std::string real = canonical(*header);
    if (std::find(stack.begin(), stack.end(), real) != stack.end()) {
      warn(::fmt::format("`{}` includes itself", vemra_text::utf8::shown(name->first)));
      continue;
    }
    // The same bound as expansion's, so both read the same headers.
    if (constexpr auto LIMIT = vemra_preproc::diagnostics::INCLUDE_DEPTH_LIMIT; stack.size() > LIMIT) {
      warn(::fmt::format("`{}` would nest includes more than {} deep", vemra_text::utf8::shown(name->first), LIMIT));
      continue;
    }
    stack.push_back(std::move(real));
    auto inner = inlined(sink, *header, includes, stack);
    stack.pop_back();
    if (!inner.ok()) return std::move(inner.error());
    // The directive up to its operand; what follows on its line stays.
    uint32_t last = d.range.end;
    while (last > d.range.first && (vemra_syntax::kind::is_trivia(in.kind(last - 1)) ||
                                    in.kind(last - 1) == SyntaxKind::EOF_))
      --last;
    const uint32_t end = in.token(last - 1).end;
    out.append(source, copied, start - copied);
    out += inner.value();
    // A header whose last line has no line break would run on into what
    // follows the directive: a last line comment would take it in.
    if (!inner.value().empty() && inner.value().back() != '\n') out += '\n';
    copied = end;
  }
  out.append(source, copied);
  return out;
}

Status run(const Pickle& pickle, Ctx ctx) {
  auto resolved = sources::resolve(pickle.sources, pickle.build);
  if (!resolved.ok()) return std::move(resolved.error());
  const sources::Resolved& r = resolved.value();
  const vemra_preproc::build::Build build = r.build();

  cli::RunArgs quiet = ctx.run;
  quiet.quiet = true;
  auto outcome = each<First>(ctx.out, r.files, quiet, "", [&](Sink& sink, const std::string& path) {
    return one(sink, path, build, pickle.expand);
  });
  if (!outcome.ok()) return std::move(outcome.error());
  if (outcome.value().failed != 0) return outcome.value().finish();
  std::vector<First>& firsts = outcome.value().done;
  const uint64_t with_errors = outcome.value().with_errors;
  const Status first_pass = finish(firsts.size(), 0, with_errors);
  std::vector<Summary> summaries;
  summaries.reserve(firsts.size());
  for (First& f : firsts) summaries.push_back(std::move(f.summary));
  const vemra_index::index::Index index(std::move(summaries));

  auto kept = files::kept(index, pickle.top);
  if (!kept.ok()) return std::move(kept.error());
  std::vector<uint32_t> list = std::move(kept.value());
  if (pickle.order) list = index.ordered(list);

  if (pickle.expand) {
    const std::string prefix = pickle.prefix.value_or(""), suffix = pickle.suffix.value_or("");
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
          ::fmt::format_to(std::back_inserter(warnings),
                           "vemra: {}: encrypted, so a name it uses inside its envelope keeps its name, and "
                           "breaks if the name is renamed\n",
                           vemra_text::utf8::shown(index.summaries()[f].path));
      // A use the renaming cannot follow keeps its name: say where, so the
      // user can mend the few it breaks.
      for (uint32_t f : list)
        for (const auto& u : index.summaries()[f].unsure)
          if (rename.contains(u.name))
            ::fmt::format_to(std::back_inserter(warnings),
                             "vemra: {}: `{}` may name a renamed definition here, but text kept as written hides "
                             "what it names, so it keeps its name\n",
                             u.location, vemra_text::utf8::shown(u.name));
      if (Status s = io::write_stderr(warnings); !s.ok()) return s;
    }
    auto renamed = [&](std::string_view name) -> std::optional<std::string> {
      if (!rename.contains(std::string(name))) return std::nullopt;
      return ::fmt::format("{}{}{}", prefix, name, suffix);
    };
    for (uint32_t f : list) {
      if (!firsts[f].tree) vemra_text::fatal::internal_error("kept when expanding");
      const auto root = firsts[f].tree->root();
      std::string text = renaming ? vemra_index::names::renamed(root, renamed) : root.text();
      if (!text.empty() && text.back() != '\n') text += '\n';
      if (Status s = ctx.out.write(text); !s.ok()) return s;
    }
    return first_pass;
  }

  std::string defines;
  for (const auto& [name, value] : build.defines) defines += ::fmt::format("`define {} {}\n", name, value);
  std::vector<std::string> paths;
  paths.reserve(list.size());
  for (uint32_t f : list) paths.push_back(r.files[f]);
  auto written = each<bool>(ctx.out, paths, quiet, "", [&](Sink& sink, const std::string& path) -> Result<bool> {
    if (Status s = write_inlined(sink, path, build.includes, defines); !s.ok()) return std::move(s.error());
    return true;
  });
  if (!written.ok()) return std::move(written.error());
  if (Status s = written.value().finish(); !s.ok()) return s;
  return first_pass;
}

}  // namespace vemra::cmd::pickle
