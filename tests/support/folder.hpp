// Folders on disk for the tests that need real files: a fresh temporary
// folder, and the process's working folder moved into one for a while.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vemra_test {

// A fresh folder "PREFIX-XXXXXX" under the system's temporary one, removed
// with everything in it when the object goes, also when a test ends early.
// Failing to make it throws, which fails the test.
struct Folder {
  std::filesystem::path dir;

  explicit Folder(const std::string& prefix);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The path of `name` below the folder.
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Writes `text` as the file `name` below the folder, making its folders;
  // its path.
  std::string write(const std::string& name, std::string_view text) const;
};

// The process's working folder is `dir` while the object lives, and then
// what it was before. Failing to change it throws.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& dir);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace vemra_test
