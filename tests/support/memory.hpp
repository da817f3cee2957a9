// Files served from memory, where a test would otherwise need a folder on
// disk: the reader a session or a pipeline file takes for its includes.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vemra_text/files.hpp"

namespace vemra_test {

// Texts by path.
using Files = std::map<std::string, std::string>;

// Serves each file of `files` by its exact path; any other path does not
// exist (ENOENT). Remembers the paths asked for, from any thread.
class Memory final : public vemra_text::files::Reader {
 public:
  explicit Memory(Files files = {}) : files_(std::move(files)) {}
  vemra_text::files::Read<std::string> read(const std::string& path) const override;

  // The paths asked for since the reader was made or last cleared, in order.
  std::vector<std::string> asked() const;
  void clear_asked();

 private:
  Files files_;
  mutable std::mutex m_;
  mutable std::vector<std::string> asked_;
};

}  // namespace vemra_test
