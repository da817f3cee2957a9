// Test helpers for design analysis: snippets read, expanded, parsed and
// lowered through the pipeline as the check command does it, with includes served from memory, and a
// compact text form of the lowered model for golden tables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/file.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolution.hpp"

namespace sema_fixture {

using Files = std::map<std::string, std::string>;

// One file lowered: `path` holding `text`, with `includes` readable.
struct File {
  vemra_pipeline::file::File file;
  vemra_parse::Parsed parsed;  // as expanded
  vemra_sema::hir::Hir hir;

  File(const std::string& path, std::string text, Files includes = {});
  // "line:col" of a span.
  std::string at(vemra_text::span::Span s) const;
  std::string at(vemra_sema::hir::PackedSpan s) const { return at(hir[s]); }
};

// Several files lowered and joined, in order; `files[i]` keeps its file.
struct Run {
  std::vector<std::unique_ptr<File>> files;
  std::unique_ptr<vemra_sema::design::Design> design;

  explicit Run(const std::vector<std::pair<std::string, std::string>>& sources);
};

// A symbol of the run as "name@line:col", or "name@file:line:col" with the
// file's position; a resolution as that, "net@expr", "unknown" or
// "undeclared".
std::string where(const Run& run, vemra_sema::design::SymbolRef r, bool with_file = false);
std::string shown(const Run& run, vemra_sema::resolve::Resolution r, bool with_file = false);

// The text forms. Expressions read like the source, with parentheses
// around every operator; `?[a b]` is an opaque record with its names.
std::string expr(const vemra_sema::hir::Hir& h, vemra_sema::hir::ExprId e);
std::string type(const vemra_sema::hir::Hir& h, const vemra_sema::hir::Type& t);
std::string stmt(const vemra_sema::hir::Hir& h, vemra_sema::hir::StmtId s);
std::string symbol(const vemra_sema::hir::Hir& h, vemra_sema::hir::SymbolId s);
std::string member(const vemra_sema::hir::Hir& h, const vemra_sema::hir::Member& m);
// Every scope: "#id kind [in #parent] [of owner]", then a member per line.
std::string scopes(const vemra_sema::hir::Hir& h);
// The members of one scope, joined by "; ".
std::string members(const vemra_sema::hir::Hir& h, vemra_sema::hir::ScopeId s);

}  // namespace sema_fixture
