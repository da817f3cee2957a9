/*
 * Checks how Comments::of attaches each comment of a parsed source to a place: before or after a
 * node, after a token, inside a directive line, or at the end. Each placement carries its
 * line-feed counts before and after and a glued flag. describe() turns each placement into one
 * string, so a case lists them in order. A second test walks the tree and requires every comment
 * to fall in exactly one range given by before, after, after_token or end. A third takes those
 * ranges as documents and checks the breaks and trailing-cell marks they carry.
 */
#include "vemra_fmt/comments.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsed.hpp"
#include "vemra_fmt/doc.hpp"

using vemra_fmt::comments::Comment;
using vemra_fmt::comments::Comments;
using vemra_fmt::comments::Place;

namespace {

// One comment per line: its text, where it is attached (the node's kind or
// the token's text), its line feeds before and after, and its flags.
std::string describe(const Comment& c) {
  std::string where;
  switch (c.place) {
    case Place::Before: where = fmt::format("before {}", c.node.kind()); break;
    case Place::After: where = fmt::format("after {}", c.node.kind()); break;
    case Place::AfterToken: where = fmt::format("after '{}'", c.anchor.text()); break;
    case Place::End: where = "end"; break;
    case Place::Directive: where = "directive"; break;
  }
  // The result reads, for example, "// c: after ';' 0/1": the comment's text, its place, the line
  // feeds before and after, then ' glued' when the flag is set.
  return fmt::format("{}: {} {}/{}{}", c.token.text(), where, c.before, c.after, c.glued ? " glued" : "");
}

struct Placed {
  const char* name;
  const char* text;
  std::vector<std::string> want;
};

}  // namespace

