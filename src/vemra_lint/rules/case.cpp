// Case rules: an item written twice in one `case`, and a `case` without a
// `default` that does not promise its items are complete.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules::case_ {

using rule::TextRange;

namespace {

using enum vemra_syntax::kind::SyntaxKind;
using Branches = std::vector<SyntaxNode>;

struct Item {
  SyntaxNode item;
  Branches branches;  // the `ifdef branches around it inside the `case`, outermost first
};

// The items of one `case`, seen through the `ifdef regions standing in it.
struct Arms {
  std::vector<Item> items;
  bool opaque = false;  // a macro usage or unparsed text stands among them
};

// Collects the items that are children of the `case`, or of the regions and
// branches standing there at any depth; nothing else is entered.
Arms arms(const SyntaxNode& stmt) {
  Arms out;
  Branches stack;
  auto walk = stmt.preorder();
  for (auto e = walk.next(); e; e = walk.next()) {
    const SyntaxNode& n = e->item;
    if (!e->enter()) {
      if (n.kind() == CONDITIONAL_BRANCH) stack.pop_back();
      continue;
    }
    if (n == stmt) continue;
    switch (n.kind()) {
      case CONDITIONAL_REGION:
        break;
      case CONDITIONAL_BRANCH:
        stack.push_back(n);
        break;
      case VERBATIM:
      case MACRO_CALL:
        out.opaque = true;
        walk.skip_subtree();
        break;
      case CASE_ITEM:
        out.items.push_back({n, stack});
        walk.skip_subtree();
        break;
      default:
        walk.skip_subtree();
    }
  }
  return out;
}

// The comparison key of an item expression: its tokens without trivia and
// without white space, string literals kept whole.
std::string spelled(const SyntaxNode& expr) {
  std::string key;
  for (const auto& e : expr.preorder_with_tokens()) {
    auto t = e.enter() ? e.item.as_token() : std::nullopt;
    if (!t || vemra_syntax::kind::is_trivia(t->kind())) continue;
    std::string_view text = t->text();
    if (t->kind() == STRING_LITERAL) {
      key += text;
      continue;
    }
    for (size_t i = 0; i < text.size();) {
      auto d = vemra_text::utf8::decode(text, i);
      if (!vemra_text::utf8::is_white_space(d.c)) key.append(text.substr(i, d.len));
      i += d.len;
    }
  }
  return key;
}

// Two items can never both be compiled: they stand in different branches of
// one `ifdef region.
bool exclusive(const Branches& a, const Branches& b) {
  for (const SyntaxNode& x : a)
    for (const SyntaxNode& y : b)
      if (!(x == y) && x.parent() == y.parent()) return true;
  return false;
}

}  // namespace

void duplicate_case_item(Cx& cx) {
  std::string_view text = cx.tree.session.origins.text(cx.source());
  for (const SyntaxNode& stmt : cx.nodes(CASE_STMT)) {
    auto keyword = ast::CaseStmt::cast(stmt)->keyword();
    if (keyword && keyword->kind() == RANDCASE_KW) continue;
    struct Seen {
      TextRange range;
      const Branches* branches;
    };
    const Arms found = arms(stmt);
    std::unordered_map<std::string, std::vector<Seen>> seen;
    for (const Item& item : found.items) {
      for (const auto& expr : ast::AstChildren<ast::Expr>(item.item)) {
        TextRange at = Cx::range(expr.syntax());
        std::vector<Seen>& earlier = seen[spelled(expr.syntax())];
        for (const Seen& s : earlier) {
          if (exclusive(*s.branches, item.branches)) continue;
          cx.report(cx.finding(fmt::format("`{}` is already an item of this `case`", text.substr(at.start, at.len())), at)
                        .pointing("never matched here")
                        .label({cx.source(), s.range.start, s.range.end}, "matched here first"));
          break;
        }
        earlier.push_back({at, &item.branches});
      }
    }
  }
}

void case_missing_default(Cx& cx) {
  for (const SyntaxNode& stmt : cx.nodes(CASE_STMT)) {
    auto view = *ast::CaseStmt::cast(stmt);
    auto qualifier = view.qualifier();
    if (qualifier && (qualifier->kind() == UNIQUE_KW || qualifier->kind() == UNIQUE0_KW)) continue;
    auto keyword = view.keyword();
    if (!keyword || keyword->kind() == RANDCASE_KW) continue;
    const Arms found = arms(stmt);
    if (found.opaque) continue;
    bool has_default = false;
    for (const Item& item : found.items) has_default = has_default || ast::CaseItem::cast(item.item)->default_kw();
    if (has_default) continue;
    cx.report(cx.finding("`case` without a `default` item", keyword->range())
                  .pointing("add `default:`, or make it `unique case` if no other value occurs")
                  .note("a value no item matches leaves what the `case` assigns unchanged, which in combinational "
                        "logic is a latch"));
  }
}

}  // namespace vemra_lint::rules::case_
