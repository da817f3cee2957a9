// Declarations and data types: which token shapes begin a declaration, the
// declaration forms, declarators, and the data types and dimensions in them.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"
#include "vemra_parse/grammar.hpp"

namespace {

using namespace vemra_parse;
using Tag = ParseContext::Tag;
using harness::Case;
using harness::check;

// Each declaration form with the node it becomes: VAR_DECL, PARAM_DECL, TYPEDEF, NETTYPE_DECL or
// LET_DECL, or a VERBATIM run when a chosen form misses its `;` or a strength or delay follows a
// keyword that is not a net.
TEST(Declarations, Forms) {
  // Net keywords such as wire take no TYPE_REF of their own; a packed dimension after them becomes
  // a TYPE_REF with no name, as in `wire [7:0] w`.
  const Case cases[] = {
      {"foo bar;", "(VAR_DECL (TYPE_REF foo) (DECLARATOR bar) ;)"},
      {"foo bar = 1, baz;", "(VAR_DECL (TYPE_REF foo) (DECLARATOR bar = (LITERAL_EXPR 1)) , (DECLARATOR baz) ;)"},
      {"pkg::t x;", "(VAR_DECL (TYPE_REF pkg :: t) (DECLARATOR x) ;)"},
      {"c #(8) y;", "(VAR_DECL (TYPE_REF c # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) ))) (DECLARATOR y) ;)"},
      {"t [3:0] v;",
       "(VAR_DECL (TYPE_REF t (DIMENSION [ (LITERAL_EXPR 3) : (LITERAL_EXPR 0) ])) "
       "(DECLARATOR v) ;)"},
      {"int a [4][];", "(VAR_DECL (TYPE_REF int) (DECLARATOR a (DIMENSION [ (LITERAL_EXPR 4) ]) (DIMENSION [ ])) ;)"},
      {"static int n;", "(VAR_DECL static (TYPE_REF int) (DECLARATOR n) ;)"},
      {"const var automatic rand x;", "(VAR_DECL const var automatic rand (DECLARATOR x) ;)"},
      {"genvar i, j;", "(VAR_DECL genvar (DECLARATOR i) , (DECLARATOR j) ;)"},
      {"event e;", "(VAR_DECL (TYPE_REF event) (DECLARATOR e) ;)"},
      {"virtual my_if vif;", "(VAR_DECL (TYPE_REF virtual my_if) (DECLARATOR vif) ;)"},
      {"virtual interface my_if.mp vif;", "(VAR_DECL (TYPE_REF virtual interface my_if . mp) (DECLARATOR vif) ;)"},
      {"wire w;", "(VAR_DECL wire (DECLARATOR w) ;)"},
      {"wire [7:0] w;",
       "(VAR_DECL wire (TYPE_REF (DIMENSION [ (LITERAL_EXPR 7) : (LITERAL_EXPR 0) ])) "
       "(DECLARATOR w) ;)"},
      {"tri vectored [1:0] w;",
       "(VAR_DECL tri vectored (TYPE_REF (DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ])) "
       "(DECLARATOR w) ;)"},
      {"supply0 logic s;", "(VAR_DECL supply0 (TYPE_REF logic) (DECLARATOR s) ;)"},
      {"wire #2 w;", "(VAR_DECL wire (DELAY_CONTROL # (LITERAL_EXPR 2)) (DECLARATOR w) ;)"},
      {"int x, ;", "(VAR_DECL (TYPE_REF int) (DECLARATOR x) , ;)"},
      {"int;", "(VAR_DECL (TYPE_REF int) ;)"},
      {"parameter W = 8;", "(PARAM_DECL parameter (DECLARATOR W = (LITERAL_EXPR 8)) ;)"},
      {"localparam int A = 1, B = 2;",
       "(PARAM_DECL localparam (TYPE_REF int) (DECLARATOR A = (LITERAL_EXPR 1)) , "
       "(DECLARATOR B = (LITERAL_EXPR 2)) ;)"},
      {"parameter type T = logic [1:0];",
       "(PARAM_DECL parameter type (DECLARATOR T = (TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 1) "
       ": (LITERAL_EXPR 0) ]))) ;)"},
      {"specparam d = 1;", "(PARAM_DECL specparam (DECLARATOR d = (LITERAL_EXPR 1)) ;)"},
      {"parameter `W = 1;", "(PARAM_DECL parameter (DECLARATOR (MACRO_CALL `W) = (LITERAL_EXPR 1)) ;)"},
      {"typedef class c;", "(TYPEDEF typedef class (DECLARATOR c) ;)"},
      {"typedef interface class c;", "(TYPEDEF typedef interface class (DECLARATOR c) ;)"},
      {"typedef struct s;", "(TYPEDEF typedef struct (DECLARATOR s) ;)"},
      {"typedef c;", "(TYPEDEF typedef (TYPE_REF c) ;)"},
      {"typedef enum {A, B} e_t;",
       "(TYPEDEF typedef (ENUM_TYPE enum { (ENUM_VARIANT A) , (ENUM_VARIANT B) }) "
       "(DECLARATOR e_t) ;)"},
      {"typedef logic [3:0] nib_t [2];",
       "(TYPEDEF typedef (TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 3) : (LITERAL_EXPR 0) ])) "
       "(DECLARATOR nib_t (DIMENSION [ (LITERAL_EXPR 2) ])) ;)"},
      {"nettype logic [1:0] nt with pkg::resolve;",
       "(NETTYPE_DECL nettype (TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ])) "
       "(DECLARATOR nt) with (SCOPE_EXPR (NAME_REF pkg) :: resolve) ;)"},
      {"let max(a, b) = a > b ? a : b;",
       "(LET_DECL let max (PORT_LIST ( (PORT (DECLARATOR a)) , (PORT (DECLARATOR b)) )) = "
       "(TERNARY_EXPR (BIN_EXPR (NAME_REF a) > (NAME_REF b)) ? (NAME_REF a) : (NAME_REF b)) ;)"},
      {"let one = 1;", "(LET_DECL let one = (LITERAL_EXPR 1) ;)"},
      // A type in the scope of a parameterised class, or of the compilation unit.
      {"c #(8)::t y;", "(VAR_DECL (TYPE_REF c # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) )) :: t) (DECLARATOR y) ;)"},
      {"$unit::t y;", "(VAR_DECL (TYPE_REF $unit :: t) (DECLARATOR y) ;)"},
      // Selected forms that miss their `;` are rolled back and kept as written.
      {"int x = 1 y;", "(VERBATIM int x = 1 y ;)"},
      {"parameter P = 1", "(VERBATIM parameter P = 1)"},
      // A net's drive strength, or a charge strength, follows its keyword.
      {"wire (strong0, weak1) w;", "(VAR_DECL wire (DRIVE_STRENGTH ( strong0 , weak1 )) (DECLARATOR w) ;)"},
      {"trireg (small) t;", "(VAR_DECL trireg (DRIVE_STRENGTH ( small )) (DECLARATOR t) ;)"},
      {"tri (pull1, strong0) vectored [1:0] #2 w = 1;",
       "(VAR_DECL tri (DRIVE_STRENGTH ( pull1 , strong0 )) vectored (TYPE_REF (DIMENSION [ (LITERAL_EXPR 1) : "
       "(LITERAL_EXPR 0) ])) (DELAY_CONTROL # (LITERAL_EXPR 2)) (DECLARATOR w = (LITERAL_EXPR 1)) ;)"},
      {"trireg (large) #(1, 2, 3) t;",
       "(VAR_DECL trireg (DRIVE_STRENGTH ( large )) (DELAY_CONTROL # (PAREN_EXPR ( (LITERAL_EXPR 1) , (LITERAL_EXPR 2) "
       ", "
       "(LITERAL_EXPR 3) ))) (DECLARATOR t) ;)"},
      // Only after a net keyword, and only strength keywords inside.
      {"logic (strong0, weak1) x;", "(VERBATIM logic ( strong0 , weak1 ) x ;)"},
      {"wire (w) x;", "(VERBATIM wire ( w ) x ;)"},
      {"logic #2 x;", "(VERBATIM logic # 2 x ;)"},
  };
  // Each snippet goes through harness::items and its printed tree is compared with the expected
  // one.
  check(cases, harness::items);
}

// Casts, calls, assignments, instantiations with ports, qualified expressions and an empty input
// must be refused by declaration_at with no token consumed and no node left behind, so other
// readings can start from the same place.
TEST(Declarations, DeclinedShapesLeaveNoTrace) {
  // Each entry begins like a declaration but goes on as something else; `foo bar(1);` is an
  // instantiation, `foo = 1;` an assignment.
  const char* declined[] = {
      "int'(x);",
      "t'(x);",
      "static function void f();",
      "static task t;",
      "local::x;",
      "virtual class c;",
      "virtual function f;",
      "foo bar(1);",
      "foo = 1;",
      "foo.bar x;",
      "foo #5 x;",
      "foo;",
      "foo [1] = 2;",
      "`M x;",
      "type(x) y;",
      "pkg::foo u ();",
      "x::;",
      "c #(1) ;",
      "a <= b;",
      "$unit::f();",
      "$unit::x = 1;",
      "$display(x);",
      "",
  };
  for (const char* in : declined) {
    // Seeded opposite to the expected outcome, true and 99, so the checks pass only if the
    // callback ran and set both.
    bool taken = true;
    uint32_t pos = 99;
    // direct parses the snippet in statement context, hands the parser to the callback, and
    // returns the printed tree as left after the attempt.
    harness::Result d = harness::direct(
        in,
        [&](Parser& p) {
          // Tries a declaration at the parser's start; after a refusal the position read on the
          // next line must still be 0.
          taken = decl::declaration_at(p, p.start());
          pos = p.pos();
        },
        Tag::Statement);
    EXPECT_FALSE(taken) << in;
    EXPECT_EQ(pos, 0u) << in;
    // Looks for an opened node in the printed tree: a `(` directly followed by an uppercase
    // letter, as in `(VAR_DECL`; a source `(` token is printed with a space after it, as in `( x
    // )`, so it does not count.
    bool node = false;
    // Stops one short of the end so `tree[i + 1]` stays in range; an empty tree runs no
    // iterations.
    for (size_t i = 0; i + 1 < d.tree.size(); ++i)
      node |= d.tree[i] == '(' && d.tree[i + 1] >= 'A' && d.tree[i + 1] <= 'Z';
    EXPECT_FALSE(node) << in << ": " << d.tree;
  }
}

// at_declarator_only tells whether the tokens are declarators with no type before them: true for a
// name with optional dimensions followed by `;`, `,` or `=`, for a dimension cut off as in `a [1`,
// and for a lone macro usage; false when another name or macro usage follows, as in `a [1] b`,
// when the name stands alone at the end, or on empty input.
TEST(Declarations, DeclaratorOnlyLookahead) {
  const struct {
    const char* in;
    bool only;
  } cases[] = {
      {"a;", true},       {"a,", true},        {"a = 1", true},   {"a [1];", true}, {"a [1][2] = 0", true},
      {"a [1] b", false}, {"a [1] `M", false}, {"a [1", true},    {"`M", true},     {"a b", false},
      {"a", false},       {"int a", false},    {"a::b c", false}, {"", false},
  };
  for (const auto& c : cases) {
    // Starts as the negation of the expected answer so a callback that never runs fails the check.
    bool only = !c.only;
    harness::direct(
        c.in, [&](Parser& p) { only = decl::at_declarator_only(p); }, Tag::Item);
    EXPECT_EQ(only, c.only) << c.in;
  }
}

// One data type from the start of a snippet, then what it left.
std::string type(const std::string& text) {
  // Parses one data type in item context and returns the printed tree, with tokens the type did
  // not take printed bare after it, so `c #5` shows `(TYPE_REF c) # 5`.
  return harness::direct(
             text, [](Parser& p) { decl::data_type(p); }, Tag::Item)
      .tree;
}

// Where a type ends, and inputs that hold none: `$unit` without `::`, `type` without `(`, a
// parenthesis, a number or nothing leave every token bare, while `type(...)` holds a type or an
// expression and stops before a following `[`.
TEST(DataTypes, NamedAndBuiltIn) {
  const Case cases[] = {
      {"logic signed [7:0]", "(TYPE_REF logic signed (DIMENSION [ (LITERAL_EXPR 7) : (LITERAL_EXPR 0) ]))"},
      {"int unsigned", "(TYPE_REF int unsigned)"},
      {"signed [3:0]", "(TYPE_REF signed (DIMENSION [ (LITERAL_EXPR 3) : (LITERAL_EXPR 0) ]))"},
      {"[3:0]", "(TYPE_REF (DIMENSION [ (LITERAL_EXPR 3) : (LITERAL_EXPR 0) ]))"},
      {"unsigned", "(TYPE_REF unsigned)"},
      {"pkg::cls #(8)", "(TYPE_REF pkg :: cls # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) )))"},
      {"cls #(8)::t", "(TYPE_REF cls # (ARG_LIST ( (ARG (LITERAL_EXPR 8)) )) :: t)"},
      {"p::a #(1)::b #(2)::t [1]",
       "(TYPE_REF p :: a # (ARG_LIST ( (ARG (LITERAL_EXPR 1)) )) :: b # (ARG_LIST ( (ARG (LITERAL_EXPR 2)) )) :: t "
       "(DIMENSION [ (LITERAL_EXPR 1) ]))"},
      {"$unit::t", "(TYPE_REF $unit :: t)"},
      {"$unit x", "$unit x"},
      {"a::b::c signed", "(TYPE_REF a :: b :: c signed)"},
      {"a:: [1]", "(TYPE_REF a :: (DIMENSION [ (LITERAL_EXPR 1) ]))"},
      {"virtual interface bus_if.mp", "(TYPE_REF virtual interface bus_if . mp)"},
      {"virtual bus_if #(4)", "(TYPE_REF virtual bus_if # (ARG_LIST ( (ARG (LITERAL_EXPR 4)) )))"},
      {"c #5", "(TYPE_REF c) # 5"},
      {"`T x", "(TYPE_REF (MACRO_CALL `T)) x"},
      {"string", "(TYPE_REF string)"},
      {"type(int)", "(TYPE_REFERENCE type ( (TYPE_REF int) ))"},
      {"type(x)", "(TYPE_REFERENCE type ( (NAME_REF x) ))"},
      {"type(my_t) [1]", "(TYPE_REFERENCE type ( (NAME_REF my_t) )) [ 1 ]"},
      {"type(enum {A})", "(TYPE_REFERENCE type ( (ENUM_TYPE enum { (ENUM_VARIANT A) }) ))"},
      {"type x", "type x"},
      {"(int)", "( int )"},
      {"1", "1"},
      {"", ""},
  };
  // Compared through type, so tokens left after the type show in the expected strings.
  check(cases, type);
}

// Enum variants and struct and union members; a token that a variant or member cannot take ends
// the type there, so `enum {A B}` closes after A and leaves `B }` bare.
TEST(DataTypes, EnumsStructsAndUnions) {
  // `union soft {}` ends after `union`, and `struct { rand 1; }` keeps `rand` inside the struct
  // but closes before `1`.
  const Case cases[] = {
      {"enum logic [1:0] {A, B = 2, C[3]}",
       "(ENUM_TYPE enum (TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ])) { "
       "(ENUM_VARIANT A) , (ENUM_VARIANT B = (LITERAL_EXPR 2)) , "
       "(ENUM_VARIANT C (DIMENSION [ (LITERAL_EXPR 3) ])) })"},
      {"enum int unsigned {A}", "(ENUM_TYPE enum (TYPE_REF int unsigned) { (ENUM_VARIANT A) })"},
      {"enum {A B}", "(ENUM_TYPE enum { (ENUM_VARIANT A)) B }"},
      {"enum {A, }", "(ENUM_TYPE enum { (ENUM_VARIANT A) , })"},
      {"enum {`VARIANTS `MORE, C}",
       "(ENUM_TYPE enum { (ENUM_VARIANT (MACRO_CALL `VARIANTS)) (ENUM_VARIANT (MACRO_CALL `MORE)) "
       ", (ENUM_VARIANT C) })"},
      {"enum {A} [2]", "(ENUM_TYPE enum { (ENUM_VARIANT A) } (DIMENSION [ (LITERAL_EXPR 2) ]))"},
      {"enum {", "(ENUM_TYPE enum {)"},
      {"struct packed signed { bit a; logic [3:0] b, c; } [1:0]",
       "(STRUCT_TYPE struct packed signed { (STRUCT_MEMBER (TYPE_REF bit) (DECLARATOR a) ;) "
       "(STRUCT_MEMBER (TYPE_REF logic (DIMENSION [ (LITERAL_EXPR 3) : (LITERAL_EXPR 0) ])) "
       "(DECLARATOR b) , (DECLARATOR c) ;) } (DIMENSION [ (LITERAL_EXPR 1) : (LITERAL_EXPR 0) ]))"},
      {"union tagged { void v; int i; }",
       "(UNION_TYPE union tagged { (STRUCT_MEMBER (TYPE_REF void) (DECLARATOR v) ;) "
       "(STRUCT_MEMBER (TYPE_REF int) (DECLARATOR i) ;) })"},
      {"union soft {}", "(UNION_TYPE union) soft { }"},
      {"struct { (* a *) rand const int x; }",
       "(STRUCT_TYPE struct { (STRUCT_MEMBER (ATTRIBUTES ( * (ATTRIBUTE_SPEC a) * )) rand const "
       "(TYPE_REF int) (DECLARATOR x) ;) })"},
      {"struct { int x; 1; }", "(STRUCT_TYPE struct { (STRUCT_MEMBER (TYPE_REF int) (DECLARATOR x) ;)) 1 ; }"},
      {"struct { rand 1; }", "(STRUCT_TYPE struct { rand) 1 ; }"},
      {"struct { struct { int a; } s; }",
       "(STRUCT_TYPE struct { (STRUCT_MEMBER (STRUCT_TYPE struct { (STRUCT_MEMBER (TYPE_REF int) "
       "(DECLARATOR a) ;) }) (DECLARATOR s) ;) })"},
  };
  // Compared through type as in the table above.
  check(cases, type);
}

// A dimension's bracket holds nothing, `*`, a type, or an expression or range; a user type name
// such as my_t reads as a NAME_REF, and tokens that fit none stay in a VERBATIM run inside so the
// `]` still closes the dimension.
TEST(DataTypes, Dimensions) {
  const Case cases[] = {
      {"[]", "(DIMENSION [ ])"},
      {"[*]", "(DIMENSION [ * ])"},
      {"[int]", "(DIMENSION [ (TYPE_REF int) ])"},
      {"[string]", "(DIMENSION [ (TYPE_REF string) ])"},
      {"[my_t]", "(DIMENSION [ (NAME_REF my_t) ])"},
      {"[7:0]", "(DIMENSION [ (LITERAL_EXPR 7) : (LITERAL_EXPR 0) ])"},
      {"[$]", "(DIMENSION [ (NAME_REF $) ])"},
      {"[1:$]", "(DIMENSION [ (LITERAL_EXPR 1) : (NAME_REF $) ])"},
      {"[W-1:0]", "(DIMENSION [ (BIN_EXPR (NAME_REF W) - (LITERAL_EXPR 1)) : (LITERAL_EXPR 0) ])"},
      // Stray tokens stay inside, so the bracket still closes the dimension.
      {"[a +: 2] x", "(DIMENSION [ (NAME_REF a) (VERBATIM +: 2) ]) x"},
      {"[a [b] c] x", "(DIMENSION [ (INDEX_EXPR (NAME_REF a) [ (NAME_REF b) ]) (VERBATIM c) ]) x"},
      {"[; [x] ] y", "(DIMENSION [ (VERBATIM ; [ x ]) ]) y"},
      {"[1", "(DIMENSION [ (LITERAL_EXPR 1))"},
      {"[1 2", "(DIMENSION [ (LITERAL_EXPR 1) (VERBATIM 2))"},
  };
  // decl::dimension is passed straight to direct as the callback, so each case parses one
  // dimension in item context.
  check(cases, [](const std::string& in) { return harness::direct(in, decl::dimension, Tag::Item).tree; });
}

}  // namespace
