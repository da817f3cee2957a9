#include "vemra_text/diagnostic.hpp"

#include <algorithm>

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

void sort(std::vector<Diagnostic>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.span.source != b.span.source) return span::raw(a.span.source) < span::raw(b.span.source);
    if (a.span.start != b.span.start) return a.span.start < b.span.start;
    return a.code.text() < b.code.text();
  });
}

}  // namespace vemra_text::diagnostic
