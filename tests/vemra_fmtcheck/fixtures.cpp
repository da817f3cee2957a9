/*
 * Drives the property tables. Each case is first checked for tokens alone. It is then checked for
 * the one property under test, with its options and its fallback count. The reported lines are
 * compared, in order, with the case's list. A null output means the input serves as the output in
 * both calls, and a failing case prints every report as its line and message.
 */
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fixtures {

void expect(vemra_fmtcheck::Property p, std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixture whose tokens differ would check nothing else.
    const vemra_fmtcheck::Properties tokens =
        vemra_fmtcheck::Properties().set(static_cast<size_t>(vemra_fmtcheck::Property::Tokens));
    // Skipped for the Tokens table itself, whose cases change tokens on purpose; every other table
    // must keep its input's tokens so that only the property under test can report.
    EXPECT_TRUE(p == vemra_fmtcheck::Property::Tokens ||
                vemra_fmtcheck::check(c.in, c.out ? c.out : c.in, c.options, tokens).empty());
    const std::vector<vemra_fmtcheck::Violation> found =
        vemra_fmtcheck::check(c.in, c.out ? c.out : c.in, c.options,
                              vemra_fmtcheck::Properties().set(static_cast<size_t>(p)), {c.fallbacks, {}});
    std::vector<uint32_t> lines;
    std::string messages;
    for (const vemra_fmtcheck::Violation& v : found) {
      // Only property p is set in the call above, so every report must name it.
      EXPECT_EQ(v.property, p);
      lines.push_back(v.line);
      // Each report is collected as "line: message" and printed only when the line list does not
      // match.
      messages += std::to_string(v.line) + ": " + v.message + "\n";
    }
    EXPECT_EQ(lines, c.lines) << messages;
  }
}

}  // namespace fixtures
