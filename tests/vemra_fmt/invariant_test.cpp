// The formatter's invariant: formatted text reads as the decisions that
// made it, so formatting it again changes nothing, at any width and
// indentation step.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.hpp"
#include "parsed.hpp"
#include "vemra_fmt/rules.hpp"

namespace {

std::vector<std::string> readings_of(const std::string& text, uint64_t width) {
  fixture::Parsed p(text);
  return vemra_fmt::rules::readings(p.root(), p.text(), width);
}

// The first reading where the two differ, for the message.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
    if (x != y) return fmt::format("reading {}:\n{}\nthen:\n{}", i, x, y);
  }
  return "";
}

constexpr uint64_t WIDTHS[] = {40, 80, 100, 120};
constexpr uint64_t INDENTS[] = {2, 3, 4, 8};

}  // namespace

TEST(Invariant, EveryGoldenCaseSettlesAtEveryWidthAndIndent) {
  size_t failures = 0;
  for (std::span<const golden::Case> table : golden::tables())
    for (const golden::Case& c : table)
      for (uint64_t width : WIDTHS)
        for (uint64_t indent : INDENTS) {
          const vemra_fmt::Options o{width, indent, c.options.max_pad};
          const std::string once = fixture::formatted(c.in, o);
          const std::string twice = fixture::formatted(once, o);
          if (twice == once) continue;
          ++failures;
          ADD_FAILURE() << c.name << " at " << width << "/" << indent << "\nonce:\n"
                        << once << "twice:\n"
                        << twice << first_difference(readings_of(once, width), readings_of(twice, width));
        }
  EXPECT_EQ(failures, 0u);
}
