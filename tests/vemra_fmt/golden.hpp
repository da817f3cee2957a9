// The golden tables of the layout rules: an input, the options, and the text
// the formatter must make of it. Each table is checked by a test of its own;
// the idempotence test formats every case twice, whatever its expected text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vemra_fmt/format.hpp"
#include "vemra_syntax/kind.hpp"

namespace golden {

struct Case {
  const char* name;
  const char* in;
  const char* out;  // nullptr: the input, unchanged
  vemra_fmt::Options options{};
};

// Formats each case's input and compares the result with its expected text.
void expect(std::span<const Case> cases);
// With GOLDEN_DUMP set to a path, appends a case's name, input, expected
// and actual output there (one JSON object per line), for reviewing a change
// of layout across the tables at once.
void record(std::string_view name, std::string_view in, std::string_view want, std::string_view got);

// The first node of `kind` in the tree that `layout` describes in the tree
// notation, laid out alone by its rule and printed; for the shapes the
// parser never makes.
std::string laid_out(std::string_view layout, vemra_syntax::SyntaxKind kind);

// A tree of a shape some rule does not expect, and the text it lays out to.
struct Shape {
  const char* name;
  const char* layout;  // the tree notation
  vemra_syntax::SyntaxKind kind;
  const char* want;
};

// Lays out each shape's node and compares the text with the one it wants.
void expect(std::span<const Shape> shapes);

// The tables, defined next to the tests of their rules.
std::span<const Case> declarations();
std::span<const Case> instances();
std::span<const Case> expressions();
std::span<const Case> statements();
std::span<const Case> preprocessor();
std::span<const Case> breaks();
std::span<const Case> constructs();
// Every table above.
std::span<const std::span<const Case>> tables();

}  // namespace golden
