// The type rules: each row runs one rule alone over a snippet whose expected
// findings are marked « ».
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace vemra_lint {
namespace {

struct Row {
  std::string_view rule;
  std::string_view text;
};

const Row ROWS[] = {
    // Any enum but a typedef's own, once per `enum` keyword.
    {"typedef-enums",
     "typedef enum logic [1:0] {A, B} state_e;\n«enum» {C, D} s;\n"
     "typedef struct packed { «enum» logic {X, Y} f; } s_t;\n"
     "module m (input «enum» {P, Q} p);\n  parameter «enum» {R} Mode = R;\nendmodule\n"
     "function «enum» {U, V} f(); endfunction\n"},

    // Parameters need a type unless they are type parameters or start with a string.
    {"explicit-parameter-storage-type",
     "parameter int P = 1;\nparameter type T = int;\nlocalparam logic [3:0] L = 2;\nparameter «Q» = 1;\n"
     "localparam [3:0] «M» = 2;\nparameter signed «S» = -1;\nparameter Name = \"core\";\n"
     "parameter «A» = 1, B = \"b\";\nparameter my_t U = 0;\n"},
    {"explicit-parameter-storage-type",
     "module m #(parameter «W» = 8, parameter int D = 2, «E» = 3) ();\n  localparam «Half» = W / 2;\nendmodule\n"},
    // A parameter with no value still has a name to report.
    {"explicit-parameter-storage-type", "module m #(parameter «N») ();\nendmodule\n"},
    // Only the first token of the value counts.
    {"explicit-parameter-storage-type", "parameter «Cat» = {\"a\", \"b\"};\nparameter Str = \"a\" == \"b\";\n"},

    // Packed ranges: written low to high, or from 0 to a bound that is no number.
    {"packed-dimensions-range-ordering",
     "logic [31:0] a;\nlogic [N-1:0] b;\nlogic [WIDTH-1:0] c;\nlogic «[0:31]» d;\nlogic «[1:8]» e;\n"
     "logic «[0:N-1]» f;\nlogic «[7:1_0]» g;\nlogic [8'd0:8'd7] h;\nlogic [0:0] i;\nlogic [W-1:W-8] j;\n"
     "logic [7:0] k [0:3];\nlogic «[ 0 /* lsb */ : 7 ]» l;\n"},
    {"packed-dimensions-range-ordering",
     "typedef struct packed { logic «[0:3]» a; } s_t;\n"
     "typedef enum logic «[0:1]» {A} e_t;\n"
     "function logic «[0:7]» f(input bit «[1:2]» x); endfunction\n"
     "logic [99999999999999999999:100000000000000000000] big;\nlogic [+0:+7] plus;\n"},
    // Unpacked ranges: written high to low, or from a bound that is no number to 0.
    {"unpacked-dimensions-range-ordering",
     "logic m1 [0:3];\nlogic m2 [4];\nlogic m3 «[3:0]»;\nlogic m4 «[N-1:0]»;\nlogic m5 [N:1];\n"
     "logic m6 [0:0];\nlogic m7 [$];\nlogic m8 [0:N-1];\nlogic [7:0] m9;\nlogic m10 [2:3] «[9:8]»;\n"},
    {"unpacked-dimensions-range-ordering",
     "module m (input logic p «[1:0]»);\n  typedef logic t «[3:0]»;\n  struct { int a «[1:0]»; } s;\nendmodule\n"},

    // Arguments: a type, or one taken from a typed argument before, without a direction.
    {"explicit-function-task-parameter-type",
     "function void f(input logic a, b, output «c», «d»);\nendfunction\n"
     "task t(«a»);\nendtask\n"
     "function automatic void g(logic a, b);\nendfunction\n"
     "function void h(«a», «b»);\nendfunction\n"
     "function void k(int a, output «b», «c»);\nendfunction\n"
     "function void s(input signed [3:0] «a», ref «r»);\nendfunction\n"},
    // Declarations in the body carry on from the argument list.
    {"explicit-function-task-parameter-type",
     "task t;\n  input «x»;\n  input int y;\nendtask\n"
     "function void f(input int a);\n  input «b»;\nendfunction\n"},
    // Methods, nested subroutines and items of the list that are no ports.
    {"explicit-function-task-parameter-type",
     "class c;\n  function new(«n»); endfunction\n  task run(input int i); endtask\nendclass\n"
     "function void g(input int a,\n`ifdef X\n  b,\n`endif\n  c);\nendfunction\n"
     "function void h(`T «a»);\nendfunction\n"},
};

TEST(TypeRules, FindExactlyTheMarkedText) {
  for (const Row& row : ROWS) {
    fixture::Marked m = fixture::marked(row.text);
    auto tree = fixture::tree(m.text);
    EXPECT_EQ(fixture::shown(lint(tree, fixture::only({row.rule}))), fixture::marks(row.rule, m)) << row.text;
  }
}

TEST(TypeRules, MessagesAndAdvice) {
  struct Said {
    std::string_view rule;
    std::string_view text;
    std::string_view message;
    std::string_view pointing;
  };
  const Said rows[] = {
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
  };
  for (const Said& r : rows) {
    auto found = lint(fixture::tree(std::string(r.text)), fixture::only({r.rule}));
    ASSERT_EQ(found.size(), 1u) << r.text;
    EXPECT_EQ(found[0].message, r.message);
    EXPECT_EQ(found[0].pointing_text.value_or(""), r.pointing);
    EXPECT_TRUE(found[0].labels.empty() && found[0].notes.empty());
  }
}

}  // namespace
}  // namespace vemra_lint
