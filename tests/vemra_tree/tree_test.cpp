/*
 * Tests the tree library through the fixture's bracket notation: text and absolute offsets, the
 * interning of equal tokens and subtrees into shared green elements while each placement keeps its
 * own identity, interning across table growth from any reserved size, every navigation cursor,
 * preorder walks with skip_subtree, deep trees on a small stack, moving a tree across threads, and
 * fatal misuse of the builder. Most tests build a tree with build() or a Builder, walk it by
 * preorder or token links, render elements with show() and compare the result with expected
 * strings. The random test builds a pointer Model in lockstep with the Builder and checks every
 * element's cursors against it.
 */
#include "vemra_tree/tree.hpp"

#include <pthread.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

#include "fixture.hpp"
#include "vemra_text/fatal.hpp"

namespace {

using namespace vemra_tree_test;
using vemra_tree::Walk;

// Renders an optional navigation result as "-" when empty, else as the fixture's show of the
// element, so an absent neighbour fits in the same one-line summary as a present one.
template <typename T>
std::string show(const std::optional<T>& x) {
  return x ? vemra_tree_test::show(Element(*x)) : "-";
}

// Collects every node in document order from the enter events of a preorder walk; leave events are
// dropped so each node appears once.
std::vector<Node> nodes(const Tree& t) {
  std::vector<Node> out;
  for (auto ev : t.root().preorder())
    if (ev.enter()) out.push_back(ev.item);
  return out;
}

TEST(Tree, TextRoundTripsAndOffsetsAreAbsolute) {
  Tree t = build("[R [S 'a' ' ' ';'] [E] '\n' [S [X 'bb'] ';'] [E]]");
  EXPECT_EQ(t.root().text(), "a ;\nbb;");
  std::string ranges;
  for (const Node& n : nodes(t)) ranges += fmt::format("{}{}-{} ", show(Element(n)), n.range().start, n.range().end);
  // Empty nodes take the offset where they sit: E after "a ;" is 3-3 and the last E is 7-7, while
  // X covers only "bb" at 4-6.
  EXPECT_EQ(ranges, "R0-7 S0-3 E3-3 S4-7 X4-6 E7-7 ");
  std::string tokens;
  for (auto t2 = t.root().first_token(); t2; t2 = t2->next_token())
    tokens += fmt::format("{}@{} ", show(Element(*t2)), t2->offset());
  EXPECT_EQ(tokens, "'a'@0 ' '@1 ';'@2 '\n'@3 'bb'@4 ';'@6 ");
  // A node's text is its own tokens only.
  EXPECT_EQ(nodes(t)[3].text(), "bb;");
}

TEST(Tree, EqualSubtreesShareOneGreenNodeButKeepTheirIdentity) {
  // The first two S subtrees are equal in kind and text; the third differs only in its token "b"
  // and the T subtree only in its kind, which sets up each comparison below.
  Tree t = build("[R [S [X 'a'] ';'] ' ' [S [X 'a'] ';'] [S [X 'b'] ';'] [T [X 'a'] ';']]");
  std::vector<Node> s;
  // children() yields nodes only, so the " " token between the first two S nodes is skipped and
  // four nodes remain.
  for (const Node& n : t.root().children()) s.push_back(n);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].green_id(), s[1].green_id());
  EXPECT_NE(s[0].green_id(), s[2].green_id());  // other text
  EXPECT_NE(s[0].green_id(), s[3].green_id());  // other kind
  EXPECT_EQ(s[0].first_child()->green_id(), s[3].first_child()->green_id());
  // The ";" tokens are shared across S subtrees with different texts, so interning of a token does
  // not depend on its surroundings.
  EXPECT_EQ(s[0].last_token()->green_id(), s[2].last_token()->green_id());
  // Shared, yet each placement is its own node with its own place and offset.
  EXPECT_NE(s[0], s[1]);
  EXPECT_NE(s[0].first_child(), s[1].first_child());
  // Offset 3 comes from "a", ";" and " " preceding the second S.
  EXPECT_EQ(s[1].offset(), 3u);
  EXPECT_EQ(s[1].first_child()->parent(), s[1]);
  EXPECT_EQ(s[1].first_token()->offset(), 3u);
  // The set needs std::hash<Node>; four entries show that hashing and equality follow the
  // placement, not the shared green node.
  std::unordered_set<Node> set(s.begin(), s.end());
  EXPECT_EQ(set.size(), 4u);
}

