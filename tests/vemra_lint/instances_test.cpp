// The instance connection rules: ports and parameters given by position, and
// `.*` connections.
#include "rows.hpp"

namespace vemra_lint {
namespace {

TEST(InstanceRules, FindExactlyTheMarkedEntries) {
  fixture::expect_rows({
      // Ports: the first positional entry of a list of two or more, once per instance.
      {"module-port",
       "module t;\n  foo u1 («a», b, c);\n  foo u2 (.a(x), .b(y));\n  foo u3 (.a, .b);\n  foo u4 (x);\n"
       "  foo u5 ();\n  foo u6 (.a(x), «y»);\n  foo u7 («a», b), u8 («c», d);\n"
       "  foo u9 («a[3:0]» /* low */, b);\n  foo u10 (.clk(clk), .*);\nendmodule\n",
       "t.sv",
       {"forbid-wildcard-connection"}},
      // Entries that may come from macros: a list holding unparsed text is left alone; an entry
      // holding a macro usage is passed over for the next.
      {"module-port",
       "module t;\n  foo u1 (`PORTS a, b);\n  foo u2 (`SIG(x), «b», c);\n  foo u3 ({`SIG(x)}, .b(y));\n"
       "  foo u4 (`A, `B);\nendmodule\n",
       "t.sv",
       {},
       true},
      // Instances inside generate constructs and conditional regions.
      {"module-port",
       "module t;\n  for (genvar i = 0; i < 2; i++) begin : g_u\n    foo u («a», b);\n  end\n"
       "`ifdef X\n  foo v («c», d);\n`endif // X\nendmodule\n"},
      // Parameters: the list after `#`.
      {"module-parameter",
       "module t;\n  foo #(«8», 4) u1 (.a(x));\n  foo #(.Width(8), .Depth(4)) u2 (.a(x));\n  foo #(8) u3 (.a(x));\n"
       "  foo #(.Width(8), «Depth») u4 (.a(x));\nendmodule\n"},
      // Every `.*`, whatever else the list holds.
      {"forbid-wildcard-connection",
       "module t;\n  foo u1 («.*»);\n  foo u2 (.clk(clk), «.*»);\n  foo u3 (`PORTS, «. *»);\n  foo u4 (.a, .b(c));\n"
       "  foo #(.W(1), .D(2)) u5 (.a(a), .b(b));\nendmodule\n"},
  });
}

TEST(InstanceRules, Wording) {
  fixture::expect_said({
      {"module-port", "module t; foo u (a, b); endmodule", "a port connected by position",
       "connect it by name, `.port(signal)`"},
      {"module-parameter", "module t; foo #(1, 2) u (); endmodule", "a parameter set by position",
       "set it by name, `.Name(value)`"},
      {"forbid-wildcard-connection", "module t; foo u (.*); endmodule", "a `.*` connection",
       "connect each port by name, `.port` or `.port(signal)`"},
  });
}

}  // namespace
}  // namespace vemra_lint
