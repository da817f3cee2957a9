/*
 * Defines the program's command-line interface as constant tables of options, groups and commands,
 * then renders help from those tables and parses a command line against them. Parsing runs in
 * phases. First each word is sorted as a command, positional, long option or short option and
 * recorded. Next the environment and defaults fill in what was left out, values are checked by
 * kind, and the command's relations and required arguments are tested. Last the values are bound
 * to the command's typed record and the run's own options. Options written before the command word
 * are looked up among the global ones and the root builtins only.
 */
#include "vemra/cli.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

#include "vemra/filelist.hpp"
#include "vemra/sources.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cli {

namespace table {

// ---------------------------------------------------------------------------
// The table. Every text below is part of the program's interface.

namespace {

// Used in the short help. `arg_help` swaps in `HELP_LONG` on the long page, so each page points at
// the other form.
constexpr std::string_view HELP_SHORT = "Print help (see more with '--help')";
constexpr std::string_view HELP_LONG = "Print help (see a summary with '-h')";

// These entries are read by position. `Matches::choice` returns the index of the matched name, and
// `bind` casts that index to `DiagnosticFormat`, so reordering them changes which format each name
// selects.
constexpr PossibleValue DIAGNOSTICS_VALUES[] = {
    {"pretty", "Framed with the source it points at, for a person to read"},
    {"short", "One `file:line:col: severity[code]: message` line each, for an editor or CI"},
};

// The global group. `scope_global` puts these first in scope both before and after the command
// word, so `-q parse` and `parse -q` reach the same record.
constexpr Arg RUN_ARGS[] = {
    {.id = "quiet",
     .short_name = 'q',
     .long_name = "quiet",
     .help = "Suppress file output and only display summary statistics and errors"},
    {.id = "jobs",
     .short_name = 'j',
     .long_name = "jobs",
     .value_name = "JOBS",
     .kind = Kind::Unsigned,
     .default_value = "0",
     .env = "VEMRA_JOBS",
     .help = "Number of worker threads to run in parallel (0 uses all available CPU cores)"},
    {.id = "diagnostics",
     .long_name = "diagnostics",
     .value_name = "FORMAT",
     .kind = Kind::Choice,
     .default_value = "pretty",
     .env = "VEMRA_DIAGNOSTICS",
     .help = "How to write diagnostics",
     .values = DIAGNOSTICS_VALUES},
};

constexpr Group GROUP_RUN_ARGS = {
    "run-args", "Execution options shared across subcommands (output verbosity and parallelism).",
    "Configured globally so options can be specified before or after the subcommand (e.g. "
    "`vemra -q parse` or `vemra parse -q`).",
    RUN_ARGS};

// `files` has neither a short nor a long name, so it is the positional that receives any word no
// prefixed positional claims. Both filelist options can repeat.
constexpr Arg SOURCES[] = {
    {.id = "filelist",
     .short_name = 'f',
     .long_name = "filelist",
     .value_name = "FILELIST",
     .kind = Kind::Path,
     .repeatable = true,
     .help = "Filelist (.f) with paths relative to current working directory",
     .hint = Hint::File},
    {.id = "filelist-relative",
     .short_name = 'F',
     .long_name = "filelist-relative",
     .value_name = "FILELIST",
     .kind = Kind::Path,
     .repeatable = true,
     .help = "Filelist (.f) with paths relative to the filelist itself",
     .hint = Hint::File},
    {.id = "files",
     .value_name = "FILES",
     .kind = Kind::Path,
     .repeatable = true,
     .help = "Source files to process",
     .hint = Hint::File},
};

constexpr Group GROUP_SOURCES = {
    "sources", "Input source files and filelists.",
    "Accepts files directly from the command line or via EDA filelists (`.f`). Supports two "
    "filelist resolution modes: - `-f`: Resolves relative paths against the current working "
    "directory. - `-F`: Resolves relative paths against the filelist's directory.",
    SOURCES};

constexpr std::string_view INCDIR_HELP = "Add directory to the `include` search path (can be repeated)";
constexpr std::string_view DEFINE_HELP = "Define preprocessor macro as NAME or NAME=VALUE (can be repeated)";
// Having only a prefix and no option names, this is a positional. `Parser::positional` tries
// prefixed positionals before `files`, so `+incdir+a+b` lands here with the value `a+b`.
constexpr Arg PLUS_INCDIR = {.id = "plus-incdir",
                             .value_name = "+incdir+DIR+...",
                             .kind = Kind::Text,
                             .repeatable = true,
                             .help = "Add include search path(s), separated by '+'",
                             .prefix = "+incdir+"};
// Stored with the prefix removed, as `+define+X=1+Y` gives `X=1+Y`. `check_values` splits that
// with `filelist::plus` and checks each definition on its own.
constexpr Arg PLUS_DEFINE = {.id = "plus-define",
                             .value_name = "+define+NAME[=VALUE]+...",
                             .kind = Kind::Text,
                             .repeatable = true,
                             .help = "Define preprocessor macro(s), separated by '+'",
                             .prefix = "+define+"};

// Shared by every command that reads a build except lint. Here `-D` is a definition.
constexpr Arg BUILD_ARGS[] = {
    {.id = "incdir",
     .short_name = 'I',
     .long_name = "incdir",
     .value_name = "INCDIR",
     .kind = Kind::Path,
     .repeatable = true,
     .help = INCDIR_HELP,
     .hint = Hint::Dir},
    {.id = "define",
     .short_name = 'D',
     .long_name = "define",
     .value_name = "DEFINE",
     .kind = Kind::Text,
     .repeatable = true,
     .help = DEFINE_HELP},
    PLUS_INCDIR,
    PLUS_DEFINE,
};

constexpr Group GROUP_BUILD_ARGS = {
    "build-args", "Preprocessor configuration: include search paths and macro definitions.",
    "Accepts standard compiler flags (`-I`, `-D`) as well as EDA simulator plusargs (`+incdir+`, "
    "`+define+`) commonly encountered in filelists.",
    BUILD_ARGS};

// In lint these come before the build group in `LINT_ITEMS`. `by_short` returns the first match in
// scope, so `-D` resolves to deny.
constexpr Arg LEVELS[] = {
    {.id = "allow",
     .short_name = 'A',
     .long_name = "allow",
     .value_name = "RULE",
     .kind = Kind::Text,
     .repeatable = true,
     .help = "Turn off a rule, or every rule of a group (can be repeated)"},
    {.id = "warn",
     .short_name = 'W',
     .long_name = "warn",
     .value_name = "RULE",
     .kind = Kind::Text,
     .repeatable = true,
     .help = "Report a rule, or every rule of a group, as a warning (can be repeated)"},
    {.id = "deny",
     .short_name = 'D',
     .long_name = "deny",
     .value_name = "RULE",
     .kind = Kind::Text,
     .repeatable = true,
     .help = "Report a rule, or every rule of a group, as an error (can be repeated)"},
};

constexpr Group GROUP_LEVELS = {"levels", "Levels by name, from `-A`, `-W` and `-D` or a pattern in `vemra.toml`.", "",
                                LEVELS};

// The same as `BUILD_ARGS` except that `define` has no short name, so `-D` belongs to deny alone
// within lint. Definitions are written as `--define` or `+define+`.
constexpr Arg LINT_BUILD[] = {
    {.id = "incdir",
     .short_name = 'I',
     .long_name = "incdir",
     .value_name = "INCDIR",
     .kind = Kind::Path,
     .repeatable = true,
     .help = INCDIR_HELP,
     .hint = Hint::Dir},
    {.id = "define",
     .long_name = "define",
     .value_name = "DEFINE",
     .kind = Kind::Text,
     .repeatable = true,
     .help = DEFINE_HELP},
    PLUS_INCDIR,
    PLUS_DEFINE,
};

constexpr Group GROUP_LINT_BUILD = {
    "lint-build", "The build the rules that read a design expand each file with.",
    "As `BuildArgs`, but for `-D`, which denies a rule here: a definition is `--define` or "
    "`+define+`.",
    LINT_BUILD};

// Both builtins are in scope before a command word. `BUILTINS_COMMAND` takes only the first, so
// after a command `-h` works and `-V` is reported as unexpected.
constexpr Arg BUILTINS_ROOT[] = {
    {.id = "help", .short_name = 'h', .long_name = "help", .kind = Kind::Help, .help = HELP_SHORT},
    {.id = "version", .short_name = 'V', .long_name = "version", .kind = Kind::Version, .help = "Print version"},
};
constexpr std::span<const Arg> BUILTINS_COMMAND{BUILTINS_ROOT, 1};

// Own options of the commands.
constexpr Arg NO_TRIVIA = {
    .id = "no-trivia", .long_name = "no-trivia", .help = "Omit trivia tokens (whitespace and comments) from output"};

// Read by position: the index from `Matches::choice` is cast to `cmd::preprocess::Emit`.
constexpr PossibleValue PP_EMIT_VALUES[] = {
    {"text", "Expanded source code with macros replaced and `include` directives resolved"},
    {"tokens", "Expanded token stream"},
    {"origins", "Origin mapping tracing each macro-expanded token to its definition"},
    {"directives", "Directives and macro calls found in raw source without expansion"},
    {"table", "Macro definitions table resulting from preprocessing"},
};
constexpr Arg PP_EMIT = {.id = "emit",
                         .long_name = "emit",
                         .value_name = "EMIT",
                         .kind = Kind::Choice,
                         .default_value = "text",
                         .help = "Output format to emit",
                         .values = PP_EMIT_VALUES};

constexpr Arg PARSE_EXPAND = {
    .id = "expand",
    .long_name = "expand",
    .help =
        "Parse what a compiler reads: macros expanded, includes followed, and only the branches "
        "the build takes"};

// `--check`, `--diff` and `--write` exclude one another through `FMT_RELATIONS`. The pairs are
// tested in table order and only the first clash is reported.
constexpr Arg FMT_CHECK = {
    .id = "check",
    .long_name = "check",
    .help = "Print the files that are not formatted, and fail if there are any, without modifying them"};
constexpr Arg FMT_DIFF = {.id = "diff",
                          .long_name = "diff",
                          .help =
                              "Print how the files that are not formatted would change, and fail if there are any, "
                              "without modifying them"};
constexpr Arg FMT_WRITE = {
    .id = "write", .short_name = 'w', .long_name = "write", .help = "Rewrite files in place with formatted output"};
constexpr Arg FMT_CONFIG = {.id = "config",
                            .long_name = "config",
                            .value_name = "FILE",
                            .kind = Kind::Path,
                            .help =
                                "Read the layout from this file rather than the `vemra.toml` found from the current "
                                "directory up",
                            .hint = Hint::File};

constexpr Arg LINT_CONFIG = {.id = "config",
                             .long_name = "config",
                             .value_name = "FILE",
                             .kind = Kind::Path,
                             .help =
                                 "Read levels from this file rather than the `vemra.toml` found from the current "
                                 "directory up",
                             .hint = Hint::File};
constexpr Arg LINT_LIST = {
    .id = "list", .long_name = "list", .help = "List the rules, with their group and default level, and lint nothing"};

constexpr Arg TOP = {.id = "top",
                     .long_name = "top",
                     .value_name = "TOP",
                     .kind = Kind::Text,
                     .repeatable = true,
                     .help = "Keep only the files this top needs (can be repeated)"};
constexpr Arg ORDER = {.id = "order", .long_name = "order", .help = "Put each file after the files it depends on"};

// Read by position through the cast to `cmd::files::Emit` in `bind_files`.
constexpr PossibleValue FILES_EMIT_VALUES[] = {
    {"filelist", "Include directories, definitions and files, as a filelist"},
    {"files", "The files alone"},
    {"incdirs", "The include directories alone"},
    {"tops", "The modules and programs no file references, which could be tops"},
};
constexpr Arg FILES_EMIT = {.id = "emit",
                            .long_name = "emit",
                            .value_name = "EMIT",
                            .kind = Kind::Choice,
                            .default_value = "filelist",
                            .help = "Output to emit",
                            .values = FILES_EMIT_VALUES};
// Meaningful only with tops, so `FILES_RELATIONS` requires `--top` when this is given.
constexpr Arg FILES_WHY = {.id = "why",
                           .long_name = "why",
                           .value_name = "FILE",
                           .kind = Kind::Path,
                           .help = "Print why the tops need this file, as the chain of references from one",
                           .hint = Hint::File};

constexpr Arg PICKLE_EXPAND = {
    .id = "expand",
    .long_name = "expand",
    .help =
        "Write what a compiler reads: macros expanded, includes followed, and only the branches "
        "the build takes"};
constexpr Arg PICKLE_PREFIX = {
    .id = "prefix",
    .long_name = "prefix",
    .value_name = "PREFIX",
    .kind = Kind::Text,
    .help =
        "Prefix each module, interface, program, package and class the files declare, wherever "
        "it is named"};
constexpr Arg PICKLE_SUFFIX = {
    .id = "suffix",
    .long_name = "suffix",
    .value_name = "SUFFIX",
    .kind = Kind::Text,
    .help =
        "Suffix each module, interface, program, package and class the files declare, wherever "
        "it is named"};
constexpr Arg PICKLE_EXCLUDE = {.id = "exclude-rename",
                                .long_name = "exclude-rename",
                                .value_name = "NAME",
                                .kind = Kind::Text,
                                .repeatable = true,
                                .help = "Leave this name as it is (can be repeated)"};

// Every shell has empty help, so `render_long` prints the one-line `[possible values: ...]` form
// rather than a list.
constexpr PossibleValue SHELL_VALUES[] = {{"bash", ""}, {"zsh", ""}, {"fish", ""}};
// Required and without a default, so `fill_in` never supplies it and `check_relations` reports it
// when missing. Since it is a non-repeatable positional, a second shell word is rejected as
// unexpected.
constexpr Arg SHELL = {.id = "shell",
                       .value_name = "SHELL",
                       .kind = Kind::Choice,
                       .required = true,
                       .help = "Target shell to generate completions for",
                       .values = SHELL_VALUES};

// An item holds either a group in its first field or a lone arg in its second. `args_of` and
// `help` read the group whenever the arg is null.
constexpr Item LEX_ITEMS[] = {{&GROUP_SOURCES}, {nullptr, &NO_TRIVIA}};
constexpr Item PP_ITEMS[] = {{&GROUP_SOURCES}, {nullptr, &PP_EMIT}, {&GROUP_BUILD_ARGS}};
constexpr Item PARSE_ITEMS[] = {{&GROUP_SOURCES}, {&GROUP_BUILD_ARGS}, {nullptr, &PARSE_EXPAND}};
constexpr Item FMT_ITEMS[] = {
    {&GROUP_SOURCES}, {nullptr, &FMT_CHECK}, {nullptr, &FMT_DIFF}, {nullptr, &FMT_WRITE}, {nullptr, &FMT_CONFIG}};
constexpr Item LINT_ITEMS[] = {
    {&GROUP_SOURCES}, {&GROUP_LEVELS}, {nullptr, &LINT_CONFIG}, {nullptr, &LINT_LIST}, {&GROUP_LINT_BUILD}};
constexpr Item CHECK_ITEMS[] = {{&GROUP_SOURCES}, {&GROUP_BUILD_ARGS}};
constexpr Item FILES_ITEMS[] = {{&GROUP_SOURCES},       {nullptr, &TOP},       {nullptr, &ORDER},
                                {nullptr, &FILES_EMIT}, {nullptr, &FILES_WHY}, {&GROUP_BUILD_ARGS}};
constexpr Item PICKLE_ITEMS[] = {{&GROUP_SOURCES},           {nullptr, &TOP},           {nullptr, &ORDER},
                                 {nullptr, &PICKLE_EXPAND},  {nullptr, &PICKLE_PREFIX}, {nullptr, &PICKLE_SUFFIX},
                                 {nullptr, &PICKLE_EXCLUDE}, {&GROUP_BUILD_ARGS}};
constexpr Item COMPLETION_ITEMS[] = {{nullptr, &SHELL}};

// Tested after all arguments are read, in this order.
constexpr Relation FMT_RELATIONS[] = {{RelationKind::Conflicts, "diff", "check"},
                                      {RelationKind::Conflicts, "diff", "write"},
                                      {RelationKind::Conflicts, "write", "check"}};
// `check_relations` counts only arguments given on the command line. A default or an environment
// value therefore never satisfies a requirement or causes a conflict.
constexpr Relation FILES_RELATIONS[] = {{RelationKind::Requires, "why", "top"}};
// The renaming options are accepted only together with `--expand`. They are tested in this order
// and the first one missing `--expand` is reported.
constexpr Relation PICKLE_RELATIONS[] = {{RelationKind::Requires, "prefix", "expand"},
                                         {RelationKind::Requires, "suffix", "expand"},
                                         {RelationKind::Requires, "exclude-rename", "expand"}};

// Binding of validated values to the typed records.
Sources bind_sources(const Matches& m) { return {m.list("files"), m.list("filelist"), m.list("filelist-relative")}; }
// The plus forms arrive as written after their prefix, with `+`-joined lists still unsplit, and
// stay separate from `-I` and `-D`.
BuildArgs bind_build(const Matches& m) {
  return {m.list("incdir"), m.list("define"), m.list("plus-incdir"), m.list("plus-define")};
}

Commands bind_lex(const Matches& m) { return cmd::lex::Lex{bind_sources(m), m.flag("no-trivia")}; }
// The cast reads the index of `--emit` within `PP_EMIT_VALUES` as the enum value.
Commands bind_preprocess(const Matches& m) {
  return cmd::preprocess::Preprocess{bind_sources(m), bind_build(m),
                                     static_cast<cmd::preprocess::Emit>(m.choice("emit"))};
}
Commands bind_parse(const Matches& m) { return cmd::parse::Parse{bind_sources(m), bind_build(m), m.flag("expand")}; }
Commands bind_fmt(const Matches& m) {
  // `m.last("config")` keeps only the last `--config` given, or nothing when none was given.
  return cmd::fmt::Fmt{bind_sources(m), m.flag("check"), m.flag("diff"), m.flag("write"), m.last("config")};
}
Commands bind_lint(const Matches& m) {
  // The three level lists keep the order each flag was written in within its own list.
  return cmd::lint::Lint{bind_sources(m), config::Levels{m.list("allow"), m.list("warn"), m.list("deny")},
                         m.last("config"), m.flag("list"), bind_build(m)};
}
Commands bind_check(const Matches& m) { return cmd::check::Check{bind_sources(m), bind_build(m)}; }
Commands bind_files(const Matches& m) {
  return cmd::files::Files{
      bind_sources(m), bind_build(m), m.list("top"), m.flag("order"), static_cast<cmd::files::Emit>(m.choice("emit")),
      m.last("why")};
}
Commands bind_pickle(const Matches& m) {
  return cmd::pickle::Pickle{bind_sources(m),  bind_build(m),    m.list("top"),    m.flag("order"),
                             m.flag("expand"), m.last("prefix"), m.last("suffix"), m.list("exclude-rename")};
}
Commands bind_completion(const Matches& m) {
  return cmd::completion::Completion{static_cast<cmd::completion::Shell>(m.choice("shell"))};
}

// What `check` does not check, said where its help is read.
constexpr std::string_view CHECK_LONG_ABOUT =
    "A name is reported when no scope on its way out, no import, no definition of the design and no "
    "implicit net declares it. A scope whose names cannot all be decided (text kept as written, an "
    "undefined macro, an include not read, any other construct kept only as its names, an import of a "
    "package declared twice or whose exports run more than 16 deep or round a cycle, a wildcard import of a "
    "package whose names are not all known) is named once in an "
    "`unchecked-scope` warning. Names inside concurrent assertions, properties, sequences, covergroups, "
    "clocking blocks, checkers, `let` declarations, modports, class bodies, bind directives, specify "
    "blocks, defparams and elaboration tasks, and in `dist` expressions and `with` clauses, are held only "
    "as names and never resolved: one that nothing declares is not reported there, and no warning says "
    "so.";

// Each row holds the name, an alias (empty when there is none), a one-line about, the items, the
// relations, the binder and an optional long about. `find_command` matches the name or the alias,
// so `pp` selects preprocess.
constexpr Command COMMANDS[] = {
    {"lex", "", "Tokenize SystemVerilog source files and print tokens.", LEX_ITEMS, {}, bind_lex},
    {"preprocess",
     "pp",
     "Preprocess SystemVerilog source files and inspect preprocessor state.",
     PP_ITEMS,
     {},
     bind_preprocess},
    {"parse", "", "Parse SystemVerilog source files and print syntax trees.", PARSE_ITEMS, {}, bind_parse},
    {"fmt", "", "Format SystemVerilog source files, printing the result; `-` formats stdin", FMT_ITEMS, FMT_RELATIONS,
     bind_fmt},
    {"lint",
     "",
     "Check SystemVerilog source files against lint rules; an error fails the run",
     LINT_ITEMS,
     {},
     bind_lint},
    {"check",
     "",
     "Check a design for undeclared names and instances their definitions do not take; an error "
     "fails the run",
     CHECK_ITEMS,
     {},
     bind_check,
     CHECK_LONG_ABOUT},
    {"files", "", "Trim and order a filelist by the modules, packages and classes its files declare and use",
     FILES_ITEMS, FILES_RELATIONS, bind_files},
    {"pickle", "", "Write the files a design needs as one source, its names optionally renamed", PICKLE_ITEMS,
     PICKLE_RELATIONS, bind_pickle},
    {"completion", "", "Generate shell completion scripts.", COMPLETION_ITEMS, {}, bind_completion},
};

}  // namespace

// `help`, `usage` and the parser reach every table through this one value.
constexpr Program PROGRAM = {
    "vemra",         "0.3.0",       "SystemVerilog formatting and linting, and a dump of each stage of the pipeline.",
    &GROUP_RUN_ARGS, BUILTINS_ROOT, BUILTINS_COMMAND,
    COMMANDS};

// ---------------------------------------------------------------------------

std::vector<const Arg*> args_of(const Command& c) {
  // Items in declaration order, with each group expanded, then the command builtins. This order
  // decides what `by_short`, `by_long` and `positional` find first, and the order of positionals
  // in `usage`.
  std::vector<const Arg*> out;
  for (const Item& it : c.items) {
    if (it.arg) out.push_back(it.arg);
    else
      for (const Arg& a : it.group->args) out.push_back(&a);
  }
  for (const Arg& a : PROGRAM.command_builtins) out.push_back(&a);
  return out;
}

const Command* find_command(std::string_view word) {
  // An empty alias is skipped, so an empty word never selects a command.
  for (const Command& c : PROGRAM.commands)
    if (word == c.name || (!c.alias.empty() && word == c.alias)) return &c;
  return nullptr;
}

// A linear search on id. The first entry with that id wins.
const std::vector<std::string>* Matches::find(std::string_view id) const {
  for (const auto& [a, v] : values)
    if (a->id == id) return &v;
  return nullptr;
}

std::vector<std::string> Matches::list(std::string_view id) const {
  const auto* v = find(id);
  return v ? *v : std::vector<std::string>{};
}

// Single-valued options keep every occurrence, and taking the back makes the last one win. For
// example `--config a --config b` gives `b`.
std::optional<std::string> Matches::last(std::string_view id) const {
  const auto* v = find(id);
  if (!v || v->empty()) return std::nullopt;
  return v->back();
}

// Finds the last value's index in the arg's own possible values, not in the order the values were
// written.
size_t Matches::choice(std::string_view id) const {
  for (const auto& [a, v] : values)
    if (a->id == id && !v.empty())
      for (size_t i = 0; i < a->values.size(); ++i)
        if (a->values[i].name == v.back()) return i;
  return 0;  // validation leaves no other case for a choice with a default
}

}  // namespace table

