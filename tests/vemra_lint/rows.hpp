// Tables of marked fixtures for the rule tests. Each row names a rule and a
// snippet whose expected findings of that rule are marked « »; running the
// rule alone must find exactly those, and running every other rule must find
// nothing, so that each fixture also shows the other rules stay quiet on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace vemra_lint::fixture {

struct Row {
  std::string_view rule;
  std::string_view text;
  std::string_view path = "t.sv";
  // Rules the snippet cannot help setting off, such as the `generate`
  // region a fixture about begin blocks inside one must hold.
  std::vector<std::string_view> also = {};
  // Text the grammar does not cover, which some rules must pass over.
  bool unparsed = false;
};

// Every rule at warn but `rule` and those of `also`.
inline config::Config all_but(std::string_view rule, const std::vector<std::string_view>& also) {
  config::Config c = vemra_test::every_rule_at(config::Level::Warn);
  (void)c.set(rule, config::Level::Allow);
  for (std::string_view r : also) (void)c.set(r, config::Level::Allow);
  return c;
}

inline void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.rule) + " over:\n" + std::string(row.text));
    Marked m = marked(row.text);
    auto t = tree(m.text, row.path);
    if (!row.unparsed) {
      EXPECT_TRUE(t.parsed.diagnostics.empty() && t.parsed.unparsed().empty());
    }
    std::vector<std::string> want;
    for (auto [s, e] : m.spans)
      want.push_back(std::string(row.rule) + "@" + std::to_string(s) + ".." + std::to_string(e));
    EXPECT_EQ(shown(lint(t, only({row.rule}))), want);
    EXPECT_EQ(shown(lint(t, all_but(row.rule, row.also))), std::vector<std::string>{});
  }
}

// What one finding says: its message, pointing text, notes and labels (as
// "start..end text").
struct Said {
  std::string_view rule;
  std::string_view text;
  std::string message;
  std::string pointing = "";
  std::vector<std::string> notes = {};
  std::vector<std::string> labels = {};
  std::string_view path = "t.sv";
};

inline void expect_said(const std::vector<Said>& rows) {
  for (const Said& r : rows) {
    SCOPED_TRACE(std::string(r.rule) + " over:\n" + std::string(r.text));
    auto found = lint(tree(std::string(r.text), r.path), only({r.rule}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, r.message);
    EXPECT_EQ(found[0].pointing_text.value_or(""), r.pointing);
    EXPECT_EQ(found[0].notes, r.notes);
    std::vector<std::string> labels;
    for (const auto& l : found[0].labels)
      labels.push_back(std::to_string(l.span.start) + ".." + std::to_string(l.span.end) + " " + l.message);
    EXPECT_EQ(labels, r.labels);
  }
}

}  // namespace vemra_lint::fixture
