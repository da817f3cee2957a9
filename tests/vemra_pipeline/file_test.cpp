// Read once, expand when asked, parse: when an expansion runs, what it
// seeds, where its diagnostics go, and what the tree must reproduce.
#include "vemra_pipeline/file.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/folder.hpp"
#include "vemra_text/fatal.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vemra_pipeline;
using file::Form;

class File : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) { return folder_.write(name, text); }
  vemra_test::Folder folder_{"vemra-file"};
  const fs::path& dir_ = folder_.dir;
};

std::vector<std::string> codes(const std::vector<vemra_text::diagnostic::Diagnostic>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.emplace_back(d.code.text());
  return out;
}

TEST_F(File, ExpandsWhenAsked) {
  // `M` has a body of two tokens once defined; the include is never found.
  const std::string text = "`include \"nowhere.svh\"\nmodule m; `M endmodule\n";
  const std::string path = write("a.sv", text);
  vemra_preproc::build::Build none;
  vemra_preproc::build::Build define;
  define.defines.emplace_back("M", "wire w;");
  vemra_preproc::build::Build incdir = vemra_preproc::build::Build().include_dir(dir_.string());

  struct Row {
    const char* name;
    const vemra_preproc::build::Build& build;
    Form form;
    file::Seed seed;
    bool expanded;
  } rows[] = {
      {"as written, nothing asked", none, Form::Written, file::Seed::Build, false},
      {"as written, with a definition", define, Form::Written, file::Seed::Build, true},
      {"as written, with an include directory", incdir, Form::Written, file::Seed::Build, true},
      {"as written alone, with a definition", define, Form::Written, file::Seed::Alone, false},
      {"as written alone, with an include directory", incdir, Form::Written, file::Seed::Alone, false},
      {"expanded", none, Form::Expanded, file::Seed::Alone, true},
      {"expanded, with a definition", define, Form::Expanded, file::Seed::Alone, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto opened = file::open(path, r.build);
    ASSERT_TRUE(opened.ok());
    file::File& file = opened.value();
    file::Parsed p = file.parse(r.form, file::Check::RoundTrip, r.seed);
    EXPECT_EQ(p.expansion.has_value(), r.expanded);
    // The expansion's findings lead the parse's one list, and only its.
    std::vector<std::string> want;
    if (r.expanded) want.push_back("include-not-found");
    if (r.expanded && r.build.defines.empty()) want.push_back("undefined-macro");
    EXPECT_EQ(codes(p.diagnostics), want);
    if (p.expansion) {
      EXPECT_TRUE(p.expansion->diagnostics.empty());
    }
    EXPECT_TRUE(p.tree.diagnostics.empty());
    EXPECT_TRUE(file.round_trips(p));
    const std::string tree_text = p.tree.root().text();
    if (r.form == Form::Written) {
      EXPECT_EQ(tree_text, text);
      EXPECT_EQ(p.tokens, file.session.input(file.source).count());
    } else {
      // The count outlives the token list, let go before the grammar ran.
      EXPECT_TRUE(p.expansion->tokens.empty());
      EXPECT_EQ(p.tokens, file.expand().tokens.size());
      EXPECT_EQ(tree_text.find("wire w;") != std::string::npos, !r.build.defines.empty());
    }
  }
}

TEST_F(File, WrittenTreeScansAgainstTheExpansionsTable) {
  // A usage of a name known to be object-like takes no argument list.
  const std::string path = write("b.sv", "module m; assign a = `M (b); endmodule\n");
  auto first_call = [&](const vemra_preproc::build::Build& build, file::Seed seed) {
    auto opened = file::open(path, build);
    EXPECT_TRUE(opened.ok());
    file::Parsed p = opened.value().parse(Form::Written, file::Check::None, seed);
    for (auto ev : p.tree.root().preorder())
      if (ev.enter() && ev.item.kind() == vemra_syntax::SyntaxKind::MACRO_CALL) {
        std::string text = ev.item.text();
        return text.substr(text.find('`'));
      }
    return std::string();
  };
  vemra_preproc::build::Build define;
  define.defines.emplace_back("M", "1");
  EXPECT_EQ(first_call({}, file::Seed::Build), "`M (b)");
  EXPECT_EQ(first_call(define, file::Seed::Build), "`M");
  // On its own the file knows nothing of M.
  EXPECT_EQ(first_call(define, file::Seed::Alone), "`M (b)");
}

// One list per parse, in the order found: the expansion's findings, or
// without one the lexer's and the directive scan's; then the grammar's;
// then, when asked, a not-parsed warning for a region kept as written that
// no finding of the grammar points at. The same file parsed again reports
// the same list: nothing piles up on the file.
TEST_F(File, EachParseHasOneListOfWhatItFound) {
  // An unclosed string (the lexer) in a region kept as written, a stray
  // `endif (the scan), and a region kept as written that the grammar's
  // finding of an unclosed `[` points into, so it is not warned of again.
  const std::string path = write("c.sv", "module c;\n  wire a = \"abc;\nendmodule\n`endif\nmodule e; wire [;\n");
  vemra_preproc::build::Build define;
  define.defines.emplace_back("D", "1");
  const std::vector<std::string> written = {"not-a-token", "stray-conditional", "unclosed-at-end-of-file"};
  struct Row {
    const char* name;
    const vemra_preproc::build::Build& build;
    Form form;
    file::Seed seed;
    file::Unparsed unparsed;
    std::vector<std::string> want;
  } rows[] = {
      {"as written", {}, Form::Written, file::Seed::Alone, file::Unparsed::Silent, written},
      {"as written, kept regions warned of",
       {},
       Form::Written,
       file::Seed::Alone,
       file::Unparsed::Warned,
       {"not-a-token", "stray-conditional", "unclosed-at-end-of-file", "not-parsed"}},
      // The expansion reports what the lexer and the scan find itself.
      {"as written, seeded by an expansion",
       define,
       Form::Written,
       file::Seed::Build,
       file::Unparsed::Silent,
       {"not-a-token", "stray-conditional", "unclosed-at-end-of-file"}},
      {"expanded",
       {},
       Form::Expanded,
       file::Seed::Alone,
       file::Unparsed::Silent,
       {"not-a-token", "stray-conditional", "unclosed-at-end-of-file"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto opened = file::open(path, r.build);
    ASSERT_TRUE(opened.ok());
    file::File& file = opened.value();
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      file::Parsed p = file.parse(r.form, file::Check::None, r.seed, r.unparsed);
      EXPECT_EQ(codes(p.diagnostics), r.want);
      EXPECT_TRUE(p.tree.diagnostics.empty());
    }
    // An expansion on its own reports what it found, and nothing is left
    // behind for the next parse.
    EXPECT_EQ(codes(file.expand().diagnostics), (std::vector<std::string>{"not-a-token", "stray-conditional"}));
    EXPECT_EQ(codes(file.parse(r.form, file::Check::None, r.seed, r.unparsed).diagnostics), r.want);
  }
}

// A tree made of the given texts as trivia pieces, so its tokens may be cut
// anywhere: the round trip compares text, not how it is cut.
vemra_parse::Parsed tree_of(const std::vector<std::string>& texts) {
  std::vector<vemra_parse::source::Piece> pieces;
  for (const std::string& t : texts) pieces.push_back(vemra_parse::source::Piece::separator(t));
  return vemra_parse::parse_pieces(pieces);
}

TEST_F(File, RoundTripComparesTheTreesTextWithWhatItWasBuiltFrom) {
  // The expansion inlines a header (whose EOF stays among the tokens),
  // replaces a usage and keeps a directive line as trivia.
  write("h.svh", "localparam int P = 1;\n");
  const std::string written = "module m; wire w; endmodule\n";
  const std::string expanded = "`define W wire\n`timescale 1ns/1ps\nmodule m;\n`include \"h.svh\"\n `W w; endmodule\n";
  const vemra_preproc::build::Build build = vemra_preproc::build::Build().include_dir(dir_.string());

  // How the tree's text is cut into tokens, from the text it must have.
  struct Cut {
    const char* name;
    std::vector<std::string> (*cut)(const std::string&);
    bool same;
  } cuts[] = {
      {"one token", [](const std::string& t) { return std::vector<std::string>{t}; }, true},
      {"a token per byte",
       [](const std::string& t) {
         std::vector<std::string> out;
         for (char c : t) out.emplace_back(1, c);
         return out;
       },
       true},
      {"cut in three, empty tokens between",
       [](const std::string& t) {
         return std::vector<std::string>{"", t.substr(0, 5), "", t.substr(5, 9), t.substr(14), ""};
       },
       true},
      {"a byte changed",
       [](const std::string& t) {
         std::string x = t;
         x[x.size() / 2] ^= 1;
         return std::vector<std::string>{x.substr(0, 7), x.substr(7)};
       },
       false},
      {"the last byte missing",
       [](const std::string& t) {
         return std::vector<std::string>{t.substr(0, 3), t.substr(3, t.size() - 4)};
       },
       false},
      {"a byte more",
       [](const std::string& t) {
         return std::vector<std::string>{t, "\n"};
       },
       false},
      {"a byte more inside",
       [](const std::string& t) {
         return std::vector<std::string>{t.substr(0, 4), " ", t.substr(4)};
       },
       false},
      {"empty", [](const std::string&) { return std::vector<std::string>{""}; }, false},
  };
  struct Row {
    const char* name;
    const std::string& text;
    Form form;
    file::Check check;
  } rows[] = {
      {"as written", written, Form::Written, file::Check::None},
      {"as written, asked to check", written, Form::Written, file::Check::RoundTrip},
      {"expanded, pieces kept", expanded, Form::Expanded, file::Check::RoundTrip},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = write("a.sv", r.text);
    auto opened = file::open(path, build);
    ASSERT_TRUE(opened.ok());
    file::File& file = opened.value();
    file::Parsed p = file.parse(r.form, r.check);
    EXPECT_EQ(p.pieces.empty(), r.form == Form::Written || r.check == file::Check::None);
    EXPECT_TRUE(file.round_trips(p));
    const std::string want =
        r.form == Form::Written ? r.text : vemra_preproc::expand::render(file.session.origins, file.expand().tokens);
    ASSERT_GT(want.size(), 14u);
    for (const Cut& c : cuts) {
      SCOPED_TRACE(c.name);
      p.tree = tree_of(c.cut(want));
      EXPECT_EQ(file.round_trips(p), c.same);
    }
  }
  // Without the pieces there is nothing left to compare an expanded tree with.
  auto opened = file::open(write("b.sv", expanded), build);
  ASSERT_TRUE(opened.ok());
  file::File& file = opened.value();
  const file::Parsed p = file.parse(Form::Expanded);
  EXPECT_EXIT(file.round_trips(p), ::testing::ExitedWithCode(vemra_text::fatal::STATUS), "needs the pieces");
}

TEST_F(File, UnreadableFileFailsWithTheReason) {
  auto opened = file::open((dir_ / "missing.sv").string(), {});
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().missing());
}

}  // namespace
