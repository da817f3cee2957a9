// The preprocessor settings the front end hands to every file's session:
// include directories and the command line's macro definitions.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vemra_preproc/include.hpp"

namespace vemra_preproc::build {

using include::Includes;

struct Build {
  Includes includes;
  // (name, value) in command-line order; the front end splits a definition
  // at its first "=" and gives one without "=" the value "1".
  std::vector<std::pair<std::string, std::string>> defines;

  // Appends `dir` to the quoted include directories.
  Build include_dir(std::string dir) &&;
  Build& include_dir(std::string dir) &;

  // The definitions as one text of define lines, or nothing without any.
  std::optional<std::string> command_line() const;

  friend bool operator==(const Build&, const Build&) = default;
};

}  // namespace vemra_preproc::build
