// Parses a snippet as a file as written, through the library's parse, and
// shows the tree in the tests' tree notation (support/tree_notation.hpp):
// "(KIND tok tok (KIND ...))" with the texts of the grammar tokens, trivia
// left out. Golden tests of the grammar compare this form; the helpers below
// cut the tree down to the part a table is about and run the tables.
#pragma once

#include <functional>
#include <source_location>
#include <span>
#include <string>
#include <vector>

#include "vemra_parse/grammar.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_parse::harness {

struct Result {
  std::string tree;
  std::vector<vemra_text::diagnostic::Diagnostic> diagnostics;
};

Result run(const std::string& text);

// Only the tree.
inline std::string tree(const std::string& text) { return run(text).tree; }

// Runs one grammar rule from the start of a snippet, not a whole file, and
// shows what it recorded, then the texts of the tokens it did not take, so a
// table shows both. The SOURCE_FILE around them is left out.
Result direct(const std::string& text, const std::function<void(Parser&)>& rule, ParseContext::Tag tag);

// The part of the tree of `text` between `head` and `tail`, which the context
// written around a snippet puts there; the whole tree when it does not start
// and end so, so that a failure shows what happened.
std::string within(const std::string& text, const std::string& head, const std::string& tail);

// As `within`, but a parse that reports anything shows as "diagnostics: "
// and the whole tree, for contexts that must parse cleanly.
std::string within_clean(const std::string& text, const std::string& head, const std::string& tail);

// The tree of one statement written as the body of `initial`.
std::string statement(const std::string& text);

// The items of a snippet, without the SOURCE_FILE around them.
std::string items(const std::string& text);

// One row of a golden table: a snippet and the tree it gives.
struct Case {
  const char* in;
  const char* tree;
};

// Compares what `shown` makes of each row's snippet with the row's tree. A
// failure names the caller's line too, since the table is there.
void check(std::span<const Case> cases, const std::function<std::string(const std::string&)>& shown,
           std::source_location from = std::source_location::current());

// As `check`, and each parse must report nothing.
void check_clean(std::span<const Case> cases, const std::function<Result(const std::string&)>& parse,
                 std::source_location from = std::source_location::current());

}  // namespace vemra_parse::harness
