// The codes of every stage's findings, together: users filter and search by
// code, so no two kinds of finding anywhere may share one.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vemra_index/warnings.hpp"
#include "vemra_lint/diagnostics.hpp"
#include "vemra_lint/rule.hpp"
#include "vemra_parse/diagnostics.hpp"
#include "vemra_preproc/diagnostics.hpp"
#include "vemra_sema/diagnostics.hpp"

namespace {

using vemra_text::diagnostic::Wording;

// One table's label for failure messages and the codes it lists, in the table's own order.
struct Stage {
  std::string_view name;
  std::vector<std::string_view> codes;
};

// Keeps every row's code, repeats included, so a code listed twice in one table also trips the
// uniqueness check.
std::vector<std::string_view> codes_of(std::span<const Wording> rows) {
  std::vector<std::string_view> out;
  for (const Wording& w : rows) out.push_back(w.code.text());
  return out;
}

// A rule's name is the code of its findings.
std::vector<std::string_view> rule_names() {
  std::vector<std::string_view> out;
  for (const auto& r : vemra_lint::rule::RULES) out.push_back(r.name);
  return out;
}

// Every table of findings and warnings.
std::vector<Stage> stages() {
  return {
      {"preprocessor", codes_of(vemra_preproc::diagnostics::all())},
      {"parser", codes_of(vemra_parse::diagnostics::all())},
      {"design check", codes_of(vemra_sema::diagnostics::all())},
      {"lint rules", rule_names()},
      {"linter", codes_of(vemra_lint::diagnostics::all())},
      {"files and pickle", codes_of(vemra_index::warnings::all())},
  };
}

// Accepts lowercase letters and digits joined by single hyphens. For example, "forbid-reg" passes,
// while "Forbid-reg", "a--b", "-a", "a-" and the empty code fail. Index 0 is never a hyphen, so
// code[i - 1] always exists when it is read.
bool hyphenated(std::string_view code) {
  if (code.empty() || code.front() == '-' || code.back() == '-') return false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '-' ? code[i - 1] == '-' : !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

TEST(Codes, UniqueAcrossEveryStage) {
  // Each code maps to the first stage that listed it. emplace leaves an existing entry alone, so a
  // repeat names both owners, even when they are one stage.
  std::map<std::string_view, std::string_view> owner;
  for (const Stage& stage : stages()) {
    // An empty table would pass the uniqueness check without testing anything.
    EXPECT_FALSE(stage.codes.empty()) << stage.name;
    for (std::string_view code : stage.codes) {
      EXPECT_TRUE(hyphenated(code)) << stage.name << ": " << code;
      auto [it, fresh] = owner.emplace(code, stage.name);
      EXPECT_TRUE(fresh) << code << " is a code of " << it->second << " and of " << stage.name;
    }
  }
}

}  // namespace
