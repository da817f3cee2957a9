// The token source over a file as written: scans its directives and macro
// usages against a seed macro table, finds its conditional regions, and
// records where each stands and how many grammar tokens it covers.
#pragma once

#include <vector>

#include "vemra_parse/source.hpp"
#include "vemra_preproc/conditional.hpp"
#include "vemra_preproc/macros.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_preproc/tokens.hpp"

namespace vemra_parse::source {

// The shapes of a scan's items and of the file's regions.
Shapes shapes_of(const vemra_preproc::tokens::Input& input, const vemra_preproc::Scan& scan,
                 const std::vector<vemra_preproc::conditional::Region>& regions);

// Raw::seeded: the source over the input, position 0.
Tokens seeded(const vemra_preproc::tokens::Input& input, vemra_preproc::macros::MacroTable table);

}  // namespace vemra_parse::source
