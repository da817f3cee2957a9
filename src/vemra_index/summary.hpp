// The file index: what each file of a run declares and uses, by the names of
// its design elements (modules, interfaces, programs, packages, classes),
// joined into dependencies between files, tops and orders (index.hpp), and
// renaming of those names in a file's text (names.hpp).
//
// This header holds the summary of one file: the definition names it
// declares and references, each located where it was written, the files it
// read through includes, and whether it holds a protected envelope. A
// summary is made from the file as preprocessed, so names that macros make
// or that included files declare count; it owns copies of every text and
// keeps nothing of the tree, the parse or the origins table it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "vemra_parse/parse.hpp"
#include "vemra_syntax/tree.hpp"
#include "vemra_text/origins.hpp"
#include "vemra_text/span.hpp"

namespace vemra_index::summary {

// What a declared name names.
enum class DeclarationKind : uint8_t { Module = 0, Interface = 1, Program = 2, Package = 3, Class = 4 };

// How a name is used.
enum class ReferenceKind : uint8_t {
  Instance = 0,     // the definition name heading an instantiation
  Import = 1,       // the package of an import declaration
  ScopePrefix = 2,  // the first name of a scoped name anywhere else
  Type = 3,         // a type name that heads no instantiation
  Bind = 4,         // the target of a bind directive
  Unparsed = 5,     // what looks like an instantiation in text kept verbatim
};

// Where a name stands: the file that holds it as written (maybe an included
// file) and its line and column there. Shown "{file}:{line}:{col}", the path
// with invalid UTF-8 replaced.
struct Location {
  std::string file;
  vemra_text::span::LineCol line_col;

  std::string to_string() const;
  friend bool operator==(const Location&, const Location&) = default;
};

struct Declaration {
  std::string name;  // an escaped name without its backslash and blank
  Location location;
  DeclarationKind kind;

  friend bool operator==(const Declaration&, const Declaration&) = default;
};

struct Reference {
  std::string name;
  Location location;
  ReferenceKind kind;

  friend bool operator==(const Reference&, const Reference&) = default;
};

// A name that may use a definition where the scan cannot tell: renaming
// leaves it as written, and says so when the name is renamed elsewhere.
struct Unsure {
  std::string name;
  Location location;

  friend bool operator==(const Unsure&, const Unsure&) = default;
};

struct Summary {
  std::string path;                       // as loaded; empty for a text without one
  std::vector<Declaration> declarations;  // in token order; end labels left out
  std::vector<Reference> references;      // in token order
  std::vector<Unsure> unsure;             // in token order; never indexed
  // Every text loaded through an include on this file's behalf, at any
  // depth, one entry per load, in load order.
  std::vector<std::string> includes;
  bool encrypted = false;  // holds the opening of a protected envelope

  Summary() = default;
  // The summary of `file` from the parse of its expanded text; `origins`
  // must be the table that parse's spans point into (else a fatal error).
  Summary(const vemra_text::origins::Origins& origins, vemra_text::span::SourceId file,
          const vemra_parse::Parsed& parsed);
};

}  // namespace vemra_index::summary

template <>
struct fmt::formatter<vemra_index::summary::Location> : fmt::formatter<std::string_view> {
  template <typename Ctx>
  auto format(const vemra_index::summary::Location& l, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(l.to_string(), ctx);
  }
};
