/*
 * Appends cases as JSON lines when GOLDEN_DUMP is set, checks formatted inputs against their
 * wanted text, and lays out single nodes of trees read from the tree notation, for the shapes the
 * parser never makes.
 */
#include "golden.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "parsed.hpp"
#include "support/tree_notation.hpp"
#include "vemra_fmt/rules.hpp"

namespace golden {

// With GOLDEN_DUMP set to a path, each case's name, input and output are
// appended there, one JSON object per line, for reviewing a change of layout
// across the tables at once.
void record(std::string_view name, std::string_view in, std::string_view want, std::string_view got) {
  const char* path = std::getenv("GOLDEN_DUMP");
  if (!path) return;
  auto quote = [](std::string_view s) {
    std::string q = "\"";
    for (char ch : s) {
      if (ch == '"' || ch == '\\') q += '\\', q += ch;
      else if (ch == '\n') q += "\\n";
      else if (ch == '\r') q += "\\r";
      else if (ch == '\t') q += "\\t";
      else if (static_cast<unsigned char>(ch) < 0x20) q += fmt::format("\\u{:04x}", ch);
      else q += ch;
    }
    return q + "\"";
  };
  // The file is reopened in append mode for each record, so records from every table pile up in
  // it.
  std::ofstream(path, std::ios::app) << fmt::format("{{\"name\": {}, \"in\": {}, \"want\": {}, \"got\": {}}}\n",
                                                    quote(name), quote(in), quote(want), quote(got));
}

void expect(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const std::string got = fixture::formatted(c.in, c.options);
    EXPECT_EQ(got, c.out ? c.out : c.in) << c.name;
    record(c.name, c.in, c.out ? c.out : c.in, got);
  }
}

std::string laid_out(std::string_view layout, vemra_syntax::SyntaxKind kind) {
  vemra_syntax::tree::Tree tree = vemra_test::notation::read(layout);
  const vemra_syntax::tree::SyntaxNode root = tree.root();
  const std::string text = root.text();
  for (const auto& e : root.preorder()) {
    // Only enter events count, so each node is met once, and the first node of the kind in
    // preorder is the one laid out.
    if (!e.enter() || e.item.kind() != kind) continue;
    vemra_fmt::rules::Writer w(vemra_fmt::comments::Comments::of(root, text), text);
    std::string out = vemra_fmt::doc::print(w.layout(e.item), {});
    // One trailing line feed is dropped, so wanted texts are written without it.
    if (out.ends_with('\n')) out.pop_back();
    return out;
  }
  return "(no such node)";
}

std::span<const std::span<const Case>> tables() {
  // Static, so the returned span stays valid after the call.
  static const std::span<const Case> all[] = {
      declarations(), instances(), expressions(), statements(), preprocessor(), breaks(), constructs(),
  };
  return all;
}

void expect(std::span<const Shape> shapes) {
  for (const Shape& c : shapes) EXPECT_EQ(laid_out(c.layout, c.kind), c.want) << c.name;
}

}  // namespace golden
