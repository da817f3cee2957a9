// The checks of the properties, one function per property (the list
// properties share one walk), over an input and its output whose tokens
// correspond one to one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vemra_fmt/format.hpp"
#include "vemra_fmtcheck/check.hpp"
#include "vemra_fmtcheck/text.hpp"

namespace vemra_fmtcheck::checks {

using text::Text;

struct Pair {
  const Text& in;
  const Text& out;
  const vemra_fmt::Options& options;
  std::vector<Violation>& found;

  void report(Property p, uint32_t out_line, std::string message) const {
    found.push_back({p, out_line + 1, std::move(message)});
  }
};

void never_join(const Pair& pair);
void blanks(const Pair& pair);
void nesting(const Pair& pair);
void orphan(const Pair& pair);
// Staircases and comma styles, as `which` asks.
void lists(const Pair& pair, const Properties& which);
void broken_header(const Pair& pair);
void over_width(const Pair& pair);
void table_split(const Pair& pair);

// The copy of an input that `blanks` formats: the input with the blanks
// between two tokens of a line changed at up to `most` places, picked from
// the places outside text the formatter keeps as written by a generator
// seeded from the text, so that every run picks the same. A run of one
// blank becomes three, a longer run one.
struct Respaced {
  std::string text;
  std::vector<uint32_t> lines;   // the 0-based input lines changed, ascending
  std::vector<uint32_t> places;  // the tokens whose blanks before them changed, ascending
};
Respaced respaced(const Text& in, size_t most = 8);

}  // namespace vemra_fmtcheck::checks
