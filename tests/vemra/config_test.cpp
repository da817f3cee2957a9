// The configuration file: finding it, decoding it, its error texts, and the
// lint levels layered from it, the command line and its per-path entries.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/folder.hpp"
#include "vemra/config.hpp"
#include "vemra_lint/rule.hpp"

namespace vemra::config {
namespace {

namespace fs = std::filesystem;
using vemra_lint::config::Level;

// A fresh folder made the current directory for one test.
// A fresh folder, the working folder while the object lives.
class Folder {
 public:
  void write(const std::string& name, const std::string& text) const { folder_.write(name, text); }
  const fs::path& dir() const { return folder_.dir; }

 private:
  // Members are built in declaration order, so folder_ must come before in_, which enters
  // folder_.dir. In reverse order, in_ goes first.
  vemra_test::Folder folder_{"vemra-config"};
  vemra_test::WorkingFolder in_{folder_.dir};
};

// Gives the error text, or "(no error)" on success, so comparing with an expected message fails
// readably instead of calling error() on a success.
std::string error_of(const error::Result<Loaded>& r) { return r.ok() ? "(no error)" : r.error().to_string(); }

TEST(ConfigRead, NoFileGivesDefaults) {
  Folder f;
  // With no file found upwards, the name falls back to vemra.toml with an empty root, and fmt uses
  // width 100, indent 2 and max-pad 12.
  auto r = read(std::nullopt);
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r.value().name, "vemra.toml");
  EXPECT_EQ(r.value().root, "");
  auto o = fmt_options(std::nullopt);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(std::tuple(o.value().width, o.value().indent, o.value().max_pad), std::tuple(100u, 2u, 12u));
}

TEST(ConfigRead, EmptyFileAndEmptyTablesAreTheDefaults) {
  // An empty file, tables without keys, and a comment alone must each read as if nothing were set.
  for (const char* text : {"", "[fmt]\n[lint]\n", "# nothing\n"}) {
    Folder f;
    f.write("vemra.toml", text);
    auto o = fmt_options(std::nullopt);
    ASSERT_TRUE(o.ok()) << text;
    EXPECT_EQ(std::tuple(o.value().width, o.value().indent, o.value().max_pad), std::tuple(100u, 2u, 12u));
    auto l = LintConfig::load(std::nullopt, {});
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.value().levels.levels, vemra_lint::config::Config::defaults().levels);
  }
}

TEST(ConfigRead, FoundUpwardsPastWhatIsNoRegularFile) {
  Folder f;
  // Width 0 and max-pad 10000 are the ends of the accepted range of 0 to 10000, so both are kept
  // as written.
  f.write("vemra.toml", "[fmt]\nwidth = 0\nmax-pad = 10000\n");
  fs::create_directories(f.dir() / "a/b/vemra.toml");                 // a folder of that name is passed over
  fs::create_symlink(f.dir() / "missing", f.dir() / "a/vemra.toml");  // so is a dangling link
  // The search starts two levels down. a/b/vemra.toml is a directory and a/vemra.toml is a
  // dangling link, so the first regular file is the one in the test folder, and its folder becomes
  // the root.
  fs::current_path(f.dir() / "a/b");
  auto r = read(std::nullopt);
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r.value().name, (f.dir() / "vemra.toml").string());
  EXPECT_EQ(r.value().root, f.dir().string());
  EXPECT_EQ(r.value().file.fmt.width, 0u);
  EXPECT_EQ(r.value().file.fmt.max_pad, 10000u);
  // A key the file leaves out stays unset here rather than taking its default.
  EXPECT_FALSE(r.value().file.fmt.indent.has_value());

  // A link to a regular file is used.
  f.write("real.toml", "[fmt]\nindent = 4\n");
  fs::remove(f.dir() / "a/vemra.toml");
  fs::create_symlink(f.dir() / "real.toml", f.dir() / "a/vemra.toml");
  auto linked = read(std::nullopt);
  ASSERT_TRUE(linked.ok());
  EXPECT_EQ(linked.value().file.fmt.indent, 4u);
  // The root is the folder holding the link, not the folder of its target.
  EXPECT_EQ(linked.value().root, (f.dir() / "a").string());
}

