// The preprocessing session of one file: the origins table of every text
// loaded for it, the build settings, the reader for includes, the seed macro
// table made from the command line's definitions, and a cache of each text's
// tokens, lexed once and shared.
#pragma once

#include <concepts>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "vemra_preproc/build.hpp"
#include "vemra_preproc/macros.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_preproc::session {

using build::Build;
using macros::MacroTable;
using tokens::Input;
using tokens::SourceId;
using tokens::TokenCache;

// The path under which the command line's definitions are registered.
inline constexpr std::string_view COMMAND_LINE = "<command-line>";

class Session {
 public:
  // Empty: no texts, empty build, a disk reader, empty seed table and cache.
  Session();

  // Makes the seed table from the build's definitions (registering their
  // text first, when there are any) and stores the build. Called once,
  // before any `add`.
  Session building(Build b) &&;

  // Registers a text under `path` and lexes it; every call makes a new id.
  SourceId add(std::string_view path, std::string text);
  template <class P>
  requires std::same_as<P, std::filesystem::path> SourceId add(const P& path, std::string text) {
    return add(std::string_view(path.native()), std::move(text));
  }

  // The view of a text added earlier, with its cached tokens. An id no
  // `add` returned is a fatal internal error.
  Input input(SourceId id) const;

  vemra_text::origins::Origins origins;
  Build build;
  std::unique_ptr<vemra_text::files::Reader> reader;
  MacroTable macros;  // the seed; expansions and scans start from copies
  TokenCache tokens;
};

}  // namespace vemra_preproc::session
