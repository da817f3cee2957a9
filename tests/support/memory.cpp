/*
 * Looks paths up in a fixed map, answering ENOENT for unknown ones, and logs every request under a
 * mutex so tests can inspect it from any thread.
 */
#include "support/memory.hpp"

#include <cerrno>

namespace vemra_test {

vemra_text::files::Read<std::string> Memory::read(const std::string& path) const {
  {
    std::lock_guard lock(m_);
    asked_.push_back(path);
  }
  // files_ is only set by the constructor, so the lookup runs outside the lock.
  auto it = files_.find(path);
  if (it == files_.end()) return vemra_text::files::ReadFailure{ENOENT, {}};
  return it->second;
}

std::vector<std::string> Memory::asked() const {
  std::lock_guard lock(m_);
  return asked_;
}

void Memory::clear_asked() {
  std::lock_guard lock(m_);
  asked_.clear();
}

}  // namespace vemra_test