TEST(ConfigRead, GivenPathIsUsedOrFails) {
  Folder f;
  f.write("vemra.toml", "[fmt]\nwidth = 1\n");
  f.write("sub/other.toml", "[fmt]\nwidth = 2\n");
  // A given path is not searched for: the name keeps the text as written, ./ included, while the
  // root is the absolute folder that holds the file.
  auto r = read(std::string("sub/./other.toml"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().file.fmt.width, 2u);
  EXPECT_EQ(r.value().name, "sub/./other.toml");
  EXPECT_EQ(r.value().root, (f.dir() / "sub").string());
  EXPECT_EQ(error_of(read(std::string("nope.toml"))), "nope.toml: No such file or directory (os error 2)");
  EXPECT_EQ(error_of(read(std::string("sub"))), "sub: Is a directory (os error 21)");
}

TEST(ConfigRead, UnreadableFileFailsInsteadOfBeingPassedOver) {
  // The superuser can read a mode-0 file, so the expected failure could not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  Folder f;
  f.write("vemra.toml", "");
  ::chmod((f.dir() / "vemra.toml").c_str(), 0);
  EXPECT_EQ(error_of(read(std::nullopt)), (f.dir() / "vemra.toml").string() + ": Permission denied (os error 13)");
}

// Each row: the text of v.toml and the whole error it gives.
struct Bad {
  std::string text;
  std::string error;
};

std::string framed(int line, int column, const std::string& source_line, int carets, const std::string& message) {
  std::string number = std::to_string(line);
  std::string gutter(number.size() + 1, ' ');
  return "v.toml: TOML parse error at line " + number + ", column " + std::to_string(column) + "\n" + gutter + "|\n" +
         number + " | " + source_line + "\n" + gutter + "|" + std::string(column, ' ') + std::string(carets, '^') +
         "\n" + message + "\n";
}

const std::string U64 = "an unsigned 64-bit integer";

TEST(ConfigRead, SchemaErrorsPointIntoTheFile) {
  // Each caret count is the length of the offending key or value, such as 6 for colour or 3 for
  // "x" with its quotes. A value outside the unsigned type is reported against that type, while
  // one inside it but past a bound is reported against the bound.
  const Bad rows[] = {
      {"colour = 1\n", framed(1, 1, "colour = 1", 6, "unknown field `colour`, expected `lint` or `fmt`")},
      {"fmt = \"x\"\n", framed(1, 7, "fmt = \"x\"", 3, "invalid type: string \"x\", expected struct Fmt")},
      {"lint = true\n", framed(1, 8, "lint = true", 4, "invalid type: boolean `true`, expected struct Lint")},
      {"[fmt]\nwidht = 3\n",
       framed(2, 1, "widht = 3", 5, "unknown field `widht`, expected one of `width`, `indent`, `max-pad`")},
      {"[fmt]\nmax_pad = 3\n",
       framed(2, 1, "max_pad = 3", 7, "unknown field `max_pad`, expected one of `width`, `indent`, `max-pad`")},
      {"[fmt]\nwidth = \"wide\"\n",
       framed(2, 9, "width = \"wide\"", 6, "invalid type: string \"wide\", expected " + U64)},
      {"[fmt]\nwidth = -1\n", framed(2, 9, "width = -1", 2, "invalid value: integer `-1`, expected " + U64)},
      {"[fmt]\nindent = 2.0\n",
       framed(2, 10, "indent = 2.0", 3, "invalid type: floating point `2.0`, expected " + U64)},
      {"[fmt]\nindent = [1]\n", framed(2, 10, "indent = [1]", 3, "invalid type: sequence, expected " + U64)},
      // Values far beyond any real layout.
      {"[fmt]\nindent = 50000000\n",
       framed(2, 10, "indent = 50000000", 8, "invalid value: integer `50000000`, expected an integer from 0 to 64")},
      {"[fmt]\nindent = 65\n",
       framed(2, 10, "indent = 65", 2, "invalid value: integer `65`, expected an integer from 0 to 64")},
      {"[fmt]\nwidth = 10001\n",
       framed(2, 9, "width = 10001", 5, "invalid value: integer `10001`, expected an integer from 0 to 10000")},
      {"[fmt]\nmax-pad = 9223372036854775807\n",
       framed(2, 11, "max-pad = 9223372036854775807", 19,
              "invalid value: integer `9223372036854775807`, expected an integer from 0 to 10000")},
      {"[lint]\nallow = \"forbid-reg\"\n",
       framed(2, 9, "allow = \"forbid-reg\"", 12, "invalid type: string \"forbid-reg\", expected a sequence")},
      {"[lint]\ndeny = [\"a\", 3]\n",
       framed(2, 14, "deny = [\"a\", 3]", 1, "invalid type: integer `3`, expected a string")},
      {"[lint]\npaths = [1]\n", framed(2, 9, "paths = [1]", 3, "invalid type: sequence, expected a map")},
      {"[lint]\nalow = []\n",
       framed(2, 1, "alow = []", 4, "unknown field `alow`, expected one of `allow`, `warn`, `deny`, `paths`")},
      // Columns count characters; the first problem in the file is the one reported.
      {"[lint]\nwarn = [\"\xc3\xa9\", 1]\n",
       framed(2, 14, "warn = [\"\xc3\xa9\", 1]", 1, "invalid type: integer `1`, expected a string")},
      {"[lint]\nbad = 1\n[fmt]\nwidth = \"x\"\n",
       framed(2, 1, "bad = 1", 3, "unknown field `bad`, expected one of `allow`, `warn`, `deny`, `paths`")},
      {"\n\n\n\n\n\n\n\n\nx = 1\n", framed(10, 1, "x = 1", 1, "unknown field `x`, expected `lint` or `fmt`")},
      {"fmt = { width = 1, tabs = 2 }\n", framed(1, 20, "fmt = { width = 1, tabs = 2 }", 4,
                                                 "unknown field `tabs`, expected one of `width`, `indent`, `max-pad`")},
  };
  // A fresh folder per row; read and fmt_options must report the very same text.
  for (const Bad& row : rows) {
    Folder f;
    f.write("v.toml", row.text);
    EXPECT_EQ(error_of(read(std::string("v.toml"))), row.error) << row.text;
    // The same file fails fmt and lint alike.
    auto o = fmt_options(std::string("v.toml"));
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error().to_string(), row.error);
  }
}

