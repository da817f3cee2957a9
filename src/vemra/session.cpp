#include "vemra/session.hpp"

#include "vemra_text/files.hpp"

namespace vemra::session {

error::Result<Opened> open(const std::string& path, const vemra_preproc::build::Build& build) {
  std::string text;
  vemra_text::files::ReadFailure why;
  if (!vemra_text::files::read_text(path, text, why))
    return error::Error::io(path, why.os_error ? error::IoError::from_errno(why.os_error)
                                               : error::IoError::text(std::string(why.message)));
  vemra_preproc::session::Session session = vemra_preproc::session::Session().building(build);
  vemra_text::span::SourceId id = session.add(path, std::move(text));
  return Opened{std::move(session), {}, id};
}

vemra_preproc::expand::Expanded Opened::expand() {
  vemra_preproc::expand::Expanded e =
      vemra_preproc::expand::file(session.origins, session.tokens, session.build.includes,
                                  *session.reader, source, session.macros);
  for (auto& d : e.diagnostics) diagnostics.push_back(std::move(d));
  e.diagnostics.clear();
  return e;
}

}  // namespace vemra::session
