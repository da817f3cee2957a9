// Short names for building documents in tests, and a table runner that
// prints each case's document and compares the text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "vemra_fmt/doc.hpp"

namespace docs {

using vemra_fmt::doc::Doc;
using vemra_fmt::doc::PrintOptions;
using vemra_fmt::doc::Verbatim;
using vemra_fmt::doc::VerbatimLine;

// A copy of `s` that lives as long as the test program, so that documents
// built from temporaries can borrow it.
std::string_view keep(std::string_view s);

inline Doc t(std::string_view s) { return Doc::text(keep(s)); }
inline Doc sp() { return Doc::space(); }
inline Doc line() { return Doc::line(); }
inline Doc soft() { return Doc::soft_line(); }
inline Doc hard() { return Doc::hard_line(); }
inline Doc blank() { return Doc::blank_line(); }
inline Doc group(Doc d) { return Doc::group(std::move(d)); }
inline Doc indent(Doc d) { return Doc::indent(std::move(d)); }
inline Doc hang(Doc d) { return Doc::hang(std::move(d)); }
// A piece of text after `breaks` line breaks of its author's.
inline Doc at(std::string_view s, uint8_t breaks = 1) { return Doc::token(keep(s), breaks); }
inline Doc cont(Doc d) { return Doc::cont(std::move(d)); }
inline Doc anchor(Doc d) { return Doc::anchor(std::move(d)); }
template <class... D>
Doc cat(D&&... d) {
  return Doc::cat(std::forward<D>(d)...);
}
template <class... D>
Doc fill(D&&... d) {
  std::vector<Doc> v;
  (v.push_back(std::forward<D>(d)), ...);
  return Doc::fill(std::move(v));
}

// Rows of a table written as text: "{0}" marks a cell of column 0, "{#}" a
// trailing comment's cell; a line feed is a HardLine, an empty line a
// BlankLine.
Doc rows(std::string_view s);

struct Case {
  const char* name;
  std::function<Doc()> doc;
  std::string want;
  uint64_t width = 100;
  uint64_t max_pad = 12;
};

// Prints every case with indentation 2 and the case's width and max_pad.
void check(std::span<const Case> cases, std::source_location from = std::source_location::current());

inline std::string print(const Doc& d, uint64_t width = 100, std::string_view newline = "\n") {
  return vemra_fmt::doc::print(d, PrintOptions{newline, width, 2, 12});
}

}  // namespace docs
