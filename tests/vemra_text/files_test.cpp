#include "vemra_text/files.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include "support/folder.hpp"
#include "vemra_text/span.hpp"
#include "vemra_text/text.hpp"

namespace files = vemra_text::files;

TEST(Clean, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/./b/../c", "a/c"},
      {"a//b/", "a/b"},
      {"a/..", ""},
      {".", ""},
      {"../a/..", ".."},
      {"a/../../b", "../b"},
      {"../../x", "../../x"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"", ""},
      {"/", "/"},
      {"//a//", "/a"},
      {"a/b/../../..", ".."},
      {"./x", "x"},
      // Paths that are clean already, and ones a byte away from it.
      {"/work/inc/a.svh", "/work/inc/a.svh"},
      {"a/b", "a/b"},
      {"a", "a"},
      {"..", ".."},
      {"a/.b", "a/.b"},
      {"a/..b", "a/..b"},
      {"a/b.", "a/b."},
      {"..a/b", "..a/b"},
      {"a/.", "a"},
      {"a/b/", "a/b"},
      {"/a/", "/a"},
      {"/a/./b", "/a/b"},
      {"a//", "a"},
      {"//", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(files::clean(c.in), c.out) << c.in;
}

TEST(LineColText, Prints) { EXPECT_EQ((vemra_text::span::LineCol{3, 1}).to_string(), "3:1"); }

class DiskTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) { return folder.write(name, bytes); }
  vemra_test::Folder folder{"vemra-files"};
  std::string dir = folder.dir.string();
};

// The text read, or "!" and why it could not be.
std::string outcome(const files::Read<std::string>& r) { return r.ok() ? r.value() : "!" + r.error().text(); }

TEST_F(DiskTest, ReadsSourcesByteForByteAndRefusesWhatIsNoFile) {
  // Bytes that are not UTF-8 are the includer's to judge: only the tokens
  // tell whether they stand in a comment.
  files::Disk disk;
  EXPECT_EQ(outcome(disk.read(write("ok.sv", "module m;\n"))), "module m;\n");
  EXPECT_EQ(outcome(disk.read(write("empty.sv", ""))), "");
  EXPECT_EQ(outcome(disk.read(write("latin1.sv", "// \xa9\n"))), "// \xa9\n");
  EXPECT_FALSE(disk.read(dir + "/missing.sv").ok());
  EXPECT_FALSE(disk.read(dir).ok());
}

TEST_F(DiskTest, ReasonsForFailures) {
  EXPECT_EQ(outcome(files::read_text(dir + "/missing.sv")), "!No such file or directory (os error 2)");
  auto directory = files::read_text(dir);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().os_error, EISDIR);
  // Text (a filelist, the configuration) must be UTF-8; a source's bytes are
  // kept.
  const std::string bad = write("bad.sv", "\xc3(");
  EXPECT_EQ(outcome(files::read_text(bad)), "!stream did not contain valid UTF-8");
  EXPECT_EQ(outcome(files::read_text(bad, files::Accept::Files, files::Bytes::Any)), "\xc3(");
}

TEST(StrayByte, NamesTheByteItsLineAndItsColumn) {
  // Columns count a stray byte as one character, as every column does.
  struct Case {
    std::string text;
    uint32_t at;
    std::string_view message;
  } cases[] = {
      {"module m;\n  wire \xa9x;\n", 17,
       "byte 0xA9 at line 2, column 8 is not UTF-8, and lies outside any comment or string"},
      {"// \xa9 \xc3\xa9\n\xff", 8,
       "byte 0xFF at line 2, column 1 is not UTF-8, and lies outside any comment or string"},
      {"\xe9\xa9 \x80", 3, "byte 0x80 at line 1, column 4 is not UTF-8, and lies outside any comment or string"},
  };
  for (const Case& c : cases) {
    const files::ReadFailure why = files::stray_byte(*vemra_text::text::Text::make(c.text), c.at);
    EXPECT_EQ(why.text(), c.message) << c.text;
    EXPECT_TRUE(why.bytes);
    EXPECT_EQ(why.os_error, 0);
  }
}

TEST_F(DiskTest, DevicesAndFifosAreNotRead) {
  // Reading /dev/zero whole would never end; a FIFO with no writer would block.
  EXPECT_EQ(outcome(files::read_text("/dev/zero")), "!not a regular file");
  std::string fifo = dir + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(outcome(files::read_text(fifo)), "!not a regular file");
}
