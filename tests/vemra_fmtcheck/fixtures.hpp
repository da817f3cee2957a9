// The fixture tables of the layout checker: an input, an output as the
// formatter might have written it, the settings, and the output lines the
// checker must report for one property. Each table covers a case to report
// and the cases that must stay silent.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vemra_fmt/format.hpp"
#include "vemra_fmtcheck/check.hpp"

namespace fixtures {

struct Case {
  const char* name;
  const char* in;
  const char* out;              // nullptr: the input itself
  std::vector<uint32_t> lines;  // the lines reported, in order
  vemra_fmt::Options options{};
  uint32_t fallbacks = 0;  // items the formatter printed as written, its layout refused
};

// Checks each case for the property alone and compares the lines reported.
void expect(vemra_fmtcheck::Property p, std::span<const Case> cases);

}  // namespace fixtures
