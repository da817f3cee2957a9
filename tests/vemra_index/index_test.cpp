// The file index over summaries written by hand: "m" declares a module m,
// "m<" instantiates one, "p:" imports a package, "t~" uses a type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemra_index/index.hpp"

namespace {

using namespace vemra_index;
using index::Index;
using summary::DeclarationKind;
using summary::ReferenceKind;
using summary::Summary;

// One file per text: words separated by blanks, as above; "!" marks the
// file encrypted. Every name stands at line 1 and its word's column.
Summary file(const std::string& path, const std::string& words) {
  Summary s;
  s.path = path;
  size_t col = 1;
  for (size_t at = 0; at <= words.size();) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    std::string w = words.substr(at, end - at);
    summary::Location loc{path, {1, static_cast<uint32_t>(col)}};
    col += w.size() + 1;
    at = end + 1;
    if (w.empty()) continue;
    const char last = w.back();
    if (w == "!") s.encrypted = true;
    else if (last == '<') s.references.push_back({w.substr(0, w.size() - 1), loc, ReferenceKind::Instance});
    else if (last == ':') s.references.push_back({w.substr(0, w.size() - 1), loc, ReferenceKind::Import});
    else if (last == '~') s.references.push_back({w.substr(0, w.size() - 1), loc, ReferenceKind::Type});
    else s.declarations.push_back({w, loc, DeclarationKind::Module});
  }
  return s;
}

// Files f0, f1, ... from their texts.
Index index_of(const std::vector<std::string>& texts) {
  std::vector<Summary> s;
  for (size_t i = 0; i < texts.size(); ++i) s.push_back(file("f" + std::to_string(i), texts[i]));
  return Index(std::move(s));
}

std::vector<uint32_t> ok(const index::OrUnknown<std::vector<uint32_t>>& r) {
  if (auto* u = std::get_if<index::UnknownTop>(&r)) ADD_FAILURE() << "unknown top " << u->name;
  return r.index() == 0 ? std::get<0>(r) : std::vector<uint32_t>{};
}

using Files = std::vector<uint32_t>;

TEST(Index, DependenciesOncePerFileInFirstReferenceOrder) {
  Index ix = index_of({"a b< c< b< a< c~", "b", "c"});
  const auto& d = ix.deps(0);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], (index::At{1, 0}));  // b, through its first use
  EXPECT_EQ(d[1], (index::At{2, 1}));
  EXPECT_TRUE(ix.deps(1).empty());
}

TEST(Index, RedeclaredNamesAndTheLastDeclarationWins) {
  Index ix = index_of({"m", "m", "top m<", "m"});
  auto again = ix.redeclared();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].first->location.file, "f0");
  EXPECT_EQ(again[0].second->location.file, "f1");
  EXPECT_EQ(again[1].first->location.file, "f1");
  EXPECT_EQ(again[1].second->location.file, "f3");
  ASSERT_EQ(ix.deps(2).size(), 1u);
  EXPECT_EQ(ix.deps(2)[0].file, 3u);
}

TEST(Index, Tops) {
  // `own` is used by its own file only: no top. `lib` is needed but
  // instantiated nowhere: a top.
  Index ix = index_of({"top own own< lib2<", "lib lib2", "x~"});
  std::vector<std::string> names;
  for (const auto& [f, d] : ix.tops()) names.push_back(std::to_string(f) + d->name);
  EXPECT_EQ(names, (std::vector<std::string>{"0top", "1lib"}));
}