TEST(Comments, Places) {
  // Blank lines add line feeds, so one empty line on each side gives 2/2. A comment ending the
  // file with no line feed after it gets 0 after.
  const Placed cases[] = {
      {"trailing a unit header", "module m; // c\nendmodule\n", {"// c: after ';' 0/1"}},
      // Where a comment line stands on its line is not read: a line below a
      // trailing comment, whatever its column, stands before the next item.
      {"a comment line below a trailing one, in its column",
       "module m;\n  int a; // x\n         // y\n  int b;\nendmodule\n",
       {"// x: after VAR_DECL 0/1", "// y: before VAR_DECL 1/1"}},
      {"... or in another",
       "module m;\n  int a; // x\n     // y\n  int b;\nendmodule\n",
       {"// x: after VAR_DECL 0/1", "// y: before VAR_DECL 1/1"}},
      {"blank lines around a comment of its own",
       "module m;\n  int a;\n\n  // c\n\n  int b;\nendmodule\n",
       {"// c: before VAR_DECL 2/2"}},
      {"between tokens of an expression",
       "module m; assign x = a + /* c */ b; endmodule\n",
       {"/* c */: before NAME_REF 0/0"}},
      {"last before a closing parenthesis",
       "module m (input a /* c */\n); endmodule\n",
       {"/* c */: after PORT 0/0 glued"}},
      {"inside a define line", "`define X 1 // c\nmodule m; endmodule\n", {"// c: directive 0/1"}},
      {"inside a timescale line", "`timescale 1ns/1ps /* c */\n", {"/* c */: directive 0/1"}},
      {"after a line continuation", "`define X a \\\n// c\n", {"// c: directive 0/1"}},
      {"a block comment before a directive is not on its line",
       "module m; int a; /* c */ `resetall\nendmodule\n",
       {"/* c */: after VAR_DECL 0/0"}},
      {"nothing but comments", "// a\n\n/* b */\n", {"// a: end 0/2", "/* b */: end 2/1"}},
      {"at the top of the file", "\n// a\nmodule m; endmodule\n", {"// a: before MODULE_DECL 1/1"}},
      {"after the last token", "module m; endmodule\n\n// a", {"// a: after MODULE_DECL 2/0"}},
  };
  for (const Placed& c : cases) {
    fixture::Parsed p(c.text);
    Comments table = Comments::of(p.root(), p.text());
    std::vector<std::string> got;
    for (const Comment& comment : table.all()) got.push_back(describe(comment));
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(Comments, EveryCommentIsTakenOnceThroughItsMap) {
  fixture::Parsed p(
      "// top\nmodule m; // header\n  int a; // a\n          // more\n  /* b */ int b;\nendmodule // end\n// tail\n");
  Comments table = Comments::of(p.root(), p.text());
  // Keeps one counter per comment; each Range is read as the half-open index span first..end into
  // all().
  std::vector<uint32_t> seen(table.all().size());
  auto mark = [&](std::optional<vemra_fmt::comments::Range> r) {
    if (!r) return;
    for (uint32_t i = r->first; i < r->end; ++i) ++seen[i];
  };
  // enter() keeps each node and token to a single visit, so a range handed out by two places would
  // count twice.
  for (const auto& e : p.root().preorder_with_tokens()) {
    if (!e.enter()) continue;
    if (auto n = e.item.as_node()) {
      mark(table.before(*n));
      mark(table.after(*n));
    } else {
      mark(table.after_token(*e.item.as_token()));
    }
  }
  // Comments left at the end of the file are reached only through end().
  mark(table.end());
  // Each comment must be counted exactly once, with none dropped and none handed out twice.
  EXPECT_EQ(seen, std::vector<uint32_t>(seen.size(), 1));
}

TEST(Comments, TakeCarriesLineBreaksAndMarksTrailingCells) {
  struct Row {
    const char* name;
    const char* text;
    const char* want;  // the comments placed around the module's declarations, as taken
  };
  // A comment carries its author's breaks before it (`^1`, `^2` for an
  // empty line); what follows it on a later line carries its own.
  const Row rows[] = {
      {"trailing comment is a cell", "module m;\n  int a; // x\nendmodule\n", "Space CellMark(#) // x"},
      {"a line below it is a comment of its own", "module m;\n  int a; // x\n         // y\n  int b;\nendmodule\n",
       "Space CellMark(#) // x ^1// y"},
      {"own line with blank lines", "module m;\n  int a;\n\n  // c\n\n  int b;\nendmodule\n", "^2// c"},
      {"a block comment before code on its line keeps a space after it",
       "module m;\n  int a; /* x */ int b;\nendmodule\n", "/* x */ Space"},
  };
  for (const Row& r : rows) {
    fixture::Parsed p(r.text);
    Comments table = Comments::of(p.root(), p.text());
    std::string got;
    for (const auto& e : p.root().preorder()) {
      // Only VAR_DECL nodes are read, since the want strings describe the comments around the
      // declarations.
      if (!e.enter() || e.item.kind() != vemra_syntax::SyntaxKind::VAR_DECL) continue;
      for (auto range : {table.before(e.item), table.after(e.item)}) {
        // A range holding no comments gives an empty document, which is skipped.
        vemra_fmt::doc::Doc d = table.take(range);
        if (d.empty()) continue;
        // A taken document is either a single part or a Concat, whose elements are listed one
        // level deep.
        std::span<const vemra_fmt::doc::Doc> parts =
            d.kind() == vemra_fmt::doc::Doc::Kind::Concat ? d.elements() : std::span<const vemra_fmt::doc::Doc>(&d, 1);
        for (const vemra_fmt::doc::Doc& part : parts) {
          using K = vemra_fmt::doc::Doc::Kind;
          if (!got.empty()) got += ' ';
          switch (part.kind()) {
            case K::Space: got += "Space"; break;
            // TRAILING is the column of a trailing-comment cell, written as CellMark(#).
            case K::CellMark: got += part.column() == vemra_fmt::doc::TRAILING ? "CellMark(#)" : "CellMark"; break;
            case K::Text:
              // breaks() counts line breaks before the text: ^1 for a new line, ^2 for one with an
              // empty line between.
              if (part.breaks()) got += fmt::format("^{}", part.breaks());
              got += part.text();
              break;
            default: got += "?";
          }
        }
      }
    }
    EXPECT_EQ(got, r.want) << r.name;
  }
}
