// Maps one file's diagnostics to the places they are reported at, with the
// chains of macro uses and include sites that lead there, then sorts them and
// drops repeats. Reads the file's origins table and changes nothing in it.
//
// Sorting a file's diagnostics needs only where each is reported; the chains
// are resolved for the reports that are drawn, one at a time, so a file with
// many diagnostics deep inside expansions costs a span per diagnostic.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"
#include "vemra_text/span.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_diag::resolve {

using vemra_text::diagnostic::Diagnostic;
using vemra_text::origins::Origins;
using vemra_text::span::Span;

// One macro use on the way from expanded text out to the file, innermost first.
struct Through {
  // The macro's name as written at the use, with its backtick; a name made
  // by pasting that is longer than NAME_SHOWN bytes is cut there, "..." after.
  std::string name;
  Span span;  // the call site, in the plain view of the text it is written in
};

inline constexpr size_t NAME_SHOWN = vemra_text::utf8::WORD_SHOWN;

// A diagnostic and where it is shown. Borrows the diagnostic.
struct Placed {
  const Diagnostic* diagnostic = nullptr;
  Span reported;  // where the diagnostic is shown
};

// Everything one report shows. Borrows the diagnostic; owns the rest.
struct Resolved : Placed {
  std::vector<Through> chain;                             // innermost use first
  std::vector<Span> includes;                             // innermost include site first
  std::vector<std::pair<Span, std::string_view>> labels;  // reported places, borrowed messages
  bool moved = false;                                     // reported differs from raw
  Span raw;                                               // the diagnostic's own span, in the plain view of its text
};

Resolved resolve(const Origins& origins, const Diagnostic& diagnostic);

// Places every diagnostic and puts them in the one order of findings
// (vemra_text::diagnostic::sort) by where each is reported: by text and
// start, what several stages found at one place in the order given, each
// repeat of its predecessor (same place, code and message) dropped.
std::vector<Placed> place_all(const Origins& origins, const std::vector<Diagnostic>& diagnostics);

}  // namespace vemra_diag::resolve