TEST(Tree, TokensOfOneTextButOtherKindsAreNotShared) {
  vemra_tree::Builder<Lang> b;
  b.start_node(node_kind('R'));
  b.token(K::WORD, "x");
  b.token(K::PUNCT, "x");
  b.token(K::WORD, "x");
  b.finish_node();
  Tree t = b.finish();
  Token a = *t.root().first_token();
  Token p = *a.next_token();
  Token c = *p.next_token();
  // Same text under two kinds gives two green tokens, while the first and third tokens share one
  // yet stay unequal as Tokens because they sit at different places.
  EXPECT_NE(a.green_id(), p.green_id());
  EXPECT_EQ(a.green_id(), c.green_id());
  EXPECT_EQ(p.kind(), K::PUNCT);
  EXPECT_NE(a, c);
}

// One-byte tokens are found by their byte: every byte value, each under two
// kinds taken in turn, is one green token per byte and kind.
TEST(Tree, OneByteTokensInternByByteAndKind) {
  // The kinds repeat, so rounds 2 and 3 must reuse the green tokens made in rounds 0 and 1, giving
  // 2 × 256 = 512 distinct ids in all.
  const K kinds[] = {K::WORD, K::PUNCT, K::WORD, K::PUNCT};
  vemra_tree::Builder<Lang> b;
  b.start_node(node_kind('R'));
  std::vector<std::string> bytes;
  // Byte 0 is included, so token text must be handled by length rather than as a terminated
  // string.
  for (int c = 0; c < 256; ++c) bytes.emplace_back(1, static_cast<char>(c));
  for (K k : kinds)
    for (const std::string& x : bytes) b.token(k, x);
  b.finish_node();
  Tree t = b.finish();
  std::vector<Token> tokens;
  for (std::optional<Token> x = t.root().first_token(); x; x = x->next_token()) tokens.push_back(*x);
  ASSERT_EQ(tokens.size(), std::size(kinds) * bytes.size());
  std::unordered_set<uint32_t> ids;
  for (size_t i = 0; i < tokens.size(); ++i) {
    // For i = 700, round is 2 and c is 188, so the token is byte 188 under WORD and must match
    // token 700 − 512 = 188 of round 0.
    const size_t round = i / bytes.size(), c = i % bytes.size();
    EXPECT_EQ(tokens[i].text(), bytes[c]) << c;
    EXPECT_EQ(tokens[i].kind(), kinds[round]) << c;
    if (round >= 2) {
      EXPECT_EQ(tokens[i].green_id(), tokens[i - 2 * bytes.size()].green_id()) << c;
    }
    ids.insert(tokens[i].green_id());
  }
  EXPECT_EQ(ids.size(), 2 * bytes.size());
}

// The short-token table is sized to the tree the builder is told of, and
// grows from there: whatever the sizing, equal tokens are one green token
// and distinct ones stay apart.
TEST(Tree, ShortTokensInternAcrossTableGrowthFromAnySize) {
  // Zero means no reserve call at all; the other sizes range from far too small for 3000 distinct
  // words to far larger.
  const size_t reserved[] = {0, 1, 40, 100'000};
  for (size_t nodes : reserved) {
    vemra_tree::Builder<Lang> b;
    if (nodes != 0) b.reserve(nodes);
    b.start_node(node_kind('R'));
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) words.push_back(fmt::format("w{}", i));
    for (int round = 0; round < 2; ++round)
      for (const std::string& w : words) b.token(K::WORD, w);
    b.finish_node();
    Tree t = b.finish();
    std::vector<Token> tokens;
    for (std::optional<Token> x = t.root().first_token(); x; x = x->next_token()) tokens.push_back(*x);
    ASSERT_EQ(tokens.size(), 2 * words.size()) << nodes;
    std::unordered_set<uint32_t> ids;
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(tokens[i].text(), words[i]) << nodes;
      // Word i of the second round must find the green token made for word i in the first round,
      // whatever growth happened in between.
      EXPECT_EQ(tokens[i].green_id(), tokens[i + words.size()].green_id()) << nodes << " " << words[i];
      ids.insert(tokens[i].green_id());
    }
    EXPECT_EQ(ids.size(), words.size()) << nodes;
  }
}

