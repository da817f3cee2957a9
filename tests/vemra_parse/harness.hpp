// Parses a snippet as a file as written and shows the tree compactly:
// "(KIND tok tok (KIND ...))" with the texts of the grammar tokens, trivia
// left out. Golden tests of the grammar compare this form.
#pragma once

#include <string>
#include <vector>

#include "vemra_text/diagnostic.hpp"

namespace vemra_parse::harness {

struct Result {
  std::string tree;
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
};

Result run(const std::string& text);

// Only the tree.
inline std::string tree(const std::string& text) { return run(text).tree; }

}  // namespace vemra_parse::harness
