/*
 * Creates a uniquely named folder under the system temporary folder and deletes it recursively on
 * destruction; separately switches the process working folder and restores it on destruction.
 */
#include "support/folder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace vemra_test {

namespace fs = std::filesystem;

Folder::Folder(const std::string& prefix) {
  std::string templ = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the six X's in place, so templ ends up holding the created path.
  if (!::mkdtemp(templ.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
  dir = templ;
}

Folder::~Folder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, so a failed removal is ignored.
  fs::remove_all(dir, ec);
}

std::string Folder::write(const std::string& name, std::string_view text) const {
  const fs::path p = dir / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

WorkingFolder::WorkingFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }

WorkingFolder::~WorkingFolder() {
  std::error_code ec;
  fs::current_path(before_, ec);
}

}  // namespace vemra_test
