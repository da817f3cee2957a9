// The fallback of the grammar: whatever it cannot take becomes a VERBATIM
// node, a run of tokens whose brackets and keyword pairs are matched so the
// parse can resume at a sensible place. The same fallback enforces the limit
// of 256 open nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::verbatim {

inline constexpr uint32_t MAX_OPEN = 256;

// The closing kinds of an opening kind; empty for every other kind.
std::span<const SyntaxKind> closers(SyntaxKind opener);

// Completes one VERBATIM node (possibly empty) over the run at the position.
Completed verbatim(Parser& p, bool stop_at_comma, Bound bound);

// The nesting check of lists: with 256 markers open, keeps the construct at
// the position verbatim (reporting nested-too-deep) and returns true.
bool too_deep(Parser& p, Bound bound);

// The nesting fallback of operand parsers; none at a closer, separator or EOF.
std::optional<Completed> too_deep_operand(Parser& p);

void report_too_deep(Parser& p);

}  // namespace vemra_parse::verbatim