using namespace table;

// ---------------------------------------------------------------------------
// Environment

Environment Environment::process() {
  Environment e;
  // Reads the process environment on each call. An unset variable gives nullopt, which callers
  // treat differently from an empty value.
  e.var = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  };
  auto nonempty = [&](const char* n) {
    auto v = e.var(n);
    return v && !v->empty();
  };
  // A non-empty `NO_COLOR` always turns colour off. Otherwise `CLICOLOR_FORCE` set to anything but
  // "0" turns it on even when the stream is not a terminal. Failing both, each stream is coloured
  // only when it is a terminal.
  bool no_color = nonempty("NO_COLOR");
  auto force = e.var("CLICOLOR_FORCE");
  bool forced = force && *force != "0";
  e.terminal.stdout_colour = !no_color && (forced || ::isatty(1));
  e.terminal.stderr_colour = !no_color && (forced || ::isatty(2));
  // Unicode depends only on stderr being a terminal, not on the colour variables.
  e.terminal.stderr_unicode = ::isatty(2) == 1;
  e.terminal.width = 100;
  auto columns = e.var("COLUMNS");
  size_t cols = 0;
  // `COLUMNS` wins when it is all digits and fits a `size_t`, and it is not capped, so
  // `COLUMNS=200` gives 200. An empty value, or one like `80x`, falls through to the terminal's
  // size, which is capped at 100. Without a terminal the width stays 100.
  if (columns && !columns->empty() &&
      std::all_of(columns->begin(), columns->end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::from_chars(columns->data(), columns->data() + columns->size(), cols).ec == std::errc{}) {
    e.terminal.width = cols;
  } else {
    struct winsize ws {};
    if (::isatty(1) && ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
      e.terminal.width = std::min<size_t>(ws.ws_col, 100);
  }
  return e;
}

// ---------------------------------------------------------------------------
// Text of the parser's own output

namespace {

// Adds terminal escape sequences only when `on` is set. Help uses the stdout colour setting and
// errors use the stderr one.
struct Style {
  bool on = false;
  std::string heading(std::string_view s) const {
    return on ? fmt::format("\x1b[1m\x1b[4m{}\x1b[0m", s) : std::string(s);
  }
  std::string literal(std::string_view s) const { return on ? fmt::format("\x1b[1m{}\x1b[0m", s) : std::string(s); }
  std::string error(std::string_view s) const {
    return on ? fmt::format("\x1b[1m\x1b[31m{}\x1b[0m", s) : std::string(s);
  }
  std::string value(std::string_view s) const { return on ? fmt::format("\x1b[33m{}\x1b[0m", s) : std::string(s); }
  std::string tip(std::string_view s) const { return on ? fmt::format("\x1b[32m{}\x1b[0m", s) : std::string(s); }
};

// `wrap` and `render_short` measure widths with this rather than byte length.
size_t chars(std::string_view s) { return vemra_text::utf8::count(s); }

// The argument as errors and help pages name it: "--jobs <JOBS>", "-q",
// "<SHELL>", "[FILES]...".
std::string display(const Arg& a) {
  // A required positional shows as `<SHELL>`. An optional one shows as `[FILES]`, followed by
  // `...` when repeatable.
  if (a.positional()) {
    if (a.required) return fmt::format("<{}>", a.value_name);
    return fmt::format("[{}]{}", a.value_name, a.repeatable ? "..." : "");
  }
  // The long name is preferred, so `-q` is named `--quiet` in errors.
  std::string s = a.long_name.empty() ? fmt::format("-{}", a.short_name) : fmt::format("--{}", a.long_name);
  if (a.takes_value()) s += fmt::format(" <{}>", a.value_name);
  return s;
}

// The left column of a help entry.
std::string signature(const Arg& a) {
  if (a.positional()) return display(a);
  // Four blanks stand in for a missing short name so long names line up, as in `    --diagnostics
  // <FORMAT>`. Without a long name, `-q, ` loses its last two characters to become `-q`.
  std::string s = a.short_name ? fmt::format("-{}, ", a.short_name) : std::string("    ");
  if (!a.long_name.empty()) s += fmt::format("--{}", a.long_name);
  else s.resize(s.size() - 2);
  if (a.takes_value()) s += fmt::format(" <{}>", a.value_name);
  return s;
}

std::string usage(const Command* c) {
  // With no command the usage names `<COMMAND>`. Otherwise each positional is appended in
  // `args_of` order, for example `vemra lex [OPTIONS] [FILES]...`.
  if (!c) return fmt::format("{} [OPTIONS] <COMMAND>", PROGRAM.name);
  std::string s = fmt::format("{} {} [OPTIONS]", PROGRAM.name, c->name);
  for (const Arg* a : args_of(*c))
    if (a->positional()) s += " " + display(*a);
  return s;
}

// Word-wraps `text` into lines of at most `width` characters (a longer word
// stands alone); continuation lines start with `indent` blanks.
std::string wrap(std::string_view text, size_t first_used, size_t indent, size_t width) {
  // `first_used` is the column already filled on the first line. Words are split on single spaces
  // and empty words are dropped, so runs of blanks collapse. Example with width 10, first_used 4
  // and indent 4 on `one two three`: "one" ends at column 7; "two" would reach 11, so it breaks
  // and ends at 7; "three" would reach 13, so it breaks again.
  std::string out;
  size_t col = first_used;
  bool line_start = true;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view word = text.substr(i, j - i);
    i = j + 1;
    if (word.empty()) continue;
    size_t w = chars(word);
    // Only a word after another on the line can force a break. A word wider than the line is
    // written alone, and no empty line is produced.
    if (!line_start && col + 1 + w > width) {
      out += "\n";
      out.append(indent, ' ');
      col = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++col;
    }
    out += word;
    col += w;
    line_start = false;
  }
  return out;
}

std::string possible(std::span<const PossibleValue> values) {
  std::string s;
  for (const auto& v : values) {
    if (!s.empty()) s += ", ";
    s += v.name;
  }
  return s;
}

// Group abouts end in a full stop. Dropping it lets the heading read `Input source files and
// filelists:`.
std::string strip_stop(std::string_view s) {
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  return std::string(s);
}

// A help row. Option rows get their help from the arg through `arg_help`. Command rows carry their
// text in `help`.
struct Entry {
  std::string signature;
  const Arg* arg = nullptr;  // null for a command row
  std::string help;          // command rows
};

struct Section {
  std::string heading;
  std::string long_about;
  std::vector<Entry> entries;
};

// Only the help builtin's text depends on the form. Every other arg has the same help in both
// forms.
std::string arg_help(const Arg& a, bool long_form) {
  if (a.kind == Kind::Help) return std::string(long_form ? HELP_LONG : HELP_SHORT);
  return std::string(a.help);
}

// Short form: one row per entry, help in an aligned column (or on the next
// line when the terminal is too narrow for the column).
void render_short(std::string& out, const std::vector<Section>& sections, const Style& st, size_t width) {
  // Commands and arguments are aligned each on their own column.
  size_t arg_col = 0, command_col = 0;
  // Separate maxima for option rows and command rows, taken over all sections. Every option row on
  // the page therefore shares one help column: a longest signature of 28 characters puts the help
  // at column 32.
  for (const auto& s : sections)
    for (const auto& e : s.entries)
      (e.arg ? arg_col : command_col) = std::max(e.arg ? arg_col : command_col, chars(e.signature));
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    if (s.entries.empty()) continue;
    out += "\n" + st.heading(wrap(s.heading, 0, 0, width)) + "\n";
    for (const Entry& e : s.entries) {
      const size_t col = e.arg ? arg_col : command_col;
      const size_t help_col = 2 + col + 2;
      // Keeps at least 30 columns for help text. With width 50 and a column of 28, 32 + 30 = 62 is
      // over 50, so the help moves to the next line at column 10.
      const bool next_line = help_col + 30 > width;
      std::string help = e.help;
      if (e.arg) {
        const Arg& a = *e.arg;
        help = arg_help(a, false);
        if (!a.env.empty()) help += fmt::format(" [env: {}]", a.env);
        if (!a.default_value.empty()) help += fmt::format(" [default: {}]", a.default_value);
        if (!a.values.empty()) help += fmt::format(" [possible values: {}]", possible(a.values));
      }
      out += "  " + st.literal(e.signature);
      if (next_line) {
        out += "\n          " + wrap(help, 10, 10, width) + "\n";
      } else {
        // The padding is the column width minus this signature's width plus 2, so after the two
        // leading blanks the help starts exactly at `help_col`.
        out.append(col - chars(e.signature) + 2, ' ');
        out += wrap(help, help_col, help_col, width) + "\n";
      }
    }
  }
}

