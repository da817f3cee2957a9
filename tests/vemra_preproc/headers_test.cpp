// The run's headers: each read and lexed once, shared by every file's
// expansion and every worker, one entry per file on disk, and expansions
// through them the same as without them.
#include "vemra_preproc/headers.hpp"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "expand_fixture.hpp"

using namespace expand_fixture;
using headers::Header;
using headers::Headers;

namespace {

namespace fs = std::filesystem;

// Serves files from memory, or the disk when given none, counting reads.
class Counting final : public vemra_text::files::Reader {
 public:
  explicit Counting(Files files = {}) : memory_(files.empty() ? nullptr : new Memory(std::move(files))) {}
  vemra_text::files::Read<std::string> read(const std::string& path) const override {
    std::lock_guard lock(m_);
    ++reads_[path];
    return memory_ ? memory_->read(path) : disk_.read(path);
  }
  int reads(const std::string& path) const {
    std::lock_guard lock(m_);
    auto it = reads_.find(path);
    return it == reads_.end() ? 0 : it->second;
  }

 private:
  std::unique_ptr<Memory> memory_;
  vemra_text::files::Disk disk_;
  mutable std::mutex m_;
  mutable std::map<std::string, int> reads_;
};

TEST(Headers, ReadAndLexedOnce) {
  Counting from(Files{{"a.svh", "`define A 1\nwire a;\n"}});
  Headers run;
  auto first = run.load(from, "a.svh");
  ASSERT_TRUE(first.ok());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.load(from, "a.svh").value(), first.value());
  EXPECT_EQ(from.reads("a.svh"), 1);
  EXPECT_EQ(*first.value()->tokens, vemra_syntax::lexer::Lexer(first.value()->text->bytes).tokenize());

  // A name that names no file is remembered with its reason.
  for (int i = 0; i < 2; ++i) {
    auto none = run.load(from, "none.svh");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().os_error, ENOENT);
  }
  EXPECT_EQ(from.reads("none.svh"), 1);

  // One that may pass is asked again.
  struct Busy final : vemra_text::files::Reader {
    mutable int reads = 0;
    vemra_text::files::Read<std::string> read(const std::string&) const override {
      ++reads;
      return vemra_text::files::ReadFailure{EMFILE, {}};
    }
  } busy;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(run.load(busy, "busy.svh").error().os_error, EMFILE);
  EXPECT_EQ(busy.reads, 2);
}

TEST(Headers, OneEntryPerFileOnDisk) {
  std::string templ = (fs::temp_directory_path() / "vemra-headers-XXXXXX").string();
  const fs::path dir = ::mkdtemp(templ.data());
  fs::create_directories(dir / "inc");
  std::ofstream(dir / "inc" / "a.svh") << "`define A 1\n";
  fs::create_directory_symlink(dir / "inc", dir / "link");
  Counting from;
  Headers run;
  const std::string spellings[] = {(dir / "inc/a.svh").string(), (dir / "link/a.svh").string(),
                                   (dir / "inc/../inc/a.svh").string()};
  auto first = run.load(from, spellings[0]);
  ASSERT_TRUE(first.ok());
  int reads = 0;
  for (const std::string& s : spellings) {
    EXPECT_EQ(run.load(from, s).value(), first.value()) << s;
    reads += from.reads(s);
  }
  EXPECT_EQ(reads, 1);
  fs::remove_all(dir);
}

TEST(Headers, ManyWorkersShareOneEntry) {
  Files files;
  for (int i = 0; i < 10; ++i) files[fmt::format("h{}.svh", i)] = fmt::format("`define H{} {}\n", i, i);
  Counting from(files);
  Headers run;
  std::vector<std::vector<const Header*>> seen(8);
  std::vector<std::thread> workers;
  for (size_t w = 0; w < seen.size(); ++w)
    workers.emplace_back([&, w] {
      for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 10; ++i) seen[w].push_back(run.load(from, fmt::format("h{}.svh", i)).value().get());
    });
  for (auto& t : workers) t.join();
  for (size_t w = 1; w < seen.size(); ++w) EXPECT_EQ(seen[w], seen[0]);
  for (int i = 0; i < 10; ++i) EXPECT_LE(from.reads(fmt::format("h{}.svh", i)), 8);
}

// Files expanded with a shared cache of headers read the same as files each
// reading their own, and share the headers' texts and token lists: a header
// every file includes is held once, not once per file and inclusion.
TEST(Headers, ExpansionsThroughThemAreUnchanged) {
  const Files files = {
      {"inc/guard.svh", "`ifndef G\n`define G\n`define W 8\n`include \"inner.svh\"\n`endif\n"},
      {"inc/inner.svh", "wire [`W-1:0] inner;\n"},
      {"inc/self.svh", "`include \"self.svh\"\n"},
  };
  const std::string tops[] = {
      "`include \"guard.svh\"\n`include \"guard.svh\"\nwire [`W:0] t;\n",
      "`define W 4\n`include \"inner.svh\"\n`include \"none.svh\"\n`include \"self.svh\"\n",
  };
  auto run = std::make_shared<const Headers>();
  Counting from(files);
  for (const std::string& top : tops) {
    Out alone(top, files, {}, {"inc"});
    build::Build b;
    b.includes.quoted = {"inc"};
    b.includes.headers = run;
    session::Session s = session::Session().building(std::move(b));
    SourceId id = s.add("top.sv", top);
    Expanded x = expand::file(s.origins, s.tokens, s.build.includes, from, id, s.macros);
    EXPECT_EQ(expand::render(s.origins, x.tokens), alone.text()) << top;
    ASSERT_EQ(x.diagnostics.size(), alone.x.diagnostics.size()) << top;
    for (size_t i = 0; i < x.diagnostics.size(); ++i)
      EXPECT_EQ(x.diagnostics[i].message, alone.x.diagnostics[i].message) << top;
    int shared = 0;
    for (SourceId text : s.origins.files()) {
      const std::string* path = s.origins.path(text);
      if (!path || !path->starts_with("inc/")) continue;
      EXPECT_EQ(s.tokens.at(text), run->load(from, *path).value()->tokens) << *path;
      EXPECT_EQ(s.origins.buffer(text).content, run->load(from, *path).value()->text) << *path;
      ++shared;
    }
    EXPECT_GE(shared, 2) << top;
  }
  for (const auto& [path, text] : files) EXPECT_EQ(from.reads(path), 1) << path;
}

}  // namespace
