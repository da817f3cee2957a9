// The layout checker: reads a file and the formatter's output of it through
// the lexer and the parser only, and reports where the output breaks a
// property of good layout. It never asks the formatter how it laid anything
// out; it calls `vemra_fmt::format` only for outputs: the output formatted
// once more for the fixpoint, and a copy of the input whose blanks inside
// lines are changed, which must format to the same output.
//
// The formatter never adds, removes, changes or reorders a token (comments
// included), so the k-th significant token of the output is the k-th of the
// input: every position of the output maps back to the input through the
// token index. Each property is judged on the output and, where the author
// may have chosen the layout, against the input: a shape the input already
// had is the author's, not a fault. Of the input's white space the layout
// may read only the line breaks and the blank lines: it never joins a line
// the author broke, and the blanks inside a line never change the output.
// Where the checker cannot decide it stays silent; every report is meant to
// be a fault a reviewer would agree with.
//
//   auto found = vemra_fmtcheck::check(input, output, options, which, report);
//   for (const Violation& v : found) ... v.property, v.line, v.message ...
//
// `check` keeps no state between calls, so files are checked on several
// threads at once.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemra_fmt/format.hpp"

namespace vemra_fmtcheck {

// The properties, in the order they are reported and counted.
enum class Property : uint8_t {
  Tokens,        // the output holds the input's tokens, in order
  Fixpoint,      // formatting the output again changes nothing
  NeverJoin,     // no line break of the input between two tokens is missing from the output
  Blanks,        // changing the blanks inside the input's lines changes no output
  Fallbacks,     // no item printed as written because its layout was refused
  Nesting,       // an item, statement, end, else... starting a line starts at depth × indent
  Orphan,        // no line holds only `?`, `:`, `,`, `;`, an operator, or blanks
  Staircase,     // no list entry starts where the previous broken entry ends
  CommaStyle,    // the commas of one list all lead their lines or all end them
  BrokenHeader,  // a statement never starts on the last line of its broken condition
  OverWidth,     // no line passes the width unless its input did or it cannot break
  TableSplit,    // rows the author lined up on one column never split over columns
};
inline constexpr size_t PROPERTIES = 12;

using Properties = std::bitset<PROPERTIES>;
inline Properties all_properties() { return Properties().set(); }

// The name a report prints: "fixpoint", "comma-style", "over-width"...
std::string_view name(Property p);
// The property of a name; none for an unknown name.
std::optional<Property> property(std::string_view name);

struct Violation {
  Property property;
  uint32_t line;  // 1-based line of the output
  std::string message;

  friend bool operator==(const Violation&, const Violation&) = default;
};

// Checks `output`, the formatter's text of `input` under `options`, for the
// properties in `which`, and returns the violations ordered by line, then
// property. `report` is what the formatter reported as it printed `output`.
// When the tokens differ (`Tokens`), only that, the fixpoint and the
// fallbacks are checked: nothing else maps back to the input.
std::vector<Violation> check(std::string_view input, std::string_view output, const vemra_fmt::Options& options,
                             Properties which = all_properties(), const vemra_fmt::Report& report = {});

}  // namespace vemra_fmtcheck
