// The dumps' quoted form of a piece of source, and the run errors' texts.
#include "vemra/render.hpp"

#include <cerrno>

#include <gtest/gtest.h>

#include "vemra/cmd.hpp"

namespace {

using namespace vemra;

TEST(Render, Elide) {
  struct Row {
    std::string in, want;
  } rows[] = {
      {"", "\"\""},
      {"module", "\"module\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {std::string("\0", 1), "\"\\0\""},
      {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},                      // é is printable
      {"e\xCC\x81", "\"e\\u{301}\""},                    // a combining accent is not shown as is
      {"\xC2\xA0\xE2\x80\x8B", "\"\\u{a0}\\u{200b}\""},  // no-break space, zero-width space
      {std::string(60, 'a'), "\"" + std::string(60, 'a') + "\""},
      {std::string(61, 'a'), "\"" + std::string(60, 'a') + "\"..."},
      // Cut at the last character boundary at or before byte 60.
      {std::string(59, 'a') + "\xC3\xA9" + "z", "\"" + std::string(59, 'a') + "\"..."},
      {std::string(58, 'a') + "\xC3\xA9" + "z", "\"" + std::string(58, 'a') + "\xC3\xA9\"..."},
  };
  for (const Row& r : rows) EXPECT_EQ(render::elide(r.in), r.want) << r.in;
}

TEST(Errors, Texts) {
  using error::Error;
  using error::IoError;
  EXPECT_EQ(Error::io("a.sv", IoError::from_errno(ENOENT)).to_string(), "a.sv: No such file or directory (os error 2)");
  EXPECT_EQ(Error::io("a\xff.sv", IoError::text("not a regular file")).to_string(),
            "a\xEF\xBF\xBD.sv: not a regular file");
  EXPECT_EQ(Error::filelist("x.f", "m", 3).to_string(), "x.f:3: m");
  EXPECT_EQ(Error::filelist("x.f", "m", 0).to_string(), "x.f: m");
  EXPECT_EQ(Error::silent().to_string(), "");
  EXPECT_EQ(Error::bare(IoError::from_errno(ENOSPC)).to_string(), "No space left on device (os error 28)");
  EXPECT_TRUE(IoError::from_errno(EPIPE).broken_pipe());
  // A path no file can have (longer than the system takes) is cut as a
  // word is; any other is shown whole.
  const std::string long_path = std::string(300, 'd') + "/" + std::string(300, 'f');
  EXPECT_EQ(Error::io(long_path, IoError::from_errno(ENOENT)).to_string(),
            long_path + ": No such file or directory (os error 2)");
  EXPECT_EQ(Error::filelist(std::string(1 << 20, 'f'), "m", 2).to_string(), std::string(60, 'f') + "...:2: m");
  EXPECT_EQ(Error::io(std::string(1 << 20, 'p'), IoError::from_errno(ENAMETOOLONG)).to_string(),
            std::string(60, 'p') + "...: File name too long (os error 36)");
}

}  // namespace
