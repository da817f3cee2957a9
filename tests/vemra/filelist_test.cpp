// Filelists and source resolution.
#include "vemra/filelist.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "support/folder.hpp"
#include "vemra/sources.hpp"

namespace {

using namespace vemra;
namespace fs = std::filesystem;

// Errors are compared as their message text, so each table below can hold plain strings.
std::string text_of(const error::Error& e) { return e.to_string(); }

TEST(Filelist, Plus) {
  // Splitting is on '+' with empty pieces dropped: "a++b+" gives a and b, and the empty piece
  // between the two pluses and the one after the last plus both vanish.
  EXPECT_EQ(filelist::plus("a++b+"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(filelist::plus(""), std::vector<std::string>{});
  EXPECT_EQ(filelist::plus("+"), std::vector<std::string>{});
  EXPECT_EQ(filelist::plus("inc"), std::vector<std::string>{"inc"});
}

TEST(Sources, SplitDefine) {
  using P = std::pair<std::string, std::string>;
  // Only the first '=' splits, so "A=B=C" keeps "B=C" as its value, and a bare name takes the
  // value "1".
  EXPECT_EQ(sources::split_define("WIDTH"), P("WIDTH", "1"));
  EXPECT_EQ(sources::split_define("A=B=C"), P("A", "B=C"));
  EXPECT_EQ(sources::split_define("=x"), P("", "x"));
  EXPECT_EQ(sources::split_define("A="), P("A", ""));
}

// Each definition becomes one line of define directives: a name that is no
// macro name, or a value with a line break, would make another.
TEST(Sources, DefineProblems) {
  struct Row {
    std::string define;
    std::string problem;  // empty: none
  } rows[] = {
      {"WIDTH", ""},
      {"W=8", ""},
      {"A=B=C", ""},
      {"A=", ""},
      {"_a$1=x", ""},
      {"F(a,b)=a+b", ""},
      {"=x", "the macro name is empty"},
      {"", "the macro name is empty"},
      {"1A=2", "`1A` is not a macro name"},
      {"A B=1", "`A B` is not a macro name"},
      {"F(a=1", "`F(a` is not a macro name"},
      {"A\nB", "`A\\nB` is not a macro name"},
      {"A=1\n`define B 2", "a macro's value cannot hold a line break"},
      {"A=1\r", "a macro's value cannot hold a line break"},
  };
  // value_or("") turns "no problem" into the empty string, so one column holds both outcomes.
  for (const Row& r : rows) EXPECT_EQ(sources::define_problem(r.define).value_or(""), r.problem) << r.define;
}

// VEMRA_T_BAD holds a value that is not valid UTF-8, and the last row shows such a variable is
// reported as not set.
TEST(Filelist, Substitute) {
  ::setenv("VEMRA_T_DIR", "/home/u", 1);
  ::setenv("VEMRA_T_\xC3\xA9", "accent", 1);
  ::setenv("VEMRA_T_BAD", "\xff", 1);
  ::unsetenv("VEMRA_T_UNSET");
  struct Row {
    std::string word;
    std::string want;  // the text, or "!" and the error
  } rows[] = {
      {"plain.sv", "plain.sv"},
      {"$VEMRA_T_DIR/x.sv", "/home/u/x.sv"},
      {"${VEMRA_T_DIR}/x.sv", "/home/u/x.sv"},
      {"${VEMRA_T_DIR}x.sv", "/home/ux.sv"},
      {"$VEMRA_T_DIR$VEMRA_T_DIR", "/home/u/home/u"},
      {"$VEMRA_T_\xC3\xA9.sv", "accent.sv"},
      {"$", "!f.f:3: $ names no variable"},
      {"$/x", "!f.f:3: $/x names no variable"},
      {"$$", "!f.f:3: $$ names no variable"},
      {"${}", "!f.f:3: ${} names no variable"},
      {"${VEMRA_T_DIR", "!f.f:3: ${VEMRA_T_DIR has no closing }"},
      {"$VEMRA_T_UNSET/x", "!f.f:3: $VEMRA_T_UNSET is not set, and $VEMRA_T_UNSET/x needs it"},
      {"${VEMRA_T_BAD}", "!f.f:3: $VEMRA_T_BAD is not set, and ${VEMRA_T_BAD} needs it"},
  };
  for (const Row& r : rows) {
    auto got = filelist::substitute("f.f", 3, r.word);
    // A failure is written as "!" before its message, so each row's single string covers both
    // success and error; the "f.f" and 3 passed in appear as the file:line prefix of every error.
    EXPECT_EQ(got.ok() ? got.value() : "!" + text_of(got.error()), r.want) << r.word;
  }
}

// A directory of filelists for the cases below, removed afterwards.
class Lists : public testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    // Parent directories are created first so nested names such as lists/sub/inner.f can be
    // written.
    if (fs::path(name).has_parent_path()) fs::create_directories(fs::path(name).parent_path());
    // Binary mode keeps "\r\n" and other bytes exactly as the test spells them.
    std::ofstream(name, std::ios::binary) << text;
  }
  std::string read(const std::string& path, bool relative, sources::Resolved& r) {
    // Every top-level read starts with an empty stack, which read_into uses to catch
    // self-inclusion and too-deep nesting.
    std::vector<std::string> stack;
    error::Status s = filelist::read_into(path, relative, r, stack);
    return s.ok() ? "ok" : text_of(s.error());
  }
  // folder_ is declared before in_, so it is built first and in_ can enter it; destruction runs in
  // reverse, so in_ leaves before the folder is removed.
  vemra_test::Folder folder_{"vemra-fl"};
  vemra_test::WorkingFolder in_{folder_.dir};
};

TEST_F(Lists, WordsCommentsAndLines) {
  write("a.f",
        "a.sv/*x*/b.sv // c.sv\r\n"
        "dir//f.sv\n"
        "/* two\nlines */ ./d.sv\xC2\xA0"
        "e.sv\xE3\x80\x80/abs/../f.sv\n"
        "+incdir+i1+i2+ +define+A=1+B +incdir+\n");
  sources::Resolved r;
  EXPECT_EQ(read("a.f", false, r), "ok");
  // The block comment joins its neighbours into "a.svb.sv", "//" starts a comment even inside
  // "dir//f.sv", non-ASCII spaces separate words, and "/abs/../f.sv" is cleaned to "/f.sv".
  EXPECT_EQ(r.files, (std::vector<std::string>{"a.svb.sv", "dir", "d.sv", "e.sv", "/f.sv"}));
  // The trailing '+' after i2 adds nothing, and a bare "+incdir+" contributes no directory.
  EXPECT_EQ(r.incdirs, (std::vector<std::string>{"i1", "i2"}));
  EXPECT_EQ(r.defines, (std::vector<std::string>{"A=1", "B"}));
}

TEST_F(Lists, RelativeToTheFilelist) {
  write("lists/top.f", "rtl/x.sv\n../x.sv\n/abs/y.sv\n+incdir+inc\n-F sub/inner.f\n-f cwd.f\n");
  write("lists/sub/inner.f", "z.sv\n");
  write("lists/cwd.f", "w.sv\n");
  sources::Resolved r;
  EXPECT_EQ(read("lists/top.f", true, r), "ok");
  // With relative set, "rtl/x.sv" becomes "lists/rtl/x.sv" and "../x.sv" cleans to "x.sv". Under
  // -F the entries of inner.f are rebased onto lists/sub. cwd.f is found beside top.f, but its
  // "w.sv" is kept as written.
  EXPECT_EQ(r.files, (std::vector<std::string>{"lists/rtl/x.sv", "x.sv", "/abs/y.sv", "lists/sub/z.sv", "w.sv"}));
  EXPECT_EQ(r.incdirs, (std::vector<std::string>{"lists/inc"}));

  sources::Resolved plain;
  write("outer.f", "rtl/x.sv\n-F sub/inner.f\n");
  write("sub/inner.f", "z.sv\n");
  EXPECT_EQ(read("outer.f", false, plain), "ok");
  // Even when the outer list is read as written, -F still rebases the inner list's entries onto
  // its own directory.
  EXPECT_EQ(plain.files, (std::vector<std::string>{"rtl/x.sv", "sub/z.sv"}));
}

TEST_F(Lists, Errors) {
  // The "./" prefix does not hide the self-inclusion, and a cycle error carries no line number.
  write("self.f", "\n-f ./self.f\n");
  write("a.f", "-f b.f\n");
  write("b.f", "-F a.f\n");
  // A line break ends the -F option, so "y.sv" on the next line is not taken as its file.
  write("end.f", "x.sv -F\ny.sv\n");
  write("opt.f", "/* 1\n2 */ +incdir\n");
  write("y.f", "-y lib\n");
  write("empty.f", "");
  write("def.f", "a.sv\n+define+A=1+2B=3\n");
  // The lists form a chain d1 → … → d17. Starting at d2 reaches d17 at depth 16, which passes;
  // starting at d1 needs 17 and fails, naming d17.f.
  for (int i = 1; i < 17; ++i) write(fmt::format("d{}.f", i), fmt::format("-f d{}.f\n", i + 1));
  write("d17.f", "x.sv\n");
  struct Row {
    std::string path;
    std::string want;
  } rows[] = {
      {"self.f", "self.f: this filelist includes itself"},
      {"a.f", "a.f: this filelist includes itself"},
      {"end.f", "end.f:1: -F names no file"},
      {"opt.f", "opt.f:2: +incdir is not one of the options a filelist may carry here"},
      {"y.f", "y.f:1: -y is not one of the options a filelist may carry here"},
      {"empty.f", "ok"},
      {"d2.f", "ok"},
      {"d1.f", "d17.f: filelists nested more than 16 deep"},
      {"nope.f", "nope.f: No such file or directory (os error 2)"},
      {"def.f", "def.f:2: 2B=3: `2B` is not a macro name"},
  };
  for (const Row& r : rows) {
    sources::Resolved into;
    EXPECT_EQ(read(r.path, false, into), r.want) << r.path;
  }
}

// A word of any length is quoted cut to its first 60 bytes in a message.
TEST_F(Lists, LongWordsAreCutInMessages) {
  // The word is 4 MiB long. Each message quotes at most 60 bytes of it, followed by "...". The 60
  // bytes include any leading "-", "$" or "${", which is why 59 or 58 W's appear in those rows.
  const std::string word(4 << 20, 'W'), shown = std::string(60, 'W') + "...";
  ::unsetenv(word.substr(0, 1000).c_str());
  write("option.f", "-" + word + "\n");
  write("brace.f", "${" + word + "\n");
  write("unset.f", "$" + word + "/x.sv\n");
  write("define.f", "+define+" + word + "-x\n");
  write("nested.f", "-f " + word + "\n");
  struct Row {
    std::string path;
    std::string want;
  } rows[] = {
      {"option.f", "option.f:1: -" + std::string(59, 'W') + "... is not one of the options a filelist may carry here"},
      {"brace.f", "brace.f:1: ${" + std::string(58, 'W') + "... has no closing }"},
      {"unset.f", "unset.f:1: $" + shown + " is not set, and $" + std::string(59, 'W') + "... needs it"},
      {"define.f", "define.f:1: " + shown + ": `" + shown + "` is not a macro name"},
      {"nested.f", shown + ": File name too long (os error 36)"},
  };
  for (const Row& r : rows) {
    sources::Resolved into;
    EXPECT_EQ(read(r.path, false, into), r.want) << r.path;
  }
}

TEST_F(Lists, ResolveOrder) {
  write("a.f", "a.sv +incdir+fa +define+FA\n");
  write("lists/b.f", "b.sv +incdir+fb +define+FB\n");
  cli::Sources s{{"c.sv"}, {"a.f"}, {"lists/b.f"}};
  cli::BuildArgs b{{"I1"}, {"D1"}, {"p1+p2"}, {"P1+P2"}};
  auto r = sources::resolve(s, b);
  ASSERT_TRUE(r.ok());
  // Files from the filelists come before the positional c.sv, and the entries of lists/b.f are
  // rebased onto lists/.
  EXPECT_EQ(r.value().files, (std::vector<std::string>{"a.sv", "lists/b.sv", "c.sv"}));
  // Include directories follow the order filelists, then the split "p1+p2", then I1; defines
  // follow the same order.
  EXPECT_EQ(r.value().incdirs, (std::vector<std::string>{"fa", "lists/fb", "p1", "p2", "I1"}));
  EXPECT_EQ(r.value().defines, (std::vector<std::string>{"FA", "FB", "P1", "P2", "D1"}));

  // A positional word that starts with '+' is rejected rather than read as a file.
  auto plusarg = sources::resolve(cli::Sources{{"+libext+.v"}, {}, {}}, {});
  ASSERT_FALSE(plusarg.ok());
  EXPECT_EQ(text_of(plusarg.error()), "+libext+.v: not a file, and not an option this command takes; see --help");
  // With no positional files and no filelists, resolution fails instead of returning an empty
  // result.
  auto none = sources::resolve(cli::Sources{}, {});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(text_of(none.error()), "no input files: name one, or point -f at a filelist that does");
  // Positional files are taken unchanged, not cleaned.
  auto raw = sources::resolve(cli::Sources{{"./x/../y.sv"}, {}, {}}, {});
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw.value().files, std::vector<std::string>{"./x/../y.sv"});
}

}  // namespace
