#include "vemra_pipeline/file.hpp"

#include "vemra_preproc/scan.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_pipeline::file {

namespace {

using Clock = std::chrono::steady_clock;

Duration since(Clock::time_point start) {
  auto d = Clock::now() - start;
  return d < Clock::duration::zero() ? Duration{} : std::chrono::duration_cast<Duration>(d);
}

}  // namespace

vemra_text::files::Read<File> open(const std::string& path, const vemra_preproc::build::Build& build) {
  vemra_text::files::Read<std::string> text =
      vemra_text::files::read_text(path, vemra_text::files::Accept::FilesAndPipes);
  if (!text.ok()) return text.error();
  return of_text(path, std::move(text).value(), build);
}

File of_text(std::string_view path, std::string text, const vemra_preproc::build::Build& build,
             std::unique_ptr<vemra_text::files::Reader> reader) {
  vemra_preproc::session::Session session = vemra_preproc::session::Session().building(build);
  if (reader) session.reader = std::move(reader);
  vemra_text::span::SourceId id = session.add(path, std::move(text));
  return File{std::move(session), {}, id};
}

const std::string& File::path() const {
  const std::string* p = session.origins.path(source);
  if (!p) vemra_text::fatal::internal_error("a read file has the path it was added with");
  return *p;
}

vemra_preproc::expand::Expanded File::expand() {
  vemra_preproc::expand::Expanded e =
      vemra_preproc::expand::file(session.origins, session.tokens, session.build.includes,
                                  *session.reader, source, session.macros);
  for (auto& d : e.diagnostics) diagnostics.push_back(std::move(d));
  e.diagnostics.clear();
  return e;
}

Parsed File::parse(Form form) {
  Parsed out;
  out.form = form;
  const auto& build = session.build;
  if (form == Form::Expanded || !build.includes.quoted.empty() || !build.defines.empty()) {
    auto start = Clock::now();
    out.expansion = expand();
    out.expand_time = since(start);
  }
  auto start = Clock::now();
  if (form == Form::Expanded) {
    out.tree = vemra_parse::parse_expanded(session.origins, out.expansion->tokens);
    out.tokens = out.expansion->tokens.size();
  } else {
    vemra_preproc::macros::MacroTable seed;
    if (out.expansion) seed = out.expansion->macros;
    out.tree = vemra_parse::parse(session, source, std::move(seed));
    out.tokens = session.input(source).count();
    // Without an expansion, what the lexer and the directive scan find is
    // reported all the same.
    if (!out.expansion)
      for (auto& d : vemra_preproc::written_findings(session.input(source))) diagnostics.push_back(std::move(d));
  }
  out.parse_time = since(start);
  return out;
}

vemra_parse::Parsed File::written() const { return vemra_parse::parse(session, source, {}); }

vemra_parse::tree::SyntaxTree File::syntax(const vemra_parse::Parsed& written) const {
  return vemra_parse::tree::SyntaxTree{session, written, source};
}

bool File::round_trips(const Parsed& parsed) const {
  const std::string text = parsed.tree.root().text();
  if (parsed.form == Form::Written) return text == session.origins.text(source);
  return text == vemra_preproc::expand::render(session.origins, parsed.expansion->tokens);
}

}  // namespace vemra_pipeline::file
