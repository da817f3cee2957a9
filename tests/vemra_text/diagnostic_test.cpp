#include "vemra_text/diagnostic.hpp"

#include <gtest/gtest.h>

using namespace vemra_text::diagnostic;
using vemra_text::span::SourceId;

namespace {
const Span AT{SourceId{0}, 1, 3};
Diagnostic base() { return Diagnostic("x is not defined", Code("undefined-macro"), Severity::Error, AT); }
}  // namespace

TEST(Diagnostic, BuildersChainAndKeepOrder) {
  Diagnostic d = base().pointing("first").pointing("second").note("n1").label(AT, "l1").note("n2");
  EXPECT_EQ(d.pointing_text, "second");
  EXPECT_EQ(d.notes, (std::vector<std::string>{"n1", "n2"}));
  ASSERT_EQ(d.labels.size(), 1u);
  EXPECT_EQ(d.labels[0].message, "l1");
}

TEST(Diagnostic, Equality) {
  EXPECT_EQ(base().note("a").note("b"), base().note("a").note("b"));
  EXPECT_NE(base().note("a").note("b"), base().note("b").note("a"));
  EXPECT_NE(base(), base().pointing(""));
  Diagnostic empty = base().note("").label(AT, "").pointing("");
  EXPECT_EQ(empty.notes, std::vector<std::string>{""});
  EXPECT_EQ(empty.pointing_text, "");
}

TEST(Diagnostic, TextForms) {
  EXPECT_EQ(fmt::format("{}|{:>10}|{}", Severity::Warning, Severity::Error, Code("not-parsed")),
            "warning|error|not-parsed");
  EXPECT_TRUE(Severity::Help < Severity::Note && Severity::Note < Severity::Warning &&
              Severity::Warning < Severity::Error);
}
