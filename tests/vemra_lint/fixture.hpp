// Small fixtures for the linter's tests: a snippet parsed as written into a
// SyntaxTree without touching the disk, and snippets whose expected findings
// are marked in the text with « and ».
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_lint/lib.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_parse/tree.hpp"

namespace vemra_lint::fixture {

inline vemra_parse::tree::SyntaxTree tree(std::string text, std::string_view path = "t.sv") {
  vemra_preproc::session::Session session;
  auto id = session.add(path, std::move(text));
  vemra_parse::Parsed parsed = vemra_parse::parse(session, id, {});
  return vemra_parse::tree::SyntaxTree{std::move(session), std::move(parsed), id};
}

struct Marked {
  std::string text;                                 // the marks taken out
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
  config::Config c{std::vector<config::Level>(rule::RULE_COUNT, config::Level::Allow)};
  for (std::string_view n : names) (void)c.set(n, config::Level::Warn);
  return c;
}

// "code@start..end" for each diagnostic, in order.
inline std::vector<std::string> shown(const std::vector<vemra_text::diagnostic::Diagnostic>& ds) {
  std::vector<std::string> out;
  for (const auto& d : ds)
    out.push_back(std::string(d.code.text()) + "@" + std::to_string(d.span.start) + ".." + std::to_string(d.span.end));
  return out;
}

}  // namespace vemra_lint::fixture