// The node table is sized to the tree the builder is told of, small trees
// more generously than large ones, and grows from there: whatever the sizing,
// equal subtrees are one green node and distinct ones stay apart.
TEST(Tree, NodesInternAcrossTableGrowthFromAnySize) {
  // Sizes span no reserve, tiny, and larger than the 3000 distinct subtrees, so lookups must
  // survive growth from each starting point.
  const size_t reserved[] = {0, 1, 40, 5'000, 100'000};
  for (size_t nodes : reserved) {
    vemra_tree::Builder<Lang> b;
    if (nodes != 0) b.reserve(nodes);
    b.start_node(node_kind('R'));
    const int distinct = 3000;
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < distinct; ++i) {
        // Two levels, so that the outer node's child is an interned node.
        b.start_node(node_kind('S'));
        b.start_node(node_kind('X'));
        // X holds i % 100, so only 100 distinct X nodes exist and every S has an already interned
        // node as its child.
        b.token(K::WORD, fmt::format("{}", i % 100));
        b.finish_node();
        b.token(K::WORD, fmt::format("{}", i / 100));
        b.finish_node();
      }
    b.finish_node();
    Tree t = b.finish();
    std::vector<Node> s;
    for (const Node& n : t.root().children()) s.push_back(n);
    ASSERT_EQ(s.size(), 2u * distinct) << nodes;
    std::unordered_set<uint32_t> ids;
    for (int i = 0; i < distinct; ++i) {
      // Texts can coincide across different structures: i = 1203 gives "3" + "12" and i = 231
      // gives "31" + "2", both "312", yet the count of 3000 distinct ids below requires them to
      // stay apart.
      EXPECT_EQ(s[i].text(), fmt::format("{}{}", i % 100, i / 100)) << nodes;
      EXPECT_EQ(s[i].green_id(), s[i + distinct].green_id()) << nodes << " " << i;
      ids.insert(s[i].green_id());
    }
    EXPECT_EQ(ids.size(), size_t{distinct}) << nodes;
  }
}

// Every navigation of every node of one fixture with empty nodes at the
// start, middle and end of a child list.
TEST(Tree, NodeNavigation) {
  // Preorder nodes are R, S, E, X, E, S; the empty E sits between tokens inside the first S, and
  // empty nodes follow at the middle and end of R's children.
  Tree t = build("[R [S 'a' [E] ' ' [X 'b']] [E] [S] 'c']");
  auto list = [](auto&& range) {
    std::string out;
    for (const auto& x : range) out += (out.empty() ? "" : " ") + show(Element(x));
    return "[" + out + "]";
  };
  std::vector<std::string> got;
  for (const Node& n : nodes(t)) {
    got.push_back(fmt::format("{} p={} i={} c={} a={} fc={} lc={} fa={} la={} ns={} ps={} nsa={} psa={} ft={} lt={}",
                              show(Element(n)), show(n.parent()), n.index(), list(n.children()),
                              list(n.children_with_tokens()), show(n.first_child()), show(n.last_child()),
                              show(n.first_child_or_token()), show(n.last_child_or_token()), show(n.next_sibling()),
                              show(n.prev_sibling()), show(n.next_sibling_or_token()), show(n.prev_sibling_or_token()),
                              show(n.first_token()), show(n.last_token())));
  }
  // Keys: p parent, i index among children and tokens, c node children, a children with tokens,
  // fc/lc first and last child node, fa/la first and last child or token, ns/ps node siblings,
  // nsa/psa siblings including tokens, ft/lt first and last token of the subtree.
  std::vector<std::string> want = {
      "R p=- i=0 c=[S E S] a=[S E S 'c'] fc=S lc=S fa=S la='c' ns=- ps=- nsa=- psa=- ft='a' lt='c'",
      "S p=R i=0 c=[E X] a=['a' E ' ' X] fc=E lc=X fa='a' la=X ns=E ps=- nsa=E psa=- ft='a' lt='b'",
      "E p=S i=1 c=[] a=[] fc=- lc=- fa=- la=- ns=X ps=- nsa=' ' psa='a' ft=- lt=-",
      "X p=S i=3 c=[] a=['b'] fc=- lc=- fa='b' la='b' ns=- ps=E nsa=- psa=' ' ft='b' lt='b'",
      "E p=R i=1 c=[] a=[] fc=- lc=- fa=- la=- ns=S ps=S nsa=S psa=S ft=- lt=-",
      "S p=R i=2 c=[] a=[] fc=- lc=- fa=- la=- ns=- ps=E nsa='c' psa=E ft=- lt=-",
  };
  EXPECT_EQ(got, want);
  // Ancestors start at the node itself.
  Node x = nodes(t)[3];
  // For a token the ancestors start at its parent, hence the same list as for X.
  EXPECT_EQ(list(x.ancestors()), "[X S R]");
  EXPECT_EQ(list(x.first_token()->ancestors()), "[X S R]");
}

