// The command line: one table of argument lists and what they parse to.
#include "vemra/cli.hpp"

#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "vemra/complete.hpp"

namespace {

using namespace vemra;

// Merges the lambdas below into one callable that carries all their call operators, so std::visit
// can pick one by alternative type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Deduction guide so Overloaded{...} needs no template arguments.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Vectors print in fmt's range style, e.g. ["a.sv"], which the expected strings spell out.
std::string show(const cli::Sources& s) {
  return fmt::format("files={} f={} F={}", s.files, s.filelists, s.filelists_relative);
}
std::string show(const cli::BuildArgs& b) {
  return fmt::format("I={} D={} +incdir={} +define={}", b.incdir, b.define, b.plus_incdir, b.plus_define);
}
// An absent optional shows as "-", as in config=- and suffix=- in the table.
std::string show(const std::optional<std::string>& o) { return o ? *o : "-"; }

// A compact text of everything parsed, so each case is one line.
std::string show(const cli::Vemra& v) {
  // The table expects jobs=0 when neither -j nor VEMRA_JOBS gives a value.
  std::string run = fmt::format("jobs={} quiet={} diag={}", v.run.jobs, v.run.quiet,
                                v.run.diagnostics == cli::DiagnosticFormat::Short ? "short" : "pretty");
  // Each alternative of v.command needs a lambda here, or the visit does not compile.
  std::string cmd = std::visit(
      Overloaded{
          [](const cmd::lex::Lex& c) { return fmt::format("lex {} no_trivia={}", show(c.sources), c.no_trivia); },
          [](const cmd::preprocess::Preprocess& c) {
            // Enums print as numbers: --emit tokens --emit table gives emit=4, so the last --emit
            // wins.
            return fmt::format("preprocess {} {} emit={}", show(c.sources), show(c.build), static_cast<int>(c.emit));
          },
          [](const cmd::parse::Parse& c) {
            return fmt::format("parse {} {} expand={}", show(c.sources), show(c.build), c.expand);
          },
          [](const cmd::fmt::Fmt& c) {
            return fmt::format("fmt {} check={} diff={} write={} config={}", show(c.sources), c.check, c.diff, c.write,
                               show(c.config));
          },
          [](const cmd::lint::Lint& c) {
            // Lint's A, W and D level lists are separate from the build defines: in lint, -D means
            // deny and --define adds a macro.
            return fmt::format("lint {} A={} W={} D={} config={} list={} {}", show(c.sources), c.levels.allow,
                               c.levels.warn, c.levels.deny, show(c.config), c.list, show(c.build));
          },
          [](const cmd::check::Check& c) { return fmt::format("check {} {}", show(c.sources), show(c.build)); },
          [](const cmd::files::Files& c) {
            // In the table, --emit tops shows as emit=3.
            return fmt::format("files {} {} top={} order={} emit={} why={}", show(c.sources), show(c.build), c.top,
                               c.order, static_cast<int>(c.emit), show(c.why));
          },
          [](const cmd::pickle::Pickle& c) {
            // In the table, pickle succeeds with --expand and --prefix, but reports a missing
            // required argument when given only --suffix or only --exclude-rename.
            return fmt::format("pickle {} {} top={} order={} expand={} prefix={} suffix={} exclude={}", show(c.sources),
                               show(c.build), c.top, c.order, c.expand, show(c.prefix), show(c.suffix),
                               c.exclude_rename);
          },
          [](const cmd::completion::Completion& c) {
            // completion zsh shows as shell=1.
            return fmt::format("completion shell={}", static_cast<int>(c.shell));
          },
      },
      v.command);
  return run + " | " + cmd;
}

// "help", "version", the first line of an error, or the parsed values.
std::string parse(std::vector<std::string> args, std::map<std::string, std::string> vars = {}) {
  cli::Environment env;
  // The lambda holds its own copy of vars, and a name missing from the map reads as unset. The
  // table tells unset apart from set but empty: VEMRA_JOBS="" is an error.
  env.var = [vars](const char* n) -> std::optional<std::string> {
    auto it = vars.find(n);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  cli::Parsed p = cli::parse(args, env);
  if (std::holds_alternative<cli::HelpPage>(p)) return "help";
  // The version line is returned whole, trailing newline included.
  if (auto* v = std::get_if<cli::VersionLine>(&p)) return v->text;
  if (auto* e = std::get_if<cli::CliError>(&p)) return e->text.substr(0, e->text.find('\n'));
  // Anything that is not help, version or an error must be a Vemra, or std::get throws and fails
  // the test.
  return show(std::get<cli::Vemra>(p));
}

// An empty env map means no variables are set at all.
struct Case {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::string want;
};

// How show prints empty sources and empty build arguments, shared by many expected strings.
const std::string NO_SOURCES = "files=[] f=[] F=[]";
const std::string NO_BUILD = "I=[] D=[] +incdir=[] +define=[]";

// Global options may come before or after the subcommand, short flags combine as in -qj4, and a
// value may be a separate word or joined with '='.
TEST(Cli, Table) {
  // The command line outranks the environment: -j 1 beats VEMRA_JOBS=3, and --diagnostics short
  // hides an invalid VEMRA_DIAGNOSTICS=Short that is an error on its own. Repeated options keep
  // the last value, yet -j x -j 4 still fails on x. A leading '+' is accepted in +8, while a lone
  // '+' counts as empty. After '--' every word is a file. The text after +incdir+ or +define+ is
  // taken whole, '+' included, so +incdir+inc+lib gives inc+lib; lex, which takes no build
  // options, keeps such words as file names.
  const Case cases[] = {
      {{"-q", "lex"}, {}, "jobs=0 quiet=true diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex", "-q"}, {}, "jobs=0 quiet=true diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"-j", "4", "lex"}, {}, "jobs=4 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex", "--jobs", "4"}, {}, "jobs=4 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex", "--jobs=4"}, {}, "jobs=4 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex", "-qj4", "--no-trivia"}, {}, "jobs=4 quiet=true diag=pretty | lex " + NO_SOURCES + " no_trivia=true"},
      {{"-j", "+8", "lex"}, {}, "jobs=8 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"-j", "1", "lex"},
       {{"VEMRA_JOBS", "3"}},
       "jobs=1 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex"}, {{"VEMRA_JOBS", "3"}}, "jobs=3 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex"}, {{"VEMRA_JOBS", "\xff"}}, "jobs=0 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex"},
       {{"VEMRA_DIAGNOSTICS", "short"}},
       "jobs=0 quiet=false diag=short | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex", "--diagnostics", "short"},
       {{"VEMRA_DIAGNOSTICS", "Short"}},
       "jobs=0 quiet=false diag=short | lex " + NO_SOURCES + " no_trivia=false"},
      {{"-j", "2", "-j", "5", "lex"}, {}, "jobs=5 quiet=false diag=pretty | lex " + NO_SOURCES + " no_trivia=false"},
      {{"lex", "+incdir+inc+lib", "a.sv", "-f", "x.f", "-F", "y.f", "-f", "z.f"},
       {},
       "jobs=0 quiet=false diag=pretty | lex files=[\"+incdir+inc+lib\", \"a.sv\"] f=[\"x.f\", \"z.f\"] F=[\"y.f\"] "
       "no_trivia=false"},
      {{"parse", "+incdir+inc+lib", "a.sv", "+define+A=1+B", "+incdir+"},
       {},
       "jobs=0 quiet=false diag=pretty | parse files=[\"a.sv\"] f=[] F=[] I=[] D=[] +incdir=[\"inc+lib\", \"\"] "
       "+define=[\"A=1+B\"] expand=false"},
      {{"pp", "-D", "X", "a.sv", "-DY=2", "--define=Z", "-I", "inc"},
       {},
       "jobs=0 quiet=false diag=pretty | preprocess files=[\"a.sv\"] f=[] F=[] I=[\"inc\"] D=[\"X\", \"Y=2\", \"Z\"] "
       "+incdir=[] +define=[] emit=0"},
      {{"preprocess", "--emit", "tokens", "--emit", "table"},
       {},
       "jobs=0 quiet=false diag=pretty | preprocess " + NO_SOURCES + " " + NO_BUILD + " emit=4"},
      {{"lint", "-D", "unused-signal", "--define", "X", "-A", "correctness", "-W", "w", "--list", "--config", "v.toml"},
       {},
       "jobs=0 quiet=false diag=pretty | lint " + NO_SOURCES +
           " A=[\"correctness\"] W=[\"w\"] D=[\"unused-signal\"] config=v.toml list=true I=[] D=[\"X\"] +incdir=[] "
           "+define=[]"},
      {{"fmt", "-", "--check"},
       {},
       "jobs=0 quiet=false diag=pretty | fmt files=[\"-\"] f=[] F=[] check=true diff=false write=false config=-"},
      {{"files", "--top", "a", "--top", "b", "--why", "x.sv", "--order", "--emit", "tops"},
       {},
       "jobs=0 quiet=false diag=pretty | files " + NO_SOURCES + " " + NO_BUILD +
           " top=[\"a\", \"b\"] order=true emit=3 why=x.sv"},
      {{"pickle", "--expand", "--prefix", "p_", "--exclude-rename", "top"},
       {},
       "jobs=0 quiet=false diag=pretty | pickle " + NO_SOURCES + " " + NO_BUILD +
           " top=[] order=false expand=true prefix=p_ suffix=- exclude=[\"top\"]"},
      {{"completion", "zsh"}, {}, "jobs=0 quiet=false diag=pretty | completion shell=1"},
      {{"lex", "--", "-q", "--x"},
       {},
       "jobs=0 quiet=false diag=pretty | lex files=[\"-q\", \"--x\"] f=[] F=[] no_trivia=false"},
      // Help and version.
      {{"--version"}, {}, "vemra 0.3.0\n"},
      {{"lex", "e.sv", "--help"}, {}, "help"},
      {{"-h", "bogus"}, {}, "help"},
      {{"--help"}, {{"VEMRA_JOBS", "abc"}}, "help"},
      // Errors.
      {{}, {}, "error: 'vemra' requires a subcommand but one was not provided"},
      {{"-q"}, {}, "error: 'vemra' requires a subcommand but one was not provided"},
      {{"lex", "-V"}, {}, "error: unexpected argument '-V' found"},
      {{"-j", "-1", "lex"}, {}, "error: invalid value '-1' for '--jobs <JOBS>': write an unsigned decimal number"},
      {{"-j", "", "lex"}, {}, "error: invalid value '' for '--jobs <JOBS>': a number is required, and it is empty"},
      {{"-j", "+", "lex"}, {}, "error: invalid value '+' for '--jobs <JOBS>': a number is required, and it is empty"},
      {{"-j", "x", "-j", "4", "lex"},
       {},
       "error: invalid value 'x' for '--jobs <JOBS>': write an unsigned decimal number"},
      {{"lex", "-j"}, {}, "error: a value is required for '--jobs <JOBS>' but none was supplied"},
      {{"lex", "-f", "--no-trivia"},
       {},
       "error: a value is required for '--filelist <FILELIST>' but none was supplied"},
      {{"lex"},
       {{"VEMRA_DIAGNOSTICS", "Short"}},
       "error: invalid value 'Short' for '--diagnostics <FORMAT>' (from the environment variable VEMRA_DIAGNOSTICS)"},
      {{"lex"},
       {{"VEMRA_JOBS", ""}},
       "error: invalid value '' for '--jobs <JOBS>' (from the environment variable VEMRA_JOBS): a number is "
       "required, and it is empty"},
      {{"--config", "x", "lint"}, {}, "error: unexpected argument '--config' found"},
      {{"lex", "--emit", "text"}, {}, "error: unexpected argument '--emit' found"},
      {{"lex", "-I", "inc"}, {}, "error: unexpected argument '-I' found"},
      {{"lint", "-X"}, {}, "error: unexpected argument '-X' found"},
      {{"completion", "bash", "zsh"}, {}, "error: unexpected argument 'zsh' found"},
      {{"completion"}, {}, "error: the following required arguments were not provided:"},
      {{"completion", "tcsh"}, {}, "error: invalid value 'tcsh' for '<SHELL>'"},
      {{"fmt", "--diff", "--check"}, {}, "error: the argument '--diff' cannot be used with '--check'"},
      {{"fmt", "--write", "--diff"}, {}, "error: the argument '--diff' cannot be used with '--write'"},
      {{"fmt", "--write", "--check"}, {}, "error: the argument '--write' cannot be used with '--check'"},
      {{"files", "--why", "x.sv"}, {}, "error: the following required arguments were not provided:"},
      {{"pickle", "--suffix", "x"}, {}, "error: the following required arguments were not provided:"},
      {{"pickle", "--exclude-rename", "x"}, {}, "error: the following required arguments were not provided:"},
      {{"pp", "-D", "\xff"}, {}, "error: invalid value '\xEF\xBF\xBD' for '--define <DEFINE>': it is not valid UTF-8"},
      {{"pp", "+define+\xff"},
       {},
       "error: invalid value '\xEF\xBF\xBD' for '[+define+NAME[=VALUE]+...]...': it is not valid UTF-8"},
      {{"pp", "-D", "1A=2"}, {}, "error: invalid value '1A=2' for '--define <DEFINE>': `1A` is not a macro name"},
      {{"pp", "+define+A+=1"},
       {},
       "error: invalid value 'A+=1' for '[+define+NAME[=VALUE]+...]...': the macro name is empty"},
      {{"lint", "--define", "A=1\r`define B"},
       {},
       "error: invalid value 'A=1\\r`define B' for '--define <DEFINE>': a macro's value cannot hold a line break"},
      {{"nope"}, {}, "error: unrecognized subcommand 'nope'"},
  };
  // On a mismatch the argument list is printed so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(parse(c.args, c.env), c.want) << fmt::format("{}", c.args);
}

