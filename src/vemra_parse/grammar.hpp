// Every grammar module. Each item-like construct receives the marker of its
// node (and usually the snapshot taken before it) and either completes the
// marker and returns true, or abandons it, rolls back to the snapshot and
// returns false, after which the caller keeps the input as VERBATIM.
#pragma once

#include "vemra_parse/constraint.hpp"
#include "vemra_parse/coverage.hpp"
#include "vemra_parse/decl.hpp"
#include "vemra_parse/expr.hpp"
#include "vemra_parse/item.hpp"
#include "vemra_parse/item_decl.hpp"
#include "vemra_parse/property.hpp"
#include "vemra_parse/stmt.hpp"
#include "vemra_parse/subroutine.hpp"