// fmt decodes its own table alone: the lint lists and per-path entries it
// never reads are left undecoded, though their shapes are checked as for
// lint.
TEST(ConfigRead, FmtDecodesItsOwnTableAlone) {
  Folder f;
  // The file names an unknown rule and gives one path entry a bare integer. read still succeeds
  // and keeps both entries; LintConfig::load is what rejects such names and shapes, as
  // EveryNameIsCheckedWhenLoading shows.
  f.write("vemra.toml",
          "[fmt]\nwidth = 80\n[lint]\nallow = [\"nosuch\"]\n[lint.paths]\n\"a/*.sv\" = { deny = [\"x\"] }\n"
          "\"b/*.sv\" = 3\n");
  auto all = read(std::nullopt);
  ASSERT_TRUE(all.ok()) << error_of(all);
  EXPECT_EQ(all.value().file.lint.levels.allow, std::vector<std::string>{"nosuch"});
  EXPECT_EQ(all.value().file.lint.paths.size(), 2u);
  auto fmt_only = read(std::nullopt, Decode::Fmt);
  ASSERT_TRUE(fmt_only.ok()) << error_of(fmt_only);
  EXPECT_EQ(fmt_only.value().file.fmt.width, 80u);
  EXPECT_TRUE(fmt_only.value().file.lint.levels.allow.empty());
  EXPECT_TRUE(fmt_only.value().file.lint.paths.empty());
  // fmt_options sees the same width and is not stopped by the lint table's contents.
  EXPECT_EQ(fmt_options(std::nullopt).value().width, 80u);
}

TEST(ConfigRead, SyntaxErrorsUseTheSameFrame) {
  Folder f;
  f.write("v.toml", "[fmt]\nwidth = = 3\n");
  std::string e = error_of(read(std::string("v.toml")));
  // The exact column of a syntax error is left open; only the header, gutter and echoed line are
  // pinned.
  EXPECT_EQ(e.rfind("v.toml: TOML parse error at line 2, column ", 0), 0u) << e;
  EXPECT_NE(e.find("\n  |\n2 | width = = 3\n  | "), std::string::npos) << e;
  EXPECT_EQ(e.back(), '\n');
}

