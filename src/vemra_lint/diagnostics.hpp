// The linter's own findings, with their wording in one table
// (diagnostics.def): malformed waivers and text the rules could not read.
// The rules' findings take the rule's name as their code (rule.hpp).
#pragma once

#include "vemra_text/diagnostic.hpp"

namespace vemra_lint::diagnostics {

// wording::NAME for every row of diagnostics.def; all(), one row per code.
#define DIAGNOSTIC_TABLE "vemra_lint/diagnostics.def"
#include "vemra_text/diagnostic_table.hpp"

}  // namespace vemra_lint::diagnostics