// Long form: the signature on its own line, the help below it, then the
// environment variable, the default and the possible values with their help.
void render_long(std::string& out, const std::vector<Section>& sections, const Style& st, size_t width) {
  constexpr size_t IND = 10;
  const std::string pad(IND, ' ');
  for (const Section& s : sections) {
    if (s.entries.empty()) continue;
    out += "\n" + st.heading(wrap(s.heading, 0, 0, width)) + "\n";
    if (!s.long_about.empty()) out += "  " + wrap(s.long_about, 2, 2, width) + "\n\n";
    bool first = true;
    for (const Entry& e : s.entries) {
      // Option entries are separated by a blank line, but none comes before the first entry and
      // command rows are never separated.
      if (!first && e.arg) out += "\n";
      first = false;
      if (!e.arg) {
        // Command rows stay one line each, as in the short form.
        out += "  " + st.literal(e.signature) + "\n" + pad + wrap(e.help, IND, IND, width) + "\n";
        continue;
      }
      const Arg& a = *e.arg;
      out += "  " + st.literal(e.signature) + "\n" + pad + wrap(arg_help(a, true), IND, IND, width) + "\n";
      // A blank line sets the env and default notes apart from the help text, but only when at
      // least one of them exists.
      bool extra = !a.env.empty() || !a.default_value.empty();
      if (extra) out += "\n";
      if (!a.env.empty()) out += pad + fmt::format("[env: {}]\n", a.env);
      if (!a.default_value.empty()) out += pad + fmt::format("[default: {}]\n", a.default_value);
      if (!a.values.empty()) {
        // If any value has help, the values are listed one per line with their help. Otherwise all
        // names go on one bracketed line.
        bool helps = std::any_of(a.values.begin(), a.values.end(), [](auto& v) { return !v.help.empty(); });
        if (!helps) {
          out += "\n" + pad + fmt::format("[possible values: {}]\n", possible(a.values));
        } else {
          // Names are padded to the widest one. For preprocess's `--emit` the widest is
          // `directives` (10), so `- text:` gets 10 - 4 + 1 = 7 blanks. Every head is then 14 wide
          // and all help starts at column 24.
          size_t w = 0;
          for (const auto& v : a.values) w = std::max(w, v.name.size());
          out += "\n" + pad + "Possible values:\n";
          for (const auto& v : a.values) {
            std::string head = fmt::format("- {}:", v.name);
            head.append(w - v.name.size() + 1, ' ');
            size_t used = IND + head.size();
            out += pad + st.literal(head) + wrap(v.help, used, used, width) + "\n";
          }
        }
      }
    }
  }
}

}  // namespace

