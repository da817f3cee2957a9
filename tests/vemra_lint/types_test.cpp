// The type rules: enums without typedef, parameters and arguments without a
// type, and the order of packed and unpacked ranges.
#include "rows.hpp"

namespace vemra_lint {
namespace {

TEST(TypeRules, FindExactlyTheMarkedText) {
  fixture::expect_rows({
      // Any enum but a typedef's own, once per `enum` keyword.
      {"typedef-enums",
       "typedef enum logic [1:0] {A, B} state_e;\n«enum» {C, D} s;\n"
       "typedef struct packed { «enum» logic {X, Y} f; } s_t;\n"
       "module t (input «enum» {P, Q} p_i);\n  localparam «enum» {R} Mode = R;\nendmodule\n"
       "function automatic «enum» {U, V} f(); endfunction\n"},

      // Parameters need a type unless they are type parameters or start with a string.
      {"explicit-parameter-storage-type",
       "package t;\n  localparam int P = 1;\n  localparam type T = int;\n  localparam logic [3:0] L = 2;\n"
       "  localparam «Q» = 1;\n  localparam [3:0] «M» = 2;\n  localparam signed «S» = -1;\n"
       "  localparam Name = \"core\";\n  localparam «A» = 1, B = \"b\";\n  localparam my_t U = 0;\nendpackage\n"},
      // An entry of a parameter list without keyword or type continues the one before it.
      {"explicit-parameter-storage-type",
       "module t #(parameter «W» = 8, «V» = 1, parameter int D = 2, E = 3, parameter type T = int, U = T,\n"
       "  int F = 4, G = 5) ();\n  localparam «Half» = W / 2;\nendmodule\n"},
      // A parameter with no value still has a name to report.
      {"explicit-parameter-storage-type", "module t #(parameter «N») ();\nendmodule\n"},
      // Only the first token of the value counts.
      {"explicit-parameter-storage-type",
       "package t;\n  localparam «Cat» = {\"a\", \"b\"};\n  localparam Str = \"a\" == \"b\";\nendpackage\n"},

      // Packed ranges: written low to high, or from 0 to a bound that is no number.
      {"packed-dimensions-range-ordering",
       "logic [31:0] a;\nlogic [N-1:0] b;\nlogic [WIDTH-1:0] c;\nlogic «[0:31]» d;\nlogic «[1:8]» e;\n"
       "logic «[0:N-1]» f;\nlogic «[7:1_0]» g;\nlogic [8'd0:8'd7] h;\nlogic [0:0] i;\nlogic [W-1:W-8] j;\n"
       "logic [7:0] k [0:3];\nlogic «[ 0 /* lsb */ : 7 ]» l;\n"},
      {"packed-dimensions-range-ordering",
       "typedef struct packed { logic «[0:3]» a; } s_t;\n"
       "typedef enum logic «[0:1]» {A} e_t;\n"
       "function automatic logic «[0:7]» f(input bit «[1:2]» x); endfunction\n"
       "logic [99999999999999999999:100000000000000000000] big;\nlogic [+0:+7] plus;\n"},
      // Unpacked ranges: written high to low, or from a bound that is no number to 0.
      {"unpacked-dimensions-range-ordering",
       "logic m1 [0:3];\nlogic m2 [4];\nlogic m3 «[3:0]»;\nlogic m4 «[N-1:0]»;\nlogic m5 [N:1];\n"
       "logic m6 [0:0];\nlogic m7 [$];\nlogic m8 [0:N-1];\nlogic [7:0] m9;\nlogic m10 [2:3] «[9:8]»;\n"},
      {"unpacked-dimensions-range-ordering",
       "module t (input logic p_i «[1:0]»);\n  typedef logic w_t «[3:0]»;\n  struct { int a «[1:0]»; } s;\n"
       "endmodule\n"},

      // Arguments: a type, or one taken from a typed argument before, without a direction.
      {"explicit-function-task-parameter-type",
       "function automatic void f(input logic a, b, output «c», «d»);\nendfunction\n"
       "task automatic t(«a»);\nendtask\n"
       "function automatic void g(logic a, b);\nendfunction\n"
       "function automatic void h(«a», «b»);\nendfunction\n"
       "function automatic void k(int a, output «b», «c»);\nendfunction\n"
       "function automatic void s(input signed [3:0] «a», ref «r»);\nendfunction\n"},
      // Declarations in the body carry on from the argument list.
      {"explicit-function-task-parameter-type",
       "task automatic t;\n  input «x»;\n  input int y;\nendtask\n"
       "function automatic void f(input int a);\n  input «b»;\nendfunction\n"},
      // Methods, nested subroutines and items of the list that are no ports.
      {"explicit-function-task-parameter-type",
       "class c;\n  function new(«n»); endfunction\n  task run(input int i); endtask\nendclass\n"
       "function automatic void g(input int a,\n`ifdef X\n  b,\n`endif // X\n  c);\nendfunction\n"
       "function automatic void h(`T «a»);\nendfunction\n"},
  });
}

TEST(TypeRules, Wording) {
  fixture::expect_said({
      {"typedef-enums", "enum {A} s;", "an `enum` without a `typedef`",
       "declare it as a type: `typedef enum ... name_e;`"},
      {"explicit-parameter-storage-type", "parameter P = 1;", "parameter `P` without a type",
       "give it one, as `int` or `logic [7:0]`"},
      {"explicit-function-task-parameter-type", "task t(input x); endtask", "argument `x` without a type",
       "give it one, as `logic` or `int`"},
      {"packed-dimensions-range-ordering", "logic [0:7] a;", "a packed range in ascending order",
       "write it `[high:low]`"},
      {"unpacked-dimensions-range-ordering", "logic a [7:0];", "an unpacked range in descending order",
       "write it `[0:N-1]`, or as a size, `[N]`"},
  });
}

}  // namespace
}  // namespace vemra_lint
