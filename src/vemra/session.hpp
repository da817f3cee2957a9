// One file opened for preprocessing: its own session (which owns every text
// loaded while the file is processed) and the diagnostics collected for it.
#pragma once

#include <string>
#include <vector>

#include "vemra/error.hpp"
#include "vemra_preproc/build.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra::session {

struct Opened {
  vemra_preproc::session::Session session;
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
  vemra_text::span::SourceId source;

  // Expands the file from a copy of the session's seed table. The
  // expansion's diagnostics move to the end of `diagnostics`; the result
  // holds none.
  vemra_preproc::expand::Expanded expand();
};

// Reads the file whole as UTF-8 text and registers it, lexed, in a fresh
// session with the build settings; fails with the path and the system's
// reason.
error::Result<Opened> open(const std::string& path, const vemra_preproc::build::Build& build);

}  // namespace vemra::session