// Tokens found across node boundaries, whatever empty nodes lie between.
TEST(Tree, TokenNavigationCrossesNodesAndSkipsEmptyOnes) {
  struct Case {
    const char* layout;
    const char* forward;
  };
  // Each case gives the tokens in order; the backward walk rebuilds the list by prepending, so
  // both directions must yield the same string.
  const Case cases[] = {
      {"[R 'a']", "'a'"},
      {"[R [E]]", ""},
      {"[R [S] [S 'a' [E] [X [E]]] [E] [X [X 'b'] ' '] [E]]", "'a' 'b' ' '"},
      {"[R [A [B [C 'x']]] [D [E [F]]] [G [H 'y']]]", "'x' 'y'"},
      {"[R [A 'p' [B [C] 'q' [D]] 'r'] 's']", "'p' 'q' 'r' 's'"},
  };
  for (const Case& c : cases) {
    Tree t = build(c.layout);
    std::string fwd, back;
    for (auto k = t.root().first_token(); k; k = k->next_token()) fwd += (fwd.empty() ? "" : " ") + show(Element(*k));
    for (auto k = t.root().last_token(); k; k = k->prev_token())
      back = show(Element(*k)) + (back.empty() ? "" : " ") + back;
    EXPECT_EQ(fwd, c.forward) << c.layout;
    EXPECT_EQ(back, c.forward) << c.layout;
  }
  // Token siblings stay inside the parent.
  Tree t = build("[R [A 'p' [B] 'q'] 'r']");
  // Sibling cursors of a token stop at its parent's children: p's next sibling is the empty node B
  // and q, third child of A, has no next sibling though "r" follows in the text.
  Token p = *t.root().first_token();
  EXPECT_EQ(show(p.next_sibling_or_token()), "B");
  EXPECT_EQ(show(p.prev_sibling_or_token()), "-");
  Token q = *p.next_token();
  EXPECT_EQ(show(q.prev_sibling_or_token()), "B");
  EXPECT_EQ(show(q.next_sibling_or_token()), "-");
  EXPECT_EQ(q.index(), 2u);
  EXPECT_EQ(q.parent(), *t.root().first_child());
}

TEST(Tree, PreorderWalksAndSkipSubtree) {
  struct Case {
    const char* layout;
    bool tokens;
    char skip;  // skip the subtree of the nodes of this kind letter
    const char* events;
  };
  // Events are "+" on enter and "-" on leave; skipping a node on entry gives its leave event next,
  // with none of its children, as in "+S -S".
  const Case cases[] = {
      {"[R [S 'a' [E]] [X 'b']]", false, 0, "+R +S +E -E -S +X -X -R"},
      {"[R [S 'a' [E]] [X 'b']]", true, 0, "+R +S +'a' -'a' +E -E -S +X +'b' -'b' -X -R"},
      {"[R [S 'a' [E]] [X 'b']]", false, 'S', "+R +S -S +X -X -R"},
      {"[R [S 'a' [E]] [X 'b']]", true, 'S', "+R +S -S +X +'b' -'b' -X -R"},
      {"[R [S 'a' [E]] [X 'b']]", true, 'R', "+R -R"},
      {"[R [S [S [S]]] [S]]", false, 'S', "+R +S -S +S -S -R"},
      {"[R]", true, 0, "+R -R"},
  };
  for (const Case& c : cases) {
    Tree t = build(c.layout);
    std::string got;
    auto note = [&](bool enter, const Element& e) {
      got += (got.empty() ? "" : " ") + std::string(enter ? "+" : "-") + show(e);
    };
    if (c.tokens) {
      auto walk = t.root().preorder_with_tokens();
      while (auto ev = walk.next()) {
        note(ev->enter(), ev->item);
        // When skip is 0 the compared string holds a NUL byte, which no kind letter or quoted
        // token equals, so nothing is skipped.
        if (ev->enter() && show(ev->item) == std::string(1, c.skip)) walk.skip_subtree();
      }
    } else {
      auto walk = t.root().preorder();
      while (auto ev = walk.next()) {
        note(ev->enter(), Element(ev->item));
        if (ev->enter() && show(Element(ev->item)) == std::string(1, c.skip)) walk.skip_subtree();
      }
    }
    EXPECT_EQ(got, c.events) << c.layout << (c.tokens ? " with tokens" : "");
  }
}

