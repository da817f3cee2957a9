/*
 * Prints each severity as its lower-case word and sorts a stage's own findings by their primary
 * spans.
 */
#include "vemra_text/diagnostic.hpp"

namespace vemra_text::diagnostic {

std::string_view to_string(Severity s) {
  switch (s) {
    case Severity::Help: return "help";
    case Severity::Note: return "note";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
  }
  return "error";
}

// Each item is its own finding, and its place is its own span.
void sort(std::vector<Diagnostic>& list, Repeats repeats) {
  sort(
      list, [](const Diagnostic& d) -> const Diagnostic& { return d; }, [](const Diagnostic& d) { return d.span; },
      Ties::Code, repeats);
}

}  // namespace vemra_text::diagnostic
