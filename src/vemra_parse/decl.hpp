// Declarations and data types.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vemra_parse/parser.hpp"

namespace vemra_parse::decl {

// A declaration on the open marker, ending with its `;`. On failure the
// marker is abandoned but nothing is rolled back: that is the caller's.
bool declaration_at(Parser& p, Marker m);
// What may follow a declarator's `=`.
enum class Init : uint8_t {
  Expression,
  Type,       // a type parameter's default
  Parameter,  // a value parameter's: an expression, else a data type, as
              // in the second name of `parameter type T = int, U = bit`
};
// One DECLARATOR. None, with nothing recorded, when no name stands here.
std::optional<Completed> declarator(Parser& p, Init init);
void declarators(Parser& p, Init init);
// A declarator with no data type in front of it stands here.
bool at_declarator_only(const Parser& p);
bool semicolon(Parser& p);
// A data type, or none with nothing recorded.
std::optional<Completed> data_type(Parser& p);
std::optional<Completed> named_type(Parser& p);
void dimension(Parser& p);  // on L_BRACK
// A drive strength such as (weak0, pull1) as a DRIVE_STRENGTH node, when
// one follows; with `charge`, a charge strength such as (small) as well.
void strength(Parser& p, bool charge);

}  // namespace vemra_parse::decl
