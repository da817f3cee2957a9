// Case rules: an item written twice in one `case`, and a `case` without a
// `default` that does not promise its items are complete.
#include <algorithm>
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

constexpr uint32_t NONE = UINT32_MAX;

// A `case`'s qualifier and keyword and an item's `default`: the first child
// token of these kinds, as the views' accessors find them, without their
// generic search.
constexpr vemra_syntax::kind::KindSet QUALIFIERS{UNIQUE_KW, UNIQUE0_KW, PRIORITY_KW};
constexpr vemra_syntax::kind::KindSet CASE_KEYWORDS{CASE_KW, CASEX_KW, CASEZ_KW, RANDCASE_KW};
constexpr vemra_syntax::kind::KindSet DEFAULT{DEFAULT_KW};

// An `ifdef branch standing in a `case`: the region it is a branch of, and
// the branch that region stands in (0, the `case` itself, when none).
struct Branch {
  uint32_t region;
  uint32_t up;
};

struct Item {
  SyntaxNode item;
  uint32_t branch;  // the innermost `ifdef branch around it inside the `case`, or 0
};

// The items of one `case`, seen through the `ifdef regions standing in it.
struct Arms {
  std::vector<Item> items;
  std::vector<Branch> branches = {{NONE, 0}};  // [0] is the `case` itself
  bool opaque = false;                         // a macro usage or unparsed text stands among them
};

// Collects the items that are children of the `case`, or of the regions and
// branches standing there at any depth; nothing else is entered.
Arms arms(const SyntaxNode& stmt) {
  Arms out;
  std::vector<uint32_t> stack{0};
  std::unordered_map<uint32_t, uint32_t> regions;  // a branch's parent node -> its number
  auto walk = stmt.preorder();
  for (auto e = walk.next(); e; e = walk.next()) {
    const SyntaxNode& n = e->item;
    if (!e->enter()) {
      if (n.kind() == CONDITIONAL_BRANCH) stack.pop_back();
      continue;
    }
    if (n == stmt) continue;
    switch (n.kind()) {
      case CONDITIONAL_REGION: break;
      case CONDITIONAL_BRANCH: {
        const std::optional<SyntaxNode> parent = n.parent();
        const uint32_t place = parent ? parent->place() : NONE;
        const uint32_t region = regions.try_emplace(place, static_cast<uint32_t>(regions.size())).first->second;
        out.branches.push_back({region, stack.back()});
        stack.push_back(static_cast<uint32_t>(out.branches.size() - 1));
        break;
      }
      case VERBATIM:
      case MACRO_CALL:
        out.opaque = true;
        walk.skip_subtree();
        break;
      case CASE_ITEM:
        out.items.push_back({n, stack.back()});
        walk.skip_subtree();
        break;
      default: walk.skip_subtree();
    }
  }
  return out;
}

// The earlier occurrences of item expressions, so that each new one finds
// the first it is not exclusive with in as many steps as `ifdef branches
// nest around it, however many earlier ones are exclusive with it.
//
// Two items are exclusive when, where their ways out to the `case` first
// part, they stand in two branches of one region. So the occurrences not
// exclusive with an item in branch v are those below v, and for each branch
// b on the way out from v to the `case`, those in the branch p that b's
// region stands in, but outside that region. Occurrences come in order, so
// the first one to reach a place is the earliest there for good.
class Occurrences {
 public:
  explicit Occurrences(const std::vector<Branch>& branches) : branches_(branches) {}

  // The first earlier occurrence of the key that an item in `branch` is not
  // exclusive with, or NONE; then records this one.
  uint32_t meet(uint32_t key, uint32_t branch, rule::TextRange range) {
    uint32_t first = at(key, branch).below;
    for (uint32_t b = branch; b != 0; b = branches_[b].up) {
      const Seen& p = at(key, branches_[b].up);
      first = std::min({first, p.direct, p.r1 != branches_[b].region ? p.r1_first : p.r2_first});
    }
    const uint32_t now = static_cast<uint32_t>(ranges.size());
    ranges.push_back(range);
    Seen& here = map_[slot(key, branch)];
    if (here.direct == NONE) here.direct = now;
    for (uint32_t b = branch;; b = branches_[b].up) {
      Seen& s = map_[slot(key, b)];
      if (s.below == NONE) s.below = now;
      if (b == 0) break;
      Seen& p = map_[slot(key, branches_[b].up)];
      const uint32_t region = branches_[b].region;
      if (p.r1 == NONE) {
        p.r1 = region;
        p.r1_first = now;
      } else if (p.r1 != region && p.r2 == NONE) {
        p.r2 = region;
        p.r2_first = now;
      }
    }
    return first;
  }

  std::vector<rule::TextRange> ranges;  // every occurrence, in order

