// The instance connection rules: each row runs one rule alone over a snippet
// whose expected findings are marked « ».
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace vemra_lint {
namespace {

struct Row {
  std::string_view rule;
  std::string_view text;
};

const Row ROWS[] = {
    // Ports: the first positional entry of a list of two or more, once per instance.
    {"module-port",
     "module t;\n  foo u1 («a», b, c);\n  foo u2 (.a(x), .b(y));\n  foo u3 (.a, .b);\n  foo u4 (x);\n"
     "  foo u5 ();\n  foo u6 (.a(x), «y»);\n  foo u7 («a», b), u8 («c», d);\n"
     "  foo u9 («a[3:0]» /* low */, b);\n  foo u10 (.clk(clk), .*);\nendmodule\n"},
    // Entries that may come from macros: a list holding unparsed text is left alone; an entry
    // holding a macro usage is passed over for the next.
    {"module-port",
     "module t;\n  foo u1 (`PORTS a, b);\n  foo u2 (`SIG(x), «b», c);\n  foo u3 ({`SIG(x)}, .b(y));\n"
     "  foo u4 (`A, `B);\nendmodule\n"},
    // Instances inside generate constructs and conditional regions.
    {"module-port",
     "module t;\n  for (genvar i = 0; i < 2; i++) begin : g_u\n    foo u («a», b);\n  end\n"
     "`ifdef X\n  foo v («c», d);\n`endif\nendmodule\n"},
    // Parameters: the list after `#`.
    {"module-parameter",
     "module t;\n  foo #(«8», 4) u1 (.a(x));\n  foo #(.Width(8), .Depth(4)) u2 (a, b);\n  foo #(8) u3 (.a(x));\n"
     "  foo #(.Width(8), «Depth») u4 (.a(x));\nendmodule\n"},
    // Every `.*`, whatever else the list holds.
    {"forbid-wildcard-connection",
     "module t;\n  foo u1 («.*»);\n  foo u2 (.clk(clk), «.*»);\n  foo u3 (`PORTS, «. *»);\n  foo u4 (.a, .b(c));\n"
     "  foo #(.W(1)) u5 (a, b);\nendmodule\n"},
};

TEST(InstanceRules, FindExactlyTheMarkedEntries) {
  for (const Row& row : ROWS) {
    fixture::Marked m = fixture::marked(row.text);
    auto tree = fixture::tree(m.text);
    EXPECT_EQ(fixture::shown(lint(tree, fixture::only({row.rule}))), fixture::marks(row.rule, m)) << row.text;
  }
}

TEST(InstanceRules, MessagesAndAdvice) {
  struct Said {
    std::string_view rule;
    std::string_view text;
    std::string_view message;
    std::string_view pointing;
  };
  const Said rows[] = {
      {"module-port", "foo u (a, b);", "a port connected by position", "connect it by name, `.port(signal)`"},
      {"module-parameter", "foo #(1, 2) u ();", "a parameter set by position", "set it by name, `.Name(value)`"},
      {"forbid-wildcard-connection", "foo u (.*);", "a `.*` connection",
       "connect each port by name, `.port` or `.port(signal)`"},
  };
  for (const Said& r : rows) {
    auto found = lint(fixture::tree("module t; " + std::string(r.text) + " endmodule"), fixture::only({r.rule}));
    ASSERT_EQ(found.size(), 1u) << r.text;
    EXPECT_EQ(found[0].message, r.message);
    EXPECT_EQ(found[0].pointing_text.value_or(""), r.pointing);
    EXPECT_TRUE(found[0].labels.empty() && found[0].notes.empty());
  }
}

}  // namespace
}  // namespace vemra_lint
