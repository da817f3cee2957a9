// Rewriting a file in place for `fmt --write`.
#include "vemra/cmd/fmt.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system temporary directory for each test. The destructor removes it
// with everything in it, and takes the error_code overload so that a failed removal cannot throw
// out of a destructor.
struct Folder {
  fs::path dir;
  Folder() {
    std::string templ = (fs::temp_directory_path() / "vemra-replace-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX of the buffer it is given, so the template has to be a
    // writable string.
    dir = ::mkdtemp(templ.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  // Counts only the direct children. The tests use it to show that the target is the only thing
  // left in the folder.
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Replace, NewContentsWithTheOldPermissions) {
  Folder f;
  const std::string p = f.path("a.sv");
  // The old text is longer than the new. A write that did not truncate would leave its tail
  // behind, and the check of the contents would catch it.
  std::ofstream(p) << "old text that is longer than the new one\n";
  ::chmod(p.c_str(), 0640);
  ASSERT_TRUE(vemra::cmd::fmt::replace(p, "new\n").ok());
  EXPECT_EQ(read(p), "new\n");
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // Masking with 07777 keeps the permission and special bits and drops the file-type bits from
  // st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(f.entries(), 1u);
}

TEST(Replace, AFailureLeavesNothingBehind) {
  Folder f;
  // Renaming a file over a folder fails after the new text was written.
  const std::string folder = f.path("d.sv");
  fs::create_directory(folder);
  auto s = vemra::cmd::fmt::replace(folder, "text\n");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().to_string(), folder + ": Is a directory (os error 21)");
  // After the failure the directory is still the only entry, so nothing written for the attempt
  // stays behind.
  EXPECT_EQ(f.entries(), 1u);
  EXPECT_TRUE(fs::is_directory(folder));

  // A target that does not exist fails with the errno 2 text and creates nothing.
  auto missing = vemra::cmd::fmt::replace(f.path("nope.sv"), "text\n");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().to_string(), f.path("nope.sv") + ": No such file or directory (os error 2)");
  EXPECT_EQ(f.entries(), 1u);
}
