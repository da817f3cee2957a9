// The preprocessing session of one file: the origins table of every text
// loaded for it, the build settings, the reader for includes, the seed macro
// table made from the command line's definitions, and a cache of each text's
// tokens, lexed once and shared.
#pragma once

#include <concepts>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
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

  // Why the text added as `id` cannot be read as a source, as `refused`
  // says; none when it can.
  std::optional<vemra_text::files::ReadFailure> refused(SourceId id) const;

  vemra_text::origins::Origins origins;
  Build build;
  std::unique_ptr<vemra_text::files::Reader> reader;
  MacroTable macros;  // the seed; expansions and scans start from copies
  TokenCache tokens;
};

// Why a source text cannot be read: the first byte that is not UTF-8 and
// lies outside its comments and strings (vemra_text::files::stray_byte);
// none when there is none, as for all UTF-8 text. `tokens` are the text's
// own. Every source is judged so, a file named to the program and an
// included one alike.
std::optional<vemra_text::files::ReadFailure> refused(const vemra_text::text::Text& text,
                                                      std::span<const tokens::Token> tokens);

// A reader of include files: `from`'s texts, each refused as `refused` says.
// A text that is UTF-8 passes unlexed.
class Checked final : public vemra_text::files::Reader {
 public:
  explicit Checked(const vemra_text::files::Reader& from) : from_(from) {}
  vemra_text::files::Read<std::string> read(const std::string& path) const override;
  vemra_text::files::Read<std::shared_ptr<const vemra_text::text::Text>> read_shared(
      const std::string& path) const override;

 private:
  const vemra_text::files::Reader& from_;
};

}  // namespace vemra_preproc::session