 private:
  // The first occurrences of one key in one branch (or the `case`).
  struct Seen {
    uint32_t direct = NONE;  // standing in the branch itself
    uint32_t below = NONE;   // in it or in any branch below it
    // The first two regions in the branch to hold one, with their first.
    uint32_t r1 = NONE, r1_first = NONE, r2 = NONE, r2_first = NONE;
  };
  static uint64_t slot(uint32_t key, uint32_t branch) { return uint64_t{key} << 32 | branch; }
  const Seen& at(uint32_t key, uint32_t branch) const {
    static const Seen none;
    auto it = map_.find(slot(key, branch));
    return it == map_.end() ? none : it->second;
  }

  const std::vector<Branch>& branches_;
  std::unordered_map<uint64_t, Seen> map_;
};

// Appends a token's part of a comparison key: its text without white
// space, a string literal whole.
void spell(std::string& key, const SyntaxToken& t) {
  if (vemra_syntax::kind::is_trivia(t.kind())) return;
  std::string_view text = t.text();
  if (t.kind() == STRING_LITERAL) {
    key += text;
    return;
  }
  // An ASCII byte is a character of its own; only others are decoded.
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (!vemra_text::utf8::is_white_space(b)) key.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    auto d = vemra_text::utf8::decode(text, i);
    if (!vemra_text::utf8::is_white_space(d.c)) key.append(text.substr(i, d.len));
    i += d.len;
  }
}

// The comparison key of an item expression: its tokens without trivia and
// without white space, string literals kept whole.
void spelled(std::string& key, const SyntaxNode& expr) {
  expr.each_entered([](const SyntaxNode&) {}, [&](const SyntaxToken& t) { spell(key, t); });
}

// Calls f(range, key) for each item expression of a `case` item, in order.
// A range of a `case ... inside`, `[4:7]` or `[8 +/- 2]`, is one item as a
// whole: `[4:7]` and `[4:15]` are different items, and neither is `4`. A
// range left open by a parse error is no item.
template <class F>
void each_label(const SyntaxNode& item, F&& f) {
  bool open = false;  // inside a range, which starts at `start`
  uint32_t start = 0;
  std::string key;
  for (const auto& child : item.children_with_tokens()) {
    if (auto t = child.as_token()) {
      if (t->kind() == L_BRACK && !open) {
        open = true;
        start = t->range().start;
        key.clear();
      }
      if (!open) continue;
      spell(key, *t);
      if (t->kind() == R_BRACK) {
        f(TextRange{start, t->range().end}, key);
        open = false;
      }
    } else if (auto n = child.as_node()) {
      if (open) {
        spelled(key, *n);
      } else if (ast::Expr::can_cast(n->kind())) {
        key.clear();
        spelled(key, *n);
        f(Cx::range(*n), key);
      }
    }
  }
}

}  // namespace

void duplicate_case_item(Cx& cx) {
  std::string_view text = cx.tree.session.origins.text(cx.source());
  for (const SyntaxNode& stmt : cx.nodes(CASE_STMT)) {
    auto keyword = ast::support::token(stmt, CASE_KEYWORDS);
    if (keyword && keyword->kind() == RANDCASE_KW) continue;
    const Arms found = arms(stmt);
    std::unordered_map<std::string, uint32_t> keys;
    Occurrences seen(found.branches);
    for (const Item& item : found.items) {
      each_label(item.item, [&](TextRange at, const std::string& spelling) {
        const uint32_t key = keys.try_emplace(spelling, static_cast<uint32_t>(keys.size())).first->second;
        const uint32_t first = seen.meet(key, item.branch, at);
        if (first == NONE) return;
        const TextRange& s = seen.ranges[first];
        cx.report(
            cx.finding(fmt::format("`{}` is already an item of this `case`", cut(text.substr(at.start, at.len()))), at)
                .pointing("never matched here")
                .label({cx.source(), s.start, s.end}, "matched here first"));
      });
    }
  }
}

void case_missing_default(Cx& cx) {
  for (const SyntaxNode& stmt : cx.nodes(CASE_STMT)) {
    auto qualifier = ast::support::token(stmt, QUALIFIERS);
    if (qualifier && (qualifier->kind() == UNIQUE_KW || qualifier->kind() == UNIQUE0_KW)) continue;
    auto keyword = ast::support::token(stmt, CASE_KEYWORDS);
    if (!keyword || keyword->kind() == RANDCASE_KW) continue;
    const Arms found = arms(stmt);
    if (found.opaque) continue;
    bool has_default = false;
    for (const Item& item : found.items) has_default = has_default || ast::support::token(item.item, DEFAULT);
    if (has_default) continue;
    cx.report(cx.finding("`case` without a `default` item", keyword->range())
                  .pointing("add `default:`, or make it `unique case` if no other value occurs")
                  .note("a value no item matches leaves what the `case` assigns unchanged, which in combinational "
                        "logic is a latch"));
  }
}

}  // namespace vemra_lint::rules::case_
