// The expansion of one stage's table of findings, the same for every stage.
// A stage's diagnostics header includes it once, inside its own namespace,
// with DIAGNOSTIC_TABLE naming the table, after including
// vemra_text/diagnostic.hpp outside it:
//
//   #include "vemra_text/diagnostic.hpp"
//   namespace vemra_parse::diagnostics {
//   #define DIAGNOSTIC_TABLE "vemra_parse/diagnostics.def"
//   #include "vemra_text/diagnostic_table.hpp"
//   }
//
// A table holds rows of two forms:
//   DIAGNOSTIC(NAME, code, severity, message, pointing text, note)
//   FORM(NAME, ROW, message, pointing text, note): another wording of the
//     code and severity of ROW, for a special case of it.
// "{}" in a text is a placeholder, filled in order by the stage's constructor
// through vemra_text::diagnostic::Worded, which checks the placeholders
// against the arguments when it is compiled. An empty pointing text or note
// is none.
//
// It declares, in the including namespace:
//   wording::NAME  the Wording of each row, DIAGNOSTIC and FORM alike;
//   all()          the DIAGNOSTIC rows in table order: one row per code.
//
// No include guard: each stage expands its own table once.
#ifndef DIAGNOSTIC_TABLE
#error "DIAGNOSTIC_TABLE names the table to expand"
#endif

namespace wording {
#define DIAGNOSTIC(name, code, severity, message, pointing, note) \
  inline constexpr ::vemra_text::diagnostic::Wording name{        \
      ::vemra_text::diagnostic::Code(code), ::vemra_text::diagnostic::Severity::severity, message, pointing, note};
#define FORM(name, row, message, pointing, note) \
  inline constexpr ::vemra_text::diagnostic::Wording name{row.code, row.severity, message, pointing, note};
#include DIAGNOSTIC_TABLE
#undef FORM
#undef DIAGNOSTIC

inline constexpr ::vemra_text::diagnostic::Wording ALL[] = {
#define DIAGNOSTIC(name, code, severity, message, pointing, note) name,
#define FORM(name, row, message, pointing, note)
#include DIAGNOSTIC_TABLE
#undef FORM
#undef DIAGNOSTIC
};
}  // namespace wording

inline std::span<const ::vemra_text::diagnostic::Wording> all() { return wording::ALL; }

#undef DIAGNOSTIC_TABLE
