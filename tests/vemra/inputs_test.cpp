// The opening every command's run shares: its sources resolved and how its
// passes write each file.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "vemra/cmd.hpp"

namespace {

using namespace vemra;

// What one pass over the inputs writes to standard output: each file its
// path as output.
std::string written(const cmd::Inputs& in) {
  // An anonymous in-memory file stands in for standard output; `pread` from offset 0 reads it back
  // whatever the write position is.
  const int fd = ::memfd_create("stdout", 0);
  {
    // The inner block ends `out` before the file is read back below.
    io::Stdout out(fd);
    auto r = in.each<int>(out, [&](cmd::Sink& sink, const std::string& path) -> cmd::Result<int> {
      if (auto s = sink.out.write(path + "\n"); !s.ok()) return std::move(s.error());
      return 0;
    });
    EXPECT_TRUE(r.ok());
  }
  // At most 4096 bytes are read back; a failed read (n < 0) is turned into an empty text rather
  // than a negative size.
  std::string text(4096, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  ::close(fd);
  text.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return text;
}

TEST(Inputs, HowPassesWrite) {
  struct Row {
    const char* what;
    bool quiet;
    cmd::Writes writes;
    std::string out;
  } rows[] = {
      {"output with headers", false, {}, "=== a.sv ===\na.sv\n\n=== b.sv ===\nb.sv\n"},
      {"headers take the prefix", false, {.prefix = "// "}, "// === a.sv ===\na.sv\n\n// === b.sv ===\nb.sv\n"},
      {"--quiet drops the headers", true, {.prefix = "// "}, "a.sv\nb.sv\n"},
      {"no output, so no headers", false, {.output = false}, "a.sv\nb.sv\n"},
  };
  for (const Row& r : rows) {
    // A duplicate of descriptor 1, so the descriptor handed to `out` is not standard output's own.
    io::Stdout out(::dup(1));
    const cli::RunArgs run{1, r.quiet, cli::DiagnosticFormat::Short};
    auto in = cmd::inputs({out, run}, cli::Sources{{"a.sv", "b.sv"}, {}, {}}, cli::BuildArgs{{"inc"}, {"W=2"}, {}, {}},
                          r.writes);
    ASSERT_TRUE(in.ok()) << r.what;
    // A run is quiet either from --quiet or because the command writes no output: the last row has
    // quiet false and output false, so it is quiet and has no headers.
    EXPECT_EQ(in.value().run.quiet, r.quiet || !r.writes.output) << r.what;
    EXPECT_EQ(in.value().run.jobs, 1u) << r.what;
    EXPECT_EQ(written(in.value()), r.out) << r.what;
    // The build settings come from what was resolved.
    EXPECT_EQ(in.value().resolved.incdirs, std::vector<std::string>{"inc"}) << r.what;
    ASSERT_EQ(in.value().build.defines.size(), 1u) << r.what;
    EXPECT_EQ(in.value().build.defines[0].first, "W") << r.what;
  }
}

TEST(Inputs, ResolutionFailsTheRun) {
  io::Stdout out(::dup(1));
  // Empty sources cannot resolve, so `inputs` fails with a "no input files" error instead of
  // starting a run.
  auto in = cmd::inputs({out, cli::RunArgs{}}, cli::Sources{}, cli::BuildArgs{});
  ASSERT_FALSE(in.ok());
  EXPECT_NE(in.error().to_string().find("no input files"), std::string::npos);
}

}  // namespace