TEST(Tree, WalksOfASubtreeStayInside) {
  // The subtree walk of S must stop at its leave event, but token navigation is not bounded: from
  // S's last token "b" the next token is "c" outside it.
  Tree t = build("[R 'a' [S 'b' [E]] 'c' [X 'd']]");
  Node s = *t.root().first_child();
  std::string got;
  for (auto ev : s.preorder_with_tokens()) got += (ev.enter() ? "+" : "-") + show(ev.item) + " ";
  EXPECT_EQ(got, "+S +'b' -'b' +E -E -S ");
  EXPECT_EQ(s.first_token()->text(), "b");
  EXPECT_EQ(s.last_token()->text(), "b");
  EXPECT_EQ(s.last_token()->next_token()->text(), "c");
}

// A straightforward pointer tree to check every cursor against on random
// trees full of empty nodes and shared subtrees.
struct Model {
  // One entry per node or token; parent is −1 for the root, index counts tokens among siblings,
  // and len is set at creation for tokens but only when a node is closed.
  struct Item {
    bool token;
    uint16_t kind;
    std::string text;
    int parent = -1;
    uint32_t index = 0;
    uint32_t offset = 0;
    uint32_t len = 0;
    std::vector<int> kids;
  };
  std::vector<Item> items;  // preorder, tokens included
};

// Builds a random tree in the Builder and the Model in lockstep, each step drawing 40% a token,
// 30% a new node, 30% a close; a close is turned into a new node while only the root is open, so
// the root stays open until the final loop.
Tree random_tree(std::mt19937& rng, Model& m) {
  vemra_tree::Builder<Lang> b;
  // The empty word makes zero-length tokens, which token_kind classes as PUNCT and which share an
  // offset with their neighbours.
  const char* words[] = {"a", "b", " ", ";", "\n", ""};
  std::vector<int> open;
  uint32_t offset = 0;
  auto add = [&](bool token, uint16_t kind, std::string text) {
    Model::Item it;
    it.token = token;
    it.kind = kind;
    it.text = std::move(text);
    it.offset = offset;
    if (!open.empty()) {
      it.parent = open.back();
      it.index = static_cast<uint32_t>(m.items[open.back()].kids.size());
      m.items[open.back()].kids.push_back(static_cast<int>(m.items.size()));
    }
    m.items.push_back(std::move(it));
    return static_cast<int>(m.items.size()) - 1;
  };
  b.start_node(node_kind('R'));
  open.push_back(add(false, static_cast<uint16_t>(node_kind('R')), ""));
  int steps = std::uniform_int_distribution<int>(0, 60)(rng);
  for (int i = 0; i < steps; ++i) {
    int r = std::uniform_int_distribution<int>(0, 9)(rng);
    if (r < 4) {
      std::string w = words[std::uniform_int_distribution<int>(0, 5)(rng)];
      K k = token_kind(w);
      b.token(k, w);
      m.items[add(true, static_cast<uint16_t>(k), w)].len = static_cast<uint32_t>(w.size());
      offset += static_cast<uint32_t>(w.size());
    } else if (r < 7 || open.size() == 1) {
      K k = node_kind(static_cast<char>('A' + std::uniform_int_distribution<int>(0, 2)(rng)));
      b.start_node(k);
      open.push_back(add(false, static_cast<uint16_t>(k), ""));
    } else {
      b.finish_node();
      // A node's length is the text added since it was opened, so an empty node gets length 0 at
      // its starting offset.
      m.items[open.back()].len = offset - m.items[open.back()].offset;
      open.pop_back();
    }
  }
  while (!open.empty()) {
    b.finish_node();
    m.items[open.back()].len = offset - m.items[open.back()].offset;
    open.pop_back();
  }
  return b.finish();
}

