// Small fixtures for the linter's tests: a snippet read as written, as the
// lint command reads a file, without touching the disk, and snippets whose
// expected findings are marked in the text with « and ».
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/levels.hpp"
#include "vemra_lint/syntax_pass.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_parse/tree.hpp"
#include "vemra_pipeline/file.hpp"

namespace vemra_lint::fixture {

// A file and its tree as written; passed where the linter takes a tree.
struct Written {
  vemra_pipeline::file::File file;
  vemra_parse::Parsed parsed;

  operator vemra_parse::tree::SyntaxTree() const { return file.syntax(parsed); }
};

inline Written tree(std::string text, std::string_view path = "t.sv") {
  vemra_pipeline::file::File file = vemra_pipeline::file::of_text(path, std::move(text), {});
  vemra_parse::Parsed parsed = file.parse(vemra_pipeline::file::Form::Written).tree;
  return Written{std::move(file), std::move(parsed)};
}

struct Marked {
  std::string text;                                  // the marks taken out
  std::vector<std::pair<uint32_t, uint32_t>> spans;  // what they enclosed, in order
};

inline Marked marked(std::string_view in) {
  constexpr std::string_view OPEN = "\u00ab", CLOSE = "\u00bb";
  Marked m;
  uint32_t start = 0;
  for (size_t i = 0; i < in.size();) {
    if (in.substr(i, OPEN.size()) == OPEN) {
      start = static_cast<uint32_t>(m.text.size());
      i += OPEN.size();
    } else if (in.substr(i, CLOSE.size()) == CLOSE) {
      m.spans.emplace_back(start, static_cast<uint32_t>(m.text.size()));
      i += CLOSE.size();
    } else {
      m.text += in[i++];
    }
  }
  return m;
}

// Levels with every rule at allow but the named ones, at warn.
inline config::Config only(std::initializer_list<std::string_view> names) {
  config::Config c = vemra_test::every_rule_at(config::Level::Allow);
  for (std::string_view n : names) (void)c.set(n, config::Level::Warn);
  return c;
}

// "code@start..end" for each diagnostic, in order, but the note on text
// kept as written, which lint_test checks on its own.
inline std::vector<std::string> shown(const std::vector<vemra_text::diagnostic::Diagnostic>& ds) {
  std::vector<std::string> out;
  for (const auto& d : ds)
    if (d.code.text() != "not-checked")
      out.push_back(std::string(d.code.text()) + "@" + std::to_string(d.span.start) + ".." +
                    std::to_string(d.span.end));
  return out;
}

}  // namespace vemra_lint::fixture