TEST(Index, Ordered) {
  struct Case {
    std::vector<std::string> files;
    Files given;
    Files order;
  };
  const Case cases[] = {
      {{"a b<", "b"}, {0, 1}, {1, 0}},
      {{"a b<", "b a<"}, {0, 1}, {1, 0}},  // a cycle: the file met first comes last
      {{"a b<", "b a<"}, {1, 0}, {0, 1}},
      {{"a b<", "b c<", "c"}, {0, 2}, {0, 2}},  // c is needed only through b, not given
      {{"a b<", "b"}, {0, 0, 1, 0}, {1, 0}},    // duplicates once
      {{"a c<", "b c<", "c"}, {0, 1, 2}, {2, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(index_of(c.files).ordered(c.given), c.order);
}

TEST(Index, OrderedChainAsLongAsTheFileList) {
  // Each file uses the next one's module: the order is the list reversed,
  // whatever the length (no recursion on it).
  std::vector<std::string> texts;
  const uint32_t n = 100000;
  for (uint32_t i = 0; i < n; ++i)
    texts.push_back("m" + std::to_string(i) + (i + 1 < n ? " m" + std::to_string(i + 1) + "<" : ""));
  Index ix = index_of(texts);
  Files all(n);
  for (uint32_t i = 0; i < n; ++i) all[i] = i;
  Files order = ix.ordered(all);
  ASSERT_EQ(order.size(), n);
  EXPECT_EQ(order.front(), n - 1);
  EXPECT_EQ(order.back(), 0u);
}

TEST(Index, Reachable) {
  // The top in f3 needs f1; f5 is encrypted and needs f4.
  Index ix = index_of({"x", "b", "y", "top b<", "d", "! e d<"});
  EXPECT_EQ(ok(ix.reachable(std::vector<std::string>{"top"})), (Files{1, 3, 4, 5}));
  EXPECT_EQ(ok(ix.reachable(std::vector<std::string>{"x", "top"})), (Files{0, 1, 3, 4, 5}));
}

TEST(Index, UnknownTopIsTheFirstNameDeclaredNowhere) {
  Index ix = index_of({"a", "b"});
  const std::vector<std::string> tops = {"a", "nosuch", "other"};
  auto name = [](const auto& r) { return std::get<index::UnknownTop>(r).name; };
  EXPECT_EQ(name(ix.reachable(tops)), "nosuch");
  EXPECT_EQ(name(ix.resolve(tops)), "nosuch");
  EXPECT_EQ(name(ix.why(tops, 0)), "nosuch");
}

TEST(Index, Why) {
  // top (f0) -> mid (f2) -> leaf (f1); f3 is not needed.
  Index ix = index_of({"top x< mid<", "leaf", "mid leaf<", "other"});
  const std::vector<std::string> tops = {"top"};
  auto chain = [&](uint32_t target) {
    auto r = ix.why(tops, target);
    std::string out;
    const auto& steps = std::get<0>(r);
    if (!steps) return std::string("none");
    for (const index::Step& s : *steps) {
      out += "f" + std::to_string(s.file);
      if (s.via) out += "(" + s.via->name + "@" + s.via->location.to_string() + ")";
      out += " ";
    }
    return out;
  };
  EXPECT_EQ(chain(0), "f0 ");
  EXPECT_EQ(chain(1), "f0 f2(mid@f0:1:8) f1(leaf@f2:1:5) ");
  EXPECT_EQ(chain(3), "none");
}

TEST(Index, WhyTakesTheShortestChain) {
  // f0 reaches f4 through f1, f2 and f3, or directly.
  Index ix = index_of({"top a< d<", "a b<", "b c<", "c d<", "d"});
  auto r = ix.why(std::vector<std::string>{"top"}, 4);
  ASSERT_EQ(std::get<0>(r)->size(), 2u);
}

TEST(Index, Undeclared) {
  // An instance of an undeclared module is reported once, at its first use
  // in file order; "std" and undeclared type names are not.
  Index ix = index_of({"a nosuch< std: t~", "b nosuch< pkg: nosuch<", "c"});
  std::vector<std::string> got;
  for (const auto& [f, r] : ix.undeclared(Files{0, 1, 2})) got.push_back(r->name + "@" + r->location.to_string());
  EXPECT_EQ(got, (std::vector<std::string>{"nosuch@f0:1:3", "pkg@f1:1:11"}));
  EXPECT_TRUE(ix.undeclared(Files{2}).empty());
}

}  // namespace