TEST(Tree, EveryCursorAgreesWithAPointerModelOnRandomTrees) {
  // The fixed seed makes all 300 trees the same on every run, so a failure names a round and item
  // that reproduce.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Model m;
    Tree t = random_tree(rng, m);
    // Pair up the model's items with the tree's elements by preorder.
    std::vector<Element> els;
    for (auto ev : t.root().preorder_with_tokens())
      if (ev.enter()) els.push_back(ev.item);
    ASSERT_EQ(els.size(), m.items.size());
    auto el = [&](int i) -> std::optional<Element> {
      if (i < 0) return std::nullopt;
      return els[i];
    };
    // Steps from an item's index through its parent's children by +1 or −1, optionally passing
    // over tokens; −1 means no sibling, which el() turns into nullopt.
    auto sibling = [&](int i, int step, bool nodes_only) {
      const auto& it = m.items[i];
      if (it.parent < 0) return -1;
      const auto& kids = m.items[it.parent].kids;
      for (int k = static_cast<int>(it.index) + step; k >= 0 && k < static_cast<int>(kids.size()); k += step)
        if (!nodes_only || !m.items[kids[k]].token) return kids[k];
      return -1;
    };
    std::vector<int> tokens;
    for (size_t i = 0; i < m.items.size(); ++i)
      if (m.items[i].token) tokens.push_back(static_cast<int>(i));
    std::string text;
    for (int i : tokens) text += m.items[i].text;
    EXPECT_EQ(t.root().text(), text);

    for (size_t i = 0; i < m.items.size(); ++i) {
      const auto& it = m.items[i];
      const Element& e = els[i];
      SCOPED_TRACE(fmt::format("round {} item {}", round, i));
      ASSERT_EQ(e.is_token(), it.token);
      EXPECT_EQ(static_cast<uint16_t>(e.kind()), it.kind);
      EXPECT_EQ(e.range(), (vemra_tree::TextRange{it.offset, it.offset + it.len}));
      EXPECT_EQ(e.index(), it.index);
      EXPECT_EQ(e.parent() ? std::optional<Element>(*e.parent()) : std::nullopt, el(it.parent));
      EXPECT_EQ(e.next_sibling_or_token(), el(sibling(static_cast<int>(i), 1, false)));
      EXPECT_EQ(e.prev_sibling_or_token(), el(sibling(static_cast<int>(i), -1, false)));
      // For a node, pos is tokens.size() and is not used.
      auto pos = std::find(tokens.begin(), tokens.end(), static_cast<int>(i)) - tokens.begin();
      if (it.token) {
        Token tok = *e.as_token();
        EXPECT_EQ(tok.text(), it.text);
        auto next = pos + 1 < static_cast<long>(tokens.size()) ? el(tokens[pos + 1]) : std::nullopt;
        auto prev = pos > 0 ? el(tokens[pos - 1]) : std::nullopt;
        EXPECT_EQ(tok.next_token() ? std::optional<Element>(*tok.next_token()) : std::nullopt, next);
        EXPECT_EQ(tok.prev_token() ? std::optional<Element>(*tok.prev_token()) : std::nullopt, prev);
        continue;
      }
      Node n = *e.as_node();
      // Sibling cursors are only compared for nodes with a parent; the root is left out.
      if (it.parent >= 0) {
        EXPECT_EQ(n.next_sibling() ? std::optional<Element>(*n.next_sibling()) : std::nullopt,
                  el(sibling(static_cast<int>(i), 1, true)));
        EXPECT_EQ(n.prev_sibling() ? std::optional<Element>(*n.prev_sibling()) : std::nullopt,
                  el(sibling(static_cast<int>(i), -1, true)));
      }
      std::vector<Element> kids, node_kids;
      for (int k : it.kids) {
        kids.push_back(els[k]);
        if (!m.items[k].token) node_kids.push_back(els[k]);
      }
      std::vector<Element> got, got_nodes;
      for (const Element& c : n.children_with_tokens()) got.push_back(c);
      for (const Node& c : n.children()) got_nodes.push_back(c);
      EXPECT_EQ(got, kids);
      EXPECT_EQ(got_nodes, node_kids);
      // Passing children over by their kind lands on the same elements,
      // nodes after skipped nodes included.
      std::vector<Element> odd, got_odd;
      // Odd kinds here are WORD (1) and node B (101), so next_kept must pass over WS, PUNCT and A
      // and C nodes, including runs of them.
      for (const Element& c : kids)
        if (static_cast<int>(c.kind()) % 2 != 0) odd.push_back(c);
      auto walk = n.children_with_tokens();
      while (std::optional<Element> c = walk.next_kept([](auto k) { return static_cast<int>(k) % 2 != 0; }))
        got_odd.push_back(*c);
      EXPECT_EQ(got_odd, odd);
      EXPECT_EQ(n.first_child_or_token(), kids.empty() ? std::nullopt : std::optional(kids.front()));
      EXPECT_EQ(n.last_child_or_token(), kids.empty() ? std::nullopt : std::optional(kids.back()));
      EXPECT_EQ(n.first_child() ? std::optional<Element>(*n.first_child()) : std::nullopt,
                node_kids.empty() ? std::nullopt : std::optional(node_kids.front()));
      EXPECT_EQ(n.last_child() ? std::optional<Element>(*n.last_child()) : std::nullopt,
                node_kids.empty() ? std::nullopt : std::optional(node_kids.back()));
      // The first and last token inside the node: its subtree is the run of
      // preorder items after it that descend from it.
      std::optional<Element> first, last;
      // nodes starts at 1 because the count includes n itself, which the loop never visits.
      uint64_t nodes = 1, tokens = 0;
      for (size_t j = i + 1; j < m.items.size(); ++j) {
        int p = m.items[j].parent;
        while (p >= 0 && p != static_cast<int>(i)) p = m.items[p].parent;
        if (p < 0) break;
        if (m.items[j].token) {
          if (!first) first = els[j];
          last = els[j];
        }
        ++(m.items[j].token ? tokens : nodes);
      }
      EXPECT_EQ(n.first_token() ? std::optional<Element>(*n.first_token()) : std::nullopt, first);
      EXPECT_EQ(n.last_token() ? std::optional<Element>(*n.last_token()) : std::nullopt, last);
      EXPECT_EQ(n.subtree_nodes(), nodes);
      EXPECT_EQ(n.subtree_tokens(), tokens);
      // The walks without leave events enter what the full walk enters, in
      // its order, tokens with their places and offsets.
      std::vector<Element> entered, want_nodes, got_entered, got_nodes_only;
      for (auto ev : n.preorder_with_tokens())
        if (ev.enter()) entered.push_back(ev.item);
      for (const Element& x : entered)
        if (x.is_node()) want_nodes.push_back(x);
      n.each_entered([&](Node x) { got_entered.push_back(x); }, [&](Token x) { got_entered.push_back(x); });
      n.each_node([&](Node x) { got_nodes_only.push_back(x); });
      EXPECT_EQ(got_entered, entered);
      EXPECT_EQ(got_nodes_only, want_nodes);
      // Bounded by the shorter list so a size mismatch, already reported above, cannot index past
      // either vector.
      for (size_t k = 0; k < std::min(got_entered.size(), entered.size()); ++k) {
        EXPECT_EQ(got_entered[k].range(), entered[k].range());
        if (auto t = got_entered[k].as_token()) {
          // Comparing next_token shows the tokens from each_entered carry their real place, not
          // only the shared green token.
          EXPECT_TRUE(t->next_token() == entered[k].as_token()->next_token()) << k;
        }
      }
    }
  }
}

