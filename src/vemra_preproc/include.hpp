// Include directories and the search for an included file's candidate paths.
// The search is lexical: it never touches the file system; the caller tries
// the candidates in order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemra_preproc::headers {
class Headers;
}

namespace vemra_preproc::include {

struct Includes {
  // Searched for a quoted name, after the including file's own directory.
  std::vector<std::string> quoted;
  // The only directories searched for an angled name. Nothing fills it, so a
  // relative angled name finds no file.
  std::vector<std::string> angled;
  // The run's headers, read and lexed once for every file that includes
  // them; none means each file reads and lexes what it includes itself.
  std::shared_ptr<const headers::Headers> headers = nullptr;

  // The paths to try, in order, each joined and cleaned. An absolute name is
  // its own single candidate, in either form. `includer` is the path of the
  // text holding the directive, when it has one.
  std::vector<std::string> search(std::string_view name, std::optional<std::string_view> includer,
                                  bool angled_name) const;

  // The same directories; the headers are a cache, not a setting.
  friend bool operator==(const Includes& a, const Includes& b) { return a.quoted == b.quoted && a.angled == b.angled; }
};

// The lexical parent of a path: the path without its last component. A lone
// relative component has the empty parent (the current directory); a path
// with no last component ("/", "") has none.
std::optional<std::string_view> parent(std::string_view path);

}  // namespace vemra_preproc::include
