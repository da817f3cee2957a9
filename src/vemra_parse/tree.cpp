/*
 * Looks up the tree's file path in the session's origins for its source, treating a missing path
 * as an internal error.
 */
#include "vemra_parse/tree.hpp"

#include "vemra_text/fatal.hpp"

namespace vemra_parse::tree {

const std::string& SyntaxTree::path() const {
  const std::string* p = session.origins.path(source);
  if (!p) vemra_text::fatal::internal_error("a parsed file has the path it was added with");
  return *p;
}

}  // namespace vemra_parse::tree