// Runs f on a thread with a small stack, so that recursion on the depth of
// a tree would overflow it.
void on_small_stack(std::function<void()> f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 128 KiB is far less than a frame per level of a 200000-deep tree would need.
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t th;
  auto run = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  // f is passed by address; the join below keeps it alive for the whole run of the thread.
  ASSERT_EQ(pthread_create(&th, &attr, run, &f), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(Tree, DeepTreesBuildWalkAndDropWithoutRecursion) {
  // Each level is an A node holding "(" then the deeper level then ")"; depth 2048 gives 2 × 2048
  // + 1 = 4097 tokens.
  for (uint32_t depth : {2048u, 200000u}) {
    on_small_stack([depth] {
      vemra_tree::Builder<Lang> b;
      for (uint32_t i = 0; i < depth; ++i) {
        b.start_node(node_kind('A'));
        b.token(K::PUNCT, "(");
      }
      b.token(K::WORD, "x");
      for (uint32_t i = 0; i < depth; ++i) {
        b.token(K::PUNCT, ")");
        b.finish_node();
      }
      Tree t = b.finish();
      Node root = t.root();
      EXPECT_EQ(root.text_len(), 2 * depth + 1);
      // The innermost "(" is at offset depth − 1, so the three bytes from there are "(x)".
      EXPECT_EQ(root.text().substr(depth - 1, 3), "(x)");
      uint32_t enters = 0;
      for (auto ev : root.preorder_with_tokens()) enters += ev.enter();
      // Enter events count the depth A nodes plus 2 × depth + 1 tokens; the walk is a single pass
      // with no leave counting.
      EXPECT_EQ(enters, depth + 2 * depth + 1);
      uint32_t nodes = 0, tokens = 0;
      root.each_entered([&](Node) { ++nodes; }, [&](Token) { ++tokens; });
      EXPECT_EQ(nodes, depth);
      EXPECT_EQ(tokens, 2 * depth + 1);
      uint32_t forward = 0, backward = 0;
      for (auto k = root.first_token(); k; k = k->next_token()) ++forward;
      for (auto k = root.last_token(); k; k = k->prev_token()) ++backward;
      EXPECT_EQ(forward, 2 * depth + 1);
      EXPECT_EQ(backward, 2 * depth + 1);
      // The innermost node, and the way back up.
      Node deepest = root;
      while (auto c = deepest.first_child()) deepest = *c;
      EXPECT_EQ(deepest.text(), "(x)");
      uint32_t up = 0;
      // The outermost A is the root itself and ancestors include the starting node, so all depth
      // nodes are counted.
      for (Node a : deepest.ancestors()) up += a.kind() == node_kind('A');
      EXPECT_EQ(up, depth);
      // Every A has exactly one node child, so the root's first and last child coincide.
      EXPECT_EQ(root.last_child(), root.first_child());
    });
  }
}

TEST(Tree, CursorsSurviveMovingTheTreeToAnotherThread) {
  Tree t;
  std::optional<Node> taken;
  // The tree is built on a thread that ends before the checks, and a Node taken from it is kept
  // while the tree is moved out into t.
  std::thread([&] {
    Tree local = build("[R [S 'module' ' ' 'm' ';'] '\n']");
    taken = *local.root().first_child();
    t = std::move(local);
  }).join();
  // The cursor taken before the move still reads its text after the moved-from local and its
  // thread are gone.
  EXPECT_EQ(taken->text(), "module m;");
  EXPECT_EQ(t.root().text(), "module m;\n");
  EXPECT_GT(t.memory_bytes(), 0u);
}

TEST(TreeDeath, BuilderMisuseIsFatal) {
  // Each block below ends the process with the fatal status and a message matching the given
  // pattern.
  auto status = ::testing::ExitedWithCode(vemra_text::fatal::STATUS);
  EXPECT_EXIT(
      {
        vemra_tree::Builder<Lang> b;
        b.token(K::WORD, "x");
      },
      status, "a token was added outside any node");
  // Closing the first root and starting another node is refused, since a tree has exactly one
  // root.
  EXPECT_EXIT(
      {
        vemra_tree::Builder<Lang> b;
        b.start_node(K::NODE_A);
        b.finish_node();
        b.start_node(K::NODE_A);
      },
      status, "only one root node");
  // Finishing while the root is still open fails the same check as finishing with nothing built.
  EXPECT_EXIT(
      {
        vemra_tree::Builder<Lang> b;
        b.start_node(K::NODE_A);
        b.finish();
      },
      status, "without exactly one closed root node");
  EXPECT_EXIT(
      {
        vemra_tree::Builder<Lang> b;
        b.finish();
      },
      status, "without exactly one closed root node");
  EXPECT_EXIT(
      {
        vemra_tree::Builder<Lang> b;
        b.finish_node();
      },
      status, "never started");
  // A default-constructed Tree has no root, so asking for one is fatal too.
  EXPECT_EXIT(Tree().root(), status, "empty tree");
}

}  // namespace
