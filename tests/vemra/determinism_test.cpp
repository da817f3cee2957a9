// Every command prints the same bytes on both streams, and ends with the same
// status, on one thread and on two, three or eight workers. The tree is skewed the way
// real ones are: a huge file first and another last, small ones between,
// some failing, some with diagnostics, some sharing a header. The commands
// that read a whole design stop once a file fails, so they also run on the
// files that can all be read, to reach the passes after the per-file one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

// A module per line, `lines` of them: about 60 bytes a line.
std::string huge(const std::string& name, int lines) {
  std::string s = "`include \"defs.svh\"\n";
  for (int i = 0; i < lines; ++i)
    s += fmt::format("module {0}_{1}; wire [`W-1:0] w{1} = {1}; `CHECK(w{1}) endmodule\n", name, i);
  return s;
}

// The small files, by what they exercise; repeated with a number in between.
const std::vector<std::string> SMALL = {
    "module plain; endmodule\n",
    "`include \"defs.svh\"\nmodule uses; wire [`W-1:0] x; `CHECK(x) endmodule\n",
    "module broken (; endmodule\n",             // parse diagnostics
    "`UNDEFINED_MACRO\nmodule m; endmodule\n",  // preprocessor error
    "module unlexable; \x01 endmodule\n",       // lex error
    "module no_newline; endmodule",             // output without a final newline
    "",                                         // empty
    "\xff\xfe not text\n",                      // cannot be read as UTF-8 (index 7)
    "`ifdef NEVER\nmodule hidden; endmodule\n`else\nmodule shown; endmodule\n`endif\n",
    "module  ugly(input a,output b);assign b=a;endmodule\n",  // for the formatter
    "`include \"missing.svh\"\n",                             // include not found
    "module inst; sub u (.a(1)); endmodule\nmodule sub (input a); endmodule\n",
};

struct Tree : vemra_test::Folder {
  std::vector<std::string> files;
  Tree() : Folder("vemra-determinism") {
    write("include/defs.svh",
          "`ifndef DEFS\n`define DEFS\n`define W 8\n`define CHECK(s) initial assert (s == s);\n`endif\n");
    add("huge_first.sv", huge("first", 1500));
    for (int round = 0; round < 3; ++round)
      for (size_t i = 0; i < SMALL.size(); ++i) add(fmt::format("small_{}_{}.sv", round, i), SMALL[i]);
    files.insert(files.begin() + 7, "does_not_exist.sv");
    add("huge_last.sv", huge("last", 1000));
    std::ofstream(dir / "all.f") << fmt::format("{}\n", fmt::join(files, "\n"));
    std::vector<std::string> readable;
    for (const std::string& f : files)
      if (f != "does_not_exist.sv" && !f.ends_with("_7.sv")) readable.push_back(f);
    std::ofstream(dir / "readable.f") << fmt::format("{}\n", fmt::join(readable, "\n"));
  }
  void add(const std::string& name, const std::string& text) {
    write(name, text);
    files.push_back(name);
  }
};

const Tree& tree() {
  static Tree t;
  return t;
}

// What `parse` measures: the last line of its statistics.
std::string without_timings(std::string out) {
  size_t line = out.rfind("\nload ");
  if (line != std::string::npos && out.find('\n', line + 1) == out.size() - 1) out.resize(line + 1);
  return out;
}