std::string help(const Command* c, bool long_form, const Terminal& t) {
  Style st{t.stdout_colour};
  // A floor of 20 columns keeps the column arithmetic in `render_short` and `wrap` from working
  // with a near-zero width.
  size_t width = std::max<size_t>(t.width, 20);
  std::string out;
  std::vector<Section> sections;
  if (!c) {
    out += wrap(PROGRAM.about, 0, 0, width) + "\n";
    // The root page lists commands with their alias noted, then the root builtins, so `-V` appears
    // only here.
    Section cmds{"Commands:", "", {}};
    for (const Command& k : PROGRAM.commands) {
      std::string h(k.about);
      if (!k.alias.empty()) h += fmt::format(" [aliases: {}]", k.alias);
      cmds.entries.push_back({std::string(k.name), nullptr, h});
    }
    sections.push_back(std::move(cmds));
    Section opts{"Options:", "", {}};
    for (const Arg& a : PROGRAM.root_builtins) opts.entries.push_back({signature(a), &a, {}});
    sections.push_back(std::move(opts));
  } else {
    out += wrap(c->about, 0, 0, width) + "\n";
    // The long about is printed only on the long page, between the about and the usage.
    if (long_form && !c->long_about.empty()) out += "\n" + wrap(c->long_about, 0, 0, width) + "\n";
    std::vector<const Arg*> all = args_of(*c);
    Section args{"Arguments:", "", {}};
    Section own{"Options:", "", {}};
    std::vector<Section> groups;
    for (const Item& it : c->items) {
      if (it.arg) {
        // Positionals from lone items and from groups all collect under `Arguments:`, so
        // `+incdir+` and `+define+` appear there rather than in the build group.
        if (it.arg->positional()) args.entries.push_back({signature(*it.arg), it.arg, {}});
        else own.entries.push_back({signature(*it.arg), it.arg, {}});
        continue;
      }
      // Each group becomes its own section, headed by its about with the stop replaced by a colon.
      // Its long text appears only on the long page.
      Section g{strip_stop(it.group->about) + ":", long_form ? std::string(it.group->long_about) : "", {}};
      for (const Arg& a : it.group->args) {
        if (a.positional()) args.entries.push_back({signature(a), &a, {}});
        else g.entries.push_back({signature(a), &a, {}});
      }
      groups.push_back(std::move(g));
    }
    // The command builtins come last among the command's own options.
    for (const Arg& a : PROGRAM.command_builtins) own.entries.push_back({signature(a), &a, {}});
    sections.push_back(std::move(args));
    sections.push_back(std::move(own));
    for (auto& g : groups) sections.push_back(std::move(g));
  }
  // The global group is always the last section, on the root page and on command pages alike.
  const Group& gl = *PROGRAM.global;
  Section global{strip_stop(gl.about) + ":", long_form ? std::string(gl.long_about) : "", {}};
  for (const Arg& a : gl.args) global.entries.push_back({signature(a), &a, {}});
  sections.push_back(std::move(global));

  // Sections with no entries are skipped by both renderers, so a command with no positionals
  // prints no `Arguments:` heading.
  out += "\n" + st.heading("Usage:") + " " + st.literal(usage(c)) + "\n";
  if (long_form) render_long(out, sections, st, width);
  else render_short(out, sections, st, width);
  return out;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// Holds the state of one parse: the command found so far, the arguments in scope, and what was
// recorded for each argument.
class Parser {
 public:
  // Built before any command word is seen, so the scope starts as the global options plus the root
  // builtins.
  Parser(const std::vector<std::string>& args, const Environment& env) : args_(args), env_(env) { scope_global(); }

  Parsed run();

 private:
  // One per argument seen or filled. `values` holds one entry per occurrence, and a switch records
  // an empty string each time. `from_env` selects the wording of error messages. `given` alone
  // counts for relations.
  struct Raw {
    const Arg* arg;
    std::vector<std::string> values;
    bool from_env = false;
    bool given = false;  // on the command line (not a default or the environment)
  };

  void scope_global() {
    scope_.clear();
    // The global options come first, so on a shared name `by_short` and `by_long` resolve to the
    // global one.
    for (const Arg& a : PROGRAM.global->args) scope_.push_back(&a);
    if (!cmd_)
      for (const Arg& a : PROGRAM.root_builtins) scope_.push_back(&a);
    else
      for (const Arg* a : args_of(*cmd_)) scope_.push_back(a);
  }

  // Finds or appends a record by arg pointer. A record is created only when a value is about to be
  // pushed, so `found` implies at least one value.
  Raw& raw(const Arg* a) {
    for (Raw& r : raws_)
      if (r.arg == a) return r;
    raws_.push_back({a, {}});
    return raws_.back();
  }
  const Raw* found(std::string_view id) const {
    for (const Raw& r : raws_)
      if (r.arg->id == id) return &r;
    return nullptr;
  }

  // Both lookups return the first match in scope order.
  const Arg* by_long(std::string_view name) const {
    for (const Arg* a : scope_)
      if (!a->long_name.empty() && a->long_name == name) return a;
    return nullptr;
  }
  const Arg* by_short(char c) const {
    for (const Arg* a : scope_)
      if (a->short_name == c) return a;
    return nullptr;
  }

  // Layout: the error line, optional extra lines, the usage for the command found so far, then a
  // pointer to `--help`.
  CliError error(std::string message, std::string extra = {}) const {
    Style st{env_.terminal.stderr_colour};
    std::string out = st.error("error:") + " " + message + "\n";
    if (!extra.empty()) out += extra;
    out += "\n" + st.heading("Usage:") + " " + st.literal(usage(cmd_)) + "\n\n";
    out += "For more information, try '" + st.literal("--help") + "'.\n";
    return CliError{out};
  }

  CliError unexpected(std::string_view word, std::string tip = {}) const {
    Style st{env_.terminal.stderr_colour};
    std::string extra;
    if (!tip.empty()) extra = "\n  " + st.tip("tip:") + " " + tip + "\n";
    // `utf8::shown` is applied to the word before it is printed in the message.
    return error(fmt::format("unexpected argument '{}' found", st.value(vemra_text::utf8::shown(word))), extra);
  }

  // The commands that take an option the current scope does not.
  std::string owners_tip(std::string_view word, bool is_long, char short_name) const {
    std::vector<std::string_view> owners;
    // Each command is named once, however many of its args match, because of the `break`. For
    // example, `--config` given before a command yields `'--config' is an option of fmt and lint;
    // write it after the command`.
    for (const Command& c : PROGRAM.commands)
      for (const Arg* a : args_of(c))
        if (!a->positional() && (is_long ? a->long_name == word : a->short_name == short_name)) {
          owners.push_back(c.name);
          break;
        }
    if (owners.empty()) return {};
    std::string list;
    for (size_t i = 0; i < owners.size(); ++i) {
      // Joins the names with commas and puts `and` before the last, as in `a, b and c`.
      if (i) list += i + 1 == owners.size() ? " and " : ", ";
      list += owners[i];
    }
    std::string shown = is_long ? fmt::format("--{}", word) : fmt::format("-{}", short_name);
    if (!cmd_) return fmt::format("'{}' is an option of {}; write it after the command", shown, list);
    return fmt::format("'{}' is an option of {}, not of {}", shown, list, cmd_->name);
  }

  // Records one occurrence; `attached` is the value written in the same word.
  std::optional<Parsed> take(const Arg* a, std::optional<std::string> attached, size_t& i, bool long_form);

  // The phases of `run`, in order; each but the last gives the result that
  // ends the run early (an error, a help page, a version line), or nothing.
  // Every word of the command line: the command, options and positionals.
  std::optional<Parsed> words();
  std::optional<Parsed> positional(const std::string& w);
  std::optional<Parsed> long_option(const std::string& w, size_t& i);
  std::optional<Parsed> short_options(const std::string& w, size_t& i);
  // The environment, then the defaults, for what the command line left out.
  void fill_in();
  // Every value converted to its kind, in the order of the table.
  std::optional<CliError> check_values() const;
  // The command's conflicts and requirements, and its required arguments.
  std::optional<CliError> check_relations() const;
  // The values bound to the command and the run's own options.
  Vemra bind() const;

  const std::vector<std::string>& args_;
  const Environment& env_;
  const Command* cmd_ = nullptr;
  std::vector<const Arg*> scope_;
  std::vector<Raw> raws_;
};

// A word starting with a digit after `-` is not option-like, so `-j -1` takes `-1` as a value,
// which the unsigned check then rejects. A lone `-` is not option-like either.
bool is_option_like(const std::string& w) { return w.size() > 1 && w[0] == '-' && !(w[1] >= '0' && w[1] <= '9'); }

std::optional<Parsed> Parser::take(const Arg* a, std::optional<std::string> attached, size_t& i, bool long_form) {
  Style st{env_.terminal.stderr_colour};
  // Help and version end the parse at once. Later words are never read, so `parse --help --bogus`
  // prints help rather than an error.
  if (a->kind == Kind::Help) return HelpPage{help(cmd_, long_form, env_.terminal)};
  if (a->kind == Kind::Version) return VersionLine{fmt::format("{} {}\n", PROGRAM.name, PROGRAM.version)};
  if (a->kind == Kind::Switch) {
    // A switch rejects a value written in the same word, such as `--quiet=x`.
    if (attached)
      return error(fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                               st.value(vemra_text::utf8::shown(*attached)), st.literal(display(*a))));
    Raw& r = raw(a);
    r.given = true;
    r.values.emplace_back();
    return std::nullopt;
  }
  std::string value;
  if (attached) {
    value = std::move(*attached);
  } else if (i + 1 < args_.size() && !is_option_like(args_[i + 1])) {
    value = args_[++i];
  } else {
    std::string extra;
    if (!a->values.empty()) extra = fmt::format("  [possible values: {}]\n", possible(a->values));
    return error(fmt::format("a value is required for '{}' but none was supplied", st.literal(display(*a))), extra);
  }
  Raw& r = raw(a);
  r.given = true;
  r.values.push_back(std::move(value));
  return std::nullopt;
}

