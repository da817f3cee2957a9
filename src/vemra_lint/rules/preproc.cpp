// Preprocessor rules: an `endif without a comment naming its macro, and a
// semicolon after a UVM macro usage that ends its statement itself.
#include <string_view>

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules::preproc {

namespace {

using enum vemra_syntax::kind::SyntaxKind;

// What a comment says, blanks at both ends dropped; none for a comment of
// another form.
std::optional<std::string_view> inner(const SyntaxToken& comment) {
  std::string_view text = comment.text();
  if (text.starts_with("//")) {
    text.remove_prefix(2);
  } else if (text.size() >= 4 && text.starts_with("/*") && text.ends_with("*/")) {
    text = text.substr(2, text.size() - 4);
  } else {
    return std::nullopt;
  }
  while (size_t n = vemra_text::utf8::white_prefix(text)) text.remove_prefix(n);
  while (size_t n = vemra_text::utf8::white_suffix(text)) text.remove_suffix(n);
  return text;
}

// The first comment after the token on its line, blanks aside.
std::optional<SyntaxToken> trailing_comment(const SyntaxToken& from) {
  for (auto t = from.next_token(); t; t = t->next_token()) {
    if (t->kind() == LINE_COMMENT || t->kind() == BLOCK_COMMENT) return t;
    if (t->kind() != WHITESPACE || t->text().find('\n') != std::string_view::npos) return std::nullopt;
  }
  return std::nullopt;
}

// The macro an `ifdef or `ifndef region tests, when the region opens so.
std::optional<SyntaxToken> tested_macro(const SyntaxNode& region) {
  auto branch = ast::support::child<ast::ConditionalBranch>(region);
  if (!branch) return std::nullopt;
  Tokens tokens(branch->syntax());
  auto directive = tokens.next();
  if (!directive || (directive->text() != "`ifdef" && directive->text() != "`ifndef")) return std::nullopt;
  auto name = tokens.next();
  if (!name || name->kind() != IDENT) return std::nullopt;
  return name;
}

}  // namespace

void endif_comment(Cx& cx) {
  for (const SyntaxNode& region : cx.nodes(CONDITIONAL_REGION)) {
    auto macro = tested_macro(region);
    if (!macro) continue;
    auto endif = ast::ConditionalRegion::cast(region)->endif_kw();
    if (!endif) continue;
    auto comment = trailing_comment(*endif);
    if (comment && inner(*comment) == macro->text()) continue;
    cx.report(cx.finding(fmt::format("`endif without a comment naming `{}`", cut(macro->text())), endif->range())
                  .pointing(fmt::format("add `// {}`", cut(macro->text()))));
  }
}

void uvm_macro_semicolon(Cx& cx) {
  for (const SyntaxNode& call : cx.nodes(MACRO_CALL)) {
    auto name = ast::MacroCall::cast(call)->name();
    if (!name || !name->text().starts_with("`uvm_")) continue;
    auto next = call.next_sibling();
    if (!next || next->kind() != EXPR_STMT || next->first_child()) continue;
    bool lone = true;
    for (const SyntaxToken& t : Tokens(*next)) lone = lone && t.kind() == SEMICOLON;
    auto semicolon = vemra_syntax::facts::last_significant(*next);
    if (!lone || !semicolon) continue;
    cx.report(cx.finding(fmt::format("`;` after {}", cut(name->text())), semicolon->range())
                  .pointing("the macro ends its statement itself"));
  }
}

}  // namespace vemra_lint::rules::preproc