struct Command {
  std::string name;
  std::vector<std::string> args;  // after `vemra -j N`; the filelist follows
  std::string filelist = "all.f";
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

const std::vector<Command> COMMANDS = {
    {"lex", {"lex"}},
    {"lex_quiet", {"-q", "lex"}},
    {"lex_no_trivia", {"lex", "--no-trivia"}},
    {"preprocess_text", {"preprocess", "-I", "include"}},
    {"preprocess_tokens", {"preprocess", "--emit", "tokens", "-I", "include"}},
    {"preprocess_origins", {"preprocess", "--emit", "origins", "-I", "include"}},
    {"preprocess_directives", {"preprocess", "--emit", "directives"}},
    {"preprocess_table", {"preprocess", "--emit", "table", "-I", "include", "-D", "X=1"}},
    {"preprocess_quiet", {"-q", "preprocess", "-I", "include"}},
    {"parse", {"parse"}},
    {"parse_quiet", {"-q", "parse"}},
    {"parse_expand", {"parse", "--expand", "-I", "include"}},
    {"fmt", {"fmt"}},
    {"fmt_check", {"fmt", "--check"}},
    {"fmt_diff", {"fmt", "--diff"}},
    {"lint", {"lint"}},
    {"lint_syntax_only",
     {"lint", "-A", "multiple-drivers", "-A", "undriven-signal", "-A", "unused-import", "-A", "unused-parameter", "-A",
      "unused-signal"}},
    {"lint_design", {"lint"}, "readable.f"},
    {"check", {"check", "-I", "include"}},
    {"check_design", {"check", "-I", "include"}, "readable.f"},
    {"files", {"files", "-I", "include"}},
    {"files_order", {"files", "--order", "-I", "include"}, "readable.f"},
    {"files_tops", {"files", "--emit", "tops", "-I", "include"}, "readable.f"},
    {"files_top", {"files", "--top", "inst", "-I", "include"}, "readable.f"},
    {"files_top_failing", {"files", "--top", "inst", "-I", "include"}},
    {"pickle", {"pickle", "-I", "include"}},
    {"pickle_expand", {"pickle", "--order", "--expand", "-I", "include"}, "readable.f"},
    {"pickle_top", {"pickle", "--top", "inst", "-I", "include"}, "readable.f"},
};

class Determinism : public testing::TestWithParam<Command> {};

TEST_P(Determinism, OneThreadAndAnyNumberOfWorkersAgree) {
  const Command& c = GetParam();
  auto ran = [&](const char* jobs) {
    std::vector<std::string> argv = {VEMRA_EXE, "-j", jobs};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-f", c.filelist});
    return vemra_test::run(tree().dir, argv, {"PATH=/usr/bin:/bin"});
  };
  vemra_test::Ran one = ran("1");
  // The run reached the files (and the huge last one) rather than stopping
  // at the command line.
  EXPECT_NE(one.status, 2) << one.err;
  for (const char* jobs : {"2", "3", "8"}) {
    vemra_test::Ran many = ran(jobs);
    EXPECT_EQ(without_timings(many.out), without_timings(one.out)) << "-j " << jobs;
    EXPECT_EQ(many.err, one.err) << "-j " << jobs;
    EXPECT_EQ(many.status, one.status) << "-j " << jobs;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, Determinism, testing::ValuesIn(COMMANDS),
                         [](const testing::TestParamInfo<Command>& i) { return i.param.name; });

// Under an address-space limit that leaves room for only a few workers,
// the run goes on with those (or with the main thread alone), says so in
// one line, and prints what one thread prints; a run on one job starts no
// worker in any pass, the design pass included. Sanitizers reserve far more
// address space than the limit allows, so the case is left to the plain
// build.
TEST(Threads, ShortOfRoom) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves a sanitized process no room";
#else
  struct Row {
    const char* jobs;
    std::string args;
  } rows[] = {
      {"40", "lex -f all.f"},
      {"40", "check -I include -f readable.f"},
      {"1", "check -I include -f readable.f"},
      {"1", "lint -f readable.f"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(fmt::format("-j {} {}", r.jobs, r.args));
    auto ran = [&](const std::string& limit, const char* jobs) {
      return vemra_test::run(tree().dir,
                             {"/bin/bash", "-c", fmt::format("{}exec {} -j {} {}", limit, VEMRA_EXE, jobs, r.args)},
                             {"PATH=/usr/bin:/bin"});
    };
    const vemra_test::Ran one = ran("", "1");
    const vemra_test::Ran limited = ran("ulimit -v 300000 && ", r.jobs);
    EXPECT_EQ(limited.out, one.out);
    EXPECT_EQ(limited.status, one.status);
    ASSERT_TRUE(limited.err.ends_with(one.err)) << limited.err;
    const std::string warning = limited.err.substr(0, limited.err.size() - one.err.size());
    if (std::string_view(r.jobs) == "1") {
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_TRUE(warning.starts_with("vemra: ") &&
                  warning.find(" worker thread(s) could start (") != std::string::npos &&
                  warning.find('\n') == warning.size() - 1)
          << warning;
    }
  }
#endif
}

}  // namespace