Parsed Parser::run() {
  // Each phase can end the run. Ones that come later assume the earlier ones passed, for instance
  // that `cmd_` is set.
  if (std::optional<Parsed> early = words()) return std::move(*early);
  if (!cmd_) {
    std::string names;
    // Lists every command name, in table order, in the error.
    for (const Command& c : PROGRAM.commands) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return error(fmt::format("'{}' requires a subcommand but one was not provided", PROGRAM.name),
                 fmt::format("  [subcommands: {}]\n", names));
  }
  // Defaults and environment values are filled before checking, so they are validated like typed
  // ones, and errors name their variable.
  fill_in();
  if (std::optional<CliError> e = check_values()) return std::move(*e);
  if (std::optional<CliError> e = check_relations()) return std::move(*e);
  return bind();
}

std::optional<Parsed> Parser::words() {
  bool only_positional = false;
  for (size_t i = 0; i < args_.size(); ++i) {
    const std::string& w = args_[i];
    // Only the first `--` switches to positionals. Any later `--` is itself taken as a positional.
    if (!only_positional && w == "--") {
      only_positional = true;
      continue;
    }
    std::optional<Parsed> early;
    // A lone `-` and any word not starting with `-` are positional, which lets fmt take `-` for
    // stdin.
    if (only_positional || w.size() < 2 || w[0] != '-') early = positional(w);
    else if (w[1] == '-') early = long_option(w, i);
    else early = short_options(w, i);
    if (early) return early;
  }
  return std::nullopt;
}

