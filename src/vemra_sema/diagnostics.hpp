// Every finding of the design check, one constructor each, with all their
// wording in diagnostics.def. The check lowers the instance findings to
// warnings inside a generate construct and adds GENERATE_NOTE. A name from
// the source is quoted cut as vemra_text::utf8::cut cuts it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vemra_text/diagnostic.hpp"

namespace vemra_sema::diagnostics {

using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::diagnostic::Wording;
using vemra_text::span::Span;

// wording::NAME for every row of diagnostics.def; all(), one row per code.
#define DIAGNOSTIC_TABLE "vemra_sema/diagnostics.def"
#include "vemra_text/diagnostic_table.hpp"

inline constexpr std::string_view GENERATE_NOTE = "in a generate construct, so an error only if elaboration builds it";
inline constexpr std::string_view FIRST_HERE = "first here";
// Added to an undeclared name that `.*` connects to the port of that name.
inline constexpr std::string_view WILDCARD_NOTE = "`.*` connects each port not named to the signal of its name";

Diagnostic undeclared_name(std::string_view name, Span at);
Diagnostic unknown_package(std::string_view package, Span at);
Diagnostic not_in_package(std::string_view package, std::string_view member, Span at);
Diagnostic unknown_definition(std::string_view name, Span at);
// too-many-ports or too-many-parameters, by `kind` ("port" or "parameter").
Diagnostic too_many(uint64_t given, std::string_view kind, std::string_view definition, uint64_t takes, Span at);
// unknown-port or unknown-parameter, by `kind`.
Diagnostic unknown_connection(std::string_view definition, std::string_view kind, std::string_view name, Span at);
Diagnostic local_parameter(std::string_view name, std::string_view definition, Span at);
// `where` says which scope ("in module `m`"), `why` what was not read.
Diagnostic unchecked_scope(std::string_view where, std::string_view why, Span at);
// Labelled "first here" at `first`.
Diagnostic connected_twice(std::string_view kind, std::string_view name, Span at, Span first);

}  // namespace vemra_sema::diagnostics
