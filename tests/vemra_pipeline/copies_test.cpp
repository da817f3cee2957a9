// What each text a file read puts at file level: which items are whose,
// which copies can be cut out or stand as their directives alone, and which
// copies a run of files leaves out.
#include "vemra_pipeline/copies.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/folder.hpp"
#include "vemra_pipeline/index.hpp"

namespace {

using vemra_pipeline::copies::Copy;

// One copy in short: its chain, then "whole" or "part", "inlinable" or
// "macro", then its items with NUL shown as "|".
std::string shown(const Copy& c) {
  // Each chain entry becomes "@n". In the rows below, n is the byte offset of the include or macro
  // use in each enclosing file, outermost first. For example, "module m;\n" puts the include at
  // @10, and a header reached through inner.svh shows "@1@0".
  std::string chain;
  for (uint32_t at : c.chain) chain += fmt::format("@{}", at);
  std::string items = c.items;
  // Items are separated by NUL, so every item, including the last, shows as text ending in "|".
  std::replace(items.begin(), items.end(), '\0', '|');
  // Only the part after the last '/' is kept. With no '/', rfind gives npos and npos + 1 wraps to
  // 0, which keeps the whole path.
  return fmt::format("{}{} {} {} {}", c.path.substr(c.path.rfind('/') + 1), chain, c.whole ? "whole" : "part",
                     c.inlinable ? "inlinable" : "macro", items);
}

std::vector<std::string> copies_of(const vemra_test::Folder& folder, const std::string& name) {
  // A new Build is made on every call, so each row's read starts from its own build, while a.sv is
  // rewritten between rows.
  vemra_preproc::build::Build build;
  auto read = vemra_pipeline::file::open(folder.path(name), build);
  EXPECT_TRUE(read.ok());
  std::vector<std::string> out;
  // The copies come in the order summarize gives them. In every row that is the named file first,
  // then the headers it reaches.
  for (const Copy& c : vemra_pipeline::index::summarize(read.value(), true).copies) out.push_back(shown(c));
  return out;
}

// The headers are written once and a.sv is rewritten per row. A header counts as whole only at
// file level, with no item left open and no envelope. "macro" marks both copies when a macro makes
// the include.
TEST(Copies, ItemsAreTheTextsOfTheirFirstTokens) {
  vemra_test::Folder folder("vemra-copies");
  // The define of W is not an item, and its uses appear expanded as "[2-1:0]".
  folder.write("h.svh", "`define W 2\ntypedef logic [`W-1:0] t;\nlocalparam int P = 1;\n");
  folder.write("inner.svh", "`include \"h.svh\"\n");
  folder.write("trailing.svh", "localparam int Q = 1; `timescale 1ns/1ps\n");
  folder.write("open.svh", "typedef struct packed {\n");
  folder.write("enc.svh", "`pragma protect begin_protected\nx\n`pragma protect end_protected\n");
  struct Row {
    const char* name;
    const char* text;
    std::vector<std::string> copies;
  } rows[] = {
      {"a header at file level gives its items whole",
       "`include \"h.svh\"\nmodule m; t v; endmodule\n",
       {"a.sv whole inlinable module m; t v; endmodule|",
        "h.svh@0 whole inlinable typedef logic [2-1:0] t;|localparam int P = 1;|"}},
      {"a macro from a header makes text of the file that uses it",
       "`include \"h.svh\"\nlocalparam int R = `W;\n",
       {"a.sv whole inlinable localparam int R = 2;|",
        "h.svh@0 whole inlinable typedef logic [2-1:0] t;|localparam int P = 1;|"}},
      {"the chain runs through the header above",
       "\n`include \"inner.svh\"\n",
       {"a.sv whole inlinable ", "inner.svh@1 whole inlinable ",
        "h.svh@1@0 whole inlinable typedef logic [2-1:0] t;|localparam int P = 1;|"}},
      {"inside a module a header gives no item and is not whole",
       "module m;\n`include \"h.svh\"\nendmodule\n",
       {"a.sv part inlinable module m;\n\ntypedef logic [2-1:0] t;\nlocalparam int P = 1;\n\nendmodule|",
        "h.svh@10 part inlinable "}},
      {"a directive after an item stays out of it",
       "`include \"trailing.svh\"\n",
       {"a.sv whole inlinable ", "trailing.svh@0 whole inlinable localparam int Q = 1;|"}},
      {"an item the file ends is the header's, but not whole",
       "`include \"open.svh\"\nlogic a; } s_t;\n",
       {"a.sv part inlinable ", "open.svh@0 part inlinable typedef struct packed {\n\nlogic a; } s_t;|"}},
      {"an include a macro makes stands for neither text as directives",
       "`define I `include \"h.svh\"\n`I\n",
       {"a.sv whole macro ", "h.svh@27 whole macro typedef logic [2-1:0] t;|localparam int P = 1;|"}},
      {"a file holding an envelope is never whole",
       "`include \"enc.svh\"\nlocalparam int E = 1;\n",
       {"a.sv part inlinable localparam int E = 1;|", "enc.svh@0 part inlinable "}},
  };
  // SCOPED_TRACE names the row in any failure reported by copies_of or the comparison.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    folder.write("a.sv", r.text);
    EXPECT_EQ(copies_of(folder, "a.sv"), r.copies);
  }
}

}  // namespace
