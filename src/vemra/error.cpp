/*
 * Turns each run error into the text shown after the program's prefix. A visitor formats each
 * Error alternative, and every path goes through shown_path so that raw bytes print readably.
 */
#include "vemra/error.hpp"

#include <cerrno>
#include <cstring>

#include "vemra_text/utf8.hpp"

namespace vemra::error {

std::string shown_path(std::string_view path) { return vemra_text::utf8::shown(vemra_text::utf8::cut_path(path)); }

bool IoError::broken_pipe() const { return os == EPIPE; }

std::string IoError::to_string() const {
  // An os of 0 means no error number was recorded, so the own text stands alone.
  if (os == 0) return own;
  return fmt::format("{} (os error {})", std::strerror(os), os);
}

std::string Error::to_string() const {
  struct Show {
    std::string operator()(const IoAt& e) const {
      return fmt::format("{}: {}", shown_path(e.path), e.error.to_string());
    }
    std::string operator()(const Message& e) const { return e.text; }
    std::string operator()(const Filelist& e) const {
      if (e.line != 0) return fmt::format("{}:{}: {}", shown_path(e.path), e.line, e.message);
      return fmt::format("{}: {}", shown_path(e.path), e.message);
    }
    std::string operator()(const Silent&) const { return {}; }
    std::string operator()(const Io& e) const { return e.error.to_string(); }
  };
  return std::visit(Show{}, v_);
}

}  // namespace vemra::error
