#include "vemra_sema/diagnostics.hpp"

namespace vemra_sema::diagnostics {

namespace {

using namespace wording;
using vemra_text::diagnostic::Worded;

constexpr Wording ALL[] = {
#define DIAGNOSTIC(name, code, severity, message, pointing, note) name,
#include "vemra_sema/diagnostics.def"
#undef DIAGNOSTIC
};

// A row's diagnostic with its message filled; its pointing text and note,
// which take no arguments here, only where the row has them.
template <const Wording& W, class... A>
Diagnostic make(Span at, const A&... args) {
  Diagnostic d(Worded<W>::message(args...), W.code, W.severity, at);
  if (!W.pointing.empty()) d.pointing(W.pointing);
  if (!W.note.empty()) d.note(W.note);
  return d;
}

}  // namespace

std::span<const Wording> all() { return ALL; }

Diagnostic undeclared_name(std::string_view name, Span at) { return make<UNDECLARED_NAME>(at, name); }

Diagnostic unknown_package(std::string_view package, Span at) { return make<UNKNOWN_PACKAGE>(at, package); }

Diagnostic not_in_package(std::string_view package, std::string_view member, Span at) {
  return make<NOT_IN_PACKAGE>(at, package, member);
}

Diagnostic unknown_definition(std::string_view name, Span at) { return make<UNKNOWN_DEFINITION>(at, name); }

Diagnostic too_many(uint64_t given, std::string_view kind, std::string_view definition, uint64_t takes, Span at) {
  if (kind == "port") return make<TOO_MANY_PORTS>(at, given, kind, definition, takes);
  return make<TOO_MANY_PARAMETERS>(at, given, kind, definition, takes);
}

Diagnostic unknown_connection(std::string_view definition, std::string_view kind, std::string_view name, Span at) {
  if (kind == "port") return make<UNKNOWN_PORT>(at, definition, kind, name);
  return make<UNKNOWN_PARAMETER>(at, definition, kind, name);
}

Diagnostic local_parameter(std::string_view name, std::string_view definition, Span at) {
  return make<LOCAL_PARAMETER>(at, name, definition);
}

Diagnostic unchecked_scope(std::string_view where, std::string_view why, Span at) {
  return make<UNCHECKED_SCOPE>(at, where, why);
}

Diagnostic connected_twice(std::string_view kind, std::string_view name, Span at, Span first) {
  Diagnostic d = make<CONNECTED_TWICE>(at, kind, name);
  d.label(first, FIRST_HERE);
  return d;
}

}  // namespace vemra_sema::diagnostics