// A word of any length is quoted cut to its first 60 bytes, and a line of
// any length is shown as a window around the problem.
TEST(ConfigRead, LongWordsAndLinesAreCut) {
  // word is 1 MiB long. A quoted word shows 60 bytes and then "...", and a long line shows a
  // 160-character window with "..." on each side that is cut.
  const std::string word(1 << 20, 'K'), cut = std::string(60, 'K') + "...";
  const std::string window = std::string(160, 'K') + "...";
  // In the second row the value starts at column 9, so the window holds the 9 characters before
  // the value plus 151 K, and the carets run from column 9 to 160, 152 of them. In the third row
  // the 3 sits at column word.size() + 14, after 10 characters of allow = [" and 3 of ", . The
  // window holds the 40 characters before the 3 and 116 after it, which puts the caret at position
  // 44 once the leading "..." is counted.
  struct Row {
    std::string text, error;
  } rows[] = {
      {"[fmt]\n" + word + " = 1\n", "v.toml: TOML parse error at line 2, column 1\n  |\n2 | " + window + "\n  | " +
                                        std::string(160, '^') + "\nunknown field `" + cut +
                                        "`, expected one of `width`, `indent`, `max-pad`\n"},
      {"[fmt]\nwidth = \"" + word + "\"\n", "v.toml: TOML parse error at line 2, column 9\n  |\n2 | width = \"" +
                                                std::string(151, 'K') + "...\n  |" + std::string(9, ' ') +
                                                std::string(152, '^') + "\ninvalid type: string \"" +
                                                std::string(60, 'K') + "\"..., expected an unsigned 64-bit integer\n"},
      // Far into a long line, the window starts 40 characters before the
      // problem, or ends with the line.
      {"[lint]\nallow = [\"" + word + "\", 3, \"" + std::string(200, 'k') + "\"]\n",
       "v.toml: TOML parse error at line 2, column " + std::to_string(word.size() + 14) + "\n  |\n2 | ..." +
           std::string(37, 'K') + "\", 3, \"" + std::string(116, 'k') + "...\n  |" + std::string(44, ' ') +
           "^\ninvalid type: integer `3`, expected a string\n"},
      {"[lint]\nallow = [\"" + word + "\", 3]\n", "v.toml: TOML parse error at line 2, column " +
                                                      std::to_string(word.size() + 14) + "\n  |\n2 | ..." +
                                                      std::string(155, 'K') + "\", 3]\n  |" + std::string(162, ' ') +
                                                      "^\ninvalid type: integer `3`, expected a string\n"},
  };
  // In the last row the problem lies within 160 characters of the line's end, so the window is the
  // line's final 160 characters, cut only at the front.
  for (const Row& row : rows) {
    Folder f;
    f.write("v.toml", row.text);
    EXPECT_EQ(error_of(read(std::string("v.toml"))), row.error) << row.text.substr(0, 40);
  }

  // Rule names and glob patterns are cut in the same way: the pattern keeps its bracket plus 59 r,
  // 60 bytes in all. Errors from the file carry its name, plus the pattern for a path entry.
  // Errors from the command line have no prefix and end by pointing to --list.
  const std::string long_name = std::string(1 << 20, 'r');
  struct Levelled {
    std::string toml;
    Levels command_line;
    std::string error;
  } levelled[] = {
      {"[lint]\nwarn = [\"" + long_name + "\"]\n",
       {},
       "vemra.toml: no lint rule or group is called `" + std::string(60, 'r') + "...`"},
      {"", {{long_name}, {}, {}}, "no lint rule or group is called `" + std::string(60, 'r') + "...`; see --list"},
      {"[lint.paths.\"x\"]\nallow = [\"" + long_name + "\"]\n",
       {},
       "vemra.toml: `x`: no lint rule or group is called `" + std::string(60, 'r') + "...`"},
      {"[lint.paths.\"[" + long_name + "\"]\nallow = []\n",
       {},
       "vemra.toml: `[" + std::string(59, 'r') + "...`: error parsing glob '[" + std::string(59, 'r') +
           "...': unclosed character class; missing ']'"},
  };
  for (const Levelled& r : levelled) {
    Folder f;
    f.write("vemra.toml", r.toml);
    auto l = LintConfig::load(std::string("vemra.toml"), r.command_line);
    ASSERT_FALSE(l.ok());
    EXPECT_EQ(l.error().to_string(), r.error);
  }
}

// Lint levels ----------------------------------------------------------------

size_t index_of(std::string_view rule) { return *vemra_lint::rule::rule_named(rule); }

