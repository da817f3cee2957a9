// A snippet parsed as written, for the layout tests: the session that owns
// its text, the tree, and the formatter run over it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vemra_fmt/format.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace fixture {

struct Parsed {
  vemra_preproc::session::Session session;
  vemra_text::span::SourceId id;
  vemra_parse::Parsed tree;

  explicit Parsed(std::string_view text)
      : id(session.add("t.sv", std::string(text))), tree(vemra_parse::parse(session, id, {})) {}
  Parsed(const Parsed&) = delete;

  std::string_view text() const { return session.origins.text(id); }
  vemra_syntax::tree::SyntaxNode root() const { return tree.root(); }

  // The first node of `kind` in preorder.
  std::optional<vemra_syntax::tree::SyntaxNode> first(vemra_syntax::SyntaxKind kind) const {
    for (const auto& e : root().preorder())
      if (e.enter() && e.item.kind() == kind) return e.item;
    return std::nullopt;
  }
};

// The formatted text, or "refused: {message} at {offset}".
inline std::string formatted(std::string_view text, vemra_fmt::Options options = {}) {
  Parsed p(text);
  vemra_fmt::Formatted f = vemra_fmt::format(p.root(), p.text(), options);
  if (auto* r = std::get_if<vemra_fmt::transparency::Refusal>(&f))
    return "refused: " + std::string(r->message()) + " at " + std::to_string(r->offset);
  return std::get<std::string>(f);
}

}  // namespace fixture
