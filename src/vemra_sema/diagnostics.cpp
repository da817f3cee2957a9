/*
 * Builds each finding of the design check by filling its wording row with the span and the
 * arguments. Every name taken from the source passes through `cut` first. `too_many` and
 * `unknown_connection` choose between a port row and a parameter row by comparing `kind` with
 * "port". `connected_twice` also labels where the first connection was.
 */
#include "vemra_sema/diagnostics.hpp"

#include "vemra_text/utf8.hpp"

namespace vemra_sema::diagnostics {

namespace {

using namespace wording;
using vemra_text::diagnostic::Worded;
// Names from the source: a message stays a line however long the name.
using vemra_text::utf8::cut;

}  // namespace

Diagnostic undeclared_name(std::string_view name, Span at) { return Worded<UNDECLARED_NAME>::filled(at, cut(name)); }

Diagnostic unknown_package(std::string_view package, Span at) {
  return Worded<UNKNOWN_PACKAGE>::filled(at, cut(package));
}

Diagnostic not_in_package(std::string_view package, std::string_view member, Span at) {
  return Worded<NOT_IN_PACKAGE>::filled(at, cut(package), cut(member));
}

Diagnostic unknown_definition(std::string_view name, Span at) {
  return Worded<UNKNOWN_DEFINITION>::filled(at, cut(name));
}

Diagnostic too_many(uint64_t given, std::string_view kind, std::string_view definition, uint64_t takes, Span at) {
  // Only the exact text "port" picks the port row; "parameter" or any other text falls through to
  // the parameter row. `kind` itself is passed uncut.
  if (kind == "port") return Worded<TOO_MANY_PORTS>::filled(at, given, kind, cut(definition), takes);
  return Worded<TOO_MANY_PARAMETERS>::filled(at, given, kind, cut(definition), takes);
}

Diagnostic unknown_connection(std::string_view definition, std::string_view kind, std::string_view name, Span at) {
  if (kind == "port") return Worded<UNKNOWN_PORT>::filled(at, cut(definition), kind, cut(name));
  return Worded<UNKNOWN_PARAMETER>::filled(at, cut(definition), kind, cut(name));
}

Diagnostic local_parameter(std::string_view name, std::string_view definition, Span at) {
  return Worded<LOCAL_PARAMETER>::filled(at, cut(name), cut(definition));
}

Diagnostic unchecked_scope(std::string_view where, std::string_view why, Span at) {
  // Neither text is cut, so any name the caller wrote into `where` is quoted whole.
  return Worded<UNCHECKED_SCOPE>::filled(at, where, why);
}

Diagnostic connected_twice(std::string_view kind, std::string_view name, Span at, Span first) {
  Diagnostic d = Worded<CONNECTED_TWICE>::filled(at, kind, cut(name));
  // The primary span stays at `at`, the repeated connection; the label adds a second span at the
  // earlier one.
  d.label(first, FIRST_HERE);
  return d;
}

}  // namespace vemra_sema::diagnostics