// The command's name, then its positionals: the first whose prefix the word
// starts with, else the first without a prefix.
std::optional<Parsed> Parser::positional(const std::string& w) {
  if (!cmd_) {
    // The first positional word names the command. An unknown word ends the parse with an error.
    cmd_ = find_command(w);
    if (!cmd_) {
      Style st{env_.terminal.stderr_colour};
      return error(fmt::format("unrecognized subcommand '{}'", st.value(vemra_text::utf8::shown(w))));
    }
    // The scope widens to the command's own arguments only now, so options written earlier were
    // matched against the narrower scope.
    scope_global();
    return std::nullopt;
  }
  const Arg* target = nullptr;
  std::string value;
  // Prefixed positionals are tried first, and the first unprefixed one in scope takes the rest.
  for (const Arg* a : scope_)
    if (a->positional() && !a->prefix.empty() && w.starts_with(a->prefix)) {
      target = a;
      value = w.substr(a->prefix.size());
      break;
    }
  if (!target)
    for (const Arg* a : scope_)
      if (a->positional() && a->prefix.empty()) {
        target = a;
        value = w;
        break;
      }
  if (!target) return unexpected(w);
  Raw& r = raw(target);
  // A non-repeatable positional accepts one word. A second, such as a second shell name, is
  // rejected as unexpected.
  if (!target->repeatable && !r.values.empty()) return unexpected(w);
  r.given = true;
  r.values.push_back(std::move(value));
  return std::nullopt;
}

