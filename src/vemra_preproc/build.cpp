#include "vemra_preproc/build.hpp"

namespace vemra_preproc::build {

Build Build::include_dir(std::string dir) && {
  includes.quoted.push_back(std::move(dir));
  return std::move(*this);
}

Build& Build::include_dir(std::string dir) & {
  includes.quoted.push_back(std::move(dir));
  return *this;
}

std::optional<std::string> Build::command_line() const {
  if (defines.empty()) return std::nullopt;
  std::string out;
  for (const auto& [name, value] : defines) {
    out += "`define ";
    out += name;
    out += ' ';
    out += value;
    // A value ending in a backslash would join the line break into a line
    // continuation and swallow the next definition; a space after it keeps
    // the backslash in the value and lets the line end here.
    if (!value.empty() && value.back() == '\\') out += ' ';
    out += '\n';
  }
  return out;
}

}  // namespace vemra_preproc::build
