// What the unused-declaration rules share with the driver rules: the
// declarations of a file's modules, interfaces and programs, and the names
// that are never reported as unused.
#pragma once

#include <vector>

#include "vemra_lint/linter.hpp"

namespace vemra_lint::rules::unused {

// The symbols `keep` accepts among those declared directly in a scope of the
// file whose nearest enclosing definition (given with each) is a module,
// interface or program
// (subroutine, block and generate scopes are passed through), in scope
// order, then member order. Packages and the file scope give nothing, nor
// do the ports of a function or task with no body (a DPI import), nor a
// definition whose text is not fully known (an include not read, a macro
// not defined), which may use or drive anything. Read from what the first
// step recorded (unused_record.hpp), which holds the kinds of every rule the
// file enables: `keep` accepts no more than its rule's.
std::vector<Declared> declared(const rule::DesignCx& cx, bool (*keep)(const vemra_sema::hir::Symbol&));

// What undriven-signal weighs: variables, nets that something must drive,
// and outputs.
bool undriven_candidate(const vemra_sema::hir::Symbol& s);

// Whether the declaration is never reported as unused: its name says
// "unused" in any letter case, it is declared in text a macro expansion
// made, or another file may use it in a way the design does not hold (a
// bind into its definition among them).
bool excused(const rule::DesignCx& cx, const Declared& d);

}  // namespace vemra_lint::rules::unused
