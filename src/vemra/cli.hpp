// The command line of `vemra`, declared once as a static table (PROGRAM):
// the global options, the shared option groups, the nine commands with their
// options, value kinds, defaults, environment variables and relations. The
// same table drives parsing, the help pages, the command-line errors, the
// completion engine and the machine-readable description (complete.hpp).
//
// Parsing turns the process arguments into the typed records below, or into
// a help page, the version line, or a command-line error report (statuses 0,
// 0 and 2 at the entry point).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vemra/config.hpp"

namespace vemra::cli {

enum class DiagnosticFormat : uint8_t { Pretty, Short };

// Group `run-args`: the global options.
struct RunArgs {
  uint64_t jobs = 0;  // 0 = one worker per available core
  bool quiet = false;
  DiagnosticFormat diagnostics = DiagnosticFormat::Pretty;
};

// Group `sources`: paths as raw bytes, in command-line order.
struct Sources {
  std::vector<std::string> files;
  std::vector<std::string> filelists;           // -f
  std::vector<std::string> filelists_relative;  // -F
};

// Group `build-args` (and `lint-build`, whose definitions come from
// --define only). The plusarg payloads are the text after the prefix, unsplit.
struct BuildArgs {
  std::vector<std::string> incdir;
  std::vector<std::string> define;
  std::vector<std::string> plus_incdir;
  std::vector<std::string> plus_define;
};

}  // namespace vemra::cli

// The parsed commands. Enumerations list their values in the order of the
// table's possible values.
namespace vemra::cmd {
namespace lex {
struct Lex {
  cli::Sources sources;
  bool no_trivia = false;
};
}  // namespace lex
namespace preprocess {
enum class Emit : uint8_t { Text, Tokens, Origins, Directives, Table };
struct Preprocess {
  cli::Sources sources;
  cli::BuildArgs build;
  Emit emit = Emit::Text;
};
}  // namespace preprocess
namespace parse {
struct Parse {
  cli::Sources sources;
  cli::BuildArgs build;
  bool expand = false;
};
}  // namespace parse
namespace fmt {
struct Fmt {
  cli::Sources sources;
  bool check = false, diff = false, write = false;
  std::optional<std::string> config;
};
}  // namespace fmt
namespace lint {
struct Lint {
  cli::Sources sources;
  config::Levels levels;
  std::optional<std::string> config;
  bool list = false;
  cli::BuildArgs build;  // group `lint-build`
};
}  // namespace lint
namespace check {
struct Check {
  cli::Sources sources;
  cli::BuildArgs build;
};
}  // namespace check
namespace files {
enum class Emit : uint8_t { Filelist, Files, Incdirs, Tops };
struct Files {
  cli::Sources sources;
  cli::BuildArgs build;
  std::vector<std::string> top;
  bool order = false;
  Emit emit = Emit::Filelist;
  std::optional<std::string> why;
};
}  // namespace files
namespace pickle {
struct Pickle {
  cli::Sources sources;
  cli::BuildArgs build;
  std::vector<std::string> top;
  bool order = false, expand = false;
  std::optional<std::string> prefix, suffix;
  std::vector<std::string> exclude_rename;
};
}  // namespace pickle
namespace completion {
enum class Shell : uint8_t { Bash, Zsh, Fish };
struct Completion {
  Shell shell = Shell::Bash;
};
}  // namespace completion
}  // namespace vemra::cmd

namespace vemra::cli {

// In the order of the help page.
using Commands =
    std::variant<cmd::lex::Lex, cmd::preprocess::Preprocess, cmd::parse::Parse, cmd::fmt::Fmt, cmd::lint::Lint,
                 cmd::check::Check, cmd::files::Files, cmd::pickle::Pickle, cmd::completion::Completion>;

struct Vemra {
  RunArgs run;
  Commands command;
};

// The declarative table.
namespace table {

enum class Kind : uint8_t {
  Switch,    // no value
  Path,      // any bytes
  Text,      // valid UTF-8
  Unsigned,  // decimal digits, optional leading '+', fits 64 bits
  Choice,    // one of `values`, case-sensitive
  Help,      // -h/--help: the help page (short or long)
  Version,   // -V/--version
};

// What a shell should offer for a path value.
enum class Hint : uint8_t { None, File, Dir };

struct PossibleValue {
  std::string_view name{};
  std::string_view help{};  // may be empty
};

struct Arg {
  std::string_view id{};  // the field; unique within a command with the globals
  char short_name = 0;
  std::string_view long_name{};   // empty: a positional argument
  std::string_view value_name{};  // "JOBS"; for positionals the shown name
  Kind kind = Kind::Switch;
  bool repeatable = false;
  bool required = false;
  std::string_view default_value{};  // empty: none
  std::string_view env{};            // empty: none
  std::string_view help{};
  std::span<const PossibleValue> values{};
  std::string_view prefix{};  // positional words that begin with it
  Hint hint = Hint::None;

