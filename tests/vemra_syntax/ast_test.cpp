/*
 * Tests the typed views over syntax nodes. It checks how the enumerations (Item, Expr, DataType,
 * TypeOrExpr) and the single-kind views cast, the generic child and token accessors in support and
 * ext, a few hand-written accessors, and the detail::table places that narrow where an accessor
 * looks. Trees come from a Builder or from the tree notation through read(). Offsets in the
 * expected strings are byte offsets, and a token written without "=text" spells its kind's fixed
 * text, so after ASSERT_KW (6 bytes) the next child sits at 6.
 */
#include "vemra_syntax/ast.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/tree_notation.hpp"

namespace {

using namespace vemra_test::notation;
using namespace vemra_syntax::ast;
namespace kind = vemra_syntax::kind;

// "KIND@offset" of a view's node, or "-".
template <typename V>
std::string at(const std::optional<V>& v) {
  // An absent view prints "-", so "found nothing" fits in the same expected-string column as
  // "KIND@offset".
  if (!v) return "-";
  return fmt::format("{}@{}", v->syntax().kind(), v->syntax().offset());
}

// Each enumeration accepts exactly the kinds of its variants, and each
// variant view holds a node of its own kind.
TEST(Ast, EnumerationsAcceptExactlyTheirVariantsKinds) {
  // These vectors collect the kinds each enumeration accepts; only their sizes are checked at the
  // end.
  std::vector<SyntaxKind> items, exprs, types, either;
  // Each kind in [SOURCE_FILE, LAST) gets a one-node tree of its own with no children, so a cast
  // can only be decided by the kind.
  for (uint16_t v = kind::raw(SyntaxKind::SOURCE_FILE); v < kind::raw(SyntaxKind::LAST); ++v) {
    SyntaxKind k{v};
    vemra_syntax::tree::Builder b;
    b.start_node(k);
    b.finish_node();
    auto t = b.finish();
    SyntaxNode n = t.root();
    // A cast must succeed exactly when can_cast says so, and a successful view must wrap a node
    // equal to n.
    auto check = [&](auto cast, auto can_cast, std::vector<SyntaxKind>& into) {
      auto view = cast(n);
      EXPECT_EQ(view.has_value(), can_cast(k)) << kind::name(k);
      if (!view) return;
      into.push_back(k);
      EXPECT_EQ(view->syntax(), n);
    };
    check(Item::cast, Item::can_cast, items);
    check(Expr::cast, Expr::can_cast, exprs);
    check(DataType::cast, DataType::can_cast, types);
    check(TypeOrExpr::cast, TypeOrExpr::can_cast, either);
    // Visiting the chosen alternative proves the variant picked the view whose KIND is k, not just
    // any alternative that accepts it.
    if (auto item = Item::cast(n)) std::visit([&](const auto& v) { EXPECT_EQ(v.KIND, k); }, item->variant());
    if (auto e = Expr::cast(n)) std::visit([&](const auto& v) { EXPECT_EQ(v.KIND, k); }, e->variant());
    if (auto d = DataType::cast(n)) std::visit([&](const auto& v) { EXPECT_EQ(v.KIND, k); }, d->variant());
  }
  // These counts pin the variant lists: adding a kind to an enumeration must change them. 27 is
  // less than 23 + 5 because TYPE_REFERENCE is accepted by both Expr and DataType but is collected
  // once in either.
  EXPECT_EQ(items.size(), 62u);
  EXPECT_EQ(exprs.size(), 23u);
  EXPECT_EQ(types.size(), 5u);
  EXPECT_EQ(either.size(), 27u);
}

// A view is named by its kind in capitalised words.
TEST(Ast, ViewNamesMatchTheirKinds) {
  // Turns a kind name into its view name: each underscore is dropped, and the letter that starts a
  // word is kept while the rest are lowered. For example, MODULE_DECL gives M, odule, D, ecl, that
  // is ModuleDecl.
  auto capitalised = [](std::string_view name) {
    std::string out;
    bool up = true;
    for (char c : name) {
      if (c == '_') {
        up = true;
        continue;
      }
      out += up ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      up = false;
    }
    return out;
  };
// Each VIEW row of ast_views.def expands to one check of its view's KIND name against the view
// type's spelling, and the row's kind is reported on failure.
#define VIEW(view, k) EXPECT_EQ(capitalised(kind::name(view::KIND)), #view) << #k;
#include "vemra_syntax/ast_views.def"
}

// Every node kind has exactly one view, so a new kind comes with its row.
TEST(Ast, EveryNodeKindHasOneView) {
  // The same .def rows, expanded to their kinds. A count of exactly one per kind catches both a
  // missing row and a duplicated one.
  std::vector<SyntaxKind> viewed = {
#define VIEW(view, k) SyntaxKind::k,
#include "vemra_syntax/ast_views.def"
  };
  for (uint16_t v = kind::raw(SyntaxKind::SOURCE_FILE); v < kind::raw(SyntaxKind::LAST); ++v)
    EXPECT_EQ(std::count(viewed.begin(), viewed.end(), SyntaxKind{v}), 1) << kind::name(SyntaxKind{v});
  // A row may not name a token kind.
  for (SyntaxKind k : viewed) EXPECT_TRUE(kind::is_node(k)) << kind::name(k);
}

TEST(Ast, CastPicksTheVariantInOrder) {
  // n[0] to n[6] are, in order, VERBATIM, ARG, TYPE_REFERENCE, TYPE_REF, MACRO_CALL, LABELED_STMT
  // and MODULE_DECL.
  auto t = read("(SOURCE_FILE (VERBATIM) (ARG) (TYPE_REFERENCE) (TYPE_REF) (MACRO_CALL) (LABELED_STMT) (MODULE_DECL))");
  std::vector<SyntaxNode> n;
  for (const SyntaxNode& c : t.root().children()) n.push_back(c);
  auto verbatim = Item::cast(n[0]);
  ASSERT_TRUE(verbatim);
  // VERBATIM is Item's last alternative (index 61 of the 62 counted above), and MACRO_CALL below
  // is its first.
  EXPECT_EQ(verbatim->variant().index(), 61u);
  EXPECT_TRUE(std::holds_alternative<Verbatim>(verbatim->variant()));
  // ARG belongs to no item alternative.
  EXPECT_FALSE(Item::cast(n[1]));
  EXPECT_EQ(Item::cast(n[4])->variant().index(), 0u);
  EXPECT_TRUE(std::holds_alternative<LabeledStmt>(Item::cast(n[5])->variant()));
  EXPECT_TRUE(std::holds_alternative<TypeReference>(Expr::cast(n[2])->variant()));
  // TYPE_REFERENCE is also DataType's fifth alternative, so both enumerations accept it.
  EXPECT_EQ(DataType::cast(n[2])->variant().index(), 4u);
  // A type reference is always taken as an expression.
  auto either = TypeOrExpr::cast(n[2]);
  ASSERT_TRUE(either);
  ASSERT_TRUE(std::holds_alternative<Expr>(either->variant()));
  EXPECT_TRUE(std::holds_alternative<TypeReference>(std::get<Expr>(either->variant()).variant()));
  auto type = TypeOrExpr::cast(n[3]);
  ASSERT_TRUE(type);
  // TYPE_REF is accepted by DataType only, so TypeOrExpr falls back to its DataType alternative.
  EXPECT_TRUE(std::holds_alternative<DataType>(type->variant()));
  // MODULE_DECL is an Item but neither a type nor an expression.
  EXPECT_FALSE(TypeOrExpr::cast(n[6]));
  // Single-kind views.
  EXPECT_TRUE(ModuleDecl::cast(n[6]));
  EXPECT_FALSE(InterfaceDecl::cast(n[6]));
  EXPECT_EQ(ModuleDecl::cast(n[6])->syntax(), n[6]);
}

// Children of P, by position: 0 ARG, 1 NAME_REF, 2 ARG (holding a NAME_REF
// and a ";"), 3 LITERAL_EXPR, 4 VERBATIM; tokens "(", ",", ")" between.
constexpr const char* PARENT =
    "(ARG_LIST L_PAREN (ARG IDENT=a) (NAME_REF IDENT=b) COMMA (ARG (NAME_REF IDENT=c) SEMICOLON) "
    "(LITERAL_EXPR INT_LITERAL=1) (VERBATIM) R_PAREN)";

TEST(Ast, GenericAccessorsSeeDirectChildrenOnly) {
  auto t = read(PARENT);
  SyntaxNode p = t.root();
  // child<V> returns the first direct child that casts to V. ARG@1 is skipped for Expr, and
  // VERBATIM@7 is the only Item.
  EXPECT_EQ(at(support::child<Arg>(p)), "ARG@1");
  EXPECT_EQ(at(support::child<Expr>(p)), "NAME_REF@2");
  EXPECT_EQ(at(support::child<Item>(p)), "VERBATIM@7");
  EXPECT_EQ(at(support::child<DataType>(p)), "-");
  // token() returns the first direct token whose kind is in the set. Here COMMA@3 comes before
  // R_PAREN@7.
  EXPECT_EQ(support::token(p, {SyntaxKind::COMMA, SyntaxKind::R_PAREN})->offset(), 3u);
  EXPECT_EQ(support::token(p, {SyntaxKind::R_PAREN})->offset(), 7u);
  EXPECT_FALSE(support::token(p, {SyntaxKind::SEMICOLON}));  // inside an ARG
  // An empty kind set matches no token.
  EXPECT_FALSE(support::token(p, {}));

  std::string args, exprs;
  // AstChildren<V> walks the direct children that cast to V, in order. The second ARG's text
  // includes its ";", and the NAME_REF "c" nested in it is never reached for Expr.
  for (const Arg& a : AstChildren<Arg>(p)) args += a.syntax().text() + " ";
  for (const Expr& e : AstChildren<Expr>(p)) exprs += e.syntax().text() + " ";
  EXPECT_EQ(args, "a c; ");
  EXPECT_EQ(exprs, "b 1 ");

  struct Case {
    const char* what;
    std::string got;
    const char* want;
  };
  // nth<V> counts only the children that cast to V. nth_node counts every node child (tokens are
  // not counted), then casts the chosen one, so position 0 (an ARG) gives "-" for Expr.
  const Case cases[] = {
      {"nth<Expr> 0", at(ext::nth<Expr>(p, 0)), "NAME_REF@2"},
      {"nth<Expr> counts only expressions", at(ext::nth<Expr>(p, 1)), "LITERAL_EXPR@6"},
      {"nth<Expr> past the last", at(ext::nth<Expr>(p, 2)), "-"},
      {"nth<Arg> 1", at(ext::nth<Arg>(p, 1)), "ARG@4"},
      {"nth_node 0 is not an Expr", at(ext::nth_node<Expr>(p, 0)), "-"},
      {"nth_node counts all nodes", at(ext::nth_node<Expr>(p, 1)), "NAME_REF@2"},
      {"nth_node 3", at(ext::nth_node<Expr>(p, 3)), "LITERAL_EXPR@6"},
      {"nth_node last", at(ext::nth_node<Item>(p, 4)), "VERBATIM@7"},
      {"nth_node past the last", at(ext::nth_node<Item>(p, 5)), "-"},
      {"nth_node far past the last", at(ext::nth_node<Item>(p, 1000)), "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Ast, ImmediateAssertionBranches) {
  struct Case {
    const char* layout;
    const char* pass;
    const char* fail;
  };
  // pass() is the Item between the condition and ELSE_KW, and fail() is the Item after ELSE_KW. In
  // the second layout ASSERT_KW spans 0..6, SEMICOLON 6..7 and ELSE_KW 7..11, hence BLOCK@11. A
  // PAREN_EXPR alone is no Item, so the fourth row has no pass.
  const Case cases[] = {
      {"(IMMEDIATE_ASSERTION ASSERT_KW (PAREN_EXPR) (EXPR_STMT SEMICOLON))", "EXPR_STMT@6", "-"},
      {"(IMMEDIATE_ASSERTION ASSERT_KW (PAREN_EXPR) (EXPR_STMT SEMICOLON) ELSE_KW (BLOCK BEGIN_KW END_KW))",
       "EXPR_STMT@6", "BLOCK@11"},
      {"(IMMEDIATE_ASSERTION ASSERT_KW (PAREN_EXPR) ELSE_KW (EXPR_STMT SEMICOLON))", "-", "EXPR_STMT@10"},
      {"(IMMEDIATE_ASSERTION ASSERT_KW (PAREN_EXPR) SEMICOLON)", "-", "-"},
      {"(IMMEDIATE_ASSERTION ASSERT_KW ELSE_KW)", "-", "-"},
  };
  for (const Case& c : cases) {
    auto t = read(c.layout);
    auto a = ImmediateAssertion::cast(t.root());
    ASSERT_TRUE(a);
    auto pos = [](const std::optional<Item>& i) {
      return i ? fmt::format("{}@{}", i->syntax().kind(), i->syntax().offset()) : std::string("-");
    };
    EXPECT_EQ(pos(a->pass()), c.pass) << c.layout;
    EXPECT_EQ(pos(a->fail()), c.fail) << c.layout;
  }
}

TEST(Ast, PatternItemKeyAndValue) {
  struct Case {
    const char* layout;
    const char* key;
    const char* value;
  };
  // Only a NAME_REF before the COLON is taken as the key. A TYPE_REF there gives no key but leaves
  // the value found: INT_KW (3 bytes) plus COLON puts the LITERAL_EXPR at 4.
  const Case cases[] = {
      {"(PATTERN_ITEM (LITERAL_EXPR INT_LITERAL=7))", "-", "LITERAL_EXPR@0"},
      {"(PATTERN_ITEM (NAME_REF IDENT=k) COLON (LITERAL_EXPR INT_LITERAL=7))", "NAME_REF@0", "LITERAL_EXPR@2"},
      {"(PATTERN_ITEM (TYPE_REF INT_KW) COLON (LITERAL_EXPR INT_LITERAL=7))", "-", "LITERAL_EXPR@4"},
      {"(PATTERN_ITEM DEFAULT_KW COLON)", "-", "-"},
  };
  for (const Case& c : cases) {
    auto t = read(c.layout);
    auto p = PatternItem::cast(t.root());
    ASSERT_TRUE(p);
    EXPECT_EQ(at(p->key()), c.key) << c.layout;
    EXPECT_EQ(at(p->value()), c.value) << c.layout;
  }
}

TEST(Ast, StreamExprSliceAndConcat) {
  struct Case {
    const char* layout;
    const char* slice;
    const char* concat;
  };
  // slice is a type or expression standing between the stream operator and the CONCAT_EXPR. An ARG
  // there gives none. L_BRACE plus LT_LT put it at 3, and the 4-byte BYTE_KW puts the concat at 7.
  const Case cases[] = {
      {"(STREAM_EXPR L_BRACE LT_LT (CONCAT_EXPR L_BRACE R_BRACE) R_BRACE)", "-", "CONCAT_EXPR@3"},
      {"(STREAM_EXPR L_BRACE LT_LT (TYPE_REF BYTE_KW) (CONCAT_EXPR L_BRACE R_BRACE) R_BRACE)", "TYPE_REF@3",
       "CONCAT_EXPR@7"},
      {"(STREAM_EXPR L_BRACE GT_GT (LITERAL_EXPR INT_LITERAL=8) (CONCAT_EXPR L_BRACE R_BRACE) R_BRACE)",
       "LITERAL_EXPR@3", "CONCAT_EXPR@4"},
      {"(STREAM_EXPR L_BRACE GT_GT (ARG) (CONCAT_EXPR L_BRACE R_BRACE) R_BRACE)", "-", "CONCAT_EXPR@3"},
      {"(STREAM_EXPR L_BRACE GT_GT (LITERAL_EXPR INT_LITERAL=8) (VERBATIM) R_BRACE)", "LITERAL_EXPR@3", "-"},
      {"(STREAM_EXPR L_BRACE R_BRACE)", "-", "-"},
  };
  for (const Case& c : cases) {
    auto t = read(c.layout);
    auto s = StreamExpr::cast(t.root());
    ASSERT_TRUE(s);
    EXPECT_EQ(at(s->slice()), c.slice) << c.layout;
    EXPECT_EQ(at(s->concat()), c.concat) << c.layout;
  }
}

TEST(Ast, InstantiationInstances) {
  auto t = read(
      "(INSTANTIATION IDENT=sub WHITESPACE=_ (INSTANCE IDENT=u0 (ARG_LIST L_PAREN R_PAREN)) COMMA "
      "(INSTANCE IDENT=u1 (ARG_LIST L_PAREN R_PAREN)) SEMICOLON)");
  std::string names;
  // instances() yields each INSTANCE child in order and skips the COMMA between them. Each name
  // comes from its instance's first token.
  for (const Instance& i : Instantiation::cast(t.root())->instances()) names += i.syntax().first_token()->text();
  EXPECT_EQ(names, "u0u1");
}

}  // namespace

// The places the accessor rows narrow their search with, over one parent:
// 0 PAREN_EXPR, 1 EXPR_STMT, ELSE_KW, 2 BLOCK, 3 VERBATIM; white space
// first.
TEST(Ast, PlacesNarrowWhereAnAccessorLooks) {
  using namespace detail::table;
  using enum SyntaxKind;
  // Offsets: the "_" white space is at 0, IF_KW spans 1..3, PAREN_EXPR 3..5, EXPR_STMT 5..6 and
  // ELSE_KW 6..10. BLOCK spans 10..18 (BEGIN_KW 5 bytes plus END_KW 3), which puts VERBATIM at 18.
  auto t = read(
      "(IF_STMT WHITESPACE=_ IF_KW (PAREN_EXPR L_PAREN R_PAREN) (EXPR_STMT SEMICOLON) ELSE_KW "
      "(BLOCK BEGIN_KW END_KW) (VERBATIM))");
  SyntaxNode p = t.root();
  auto tok = [](const std::optional<SyntaxToken>& k) {
    return k ? fmt::format("{}@{}", k->kind(), k->offset()) : std::string("-");
  };
  auto all = [](auto range) {
    std::string out;
    for (const auto& x : range) {
      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, SyntaxToken>) out += fmt::format("{} ", x.kind());
      else out += fmt::format("{} ", x.syntax().kind());
    }
    return out;
  };
  // These places are built as compile-time constants and used by the range cases at the end of the
  // table.
  static constexpr detail::Where after_paren = after(PAREN_EXPR);
  static constexpr detail::Where no_mark = only_before(CASE_KW);
  static constexpr detail::Where before_block = before(BLOCK);
  static constexpr detail::KindSet tokens = any();
  struct Case {
    const char* what;
    std::string got;
    const char* want;
  };
  // A missing mark behaves differently per place: after() then finds nothing, before() counts the
  // whole list (so last() gives VERBATIM), and only_before() finds nothing. any() skips trivia and
  // nested tokens, which is why the first token is IF_KW@1 and the one after IF_KW is ELSE_KW@6,
  // not "(".
  const Case cases[] = {
      {"after a token", at(detail::find<Item>(p, after(ELSE_KW))), "BLOCK@10"},
      {"before a token", at(detail::find<Item>(p, before(ELSE_KW))), "EXPR_STMT@5"},
      {"the last before a token", at(detail::find<Item>(p, before(ELSE_KW).last())), "EXPR_STMT@5"},
      {"the last", at(detail::find<Item>(p, last())), "VERBATIM@18"},
      {"the second after a token", at(detail::find<Item>(p, after(ELSE_KW).nth(1))), "VERBATIM@18"},
      {"a node position that does not cast", at(detail::find<Item>(p, node(0))), "-"},
      {"a node position that casts", at(detail::find<Expr>(p, node(0))), "PAREN_EXPR@3"},
      {"between two nodes", at(detail::find<AnyNode>(p, after(PAREN_EXPR).before(BLOCK))), "EXPR_STMT@5"},
      {"after a mark that is not there", at(detail::find<Item>(p, after(CASE_KW))), "-"},
      {"before a mark that is not there", at(detail::find<Item>(p, before(CASE_KW).last())), "VERBATIM@18"},
      {"only before a mark that is not there", at(detail::find<Item>(p, only_before(CASE_KW))), "-"},
      {"any token skips trivia", tok(detail::find_token(p, any(), {})), "IF_KW@1"},
      {"any token after one", tok(detail::find_token(p, any(), after(IF_KW))), "ELSE_KW@6"},
      {"tokens inside children are not seen", tok(detail::find_token(p, of(SEMICOLON), {})), "-"},
      {"nodes in a region", all(AstChildrenIn<Item>(p, after_paren)), "EXPR_STMT BLOCK VERBATIM "},
      {"a region that never closes", all(AstChildrenIn<Item>(p, no_mark)), ""},
      {"tokens in a region", all(AstTokens(p, tokens, before_block)), "IF_KW ELSE_KW "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}
