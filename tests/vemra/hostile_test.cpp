// Hostile and unusual input, end to end: each case is the smallest input
// that showed a fault, run through the built `vemra`. Cases about cost run
// under bounds on time and memory that are generous for a loaded machine and
// a sanitizer build, and far below what the fault cost.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

using vemra_test::Folder;
using vemra_test::Ran;

struct Bounds {
  double seconds;
  long peak_mb;
};

// Runs `vemra` with `args` in `dir`, its output thrown away unless asked
// for, and checks the bounds.
Ran run(const Folder& dir, const std::vector<std::string>& args, Bounds bounds) {
  std::vector<std::string> argv = {VEMRA_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  Ran r = vemra_test::run(dir.dir, argv, {"PATH=/usr/bin:/bin"});
  EXPECT_LT(r.seconds, bounds.seconds) << "took " << r.seconds << " s";
  EXPECT_LT(r.peak_kb / 1024, bounds.peak_mb) << "peaked at " << r.peak_kb / 1024 << " MB";
  return r;
}

TEST(Hostile, ManyDiagnosticsOnOneLineCostLinearTime) {
  // 100,000 findings on one 300 KB line: columns counted from the line's
  // start for each took quadratic time (seconds); now a few milliseconds.
  Folder dir("vemra-hostile");
  std::string line;
  for (int i = 0; i < 100000; ++i) line += "`U ";
  dir.write("many.sv", line + "\n");
  for (const char* form : {"short", "pretty"}) {
    SCOPED_TRACE(form);
    Ran r = run(dir, {"-q", "--diagnostics", form, "pp", "many.sv"}, {5.0, 1000});
    EXPECT_EQ(r.status, 1);
    if (std::string_view(form) == "short") {
      EXPECT_NE(r.err.find("many.sv:1:299998: error[undefined-macro]"), std::string::npos);
    }
  }
}

}  // namespace
