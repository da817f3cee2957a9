// The design check of one file: names that nothing declares, packages and
// package members that do not exist (named, imported or exported), and
// instances whose definitions the design does not hold or do not take what
// they are given (ports and parameters by position and by name). Findings come back sorted by (source, start
// offset, code), exact repeats dropped. The instance findings of an instance
// inside a generate construct are warnings, since elaboration may never
// build it; everything else is an error.
//
// `check` reads the shared design and owns everything else, so any number
// of files of one design may be checked at once.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_sema::check {

using vemra_text::diagnostic::Diagnostic;
using vemra_text::span::Span;

// What an instantiated definition takes in one connection list.
struct Takes {
  std::vector<std::string_view> names;   // its ports, or its parameters that are not local
  std::vector<std::string_view> locals;  // parameters that may not be overridden (none for ports)
  std::string_view kind;                 // "port" or "parameter"
  std::string_view definition;           // the instantiated name as the instance writes it
  bool complete = true;                  // the list was lowered completely

  // Appends the findings of one connection list of an instance in `h`;
  // count errors go at `count_at`.
  void given(const hir::Hir& h, std::span<const hir::Arg> list, Span count_at, std::vector<Diagnostic>& out) const;
};

// The names an instantiated definition declares for its instances, in
// declaration order.
struct Instantiated {
  std::vector<std::string_view> ports;
  std::vector<std::string_view> params;  // not local
  std::vector<std::string_view> locals;  // local parameters of its body scope
};
Instantiated instantiated(const design::Design& d, design::SymbolRef definition);

// The findings of one file of the design.
std::vector<Diagnostic> check(const design::Design& d, design::FileId file);

// Sorts findings by (source, start offset, code), stably, and drops each
// that equals the one before it.
void settle(std::vector<Diagnostic>& list);

}  // namespace vemra_sema::check
