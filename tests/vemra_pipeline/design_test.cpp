// Joining lowered files into the design: each file's model and tables are
// taken over where they lie, in file order, and the files keep only their
// origins tables.
#include "vemra_pipeline/design.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vemra_pipeline;

TEST(Join, TakesEachModelOverWhereItLies) {
  const std::vector<std::string> texts = {
      "module a; wire w; endmodule\n",
      "package p; localparam int N = 1; endpackage\n",
      "",
      "module b; a u(); endmodule\n",
  };
  std::vector<design::Lowered> lowered;
  std::vector<const vemra_sema::hir::Hir*> models;
  for (size_t i = 0; i < texts.size(); ++i) {
    file::File f = file::of_text("f" + std::to_string(i) + ".sv", texts[i], {});
    file::Parsed p = f.parse(file::Form::Expanded);
    lowered.push_back(design::lower(f, p.tree));
    models.push_back(lowered.back().hir.get());
  }
  std::vector<design::Lowered*> files;
  for (design::Lowered& l : lowered) files.push_back(&l);

  const design::Design d = design::join(files);
  ASSERT_EQ(d.file_count(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    // The very model the file was lowered into, not a copy of it: a copy
    // would hold every model twice while the design is joined.
    EXPECT_EQ(&d.file(design::FileId{static_cast<uint32_t>(i)}), models[i]);
    EXPECT_EQ(lowered[i].hir, nullptr);
    EXPECT_EQ(lowered[i].scopes, nullptr);
    EXPECT_NE(lowered[i].origins, nullptr);
  }
  ASSERT_TRUE(d.definition("a"));
  EXPECT_EQ(d.definition("a")->file, design::FileId{0});
  ASSERT_TRUE(d.package("p"));
  EXPECT_EQ(d.package("p")->file, design::FileId{1});
}

}  // namespace