std::optional<Parsed> Parser::long_option(const std::string& w, size_t& i) {
  // `--jobs=4` gives the name `jobs` with `4` attached. `--jobs` has no value attached. `--jobs=`
  // attaches an empty value.
  size_t eq = w.find('=');
  std::string name = w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  std::optional<std::string> attached;
  if (eq != std::string::npos) attached = w.substr(eq + 1);
  const Arg* a = by_long(name);
  if (!a) return unexpected(fmt::format("--{}", name), owners_tip(name, true, 0));
  return take(a, std::move(attached), i, true);
}

// A cluster of short options; a value takes the rest of the word.
std::optional<Parsed> Parser::short_options(const std::string& w, size_t& i) {
  // Switches in a cluster are recorded one by one, as in `-qj4`: `q` first, then `j`.
  for (size_t j = 1; j < w.size(); ++j) {
    char c = w[j];
    const Arg* a = by_short(c);
    if (!a) return unexpected(fmt::format("-{}", c), owners_tip({}, false, c));
    if (a->takes_value()) {
      std::optional<std::string> attached;
      // A value-taking letter takes the rest of the word, skipping one `=`. `-j4` and `-j=4` both
      // give `4`. A trailing `-qj` leaves `j` to take the next word.
      if (j + 1 < w.size()) attached = w.substr(w[j + 1] == '=' ? j + 2 : j + 1);
      return take(a, std::move(attached), i, false);
    }
    if (auto r = take(a, std::nullopt, i, false)) return r;
  }
  return std::nullopt;
}

