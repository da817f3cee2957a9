/*
 * Turns a path into a parsed file. open reads the text, pipes included, into a fresh session built
 * on the given Build. Opened::parse then may expand the file, and parses either its written tokens
 * or its expanded ones, timing each phase. Diagnostics from the expansion or from the scan of the
 * written text gather in the Opened's own list, and round_trips compares the tree's text with what
 * the tree was built from.
 */
#include "vemra/session.hpp"

#include "vemra_preproc/scan.hpp"
#include "vemra_text/files.hpp"

namespace vemra::session {

namespace {

using Clock = std::chrono::steady_clock;

Duration since(Clock::time_point start) {
  auto d = Clock::now() - start;
  return d < Clock::duration::zero() ? Duration{} : std::chrono::duration_cast<Duration>(d);
}

}  // namespace

error::Result<Opened> open(const std::string& path, const vemra_preproc::build::Build& build) {
  // Named on the command line or in a filelist: a pipe is read too.
  vemra_text::files::Read<std::string> text =
      vemra_text::files::read_text(path, vemra_text::files::Accept::FilesAndPipes);
  if (!text.ok()) return error::Error::io(path, error::IoError::read(text.error()));
  vemra_preproc::session::Session session = vemra_preproc::session::Session().building(build);
  vemra_text::span::SourceId id = session.add(path, std::move(text).value());
  return Opened{std::move(session), {}, id};
}

vemra_preproc::expand::Expanded Opened::expand() {
  vemra_preproc::expand::Expanded e =
      vemra_preproc::expand::file(session.origins, session.tokens, session.build.includes,
                                  *session.reader, source, session.macros);
  for (auto& d : e.diagnostics) diagnostics.push_back(std::move(d));
  // Emptied so the returned expansion holds no diagnostics and none is reported twice.
  e.diagnostics.clear();
  return e;
}

Parsed Opened::parse(Form form) {
  Parsed out;
  out.form = form;
  const auto& build = session.build;
  // For Written, expansion also runs when the build has quoted include directories or definitions,
  // so directives are then scanned against the macros that expansion leaves.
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
    // The expansion's final macro table seeds the written parse; without an expansion the seed
    // table stays empty.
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

bool Opened::round_trips(const Parsed& parsed) const {
  const std::string text = parsed.tree.root().text();
  if (parsed.form == Form::Written) return text == session.origins.text(source);
  // For Expanded, the tree's text is compared with the expansion's tokens rendered back into text.
  return text == vemra_preproc::expand::render(session.origins, parsed.expansion->tokens);
}

}  // namespace vemra::session