// Paths are bytes, taken whatever they hold.
TEST(Cli, PathsAreBytes) {
  cli::Environment env;
  // Every variable reads as unset.
  env.var = [](const char*) { return std::optional<std::string>(); };
  // Invalid UTF-8 is accepted in file and filelist names, unlike -D values, which the table
  // rejects.
  cli::Parsed p = cli::parse({"lex", "a\xff.sv", "-f", "\xfe"}, env);
  ASSERT_TRUE(std::holds_alternative<cli::Vemra>(p));
  const auto& lex = std::get<cmd::lex::Lex>(std::get<cli::Vemra>(p).command);
  EXPECT_EQ(lex.sources.files, std::vector<std::string>{"a\xff.sv"});
  EXPECT_EQ(lex.sources.filelists, std::vector<std::string>{"\xfe"});
}

// Every option of every command is reachable by its long form and appears
// in its help page; ids are unique within a command with the globals.
TEST(Cli, TableIsConsistent) {
  using namespace cli::table;
  cli::Terminal t;
  for (const Command& c : PROGRAM.commands) {
    // Starting from args_of(c), the globals are appended so that clashes between a command's
    // arguments and the global ones are caught too.
    std::vector<const Arg*> all = args_of(c);
    for (const Arg& g : PROGRAM.global->args) all.push_back(&g);
    std::string page = cli::help(&c, false, t);
    // Each pair is compared once, with j running past i.
    for (size_t i = 0; i < all.size(); ++i) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        EXPECT_NE(all[i]->id, all[j]->id) << c.name;
        // Short and long names are compared only when present, so arguments without one do not
        // clash over it.
        if (all[i]->short_name) {
          EXPECT_NE(all[i]->short_name, all[j]->short_name) << c.name;
        }
        if (!all[i]->long_name.empty()) {
          EXPECT_NE(all[i]->long_name, all[j]->long_name) << c.name;
        }
      }
      if (!all[i]->long_name.empty()) {
        // The command's help page must mention every long name, global ones included.
        EXPECT_NE(page.find(fmt::format("--{}", all[i]->long_name)), std::string::npos) << c.name;
      }
    }
  }
}

