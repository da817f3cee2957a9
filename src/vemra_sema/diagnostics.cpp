#include "vemra_sema/diagnostics.hpp"

#include <array>

#include <fmt/format.h>

namespace vemra_sema::diagnostics {

namespace {

using vemra_text::diagnostic::Severity;

namespace row {
#define DIAGNOSTIC(name, code, message, pointing, note) \
  inline constexpr Wording name{Code(code), message, pointing, note};
#include "vemra_sema/diagnostics.def"
}  // namespace row

constexpr std::array ALL{
#define DIAGNOSTIC(name, code, message, pointing, note) row::name,
#include "vemra_sema/diagnostics.def"
};

template <class... A>
Diagnostic make(const Wording& w, Span at, const A&... args) {
  Diagnostic d(fmt::format(fmt::runtime(w.message), args...), w.code, Severity::Error, at);
  if (!w.pointing.empty()) d.pointing(w.pointing);
  if (!w.note.empty()) d.note(w.note);
  return d;
}

}  // namespace

std::span<const Wording> all() { return ALL; }

Diagnostic undeclared_name(std::string_view name, Span at) { return make(row::undeclared_name, at, name); }

Diagnostic unknown_package(std::string_view package, Span at) { return make(row::unknown_package, at, package); }

Diagnostic not_in_package(std::string_view package, std::string_view member, Span at) {
  return make(row::not_in_package, at, package, member);
}

Diagnostic unknown_definition(std::string_view name, Span at) { return make(row::unknown_definition, at, name); }

Diagnostic too_many(uint64_t given, std::string_view kind, std::string_view definition, uint64_t takes, Span at) {
  const Wording& w = kind == "port" ? row::too_many_ports : row::too_many_parameters;
  return make(w, at, given, kind, definition, takes);
}

Diagnostic unknown_connection(std::string_view definition, std::string_view kind, std::string_view name, Span at) {
  const Wording& w = kind == "port" ? row::unknown_port : row::unknown_parameter;
  return make(w, at, definition, kind, name);
}

Diagnostic local_parameter(std::string_view name, std::string_view definition, Span at) {
  return make(row::local_parameter, at, name, definition);
}

Diagnostic connected_twice(std::string_view kind, std::string_view name, Span at, Span first) {
  Diagnostic d = make(row::connected_twice, at, kind, name);
  d.label(first, FIRST_HERE);
  return d;
}

}  // namespace vemra_sema::diagnostics