// index_of dereferences the result of rule_named, so both helpers must be given existing rule
// names only.
Level level(const vemra_lint::config::Config& c, std::string_view rule) { return c.levels[index_of(rule)]; }

TEST(LintLevels, GroupDefaults) {
  Folder f;
  auto l = LintConfig::load(std::nullopt, {});
  ASSERT_TRUE(l.ok());
  auto c = l.value().for_file("a.sv");
  ASSERT_EQ(c.levels.size(), vemra_lint::rule::RULE_COUNT);
  // Each group's rules start at the group's level, whatever rows it has.
  const std::pair<std::string_view, Level> groups[] = {{"correctness", Level::Deny},
                                                       {"suspicious", Level::Warn},
                                                       {"quorvel", Level::Warn},
                                                       {"restriction", Level::Allow}};
  // rows guards against a group with no rules, whose check would otherwise pass without looking at
  // anything.
  for (const auto& [group, want] : groups) {
    size_t rows = 0;
    for (size_t i = 0; i < c.levels.size(); ++i) {
      const vemra_lint::rule::Rule& r = vemra_lint::rule::RULES[i];
      if (vemra_lint::rule::name(r.group) != group) continue;
      ++rows;
      EXPECT_EQ(c.levels[i], want) << r.name;
    }
    EXPECT_NE(rows, 0u) << group;
  }
}

TEST(LintLevels, LayersAndNamesWithinALayer) {
  Folder f;
  // The file denies the quorvel group and allows one rule. module-port takes Deny from the group,
  // and forbid-reg keeps its Allow because rule names outrank groups within the file layer.
  f.write("vemra.toml", "[lint]\nallow = [\"forbid-reg\"]\ndeny = [\"quorvel\"]\n");
  auto l = LintConfig::load(std::nullopt, {});
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(level(l.value().levels, "forbid-reg"), Level::Allow);
  EXPECT_EQ(level(l.value().levels, "module-port"), Level::Deny);

  // A group on the command line resets what the file set one by one.
  auto w = LintConfig::load(std::nullopt, Levels{{}, {"quorvel"}, {}});
  ASSERT_TRUE(w.ok());
  // Warn replaces both the file's rule-level Allow and its group-level Deny.
  EXPECT_EQ(level(w.value().levels, "forbid-reg"), Level::Warn);
  EXPECT_EQ(level(w.value().levels, "module-port"), Level::Warn);

  // Rule names beat group names in one layer, whatever the order; the later
  // list wins for one name.
  auto c = LintConfig::load(std::nullopt, Levels{{"unused-signal"}, {"forbid-reg"}, {"suspicious", "forbid-reg"}});
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(level(c.value().levels, "unused-signal"), Level::Allow);
  // forbid-defparam takes Deny from the suspicious group. forbid-reg is in both the warn and deny
  // lists, and deny, the later list, wins over warn and over the file's Allow.
  EXPECT_EQ(level(c.value().levels, "forbid-defparam"), Level::Deny);
  EXPECT_EQ(level(c.value().levels, "forbid-reg"), Level::Deny);
}

TEST(LintLevels, ApplyStopsAtTheFirstUnknownName) {
  vemra_lint::config::Config c = vemra_lint::config::Config::defaults();
  // The lists are allow, warn, deny. Group names go first, so quorvel is denied, and then allow's
  // rule names run in order. forbid-reg is set and nosuch ends the call, so module-port keeps its
  // group's Deny and alsonot is never reported. The config is changed in place even though the
  // call fails.
  auto e = Levels{{"forbid-reg", "nosuch", "module-port"}, {}, {"quorvel", "alsonot"}}.apply(c);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->name, "nosuch");
  // Group names went first, then the names before the unknown one.
  EXPECT_EQ(level(c, "typedef-enums"), Level::Deny);
  EXPECT_EQ(level(c, "forbid-reg"), Level::Allow);
  EXPECT_EQ(level(c, "module-port"), Level::Deny);
}

