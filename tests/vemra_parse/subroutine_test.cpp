// Functions, tasks, prototypes, DPI imports and exports, and class
// constraint declarations.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace {

using namespace vemra_parse::harness;

// Each case pairs a source text with its expected tree: nested parenthesized nodes, each a node
// kind followed by its tokens and child nodes in source order. The first case shows the full
// shape, with `automatic` as a bare token, the return type as a TYPE_REF, each port as direction,
// type and DECLARATOR inside PORT_LIST, and the `: f` label after endfunction. A header with no
// parentheses, such as `task t;`, has no PORT_LIST, and its ports may then be declared in the body
// as PORT_DECL nodes.
TEST(Subroutines, Declarations) {
  // The extern, pure virtual and extern forkjoin prototypes and the DPI imports and exports stop
  // at the header's `;` with no end keyword. A subroutine that lacks its end keyword or header `;`
  // becomes a VERBATIM node of its tokens. Inside a module only the failed task does, up to its
  // `;`, and endmodule still closes the MODULE_DECL. Qualifiers such as static or local followed
  // by a plain type give a VAR_DECL.
  const Case cases[] = {
      {"function automatic int f(input int a); return a; endfunction : f",
       "(SOURCE_FILE (FUNCTION_DECL function automatic (TYPE_REF int) f (PORT_LIST ( (PORT input "
       "(TYPE_REF int) (DECLARATOR a)) )) ; (RETURN_STMT return (NAME_REF a) ;) endfunction : f))"},
      // No return type when the name comes first.
      {"function new(int a); endfunction",
       "(SOURCE_FILE (FUNCTION_DECL function new (PORT_LIST ( (PORT (TYPE_REF int) (DECLARATOR "
       "a)) )) ; endfunction))"},
      {"function c::new(); endfunction : new",
       "(SOURCE_FILE (FUNCTION_DECL function c :: new (PORT_LIST ( )) ; endfunction : new))"},
      {"function void c::f(); endfunction",
       "(SOURCE_FILE (FUNCTION_DECL function (TYPE_REF void) c :: f (PORT_LIST ( )) ; "
       "endfunction))"},
      {"function f; int x; x = 1; endfunction",
       "(SOURCE_FILE (FUNCTION_DECL function f ; (VAR_DECL (TYPE_REF int) (DECLARATOR x) ;) "
       "(EXPR_STMT (ASSIGNMENT (NAME_REF x) = (LITERAL_EXPR 1)) ;) endfunction))"},
      {"task t; endtask", "(SOURCE_FILE (TASK_DECL task t ; endtask))"},
      // Port declarations in a body, and a timing statement.
      {"task t; input int a; @(e); endtask : t",
       "(SOURCE_FILE (TASK_DECL task t ; (PORT_DECL input (TYPE_REF int) (DECLARATOR a) ;) "
       "(TIMING_STMT (EVENT_CONTROL @ (PAREN_EXPR ( (NAME_REF e) ))) ;) endtask : t))"},
      // Prototypes end at the header's `;`.
      {"extern function void f();",
       "(SOURCE_FILE (FUNCTION_DECL extern function (TYPE_REF void) f (PORT_LIST ( )) ;))"},
      {"pure virtual task t();", "(SOURCE_FILE (TASK_DECL pure virtual task t (PORT_LIST ( )) ;))"},
      {"extern forkjoin task t();", "(SOURCE_FILE (TASK_DECL extern forkjoin task t (PORT_LIST ( )) ;))"},
      // DPI imports and exports have no body.
      {"import \"DPI-C\" context function int c_f(int a);",
       "(SOURCE_FILE (FUNCTION_DECL import \"DPI-C\" context function (TYPE_REF int) c_f "
       "(PORT_LIST ( (PORT (TYPE_REF int) (DECLARATOR a)) )) ;))"},
      {"import \"DPI-C\" pure c_name = function int f();",
       "(SOURCE_FILE (FUNCTION_DECL import \"DPI-C\" pure c_name = function (TYPE_REF int) f "
       "(PORT_LIST ( )) ;))"},
      {"export \"DPI-C\" task t;", "(SOURCE_FILE (TASK_DECL export \"DPI-C\" task t ;))"},
      // Methods with qualifiers inside a class.
      {"class c; local function void f(); endfunction protected static task t; endtask endclass",
       "(SOURCE_FILE (CLASS_DECL class c ; (FUNCTION_DECL local function (TYPE_REF void) f "
       "(PORT_LIST ( )) ; endfunction) (TASK_DECL protected static task t ; endtask) endclass))"},
      // Failures: missing end keyword or header `;`.
      {"function int f(); x = 1;", "(SOURCE_FILE (VERBATIM function int f ( ) ; x = 1 ;))"},
      {"function int f", "(SOURCE_FILE (VERBATIM function int f))"},
      {"module m; task t; endmodule", "(SOURCE_FILE (MODULE_DECL module m ; (VERBATIM task t ;) endmodule))"},
      // Neither subroutine nor constraint.
      {"static int x;", "(SOURCE_FILE (VAR_DECL static (TYPE_REF int) (DECLARATOR x) ;))"},
      {"local int x;", "(SOURCE_FILE (VAR_DECL local (TYPE_REF int) (DECLARATOR x) ;))"},
  };
  check(cases, tree);
}

// A constraint with a body gets a CONSTRAINT_BLOCK whose items are CONSTRAINT_EXPR nodes, each
// ended by `;`. One without a body, plain or after extern, static or pure static, ends at `;`. The
// name may be scoped as `cls::c`, and each `:` qualifier before it stays a separate `:` token plus
// its keyword.
TEST(Subroutines, ConstraintDeclarations) {
  // A name followed by neither a block nor `;` gives a VERBATIM node of the tokens read, whether
  // the text ends there or another token follows. Inside a class a constraint is its own
  // CONSTRAINT_DECL beside the rand variable declarations.
  const Case cases[] = {
      {"constraint c { x > 0; }",
       "(SOURCE_FILE (CONSTRAINT_DECL constraint c (CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR "
       "(NAME_REF x) > (LITERAL_EXPR 0)) ;) })))"},
      {"extern constraint c;", "(SOURCE_FILE (CONSTRAINT_DECL extern constraint c ;))"},
      {"static constraint c;", "(SOURCE_FILE (CONSTRAINT_DECL static constraint c ;))"},
      {"pure static constraint c;", "(SOURCE_FILE (CONSTRAINT_DECL pure static constraint c ;))"},
      {"constraint cls::c { }", "(SOURCE_FILE (CONSTRAINT_DECL constraint cls :: c (CONSTRAINT_BLOCK { })))"},
      {"constraint :initial c { }", "(SOURCE_FILE (CONSTRAINT_DECL constraint : initial c (CONSTRAINT_BLOCK { })))"},
      {"constraint :extends :final c;", "(SOURCE_FILE (CONSTRAINT_DECL constraint : extends : final c ;))"},
      {"constraint c", "(SOURCE_FILE (VERBATIM constraint c))"},
      {"constraint c x;", "(SOURCE_FILE (VERBATIM constraint c x ;))"},
      {"class k; rand int x; constraint c { x > 0; } endclass",
       "(SOURCE_FILE (CLASS_DECL class k ; (VAR_DECL rand (TYPE_REF int) (DECLARATOR x) ;) "
       "(CONSTRAINT_DECL constraint c (CONSTRAINT_BLOCK { (CONSTRAINT_EXPR (BIN_EXPR (NAME_REF x) "
       "> (LITERAL_EXPR 0)) ;) })) endclass))"},
  };
  check(cases, tree);
}

}  // namespace
