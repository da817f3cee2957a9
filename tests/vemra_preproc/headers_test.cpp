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
#include "support/folder.hpp"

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

// A top file expanded as a run expands it: its includes searched in "inc",
// through the run's shared headers.
struct Shared {
  session::Session s;
  Expanded x;
  Shared(const std::string& top, const vemra_text::files::Reader& from, std::shared_ptr<const Headers> run)
      : s(session(std::move(run))) {
    SourceId id = s.add("top.sv", top);
    x = expand::file(s.origins, s.tokens, s.build.includes, from, id, s.macros);
  }

 private:
  static session::Session session(std::shared_ptr<const Headers> run) {
    build::Build b;
    b.includes.quoted = {"inc"};
    b.includes.headers = std::move(run);
    return session::Session().building(std::move(b));
  }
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
  const vemra_test::Folder folder("vemra-headers");
  const fs::path& dir = folder.dir;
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
      // Latin-1 in a comment is read; in code, refused.
      {"inc/latin1.svh", "// \xa9 1999\n`ifndef L\n`define L\nwire l;\n`endif\n"},
      {"inc/refused.svh", "wire \xa9;\n"},
  };
  const std::string tops[] = {
      "`include \"guard.svh\"\n`include \"guard.svh\"\nwire [`W:0] t;\n",
      "`define W 4\n`include \"inner.svh\"\n`include \"none.svh\"\n`include \"self.svh\"\n",
      "`include \"latin1.svh\"\n`include \"refused.svh\"\n`include \"latin1.svh\"\n`include \"refused.svh\"\n",
  };
  auto run = std::make_shared<const Headers>();
  Counting from(files);
  for (const std::string& top : tops) {
    Out alone(top, files, {}, {"inc"});
    Shared expanded(top, from, run);
    const session::Session& s = expanded.s;
    const Expanded& x = expanded.x;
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

namespace {

// What an expansion gives a caller, with ids replaced by where they point:
// each token's kind, text, buffer and reported place; each diagnostic; and
// the macro table, entry by entry, with the places its tokens name.
struct Seen {
  std::vector<std::string> tokens, diagnostics, table;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const vemra_text::origins::Origins& o, const Expanded& x) {
  auto place = [&](SourceId id, uint32_t index) {
    const std::string* path = o.path(id);
    return fmt::format("{}#{}", path ? *path : "<made>", index);
  };
  auto where = [&](Span sp) {
    Span at = o.reported_at(sp);
    auto lc = o.line_col(at.source, at.start);
    const std::string* path = o.path(at.source);
    return fmt::format("{}:{}:{}", path ? *path : "<made>", lc.line, lc.col);
  };
  Seen out;
  for (const ExpandedToken& t : x.tokens)
    out.tokens.push_back(fmt::format("{} {:?} {}..{} {}", t.kind, std::string(o.slice(t.span)), t.span.start,
                                     t.span.end, where(t.span)));
  for (const auto& d : x.diagnostics)
    out.diagnostics.push_back(fmt::format("{}@{} {}", d.code, where(d.span), d.message));
  for (const auto& [name, e] : x.macros.map) {
    std::string formals = "-";
    if (e.formals) {
      formals.clear();
      for (const auto& f : *e.formals)
        formals += fmt::format("{}={} ", place(f.name.id, f.name.index),
                               f.default_ ? place(f.default_->id, f.default_->first) : "none");
    }
    out.table.push_back(fmt::format("{} shape {} name {} line {}..{} body {}..{} formals {}", name, e.shape.index(),
                                    place(e.name.id, e.name.index), place(e.definition.id, e.definition.first),
                                    e.definition.end, place(e.body.id, e.body.first), e.body.end, formals));
  }
  std::sort(out.table.begin(), out.table.end());
  return out;
}

// Files expanded one after another with one run's headers: a header whose
// earlier expansion fits is taken from its record. Each must read exactly as
// the file expanded on its own, tokens, places, diagnostics and macro table
// alike, whichever branch the header takes and whatever it reads.
TEST(Headers, RecordedExpansionsReadAsWalkedOnes) {
  struct Case {
    std::string name;
    Files files;
    std::vector<std::string> tops;
    bool replayed;  // whether a later file takes a header from its record
  };
  const Case cases[] = {
      {"guarded header, included once and twice per file",
       {{"inc/g.svh", "`ifndef G\n`define G\n`define W 8\n`define F(a, b = 1) a+b // sum\nwire g;\n`endif\n"}},
       {"`include \"g.svh\"\nwire [`W:0] t = `F(1);\n", "`include \"g.svh\"\n`include \"g.svh\"\n",
        "`define M 1\nwire [`M:0] m;\n`include \"g.svh\"\nwire [`W:0] u = `F(2, 3);\n"},
       true},
      {"branches on a name the includer defines or not",
       {{"inc/b.svh", "`ifdef WIDE\nwire [63:0] b;\n`elsif NARROW\nwire b;\n`else\nwire [7:0] b;\n`endif\n"}},
       {"`include \"b.svh\"\n", "`define WIDE\n`include \"b.svh\"\n", "`define NARROW\n`include \"b.svh\"\n",
        "`define WIDE\n`define NARROW\n`include \"b.svh\"\n", "`include \"b.svh\"\n"},
       true},
      {"defines what the includer defined with another shape, undefines, clears",
       {{"inc/d.svh", "`define F(x) x\n`undef U\n`define N 1\n"},
        {"inc/all.svh", "`define K 1\n`undefineall\n`ifdef K\nwire k;\n`endif\n`define L 2\n"}},
       {"`define F 0\n`define U 1\n`include \"d.svh\"\n`F(3)\n", "`U `F `include \"d.svh\"\n`U `F(4)\n",
        "`define F(x, y) 0\n`include \"d.svh\"\n`define Z\n`include \"all.svh\"\n`L `Z\n", "`include \"all.svh\"\n"},
       true},
      {"tests a name after setting it itself",
       {{"inc/s.svh", "`undef S\n`ifdef S\nwire s1;\n`endif\n`define S\n`ifdef S\nwire s2;\n`endif\n"}},
       {"`define S\n`include \"s.svh\"\n", "`include \"s.svh\"\n"},
       true},
      {"reads more than itself: a usage, an include, a built-in, a finding",
       {{"inc/u.svh", "`ifndef U\n`define U\n`endif\nwire [`W:0] u;\n"},
        {"inc/i.svh", "`include \"u.svh\"\n"},
        {"inc/f.svh", "wire `__LINE__;\n"},
        {"inc/e.svh", "`else\n"}},
       {"`define W 1\n`include \"u.svh\"\n`include \"i.svh\"\n`include \"f.svh\"\n`include \"e.svh\"\n",
        "`define W 2\n`include \"i.svh\"\n`include \"f.svh\"\n`include \"e.svh\"\n"},
       false},
      {"kept directive lines",
       {{"inc/k.svh", "`timescale 1ns/1ps\n`default_nettype none\n"}},
       {"`include \"k.svh\"\n", "`include \"k.svh\"\nwire w;\n"},
       true},
  };
  for (const Case& c : cases) {
    auto run = std::make_shared<const Headers>();
    Counting from(c.files);
    for (const std::string& top : c.tops) {
      Out alone(top, c.files, {}, {"inc"});
      Shared shared(top, from, run);
      EXPECT_EQ(seen(shared.s.origins, shared.x), seen(alone.s.origins, alone.x)) << c.name << ": " << top;
    }
    bool replayed = false;
    for (const auto& [path, text] : c.files) replayed |= run->load(from, path).value()->replays() != nullptr;
    EXPECT_EQ(replayed, c.replayed) << c.name;
  }
}

// Workers recording and replaying the same headers at once each read what
// the file reads on its own.
TEST(Headers, WorkersShareRecords) {
  const Files files = {
      {"inc/h.svh", "`ifndef H\n`define H\n`ifdef A\nwire a;\n`else\n`define B(x) x\n`endif\n`endif\n"}};
  const std::string tops[] = {"`include \"h.svh\"\n`B(1)\n", "`define A\n`include \"h.svh\"\n",
                              "`include \"h.svh\"\n`include \"h.svh\"\n"};
  std::vector<Seen> expected;
  for (const std::string& top : tops) {
    Out alone(top, files, {}, {"inc"});
    expected.push_back(seen(alone.s.origins, alone.x));
  }
  auto run = std::make_shared<const Headers>();
  Counting from(files);
  std::atomic<int> wrong = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w)
    workers.emplace_back([&, w] {
      for (int round = 0; round < 30; ++round) {
        const size_t t = static_cast<size_t>(w + round) % std::size(tops);
        Shared shared(tops[t], from, run);
        if (seen(shared.s.origins, shared.x) != expected[t]) ++wrong;
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