void Parser::fill_in() {
  // Only value-taking args in scope that got nothing on the command line are filled. Switches are
  // never filled.
  for (const Arg* a : scope_) {
    if (!a->takes_value() || found(a->id)) continue;
    if (!a->env.empty()) {
      std::string name(a->env);
      // A set variable that is not valid UTF-8 is ignored without a message, and the default
      // applies instead.
      if (auto v = env_.var(name.c_str()); v && vemra_text::utf8::valid(*v)) {
        Raw& r = raw(a);
        r.values.push_back(*v);
        r.from_env = true;
        continue;
      }
    }
    if (!a->default_value.empty()) raw(a).values.emplace_back(a->default_value);
  }
}

std::optional<CliError> Parser::check_values() const {
  Style st{env_.terminal.stderr_colour};
  // Checks go in scope order, then by occurrence, and stop at the first bad value.
  for (const Arg* a : scope_) {
    const Raw* r = nullptr;
    for (const Raw& x : raws_)
      if (x.arg == a) r = &x;
    if (!r) continue;
    for (const std::string& v : r->values) {
      std::string source = r->from_env ? fmt::format(" (from the environment variable {})", a->env) : "";
      auto bad = [&](std::string_view why, std::string extra = {}) {
        return error(fmt::format("invalid value '{}' for '{}'{}{}", st.value(vemra_text::utf8::shown(v)),
                                 st.literal(display(*a)), source, why),
                     std::move(extra));
      };
      switch (a->kind) {
        case Kind::Text:
          if (!vemra_text::utf8::valid(v)) return bad(": it is not valid UTF-8");
          // Each definition becomes a line of define directives.
          if (a->id == "define" || a->id == "plus-define") {
            for (const std::string& d : a->id == "define" ? std::vector<std::string>{v} : filelist::plus(v))
              if (auto why = sources::define_problem(d)) return bad(": " + *why);
          }
          break;
        case Kind::Unsigned: {
          std::string_view digits = v;
          // One leading `+` is allowed, so `+8` is 8. An empty value and a lone `+` both report
          // empty. `-1` fails the digit test.
          if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
          if (digits.empty()) return bad(": a number is required, and it is empty");
          if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return bad(": write an unsigned decimal number");
          uint64_t n = 0;
          auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
          // All digits but beyond `uint64_t`, as in 18446744073709551616, is reported as too
          // large.
          if (res.ec != std::errc{}) return bad(": the number is too large (at most 18446744073709551615)");
          break;
        }
        case Kind::Choice:
          // Names must match exactly, with no prefix or case folding.
          if (std::none_of(a->values.begin(), a->values.end(), [&](auto& p) { return p.name == v; }))
            return bad("", fmt::format("  [possible values: {}]\n", possible(a->values)));
          break;
        default: break;
      }
    }
  }
  return std::nullopt;
}

std::optional<CliError> Parser::check_relations() const {
  Style st{env_.terminal.stderr_colour};
  auto arg = [&](std::string_view id) {
    for (const Arg* x : scope_)
      if (x->id == id) return x;
    return static_cast<const Arg*>(nullptr);
  };
  // Relations are tested in table order and only the first broken one is reported.
  for (const Relation& rel : cmd_->relations) {
    const Raw* a = found(rel.a);
    const Raw* b = found(rel.b);
    if (rel.kind == RelationKind::Conflicts && a && a->given && b && b->given)
      return error(fmt::format("the argument '{}' cannot be used with '{}'", st.literal(display(*arg(rel.a))),
                               st.literal(display(*arg(rel.b)))));
    if (rel.kind == RelationKind::Requires && a && a->given && !(b && b->given))
      return error("the following required arguments were not provided:",
                   fmt::format("  {}\n", st.literal(display(*arg(rel.b)))));
  }
  // Required arguments are checked only after all relations pass.
  for (const Arg* a : scope_)
    if (a->required && !found(a->id))
      return error("the following required arguments were not provided:",
                   fmt::format("  {}\n", st.literal(display(*a))));
  return std::nullopt;
}

// Every recorded argument reaches `Matches`, including defaults and environment values.
Vemra Parser::bind() const {
  Matches m;
  for (const Raw& r : raws_) m.values.emplace_back(r.arg, r.values);
  Vemra v{RunArgs{}, cmd_->bind(m)};
  // Re-reads the jobs value that `check_values` accepted, dropping the same optional `+` first.
  // Since a default of "0" is always filled, jobs is always set.
  if (auto j = m.last("jobs")) {
    std::string_view d = *j;
    if (!d.empty() && d[0] == '+') d.remove_prefix(1);
    std::from_chars(d.data(), d.data() + d.size(), v.run.jobs);
  }
  v.run.quiet = m.flag("quiet");
  v.run.diagnostics = static_cast<DiagnosticFormat>(m.choice("diagnostics"));
  return v;
}

}  // namespace

// One parser per call. The result is a bound run, a help page, a version line or an error.
Parsed parse(const std::vector<std::string>& args, const Environment& env) { return Parser(args, env).run(); }

}  // namespace vemra::cli
