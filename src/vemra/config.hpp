// The configuration file `vemra.toml` and the lint levels built from it.
//
// `read` finds the file (the path given with --config, else the nearest
// vemra.toml from the current directory upwards; none is fine) and decodes
// it: a `fmt` table with width, indent and max-pad, and a `lint` table with
// allow, warn and deny lists and per-path levels under `paths`. Any problem
// (unreadable, not TOML, an unknown key, a wrong type, a layout value far
// beyond any real layout) fails the run, and TOML problems are shown with
// the line they stand on. Rule names are checked only when `lint` loads its
// levels, so `fmt` runs with a file whose lint lists name rules that do not
// exist.
//
// Lint levels come in layers, each overriding the rules it names: the
// groups' defaults, the file's `lint` lists, the command line's -A/-W/-D,
// then every `paths` entry whose pattern matches the file, in file order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vemra/error.hpp"
#include "vemra/glob.hpp"
#include "vemra_fmt/format.hpp"
#include "vemra_lint/config.hpp"

namespace vemra::config {

// Rule and group names by level: from -A, -W and -D, the file's `lint`
// table, or one `paths` entry.
struct Levels {
  std::vector<std::string> allow, warn, deny;

  // Group names first, then the other names, each pass over allow, warn and
  // deny in list order, so that a rule's name wins over its group's within
  // one set. Stops at the first name that names nothing and returns it.
  std::optional<vemra_lint::config::UnknownRule> apply(vemra_lint::config::Config& config) const;
};

// The file's `fmt` table; unset keys take the formatter's defaults.
struct Fmt {
  std::optional<uint64_t> width, indent, max_pad;
};

// One `paths` entry: a glob pattern and its levels, or, when its value is no
// valid levels table, the TOML reader's message for it (reported by `lint`
// alone, when it loads its levels).
struct PathEntry {
  std::string pattern;
  std::variant<Levels, std::string> levels;
};

struct Lint {
  Levels levels;
  std::vector<PathEntry> paths;  // in the order they stand in the file
};

struct File {
  Lint lint;
  Fmt fmt;
};

struct Loaded {
  File file;
  std::string root;  // the absolute folder of the file; empty when there is none
  std::string name;  // how messages name the file; "vemra.toml" when there is none
};

// What a command decodes of the file. Every command checks the whole file
// against the schema (its syntax, its keys, the types of the `fmt` values
// and of the `lint` lists, that `paths` is a table); `fmt` decodes its own
// table alone, and leaves the `lint` table's lists and `paths` entries
// undecoded (Loaded::file holds none of them), as it never reads them.
enum class Decode : uint8_t { Fmt, All };

// Finds, reads and decodes the file; `path` is --config's value. Fails with
// the path and the system's reason, or with the file's name and the TOML
// reader's text.
error::Result<Loaded> read(const std::optional<std::string>& path, Decode what = Decode::All);

// The file's `fmt` table over the formatter's defaults.
error::Result<vemra_fmt::Options> fmt_options(const std::optional<std::string>& path);

// The lint levels of a run. Loaded once, then only read (also by workers).
struct LintConfig {
  vemra_lint::config::Config levels;  // the groups' defaults, the file's lists, the command line
  std::string root;
  std::vector<std::pair<glob::Pattern, Levels>> paths;
  std::optional<std::string> cwd;  // for making relative file paths absolute

  // Reads the file and builds the layers every file shares; checks every
  // `paths` entry, whether or not a file matches it.
  static error::Result<LintConfig> load(const std::optional<std::string>& path, const Levels& command_line);

  // One file's levels: the shared ones, then the `paths` entries whose
  // pattern matches the file's path relative to `root`.
  vemra_lint::config::Config for_file(std::string_view path) const;
};

}  // namespace vemra::config