  bool positional() const { return long_name.empty() && short_name == 0; }
  bool takes_value() const { return kind != Kind::Switch && kind != Kind::Help && kind != Kind::Version; }
};

struct Group {
  std::string_view name;
  std::string_view about;
  std::string_view long_about;  // shown after the about and an empty line
  std::span<const Arg> args;
};

// One entry of a command's declaration: a whole group, or one own argument.
struct Item {
  const Group* group = nullptr;
  const Arg* arg = nullptr;
};

// How two arguments of a command bind each other: never given together, or
// the first only with the second.
enum class RelationKind : uint8_t { Conflicts, Requires };

struct Relation {
  RelationKind kind;
  std::string_view a;  // ids
  std::string_view b;
};

struct Matches;

struct Command {
  std::string_view name;
  std::string_view alias;
  std::string_view about;
  std::span<const Item> items;  // in help order
  std::span<const Relation> relations;
  Commands (*bind)(const Matches&);
  std::string_view long_about = {};  // shown under the about by `--help` alone
};

struct Program {
  std::string_view name;
  std::string_view version;
  std::string_view about;
  const Group* global;                    // `run-args`, taken before or after the command
  std::span<const Arg> root_builtins;     // -h, -V
  std::span<const Arg> command_builtins;  // -h
  std::span<const Command> commands;
};

extern const Program PROGRAM;

// The arguments of one command, flattened in help order: its items, then
// its builtins; the globals come separately.
std::vector<const Arg*> args_of(const Command& c);
// The command named `word` (by name or alias), or null.
const Command* find_command(std::string_view word);

// Validated raw values by argument id, in command-line order (defaults and
// environment values included).
struct Matches {
  std::vector<std::pair<const Arg*, std::vector<std::string>>> values;

  const std::vector<std::string>* find(std::string_view id) const;
  bool flag(std::string_view id) const { return find(id) != nullptr; }
  std::vector<std::string> list(std::string_view id) const;
  std::optional<std::string> last(std::string_view id) const;
  // Position of the last value among the argument's possible values.
  size_t choice(std::string_view id) const;
};

}  // namespace table

// The process's terminal policy, decided once and handed to everything
// that writes: the command-line parser's own output, diagnostics, and the
// commands. Colour goes where a stream is a terminal, never with NO_COLOR set,
// always with CLICOLOR_FORCE; box drawing only where standard error is a
// terminal.
struct Terminal {
  bool stdout_colour = false;
  bool stderr_colour = false;
  bool stderr_unicode = false;
  size_t width = 100;  // of help pages: COLUMNS, else the terminal's, at most 100
};

// The environment of one parse: variables, and the look of the output.
struct Environment {
  std::function<std::optional<std::string>(const char*)> var;  // raw bytes, or unset
  Terminal terminal;

  // The process's own: NO_COLOR, CLICOLOR_FORCE, terminals and COLUMNS.
  static Environment process();
};

struct HelpPage {
  std::string text;  // to standard output, status 0
};
struct VersionLine {
  std::string text;  // "vemra 0.3.0\n"
};
struct CliError {
  std::string text;  // the whole report, for standard error, status 2
};

using Parsed = std::variant<Vemra, HelpPage, VersionLine, CliError>;

// Parses the arguments after the program name.
Parsed parse(const std::vector<std::string>& args, const Environment& env);

// The help page of the program (command null) or of one command.
std::string help(const table::Command* command, bool long_form, const Terminal& t);

}  // namespace vemra::cli
