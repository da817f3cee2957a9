/*
 * Lists an included file's candidate paths by string work alone: `parent` drops the includer's
 * last component, `joined` puts a name under a directory and cleans it, and `search` tries the
 * includer's directory first, for quoted names only.
 */
#include "vemra_preproc/include.hpp"

#include "vemra_text/files.hpp"

namespace vemra_preproc::include {

namespace {

std::string_view drop_trailing_separators(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

std::string joined(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return vemra_text::files::clean(out);
}

}  // namespace

std::optional<std::string_view> parent(std::string_view path) {
  // A trailing "." component names the directory itself, as a trailing
  // separator does; a leading one stays (it is the whole relative prefix).
  for (;;) {
    path = drop_trailing_separators(path);
    // "a/b/." loses its "." here, and the next pass drops the separator, leaving "a/b", whose
    // parent is "a".
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(1);
      continue;
    }
    break;
  }
  if (path.empty() || path == "/") return std::nullopt;
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string_view();
  std::string_view dir = path.substr(0, slash);
  dir = drop_trailing_separators(dir);
  if (dir.empty()) return path.substr(0, 1);  // "/name": the root
  return dir;
}

std::vector<std::string> Includes::search(std::string_view name, std::optional<std::string_view> includer,
                                          bool angled_name) const {
  std::vector<std::string> out;
  if (!name.empty() && name.front() == '/') {
    out.push_back(vemra_text::files::clean(name));
    return out;
  }
  // When the includer's path has no parent, as with "/", no candidate is added.
  if (!angled_name && includer) {
    if (auto dir = parent(*includer)) out.push_back(joined(*dir, name));
  }
  for (const std::string& dir : angled_name ? angled : quoted) out.push_back(joined(dir, name));
  return out;
}

}  // namespace vemra_preproc::include
