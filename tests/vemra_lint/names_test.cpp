// The name-style rules: how constraints, typedefs, instances, interfaces,
// macros, parameters, signals and ports are named.
#include "rows.hpp"

namespace vemra_lint {
namespace {

TEST(NameRules, FindExactlyTheMarkedNames) {
  fixture::expect_rows({
      // Enum typedefs: snake bytes, then `_e` or `_t`, three bytes at least.
      {"enum-name-style",
       "typedef enum logic [1:0] {A, B} state_e;\ntypedef enum {C} state_t;\ntypedef enum {D} x_e;\n"
       "typedef enum {E} state__e;\ntypedef enum {F} «State_e»;\ntypedef enum {G} «state»;\n"
       "typedef enum {H} «_e»;\ntypedef enum {I} «state_E»;\ntypedef enum {J} \\State_e ;\n"
       "typedef struct packed { logic a; } Pixel;\n",
       "t.sv",
       {"struct-union-name-style"}},
      {"enum-name-style",
       "module t;\n  typedef enum {A} «Inner»;\n  class c; typedef enum {B} «MODE»; endclass\nendmodule\n"},
      // Structs and unions: `_t` only.
      {"struct-union-name-style",
       "typedef struct packed { logic [7:0] r; } pixel_t;\ntypedef struct { int a; } «pixel_s»;\n"
       "typedef union packed { logic [7:0] a; } «Word»;\ntypedef logic [7:0] Byte;\ntypedef enum {A} mode_e;\n"
       "typedef struct { int a; } «_t»;\n"},
      // Constraints: word pieces joined by single underscores, then `_c`.
      {"constraint-name-style",
       "class c;\n  constraint valid_c { x > 0; }\n  constraint a1_b2_c { y > 0; }\n  constraint «_c» { }\n"
       "  constraint «Valid_c» { }\n  constraint «valid__c» { }\n  constraint «_valid_c» { }\n"
       "  constraint «valid_C» { }\n  constraint «valid» { }\n  extern constraint «Ext»;\n"
       "  constraint \\esc_c { }\nendclass\n"},
      // A body written outside its class is named after the `::`, not by its class.
      {"constraint-name-style", "constraint MyClass::«Valid» { x > 0; }\nconstraint MyClass::ok_c { x > 0; }\n"},
      // Interfaces.
      {"interface-name-style",
       "interface bus_if; endinterface\ninterface «_if»; endinterface\ninterface «Bus_if»; endinterface\n"
       "interface «bus»; endinterface\ninterface \\bus ; endinterface\n"},
      // Instances, each of an instantiation on its own.
      {"instance-name-style",
       "module t;\n  foo u_core ();\n  foo core0 ();\n  foo _x ();\n  foo «uCore» ();\n  foo u_a (), «U_B» ();\n"
       "  foo #(.W(1)) \\esc (a);\nendmodule\n"},
      // Macros: ALL_CAPS, or `uvm_` and snake bytes.
      {"macro-name-style",
       "`define FOO_BAR 1\n`define UVM_X\n`define uvm_my_macro(a) a\n`define «uvm_»\n`define «uvm_Foo»\n"
       "`define «Foo»(a) a\n`define \\esc 1\n`ifdef Lower\n`define «lower» 2\n`endif // Lower\n"},
      // Value parameters: a CamelCase base (an `_` and digits may follow) or ALL_CAPS. The entries
      // that continue a type parameter are type parameters too.
      {"parameter-name-style",
       "module t #(parameter int Width = 1, DataWidth = 2, DATA_WIDTH = 3, Width_2 = 4, DataWidth_10 = 5,\n"
       "  W2_3_4 = 6, «dataWidth» = 7, «Data_Width» = 8, «Width_» = 9, «Foo_1_2» = 10,\n"
       "  parameter type t = int, u_t = t, parameter int \\esc = 12) ();\n  localparam int «lp» = 1;\n"
       "endmodule\n"},
      // Every parameter, type parameters and escaped names included; letters in any case.
      {"positive-meaning-parameter-name",
       "module t #(parameter int «DisableFoo» = 1, «DISABLE» = 0, «Disabled» = 0, «Disable_2» = 0,\n"
       "  Dis = 0, NoDisable = 0, parameter type «DisableT» = int) ();\n  localparam int \\DisableE = 0;\n"
       "endmodule\n"},
      // Signals of design elements: ports of the header and the body, nets and variables.
      {"signal-name-style",
       "module t (input logic clk_i, output logic «Data_o»);\n  logic «Foo»;\n  wire ok;\n"
       "  always_comb begin int «Tmp»; end\nendmodule\n"},
      // A header that lists names only is read in the body.
      {"signal-name-style", "module t (a_i, B_o);\n  input a_i;\n  output «B_o»;\nendmodule\n"},
      // Classes, packages, the top level and subroutine arguments are not design signals.
      {"signal-name-style",
       "package t; logic Pkg; endpackage\nlogic Top;\nmodule t;\n  class c; int Member; endclass\n"
       "  function automatic void f(input int Arg); int «Local»; endfunction\n  genvar «G»;\nendmodule\n",
       "t.sv",
       {"legacy-genvar-declaration"}},
      {"signal-name-style", "interface t_if (input «Clk_i»); logic «Valid»; endinterface\n"},
      // Port suffixes follow each port's direction, inherited while no type interrupts.
      {"port-name-suffix",
       "module t (input logic clk_i, rst_ni, output logic q_o, inout wire pad_io, input logic «clk»,\n"
       "  output «q_oo», input «a_I», input logic a_pi, output b_no);\nendmodule\n",
       "t.sv",
       {"signal-name-style"}},
      {"port-name-suffix", "module t (input logic a_i, «b»);\nendmodule\n"},
      {"port-name-suffix", "module t (input logic a_i, my_if bus, c);\nendmodule\n"},
      {"port-name-suffix", "module t (ref int r, s, input x_i);\nendmodule\n"},
      {"port-name-suffix", "module t (a, b);\n  input «a_o»;\n  output b_o;\nendmodule\n"},
      // The header's last direction carries into the body's declarations.
      {"port-name-suffix", "interface t_if (output logic a_o);\n  output «b»;\nendinterface\n"},
      // Nested design elements start afresh; subroutines are not looked at.
      {"port-name-suffix",
       "module t (input a_i);\n  module n (output «p»); endmodule\n"
       "  function automatic void f(input int x); endfunction\nendmodule\n"},
  });
}

TEST(NameRules, Wording) {
  fixture::expect_said({
      {"constraint-name-style", "class c; constraint Ok {} endclass",
       "constraint `Ok` is not lower_snake_case ending in `_c`"},
      {"enum-name-style", "typedef enum {A} E;", "enum type `E` is not lower_snake_case ending in `_e` or `_t`"},
      {"struct-union-name-style", "typedef struct {int a;} S;",
       "struct type `S` is not lower_snake_case ending in `_t`"},
      {"struct-union-name-style", "typedef union {int a;} U;", "union type `U` is not lower_snake_case ending in `_t`"},
      {"instance-name-style", "module t; foo U (); endmodule", "instance `U` is not lower_snake_case"},
      {"interface-name-style", "interface I; endinterface", "interface `I` is not lower_snake_case ending in `_if`"},
      {"macro-name-style", "`define m 1", "macro `m` is not ALL_CAPS"},
      {"parameter-name-style", "module t #(parameter p = 1) (); endmodule",
       "parameter `p` is neither CamelCase nor ALL_CAPS"},
      {"signal-name-style", "module t; logic S; endmodule", "signal `S` is not lower_snake_case"},
      {"port-name-suffix", "module t (inout x); endmodule", "port `x` does not end in `_io`"},
      {"positive-meaning-parameter-name", "parameter DisableX = 1;", "parameter `DisableX` names what it turns off",
       "name what it turns on, as `Enable...`"},
  });
}

}  // namespace
}  // namespace vemra_lint
