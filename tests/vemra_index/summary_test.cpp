// File summaries: names located where they were written (through includes
// and macros), the files read, protected envelopes, and the pipeline's
// expansion with the command line's definitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/memory.hpp"
#include "vemra_index/summary.hpp"
#include "vemra_pipeline/index.hpp"

namespace {

using namespace vemra_index;
using vemra_pipeline::index::Summarized;
using Defines = std::vector<std::pair<std::string, std::string>>;

// `top` as the file "top.sv" in a session whose includes come from `files`.
Summarized summarized(std::string top, vemra_test::Files files = {}, Defines defines = {}) {
  // Quoted includes also search the directory inc, which is how a.svh's include of b.svh finds the
  // file stored as inc/b.svh.
  vemra_preproc::build::Build b;
  b.defines = std::move(defines);
  b.includes.quoted = {"inc"};
  // Includes are read from the in-memory files, while the top text itself is passed directly.
  auto file = vemra_pipeline::file::of_text("top.sv", std::move(top), b,
                                            std::make_unique<vemra_test::Memory>(std::move(files)));
  return vemra_pipeline::index::summarize(file);
}

// "name@file:line:col" per declaration, then "| " and the references.
std::string shown(const summary::Summary& s) {
  std::string out;
  for (const auto& d : s.declarations) out += fmt::format("{}@{} ", d.name, d.location);
  out += "|";
  for (const auto& r : s.references) out += fmt::format(" {}@{}", r.name, r.location);
  return out;
}

// A name built by a macro is located at the macro usage. An escaped name is stored without its
// backslash, so the reference esc matches the declaration \esc, located at its backslash in column
// 8.
TEST(Summary, NamesWhereTheyWereWritten) {
  struct Case {
    const char* top;
    vemra_test::Files files;
    const char* names;
  };
  const Case cases[] = {
      {"module a; b u(); endmodule : a\n", {}, "a@top.sv:1:8 | b@top.sv:1:11"},
      {"`include \"h.svh\"\nmodule a; h u(); endmodule\n",
       {{"h.svh", "\nmodule h; endmodule\n"}},
       "h@h.svh:2:8 a@top.sv:2:8 | h@top.sv:2:11"},
      {"`define NAME(x) mod_``x\nmodule `NAME(q); endmodule\n", {}, "mod_q@top.sv:2:8 |"},
      {"module \\esc ; endmodule\nmodule t; esc u(); endmodule\n", {}, "esc@top.sv:1:8 t@top.sv:2:8 | esc@top.sv:2:11"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(summarized(c.top, c.files).summary), c.names) << c.top;
}

// b.svh, included from a.svh, is listed between a.svh and c.svh, with the path where it was found.
TEST(Summary, IncludesAtAnyDepthInLoadOrder) {
  Summarized s = summarized("`include \"a.svh\"\n`include \"c.svh\"\n",
                            {{"a.svh", "`include \"b.svh\"\n"}, {"inc/b.svh", ""}, {"c.svh", ""}});
  EXPECT_EQ(s.summary.path, "top.sv");
  EXPECT_EQ(s.summary.includes, (std::vector<std::string>{"a.svh", "inc/b.svh", "c.svh"}));
}

// Several blanks or a tab between the words still open an envelope; a comment between them does
// not, and neither does protect with nothing after it.
TEST(Summary, Encrypted) {
  const std::pair<const char*, bool> cases[] = {
      {"module m; endmodule\n", false},
      {"`pragma protect begin_protected\n`pragma protect end_protected\n", true},
      {"`pragma  protect\tbegin_protected\n`pragma protect end_protected\n", true},
      {"`pragma protect /* c */ begin_protected\n`pragma protect end_protected\n", false},
      {"`pragma protect\n", false},
  };
  for (const auto& [text, encrypted] : cases) EXPECT_EQ(summarized(text).summary.encrypted, encrypted) << text;
}

TEST(Summary, SummarizeExpandsWithTheCommandLineAndReportsInOrder) {
  // NAME is defined only on the command line, as from_cli. The `undefined_macro usage is reported
  // while expanding, before the parse error from the unfinished second module.
  Summarized s = summarized("module `NAME; `undefined_macro endmodule\nmodule (\n", {}, {{"NAME", "from_cli"}});
  ASSERT_EQ(s.summary.declarations.size(), 1u);
  EXPECT_EQ(s.summary.declarations[0].name, "from_cli");
  // The name comes from the command line's text, so it is located at the
  // usage in the file.
  EXPECT_EQ(s.summary.declarations[0].location.to_string(), "top.sv:1:8");
  ASSERT_GE(s.diagnostics.size(), 2u);
  EXPECT_EQ(s.diagnostics.front().code, vemra_text::diagnostic::Code("undefined-macro"));
  EXPECT_NE(s.diagnostics.back().code, vemra_text::diagnostic::Code("undefined-macro"));
}

// The byte 0xff is not valid UTF-8 and comes out as the replacement character U+FFFD, encoded as
// EF BF BD.
TEST(Summary, LocationShowsInvalidBytesReplaced) {
  summary::Location l{"a\xff.sv", {3, 4}};
  EXPECT_EQ(l.to_string(), "a\xEF\xBF\xBD.sv:3:4");
}

}  // namespace
