// What the unused-declaration rules and undriven-signal read of a file's
// body, recorded on the worker that lowered it, before the design is built.
#pragma once

#include <vector>

#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolution.hpp"

namespace vemra_lint::rule {
struct PrepareCx;
}

namespace vemra_lint::rules::unused {

// A declaration, and the module, interface or program whose body declares
// it (at any depth).
struct Declared {
  vemra_sema::hir::SymbolId symbol;
  vemra_sema::hir::SymbolId definition;
};

struct Record {
  // The declarations the file's enabled rules among unused-signal,
  // unused-parameter and undriven-signal may report, of the scopes they
  // weigh (unused.hpp, `declared`), in scope order, then member order: each
  // rule keeps its own kinds of them.
  std::vector<Declared> declared;
  // The imports unused-import weighs, in scope order, then member order:
  // those of design elements and packages that no export of their scope
  // passes on and that no macro expansion wrote.
  std::vector<vemra_sema::hir::ImportId> imports;
  // What the file's names stand for, each once, where that may be a member
  // of a package: a symbol, or Pending. Empty when `imports` is.
  std::vector<vemra_sema::resolve::Resolution> uses;
};

Record prepare(const rule::PrepareCx& cx);

}  // namespace vemra_lint::rules::unused
