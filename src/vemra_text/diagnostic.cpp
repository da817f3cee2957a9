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

}  // namespace vemra_text::diagnostic