TEST(LintLevels, PathEntries) {
  Folder f;
  f.write("vemra.toml",
          "[lint.paths.\"*.sv\"]\nallow = [\"forbid-reg\"]\n"
          "[lint.paths.\"**/tb_*.sv\"]\nwarn = [\"forbid-reg\"]\n"
          "[lint.paths.\"rtl/**\"]\ndeny = [\"invalid-system-task-function\"]\n");
  f.write("sub/x.sv", "");
  // The command line denies forbid-reg everywhere. The three entries, with patterns taken relative
  // to the folder holding vemra.toml, override it for the paths they match, and a later entry
  // overrides an earlier one.
  auto l = LintConfig::load(std::nullopt, Levels{{}, {}, {"forbid-reg"}});
  ASSERT_TRUE(l.ok());
  const LintConfig& lc = l.value();
  const std::string root = f.dir().string();
  struct Row {
    std::string path;
    Level forbid_reg, system;
  };
  const Row rows[] = {
      {"a.sv", Level::Allow, Level::Allow},  // a path entry wins over the command line
      {"./a.sv", Level::Allow, Level::Allow},
      {root + "/a.sv", Level::Allow, Level::Allow},
      {"sub/a.sv", Level::Deny, Level::Allow},     // * stays in its folder
      {"tb_a.sv", Level::Warn, Level::Allow},      // the later entry wins
      {"sub/tb_a.sv", Level::Warn, Level::Allow},  // ** crosses folders
      {"rtl/x/y.sv", Level::Deny, Level::Deny},
      {"../" + f.dir().filename().string() + "/rtl/y.sv", Level::Deny, Level::Allow},  // ".." back into it
      {"sub/../rtl/y.sv", Level::Deny, Level::Allow},
      {"/elsewhere/a.sv", Level::Deny, Level::Allow},  // outside the file's folder
      {"", Level::Deny, Level::Allow},
  };
  for (const Row& r : rows) {
    auto c = lc.for_file(r.path);
    EXPECT_EQ(level(c, "forbid-reg"), r.forbid_reg) << r.path;
    EXPECT_EQ(level(c, "invalid-system-task-function"), r.system) << r.path;
  }
}

TEST(LintLevels, EveryNameIsCheckedWhenLoading) {
  struct Row {
    std::string toml;
    Levels command_line;
    std::string error;
  };
  // Names are checked even in entries whose pattern matches no file, and rule names are
  // case-sensitive. The file's unknown name is reported instead of the command line's alsonot. An
  // entry's decoding errors end with a newline, while unknown-name and glob errors do not.
  const Row rows[] = {
      {"[lint]\nwarn = [\"nosuch\"]\n", {{"alsonot"}, {}, {}}, "vemra.toml: no lint rule or group is called `nosuch`"},
      {"", {{}, {"quorvel"}, {"Forbid-reg"}}, "no lint rule or group is called `Forbid-reg`; see --list"},
      {"[lint.paths.\"never/*.sv\"]\nallow = [\"nosuch\"]\n",
       {},
       "vemra.toml: `never/*.sv`: no lint rule or group is called `nosuch`"},
      {"[lint.paths]\n\"[z-a].sv\" = { allow = [\"nosuch\"] }\n",
       {},
       "vemra.toml: `[z-a].sv`: error parsing glob '[z-a].sv': invalid range; 'z' > 'a'"},
      {"[lint.paths]\n\"*.sv\" = \"forbid-reg\"\n",
       {},
       "vemra.toml: `*.sv`: invalid type: string \"forbid-reg\", expected struct Levels\n"},
      {"[lint.paths]\n\"*.sv\" = 3\n", {}, "vemra.toml: `*.sv`: invalid type: integer `3`, expected struct Levels\n"},
      {"[lint.paths.\"*.sv\"]\nalow = []\n",
       {},
       "vemra.toml: `*.sv`: unknown field `alow`, expected one of `allow`, `warn`, `deny`\n"},
      {"[lint.paths.\"*.sv\"]\nallow = \"x\"\n",
       {},
       "vemra.toml: `*.sv`: invalid type: string \"x\", expected a sequence\n"},
      {"[lint.paths.\"*.sv\"]\nallow = [1]\n",
       {},
       "vemra.toml: `*.sv`: invalid type: integer `1`, expected a string\n"},
  };
  for (const Row& r : rows) {
    Folder f;
    f.write("vemra.toml", r.toml);
    auto l = LintConfig::load(std::string("vemra.toml"), r.command_line);
    ASSERT_FALSE(l.ok()) << r.toml;
    EXPECT_EQ(l.error().to_string(), r.error);
    // fmt reads the same file without looking at rule names.
    EXPECT_TRUE(fmt_options(std::nullopt).ok()) << r.toml;
  }
}

}  // namespace
}  // namespace vemra::config
