// Read once, expand when asked, parse: when an expansion runs, what it
// seeds, where its diagnostics go, and what the tree must reproduce.
#include "vemra_pipeline/file.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace vemra_pipeline;
using file::Form;

class File : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "vemra-file-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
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
    bool expanded;
  } rows[] = {
      {"as written, nothing asked", none, Form::Written, false},
      {"as written, with a definition", define, Form::Written, true},
      {"as written, with an include directory", incdir, Form::Written, true},
      {"expanded", none, Form::Expanded, true},
      {"expanded, with a definition", define, Form::Expanded, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto opened = file::open(path, r.build);
    ASSERT_TRUE(opened.ok());
    file::File& file = opened.value();
    file::Parsed p = file.parse(r.form);
    EXPECT_EQ(p.expansion.has_value(), r.expanded);
    // The expansion's findings join the opened file's list, never the tree's.
    std::vector<std::string> want;
    if (r.expanded) want.push_back("include-not-found");
    if (r.expanded && r.build.defines.empty()) want.push_back("undefined-macro");
    EXPECT_EQ(codes(file.diagnostics), want);
    if (p.expansion) {
      EXPECT_TRUE(p.expansion->diagnostics.empty());
    }
    for (const auto& d : p.tree.diagnostics) EXPECT_NE(d.code.text(), "include-not-found");
    EXPECT_TRUE(file.round_trips(p));
    const std::string tree_text = p.tree.root().text();
    if (r.form == Form::Written) {
      EXPECT_EQ(tree_text, text);
      EXPECT_EQ(p.tokens, file.session.input(file.source).count());
    } else {
      EXPECT_EQ(p.tokens, p.expansion->tokens.size());
      EXPECT_EQ(tree_text.find("wire w;") != std::string::npos, !r.build.defines.empty());
    }
  }
}

TEST_F(File, WrittenTreeScansAgainstTheExpansionsTable) {
  // A usage of a name known to be object-like takes no argument list.
  const std::string path = write("b.sv", "module m; assign a = `M (b); endmodule\n");
  auto first_call = [&](const vemra_preproc::build::Build& build) {
    auto opened = file::open(path, build);
    EXPECT_TRUE(opened.ok());
    file::Parsed p = opened.value().parse(Form::Written);
    for (auto ev : p.tree.root().preorder())
      if (ev.enter() && ev.item.kind() == vemra_syntax::SyntaxKind::MACRO_CALL) {
        std::string text = ev.item.text();
        return text.substr(text.find('`'));
      }
    return std::string();
  };
  vemra_preproc::build::Build define;
  define.defines.emplace_back("M", "1");
  EXPECT_EQ(first_call({}), "`M (b)");
  EXPECT_EQ(first_call(define), "`M");
}

TEST_F(File, UnreadableFileFailsWithTheReason) {
  auto opened = file::open((dir_ / "missing.sv").string(), {});
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().missing());
}

}  // namespace