// Prefixes are matched: --emit t offers text, tokens and table, and --emit=d keeps --emit= in its
// candidate. Both -f and a free position after -j 2 ask for a file with :file, while a completed
// shell or a lint -D value offers nothing.
TEST(Complete, Candidates) {
  // Each row holds the words typed so far, the last one being completed, and the expected output:
  // one candidate per line, with a tab and a description where one exists.
  struct Row {
    std::vector<std::string> words;
    std::string want;
  } rows[] = {
      {{}, ""},  // filled below: every command
      {{"comp"}, "completion\tGenerate shell completion scripts.\n"},
      {{"pp", "--emit", "t"},
       "text\tExpanded source code with macros replaced and `include` directives resolved\n"
       "tokens\tExpanded token stream\ntable\tMacro definitions table resulting from preprocessing\n"},
      {{"pp", "--emit=d"}, "--emit=directives\tDirectives and macro calls found in raw source without expansion\n"},
      {{"files", "--emit", ""},
       "filelist\tInclude directories, definitions and files, as a filelist\nfiles\tThe files alone\n"
       "incdirs\tThe include directories alone\n"
       "tops\tThe modules and programs no file references, which could be tops\n"},
      {{"--diag"}, "--diagnostics\tHow to write diagnostics\n"},
      {{"lex", "-f", ""}, ":file\n"},
      {{"lex", "-j", "2", ""}, ":file\n"},
      {{"completion", ""}, "bash\nzsh\nfish\n"},
      {{"completion", "bash", ""}, ""},
      {{"lint", "-D", ""}, ""},
      {{"lint", "--defi"}, "--define\tDefine preprocessor macro as NAME or NAME=VALUE (can be repeated)\n"},
  };
  // The empty first row only holds a place; that case is checked by count below.
  for (const Row& r : rows) {
    if (r.words.empty()) continue;
    EXPECT_EQ(complete::candidates(r.words), r.want) << fmt::format("{}", r.words);
  }
  // A single empty word lists the command names, one per line.
  std::string all = complete::candidates({""});
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 10);  // nine commands and the alias
}

}  // namespace
