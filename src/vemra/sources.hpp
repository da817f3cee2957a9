// Sources: the files, include directories and definitions of one run, from
// the command line and the EDA filelists it names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra/cli.hpp"
#include "vemra/error.hpp"
#include "vemra_preproc/build.hpp"

namespace vemra::sources {

// One run's resolved inputs. Nothing is de-duplicated: a file named twice is
// processed twice.
struct Resolved {
  std::vector<std::string> files;    // processing order
  std::vector<std::string> incdirs;  // search order
  std::vector<std::string> defines;  // "NAME" or "NAME=VALUE", as written

  bool empty() const { return files.empty() && incdirs.empty() && defines.empty(); }
  // The preprocessor's build settings: the include directories for quoted
  // includes, and the definitions split into (name, value); with a fresh
  // cache of headers that every file of the run shares.
  vemra_preproc::build::Build build() const;
};

// Reads every -f filelist, then every -F filelist, then takes the command
// line's files, plusargs and -I/-D values, in that order. Warns "vemra: {}:
// names nothing" on standard error for a filelist that added nothing. Fails
// on a filelist error, a positional word that is a plusarg this command does
// not take, or when no file is named at all.
error::Result<Resolved> resolve(const cli::Sources& sources, const cli::BuildArgs& build);

// A definition's name and value: split at the first '='; without one the
// value is "1".
std::pair<std::string, std::string> split_define(std::string_view define);

// Why a definition cannot be handed to the preprocessor, or nothing. Its name
// must be a macro name (a simple identifier, optionally with a formal list in
// parentheses), and its value must hold no line break: each definition
// becomes one line of define directives, which it may not end or add to.
std::optional<std::string> define_problem(std::string_view define);

}  // namespace vemra::sources
