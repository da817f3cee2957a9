// The structure of conditional regions: an ifdef or ifndef, the elsif and
// else branches at its level, and the endif that closes it. Nothing is
// decided here: each branch carries the test its caller evaluates. Only
// directive tokens are looked at; the tokens a directive takes (a define's
// whole line) are never searched, a macro usage's arguments are.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/tokens.hpp"

namespace vemra_preproc::conditional {

using tokens::Input;
using tokens::TokenId;
using tokens::TokenSpan;

struct Defined {  // taken when the name is defined
  TokenId name;
  friend bool operator==(const Defined&, const Defined&) = default;
};
struct NotDefined {  // taken when the name is not defined
  TokenId name;
  friend bool operator==(const NotDefined&, const NotDefined&) = default;
};
struct Always {  // else: taken when no earlier branch was
  friend bool operator==(const Always&, const Always&) = default;
};
struct Unnamed {  // a test without a name: never taken
  friend bool operator==(const Unnamed&, const Unnamed&) = default;
};
using Test = std::variant<Defined, NotDefined, Always, Unnamed>;

struct Branch {
  Test test;
  TokenSpan directive;  // the range of the directive opening the branch
  // From where the search goes on after that directive to the next
  // directive at the region's level, or to the limit.
  TokenSpan body;
  friend bool operator==(const Branch&, const Branch&) = default;
};

struct Region {
  std::vector<Branch> branches;  // in text order
  // From the opening directive to just after its endif, or to the limit.
  TokenSpan range;
  bool closed = false;
  friend bool operator==(const Region&, const Region&) = default;
};

// The region opened by the ifdef or ifndef at `at`, searching no further
// than `limit`, with directive lines ending as `lines` says (a region in a
// macro body reads its directives line by line of the body). A token at
// `at` that is no directive is a fatal error.
Region region(const Input& input, uint32_t at, uint32_t limit, directive::Breaks lines = directive::Breaks::Written);

// Every region within `span`, each listed before the regions nested in it.
// Stray elsif, else and endif directives are ignored.
std::vector<Region> all_regions(const Input& input, TokenSpan span);

}  // namespace vemra_preproc::conditional
