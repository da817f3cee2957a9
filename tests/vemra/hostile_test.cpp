// Hostile and unusual input, end to end: each case is the smallest input
// that showed a fault, run through the built `vemra`. Cases about cost bound
// the memory a run takes, and compare the processor time of a run against
// that of the same run over a tenth of its input: neither depends on how
// busy the machine is, and both stay far below what the fault cost.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

using vemra_test::Folder;
using vemra_test::Ran;

// Only a run that would never end reaches it: it fails instead of hanging.
constexpr unsigned CPU_LIMIT = 300;

// Runs `vemra` with `args` in `dir`, its output thrown away unless asked
// for, and checks its peak memory.
Ran run(const Folder& dir, const std::vector<std::string>& args, long peak_mb = 1000) {
  std::vector<std::string> argv = {VEMRA_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  Ran r = vemra_test::run(dir.dir, argv, {"PATH=/usr/bin:/bin"}, CPU_LIMIT);
  EXPECT_LT(r.peak_kb / 1024, peak_mb) << "peaked at " << r.peak_kb / 1024 << " MB";
  return r;
}

// Work that grows linearly with the input: `args` over `file` (ten times the
// size of `tenth`) takes at most 25 times the processor time it takes over
// `tenth`, where work quadratic in the size takes some hundred times. Both
// are measured here, one after the other, so a busy machine slows both;
// processor time leaves out the waiting for a processor. The run over the
// whole file is returned.
Ran linear(const Folder& dir, std::vector<std::string> args, const std::string& tenth, const std::string& file) {
  args.push_back(tenth);
  const Ran small = run(dir, args);
  args.back() = file;
  Ran whole = run(dir, args);
  // Below some hundredths of a second the clock's tick is most of it.
  EXPECT_LT(whole.cpu_seconds, 25 * std::max(small.cpu_seconds, 0.05))
      << "a tenth of the input took " << small.cpu_seconds << " s, all of it " << whole.cpu_seconds << " s";
  return whole;
}

TEST(Hostile, ManyDiagnosticsOnOneLineCostLinearTime) {
  // 100,000 findings on one 300 KB line: columns counted from the line's
  // start for each took quadratic time (seconds).
  Folder dir("vemra-hostile");
  auto line = [](int findings) {
    std::string line;
    for (int i = 0; i < findings; ++i) line += "`U ";
    return line + "\n";
  };
  dir.write("many.sv", line(100000));
  dir.write("tenth.sv", line(10000));
  for (const char* form : {"short", "pretty"}) {
    SCOPED_TRACE(form);
    Ran r = linear(dir, {"-q", "--diagnostics", form, "pp"}, "tenth.sv", "many.sv");
    EXPECT_EQ(r.status, 1);
    if (std::string_view(form) == "short") {
      EXPECT_NE(r.err.find("many.sv:1:299998: error[undefined-macro]"), std::string::npos);
    }
  }
}

TEST(Hostile, AFindingOnAHugeLineShowsAWindowOfIt) {
  // One finding in the middle of a 1 MB line echoed the whole line in the
  // report's rows: 5 MB on standard error.
  Folder dir("vemra-hostile");
  dir.write("wide.sv", std::string(500000, ' ') + "`U" + std::string(500000, ' ') + "\n");
  Ran r = run(dir, {"-q", "pp", "wide.sv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(r.err.size(), 2000u);
  EXPECT_NE(r.err.find("wide.sv:1:500001"), std::string::npos) << r.err;
}

TEST(Hostile, ControlBytesInTheSourceReachNoTerminal) {
  // A stray escape sequence and a NUL were written raw into the messages
  // that quote them.
  Folder dir("vemra-hostile");
  dir.write("esc.sv", std::string("wire a;\x1b[2J\n`U\x1b[31m\nwire b;") + '\0' + "\n");
  for (const char* form : {"short", "pretty"}) {
    SCOPED_TRACE(form);
    Ran r = run(dir, {"-q", "--diagnostics", form, "pp", "esc.sv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\0'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("`\\u{1b}` is not a SystemVerilog token"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("`\\0` is not a SystemVerilog token"), std::string::npos) << r.err;
  }
}

// Whether the text holds a byte that can drive a terminal: a C0 control
// other than the line break, DEL, or a C1 control in its UTF-8 form.
bool holds_control(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

TEST(Hostile, NamesAndPathsReachNoTerminalRaw) {
  // Diagnostics escaped the names and paths they quote, but warnings, error
  // lines, headers and lists wrote them raw: an escaped identifier holding
  // an escape sequence retitled the terminal through `vemra files`. The
  // control bytes stand in file names, identifiers, a filelist, the
  // configuration and the command line.
  const std::string seq = "\x1b]0;owned\x07";
  const std::string shown = "\\u{1b}]0;owned\\u{7}";
  Folder dir("vemra-hostile");
  dir.write("a.sv", "module \\top" + seq + " ;\n  \\sub" + seq + " u();\n  \\gone" + seq +
                        " g();\nendmodule\nmodule \\top" + seq + " ; endmodule\n");
  dir.write("b" + seq + ".sv", "module \\sub" + seq + " ; endmodule\n");
  dir.write("p" + seq + ".sv", "module   p;endmodule\n");
  dir.write("i.sv", "`include \"s" + seq + ".svh\"\n");
  dir.write("o" + seq + ".sv", "`define F(x) x\n`F(1)\n");
  dir.write("m.sv", "`define \\M" + seq + " 1\n`define F(x) x\n`ifdef \\M" + seq + "\n`endif\n`F(`\\M" + seq + " )\n");
  dir.write("s" + seq + ".svh", "`include \"s" + seq + ".svh\"\n");
  dir.write("bad.f", "-x" + seq + "\n");
  dir.write("n" + seq + ".f", "// nothing\n");
  dir.write("rule.toml", "[lint]\nallow = [\"x\\u001b]0;owned\\u0007\"]\n");
  dir.write("glob.toml", "[lint.paths.\"{\\u001b]0;owned\\u0007\"]\nallow = []\n");
  dir.write("key.toml", "[lint]\n\"k\\u001b]0;owned\\u0007\" = 1\n");
  dir.write("raw.toml", "[lint]\nk" + seq + " = 1\n");
  struct Row {
    std::vector<std::string> args;
    bool source_out;  // standard output carries source text, written as it is
  } rows[] = {
      {{"files", "a.sv", "b" + seq + ".sv"}, false},
      {{"files", "--emit", "tops", "a.sv", "b" + seq + ".sv"}, false},
      {{"files", "--top", "top" + seq, "--why", "b" + seq + ".sv", "a.sv", "b" + seq + ".sv"}, false},
      {{"files", "--top", "none" + seq, "a.sv"}, false},
      {{"files", "-I", "inc" + seq, "+define+D=" + seq, "a.sv"}, false},
      {{"pickle", "i.sv"}, true},
      {{"pickle", "--expand", "--prefix", "p_", "a.sv", "b" + seq + ".sv"}, true},
      {{"fmt", "--check", "p" + seq + ".sv"}, false},
      {{"fmt", "--diff", "p" + seq + ".sv"}, false},
      {{"fmt", "p" + seq + ".sv", "a.sv"}, true},
      {{"lex", "p" + seq + ".sv", "a.sv"}, false},
      {{"pp", "--emit", "directives", "m.sv"}, false},
      {{"pp", "--emit", "table", "m.sv"}, false},
      {{"pp", "--emit", "origins", "o" + seq + ".sv"}, false},
      {{"lint", "missing" + seq + ".sv"}, false},
      {{"lint", "-A", "x" + seq, "a.sv"}, false},
      {{"lint", "--config", "rule.toml", "a.sv"}, false},
      {{"lint", "--config", "glob.toml", "a.sv"}, false},
      {{"lint", "--config", "key.toml", "a.sv"}, false},
      {{"lint", "--config", "raw.toml", "a.sv"}, false},
      {{"lint", "-f", "bad.f"}, false},
      {{"lint", "-f", "n" + seq + ".f", "a.sv"}, false},
      {{"lex", "+define+X" + seq}, false},
      {{"lint", "--x" + seq}, false},
      {{"x" + seq}, false},
  };
  for (const Row& row : rows) {
    std::string traced;
    for (const std::string& a : row.args) traced += " " + a;
    for (size_t at; (at = traced.find(seq)) != std::string::npos;) traced.replace(at, seq.size(), "<seq>");
    SCOPED_TRACE(traced);
    Ran r = run(dir, row.args);
    EXPECT_FALSE(holds_control(r.err)) << r.err;
    if (!row.source_out) {
      EXPECT_FALSE(holds_control(r.out)) << r.out;
    }
    // The name was written, escaped.
    EXPECT_NE((r.out + r.err).find(shown), std::string::npos) << r.out << r.err;
  }
}

TEST(Hostile, OneTerminalPolicyForEveryWriter) {
  // NO_COLOR turned off the colours of error lines but not of framed
  // diagnostics; CLICOLOR_FORCE likewise reached the former only. On a
  // terminal (made with `script`), the diagnostics are framed with box
  // drawing whatever the colours.
  Folder dir("vemra-hostile");
  dir.write("u.sv", "`U\n");
  struct Row {
    std::string script;
    bool escapes, boxes;
  } rows[] = {
      {"NO_COLOR=1 script -qec \"$VEMRA pp u.sv\" /dev/null", false, true},
      {"script -qec \"$VEMRA pp u.sv\" /dev/null", true, true},
      {"CLICOLOR_FORCE=1 $VEMRA pp u.sv 2>&1", true, false},
      {"NO_COLOR=1 CLICOLOR_FORCE=1 $VEMRA pp u.sv 2>&1", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    Ran r = vemra_test::run(dir.dir, {"/bin/bash", "-c", row.script},
                            {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE, "TERM=xterm"});
    EXPECT_NE(r.out.find("`U is not defined"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b') != std::string::npos, row.escapes) << r.out;
    EXPECT_EQ(r.out.find("\u256d") != std::string::npos, row.boxes) << r.out;
  }
}

TEST(Hostile, OutputThatCannotBeWrittenFailsEveryRequest) {
  // Help, version, completion scripts and the hidden requests ended with
  // status 0 when standard output was full; a closed pipe still ends quietly
  // with 0.
  Folder dir("vemra-hostile");
  for (const char* request :
       {"--help", "--version", "completion bash", "__complete vemra ''", "__describe", "lex --help"}) {
    SCOPED_TRACE(request);
    Ran full = vemra_test::run(dir.dir, {"/bin/bash", "-c", fmt::format("$VEMRA {} > /dev/full", request)},
                               {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "vemra: No space left on device (os error 28)\n");
    Ran closed = vemra_test::run(
        dir.dir, {"/bin/bash", "-c", fmt::format("$VEMRA {} | (exec 0<&-); echo ${{PIPESTATUS[0]}}", request)},
        {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE});
    EXPECT_EQ(closed.out, "0\n");
    EXPECT_EQ(closed.err, "");
  }
}

TEST(Hostile, RunningOutOfMemoryEndsWithOneLine) {
  // Input that outgrows the memory the process may have ended in a silent
  // abort: on the main thread (standard input) and on a worker alike. The
  // limit leaves room for both workers of the last to start.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves a sanitized process no room";
#else
  Folder dir("vemra-hostile");
  for (const char* command : {"$VEMRA fmt - < /dev/zero", "$VEMRA pp <(cat /dev/zero)",
                              "$VEMRA -j 2 lex <(cat /dev/zero) <(cat /dev/zero)"}) {
    SCOPED_TRACE(command);
    Ran r = vemra_test::run(dir.dir, {"/bin/bash", "-c", fmt::format("ulimit -v 600000 && {}", command)},
                            {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE}, CPU_LIMIT);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vemra: out of memory\n");
    EXPECT_EQ(r.out, "");
  }
#endif
}

TEST(Hostile, EveryAddressSpaceLimitEndsInSuccessOrOneLine) {
  // Between about 42 and 56 MB of address space the thread that runs a
  // command's work could not start, which ended the run as an internal
  // error (status 101). Each limit from far too small to enough either
  // runs or ends out of memory; where the band lies depends on the build,
  // so the sweep covers well past it on both sides.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves a sanitized process no room";
#else
  Folder dir("vemra-hostile");
  dir.write("m.sv", "module m; endmodule\n");
  int ran = 0;
  for (int mb = 16; mb <= 160; mb += 4) {
    for (const char* command : {"$VEMRA check m.sv", "$VEMRA --version > /dev/null"}) {
      SCOPED_TRACE(fmt::format("ulimit -v {} MB, {}", mb, command));
      Ran r = vemra_test::run(dir.dir, {"/bin/bash", "-c", fmt::format("ulimit -v {} && {}", mb << 10, command)},
                              {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE}, CPU_LIMIT);
      if (r.status == 0) {
        EXPECT_EQ(r.err, "");
        ++ran;
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vemra: out of memory\n");
      }
    }
  }
  // The largest limits leave room enough.
  EXPECT_GT(ran, 0);
#endif
}

TEST(Hostile, OriginsArePaddedByCharacters) {
  // Wide characters counted twice, as a terminal shows them: the columns
  // are counted in characters.
  Folder dir("vemra-hostile");
  dir.write("wide.sv", "`define S \"\xe4\xb8\xad\xe6\x96\x87\"\n`S\n");
  Ran r = vemra_test::run(dir.dir, {VEMRA_EXE, "pp", "--emit", "origins", "wide.sv"}, {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "wide.sv:1:11                 STRING_LITERAL   \"\\\"\xe4\xb8\xad\xe6\x96\x87\\\"\"" +
                       std::string(12, ' ') + " through `S\n");
}

TEST(Hostile, AnIncludeThatCannotBeReadSaysWhy) {
  // A directory, a FIFO and a file that is not UTF-8 were reported as not
  // found; a FIFO must not make the run wait either.
  Folder dir("vemra-hostile");
  std::filesystem::create_directories(dir.dir / "dir");
  ASSERT_EQ(::mkfifo((dir.dir / "fifo").c_str(), 0600), 0);
  dir.write("bad.svh", "a\xff\n");
  dir.write("top.sv", "`include \"dir\"\n`include \"fifo\"\n`include \"bad.svh\"\n`include \"none.svh\"\n");
  Ran r = run(dir, {"pp", "top.sv"});
  EXPECT_EQ(r.status, 1);
  for (const char* shown :
       {"cannot read `dir`", "dir: Is a directory (os error 21)", "cannot read `fifo`", "fifo: not a regular file",
        "cannot read `bad.svh`: byte 0xFF at line 1, column 2 is not UTF-8, and lies outside any comment or string",
        "found as bad.svh", "cannot find `none.svh`"})
    EXPECT_NE(r.err.find(shown), std::string::npos) << shown << "\n" << r.err;
}

TEST(Hostile, PipesNamedOnTheCommandLineAreRead) {
  // Process substitution and /dev/stdin were refused as "not a regular
  // file"; include search still takes regular files only.
  Folder dir("vemra-hostile");
  dir.write("m.sv", "module m; endmodule\n");
  dir.write("p.sv", "`include \"/dev/stdin\"\n");
  struct Row {
    std::string script, out;
  } rows[] = {
      {"$VEMRA -q parse -f <(echo m.sv) | head -1",
       "1 file(s), 20 bytes, 8 tokens, 2 nodes, 7 leaves, round-trips: true\n"},
      {"$VEMRA -q lex <(printf 'x') | tail -1", "1 file(s), 1 bytes, 2 tokens, round-trips: true\n"},
      {"echo 'module m; endmodule' | $VEMRA -q parse /dev/stdin | head -1",
       "1 file(s), 20 bytes, 8 tokens, 2 nodes, 7 leaves, round-trips: true\n"},
      {"echo 'wire w;' | $VEMRA pp /dev/stdin", "wire w;\n"},
      {"echo 'x' | $VEMRA --diagnostics short pp p.sv 2>&1; echo $?",
       "`include \"/dev/stdin\"\np.sv:1:1: error[include-not-found]: cannot read `/dev/stdin`\n1\n"},
      // Writing back would put a regular file in the place of the pipe.
      {"mkfifo ff; $VEMRA fmt --write ff 2>&1; echo $?; test -p ff && echo fifo",
       "vemra: ff: a pipe has no file to write back to\n1\nfifo\n"},
      {"echo 'module m; endmodule' | $VEMRA fmt --write /dev/stdin 2>&1; echo $?",
       "vemra: /dev/stdin: a pipe has no file to write back to\n1\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    Ran r = vemra_test::run(dir.dir, {"/bin/bash", "-c", row.script},
                            {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE});
    EXPECT_EQ(r.out, row.out) << r.err;
  }
}

TEST(Hostile, ParseAsWrittenReportsWhatTheScanFinds) {
  // Bytes that are no token and stray directives failed `lex`, `pp` and
  // `parse --expand`, but `parse` as written said nothing and exited 0.
  Folder dir("vemra-hostile");
  dir.write("nul.sv", std::string("module m;") + '\0' + "endmodule\n");
  dir.write("esc.sv", "module m;\x1b endmodule\n");
  std::string endifs;
  for (int i = 0; i < 100000; ++i) endifs += "`endif\n";
  dir.write("endifs.sv", endifs);
  struct Row {
    std::string file, first;
  } rows[] = {
      {"nul.sv", "nul.sv:1:10: error[not-a-token]: `\\0` is not a SystemVerilog token\n"},
      {"esc.sv", "esc.sv:1:10: error[not-a-token]: `\\u{1b}` is not a SystemVerilog token\n"},
      {"endifs.sv", "endifs.sv:1:1: error[stray-conditional]: `endif closes nothing\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    for (const char* expand : {"", "--expand"}) {
      std::vector<std::string> args = {"-q", "--diagnostics", "short", "parse", row.file};
      if (*expand) args.push_back(expand);
      Ran r = run(dir, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.substr(0, row.first.size()), row.first) << expand;
    }
  }
}

TEST(Hostile, MalformedNestingParsesInBoundedTime) {
  // Constructs nested in one another that each fail only at the end of the
  // file, and conditionals without their `:`, made the parser parse the rest
  // again at every level: the work doubled with each one, and 60 levels never
  // end (the processor-time limit stops them).
  Folder dir("vemra-hostile");
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Row {
    std::string file, text;
  } rows[] = {
      {"case.sv", "module m; initial " + repeat("case({a) ", 60)},
      {"class.sv", "module m; " + repeat("class c; ({a) ", 60)},
      {"ternary.sv", "module m; assign a = " + repeat("x ? y ? 0 : ", 60) + "0; endmodule\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    dir.write(row.file, row.text);
    for (const char* expand : {"", "--expand"}) {
      std::vector<std::string> args = {"--diagnostics", "short", "parse", row.file};
      if (*expand) args.push_back(expand);
      Ran r = run(dir, args);
      EXPECT_NE(r.out.find("round-trips: true"), std::string::npos) << r.out;
    }
  }
}

TEST(Hostile, UnclosedArgumentListsCostLinearTime) {
  // A usage whose list never closes was walked to the end of the text, in
  // the directive scan, in the expansion and in the parser of the expanded
  // text (where it survives as written); and many usages on one line walked
  // the line to its end for each. Each cost seconds at these sizes.
  Folder dir("vemra-hostile");
  auto lines = [](int usages) {
    std::string text = "module m;\n";
    for (int i = 0; i < usages; ++i) text += "`U(\n";
    return text + "endmodule\n";
  };
  auto line = [](int usages) {
    std::string text = "`define F(a) a\nmodule m;\n";
    for (int i = 0; i < usages; ++i) text += "`F(";
    return text + "\nendmodule\n";
  };
  dir.write("lines.sv", lines(60000));
  dir.write("lines-tenth.sv", lines(6000));
  dir.write("line.sv", line(100000));
  dir.write("line-tenth.sv", line(10000));
  for (const char* file : {"lines", "line"}) {
    for (std::vector<std::string> args : {std::vector<std::string>{"parse"}, {"parse", "--expand"}, {"pp"}}) {
      args.insert(args.begin(), "-q");
      SCOPED_TRACE(fmt::format("{} {}.sv", fmt::join(args, " "), file));
      Ran r = linear(dir, args, fmt::format("{}-tenth.sv", file), fmt::format("{}.sv", file));
      EXPECT_LT(r.status, 2);
    }
  }
}

// The smallest bombs: each macro uses the one before it twice (pasting
// makes the text itself double too), or ten times, `levels` deep.
std::string paste_bomb(int levels) {
  std::string src = "`define X0(a) a``a\n";
  for (int n = 1; n <= levels; ++n) src += fmt::format("`define X{}(a) `X{}(`X{}(a))\n", n, n - 1, n - 1);
  return src + fmt::format("`X{}(z)\n", levels);
}
std::string fan_bomb(int levels) {
  std::string src = "`define M0 a_fairly_long_identifier_to_grow_fast\n";
  for (int k = 1; k <= levels; ++k) {
    src += fmt::format("`define M{} ", k);
    for (int n = 0; n < 10; ++n) src += fmt::format("`M{} ", k - 1);
    src += "\n";
  }
  return src + fmt::format("x `M{} y\n", levels);
}

TEST(Hostile, MacroBombsCostLittleMemory) {
  // The paste bomb ends in some hundred thousand findings, each deep inside
  // the expansions: resolving every one's chain took gigabytes. The fan
  // bomb stops at the size limit, which cost 1 GiB (and seconds).
  Folder dir("vemra-hostile");
  dir.write("paste.sv", paste_bomb(8));
  dir.write("fan.sv", fan_bomb(20));
  struct Row {
    std::vector<std::string> args;
    std::string code;
  } rows[] = {
      {{"--diagnostics", "short", "pp", "paste.sv"}, "error[expansion-too-deep]"},
      {{"pp", "paste.sv"}, "[expansion-too-deep]"},
      {{"--diagnostics", "short", "pp", "fan.sv"}, "error[expansion-too-large]"},
      {{"--diagnostics", "short", "parse", "--expand", "fan.sv"}, "error[expansion-too-large]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(r.args, " ")));
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    Ran ran = run(dir, args, 600);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find(r.code), std::string::npos) << ran.err.substr(0, 300);
  }
}

// A fan bomb in module `name` whose innermost macro is `body`: each level
// uses the one before ten times, with nothing between the uses. With
// `formal`, every macro takes that formal and hands it on, and the bomb is
// used with `argument`.
std::string fan_of(const std::string& name, const std::string& body, const std::string& formal = "",
                   const std::string& argument = "") {
  const std::string formals = formal.empty() ? "" : "(" + formal + ")";
  std::string src = fmt::format("`define M0{} {}\n", formals, body);
  for (int k = 1; k <= 20; ++k) {
    src += fmt::format("`define M{}{} ", k, formals);
    for (int n = 0; n < 10; ++n) src += fmt::format("`M{}{}", k - 1, formals);
    src += "\n";
  }
  return src + fmt::format("module {};\n`M20{}\nendmodule\n", name, formal.empty() ? "" : "(" + argument + ")");
}

// A fan bomb as fan_of's, each level handing on its formal with a digit
// pasted to it: every name is pasted at each level it goes through.
std::string fan_of_pasted(const std::string& name) {
  std::string src = "`define M0(x) wire x``_w;\n";
  for (int k = 1; k <= 20; ++k) {
    src += fmt::format("`define M{}(x) ", k);
    for (int n = 0; n < 10; ++n) src += fmt::format("`M{}(x``{})", k - 1, n);
    src += "\n";
  }
  return src + fmt::format("module {};\n`M20(a)\nendmodule\n", name);
}

TEST(Hostile, AnExpansionStoppedAtTheLimitTakesAboutTheLimit) {
  // The size limit counted a token at its bytes and 16, where the token
  // takes some 70 bytes once the file is parsed, and made texts, included
  // files and findings at a fraction of what they hold: a file stopped at
  // the 64 MiB limit peaked at 90 to 170 MB, by its shape, in parse
  // --expand and check, so a few such files on as many workers ran out of
  // memory. Each shape now stops within the limit and the run's own
  // few megabytes.
  Folder dir("vemra-hostile");
  dir.write("inc.svh", "wire w;\n");
  struct Row {
    std::string name, source;
  } rows[] = {
      {"instances", fan_of("m", "sub u(.a(b));")},
      {"declarations", fan_of("m", "logic [1:0] a;")},
      {"operators", fan_of("m", "@")},
      {"findings", fan_of("m", "`UNDEFINED")},
      {"stringified", fan_of("m", "`\"x`\"", "x", "a")},
      {"pasted", fan_of("m", "x``x", "x", "a")},
      {"built-in", fan_of("m", "`__LINE__", "x")},
      {"includes", "`define I `include \"inc.svh\"\n" + fan_of("m", "`I")},
      {"levels", fan_of_pasted("m")},
  };
  for (const Row& row : rows) {
    dir.write(row.name + ".sv", row.source);
    for (const char* command : {"check", "parse"}) {
      SCOPED_TRACE(fmt::format("{} {}", command, row.name));
      std::vector<std::string> args = {"-q", "--diagnostics", "short", command};
      if (std::string(command) == "parse") args.push_back("--expand");
      args.push_back(row.name + ".sv");
#if defined(__SANITIZE_ADDRESS__)
      // A sanitized process holds freed memory a while.
      Ran r = run(dir, args);
#else
      Ran r = run(dir, args, 100);
#endif
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("error[expansion-too-large]: the expansion of this file grows past 64 MiB"),
                std::string::npos)
          << r.err.substr(0, 300);
    }
  }
}

TEST(Hostile, WorkersStartOnlyWithRoomForAStoppedExpansion) {
  // Under an address-space limit a worker started with room for its stack
  // and a few small files: eight files stopped at the size limit on eight
  // workers ran out of memory where fewer workers, or the main thread
  // alone, would have had room for them one after another. The memory the
  // allocator holds for the run and has not used yet is room too: under
  // 1.5 GB, where it holds 1 GiB, every worker has room.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit leaves a sanitized process no room";
#else
  Folder dir("vemra-hostile");
  std::string files;
  for (int i = 0; i < 8; ++i)
    files += " " + dir.write(fmt::format("fan{}.sv", i), fan_of(fmt::format("m{}", i), "sub u(.a(b));"));
  struct Row {
    int limit_mb;
    bool every_worker;
  } rows[] = {{600, false}, {1536, true}};
  for (const Row& row : rows) {
    for (const char* command : {"check", "parse --expand"}) {
      SCOPED_TRACE(fmt::format("ulimit -v {} MB, {}", row.limit_mb, command));
      Ran r = vemra_test::run(
          dir.dir,
          {"/bin/bash", "-c",
           fmt::format("ulimit -v {} && $VEMRA -q -j 8 --diagnostics short {}{}", row.limit_mb << 10, command, files)},
          {"PATH=/usr/bin:/bin", std::string("VEMRA=") + VEMRA_EXE}, CPU_LIMIT);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err.substr(0, 2000);
      EXPECT_EQ(r.err.find("worker thread(s) could start") == std::string::npos, row.every_worker)
          << r.err.substr(0, 2000);
      size_t stopped = 0;
      for (size_t at = 0; (at = r.err.find("[expansion-too-large]", at)) != std::string::npos; ++at) ++stopped;
      EXPECT_EQ(stopped, 8u);
    }
  }
#endif
}

TEST(Hostile, DumpsOfAnExpansionAreWrittenAsTheyGo) {
  // A fan bomb below the size limit: some 20 MB of dump lines from 2 MB of
  // expansion. The origins dump built all of its lines before writing any,
  // which held several times what the expansion does.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process holds freed memory a while, whatever it writes";
#else
  Folder dir("vemra-hostile");
  dir.write("fan.sv", fan_bomb(5));
  for (const char* emit : {"tokens", "origins"}) {
    SCOPED_TRACE(emit);
    Ran r = run(dir, {"pp", "--emit", emit, "fan.sv"}, 40);
    EXPECT_EQ(r.status, 0);
    EXPECT_GT(r.out.size(), size_t{4} << 20);
    EXPECT_EQ(r.err, "");
  }
#endif
}

TEST(Hostile, DeepestNestingFitsTheStacks) {
  // The stages walk trees recursively, as deep as the parser nests them;
  // each stage over the deepest inputs, on the main thread and on workers,
  // fits the stack every thread is given.
  Folder dir("vemra-hostile");
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  std::string macros = "`define M0 a\n";
  for (int i = 1; i < 1200; ++i) macros += fmt::format("`define M{} `M{}\n", i, i - 1);
  dir.write("else_if.sv", "module m; initial " + repeat("if (a) x = 1; else ", 3000) + "x = 2;\nendmodule\n");
  dir.write("members.sv", "module m; assign x = a" + repeat(".b", 3000) + ";\nendmodule\n");
  dir.write("blocks.sv",
            "module m; initial " + repeat("begin ", 3000) + "x = 1;" + repeat(" end", 3000) + "\nendmodule\n");
  dir.write("macros.sv", macros + "module m; assign x = `M1199; endmodule\n");
  const std::vector<std::string> files = {"else_if.sv", "members.sv", "blocks.sv", "macros.sv"};
  const std::vector<std::vector<std::string>> commands = {
      {"fmt"}, {"check"}, {"lint"}, {"parse", "--expand"}, {"pickle", "--expand"}, {"files"}};
  for (const std::vector<std::string>& command : commands) {
    for (const char* jobs : {"1", "2"}) {
      std::vector<std::string> args = {"-q", "-j", jobs};
      args.insert(args.end(), command.begin(), command.end());
      args.insert(args.end(), files.begin(), files.end());
      SCOPED_TRACE(fmt::format("-j {} {}", jobs, fmt::join(command, " ")));
      Ran r = run(dir, args);
      EXPECT_LT(r.status, 2) << r.err.substr(0, 2000);
    }
  }
}

TEST(Hostile, ExpansionsCutOffKeepNothingToTheEnd) {
  // A file whose expansion stops at the size limit kept what it held of the
  // expansion (its model and origins, or its tree) to the end of the run:
  // each fan bomb added some 40 MB to check and lint, and 5 MB to pickle
  // --expand, so a few dozen files of a few hundred bytes ran out of memory.
  // It is left out of the design (or not written), and says so.
  Folder dir("vemra-hostile");
  dir.write("fan.sv", fan_bomb(20));
  dir.write("ok.sv", "module ok; assign x = y; endmodule\n");
  const std::string stopped = "fan.sv:22:3: error[expansion-too-large]: the expansion of this file grows past 64 MiB\n";
  const std::string left_out =
      "vemra: fan.sv: its expansion stops at the size limit, so it is left out of the design\n";
  struct Row {
    std::vector<std::string> args;
    std::string err;
    int status;
  } rows[] = {
      {{"check"},
       stopped + left_out + "ok.sv:1:23: error[undeclared-name]: `y` is not declared\n" +
           "vemra: 2 of 2 file(s) have errors\n",
       1},
      {{"lint", "-A", "module-filename"},
       "fan.sv:22:1: note[not-checked]: text kept as written is not fully checked\n" + left_out,
       0},
      {{"pickle", "--expand"},
       stopped + "vemra: fan.sv: its expansion stops at the size limit, so it is not written\n" +
           "vemra: 1 of 2 file(s) have errors\n",
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    std::vector<std::string> args = {"--diagnostics", "short", "-j", "1"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    std::vector<std::string> once = args;
    once.insert(once.end(), {"fan.sv", "ok.sv"});
    Ran one = run(dir, once);
    EXPECT_EQ(one.err, row.err);
    EXPECT_EQ(one.status, row.status);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized process holds freed memory a while, and is slow here.
    std::vector<std::string> many = args;
    for (int i = 0; i < 12; ++i) many.push_back("fan.sv");
    many.push_back("ok.sv");
    Ran twelve = run(dir, many);
    EXPECT_EQ(twelve.status, row.status);
    EXPECT_LT(twelve.peak_kb - one.peak_kb, 20 << 10)
        << "one bomb: " << one.peak_kb / 1024 << " MB, twelve: " << twelve.peak_kb / 1024 << " MB";
#endif
  }
}

TEST(Hostile, LongWordsAreCutInMessages) {
  // A long rule name in vemra.toml, or a long word in a filelist, was
  // written whole to standard error, three times over for a key that
  // names nothing (the line shown, the marks under it, the message).
  Folder dir("vemra-hostile");
  const std::string word(16 << 20, 'W'), cut = std::string(60, 'W') + "...";
  dir.write("m.sv", "module m; endmodule\n");
  dir.write("rule.toml", "[lint]\nallow = [\"" + word + "\"]\n");
  dir.write("key.toml", "[lint]\n" + word + " = 1\n");
  dir.write("option.f", "-" + word + "\n");
  dir.write("file.f", word + "\n");
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"lint", "--config", "rule.toml", "m.sv"}, "vemra: rule.toml: no lint rule or group is called `" + cut + "`\n"},
      {{"fmt", "--config", "key.toml", "m.sv"},
       "vemra: key.toml: TOML parse error at line 2, column 1\n  |\n2 | " + std::string(160, 'W') + "...\n  | " +
           std::string(160, '^') + "\nunknown field `" + cut +
           "`, expected one of `allow`, `warn`, `deny`, `paths`\n\n"},
      {{"lex", "-f", "option.f"},
       "vemra: option.f:1: -" + std::string(59, 'W') + "... is not one of the options a filelist may carry here\n"},
      {{"lex", "-f", "file.f"}, "vemra: " + cut + ": File name too long (os error 36)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    Ran r = run(dir, row.args);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Hostile, LongSourceWordsAreCutInMessages) {
  // A long name in the source was repeated whole in the message quoting it
  // (a 1 MB name gave a 1 MB line, 2 MB in the framed form, which shows the
  // message twice), as configuration and filelist words were before.
  Folder dir("vemra-hostile");
  const std::string word(1 << 20, 'w'), cut = std::string(60, 'w') + "...";
  struct Row {
    std::string file, text;
    std::vector<std::string> args;
    std::string err;
    int status;
  } rows[] = {
      {"u.sv",
       "module u; wire x; assign x = " + word + "; endmodule\n",
       {"check"},
       "u.sv:1:30: error[undeclared-name]: `" + cut + "` is not declared\n",
       1},
      {"d.sv",
       "module d; " + word + " i(); endmodule\n",
       {"check"},
       "d.sv:1:11: error[unknown-definition]: no module, interface or program is called `" + cut + "`\n",
       1},
      {"p.sv",
       "module p; import " + word + "::*; endmodule\n",
       {"check"},
       "p.sv:1:18: error[unknown-package]: no package is called `" + cut + "`\n",
       1},
      // Too long a name to open: the path in the pointing text is cut too.
      {"i.sv",
       "`include \"" + word + ".svh\"\n",
       {"preprocess"},
       "i.sv:1:1: error[include-not-found]: cannot read `" + cut + "`\n",
       1},
      {"c.sv",
       "module c; wire x = `" + word + "; endmodule\n",
       {"preprocess"},
       "c.sv:1:20: error[undefined-macro]: `" + std::string(59, 'w') + "... is not defined\n",
       1},
      {"s.sv",
       "module s; logic " + word + "; endmodule\n",
       {"lint"},
       "s.sv:1:17: warning[unused-signal]: signal `" + cut + "` is never read\n",
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    dir.write(row.file, row.text);
    std::vector<std::string> args = {"--diagnostics", "short"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    args.push_back(row.file);
    Ran r = run(dir, args);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.status, row.status);
    // The framed form: the message twice, the line shown cut, the pointing
    // text at the cut end of the line.
    args[1] = "pretty";
    r = run(dir, args);
    EXPECT_LT(r.err.size(), 2000u) << r.err.substr(0, 2000);
  }
}

}  // namespace
