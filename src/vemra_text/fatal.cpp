#include "vemra_text/fatal.hpp"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace vemra_text::fatal {

void internal_error(std::string_view message) {
  // Unbuffered and allocation-free: the process may be in any state here.
  std::fflush(stdout);
  constexpr std::string_view prefix = "vemra: internal error: ";
  auto put = [](std::string_view s) {
    while (!s.empty()) {
      ssize_t n = ::write(2, s.data(), s.size());
      if (n <= 0) return;
      s.remove_prefix(static_cast<size_t>(n));
    }
  };
  put(prefix);
  put(message);
  put("\n");
  std::_Exit(STATUS);
}

}  // namespace vemra_text::fatal
