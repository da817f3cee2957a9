// Test helpers for the expansion engine: a file expanded in a session whose
// includes come from memory, and short descriptions of the result.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/memory.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_syntax/lexer.hpp"

namespace expand_fixture {

using namespace vemra_preproc;
using expand::Expanded;
using expand::ExpandedToken;
using vemra_syntax::SyntaxKind;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

using vemra_test::Files;
using vemra_test::Memory;
using Defines = std::vector<std::pair<std::string, std::string>>;

// `src` as the file "top.sv", expanded with `files` readable for includes
// and `defines` from the command line.
struct Out {
  session::Session s;
  SourceId id;
  Expanded x;

  explicit Out(std::string src, Files files = {}, Defines defines = {}, std::vector<std::string> incdirs = {}) {
    build::Build b;
    b.defines = std::move(defines);
    b.includes.quoted = std::move(incdirs);
    s = session::Session().building(std::move(b));
    s.reader = std::make_unique<Memory>(std::move(files));
    id = s.add("top.sv", std::move(src));
    x = expand::file(s.origins, s.tokens, s.build.includes, *s.reader, id, s.macros);
  }

  std::string text() const { return expand::render(s.origins, x.tokens); }

  std::string slice(const ExpandedToken& t) const { return std::string(s.origins.slice(t.span)); }

  // "KIND text" per token, EOF included.
  std::vector<std::string> tokens() const {
    std::vector<std::string> out;
    for (const ExpandedToken& t : x.tokens) out.push_back(fmt::format("{} {}", t.kind, slice(t)));
    return out;
  }

  // Where a span is shown: "line:col", with "path:" in front outside top.sv.
  std::string where(Span sp) const {
    Span at = s.origins.reported_at(sp);
    auto lc = s.origins.line_col(at.source, at.start);
    const std::string* path = s.origins.path(at.source);
    std::string prefix = path && *path != "top.sv" ? *path + ":" : "";
    return fmt::format("{}{}:{}", prefix, lc.line, lc.col);
  }

  // "code@line:col" per diagnostic, in order.
  std::vector<std::string> diags() const {
    std::vector<std::string> out;
    for (const auto& d : x.diagnostics) out.push_back(fmt::format("{}@{}", d.code, where(d.span)));
    return out;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& d : x.diagnostics) out.push_back(d.message);
    return out;
  }
};

// The kinds of `text` as lexed, without white space (which separators add)
// and EOF: the shape two texts must share to read the same.
inline std::vector<SyntaxKind> lexed_kinds(const std::string& text) {
  std::vector<SyntaxKind> out;
  for (const auto& t : vemra_syntax::lexer::Lexer(text).tokenize()) {
    if (t.kind != SyntaxKind::EOF_ && t.kind != SyntaxKind::WHITESPACE) out.push_back(t.kind);
  }
  return out;
}

inline std::vector<SyntaxKind> expanded_kinds(const Expanded& x) {
  std::vector<SyntaxKind> out;
  for (const auto& t : x.tokens) {
    if (t.kind != SyntaxKind::EOF_ && t.kind != SyntaxKind::WHITESPACE) out.push_back(t.kind);
  }
  return out;
}

// Whether the rendered text lexes to the expanded tokens' kinds. Kept
// directive lines are left out: their tokens are trivia only in the output.
inline void expect_reads_the_same(const Out& r, std::string_view name) {
  for (const auto& t : r.x.tokens)
    if (t.kind == SyntaxKind::DIRECTIVE_TRIVIA) return;
  EXPECT_EQ(lexed_kinds(r.text()), expanded_kinds(r.x)) << name << ": " << r.text();
}

}  // namespace expand_fixture
