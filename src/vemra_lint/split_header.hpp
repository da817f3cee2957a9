// Processes whose header a conditional region splits, as in
//
//   `ifndef EN
//     always_ff @(negedge rst_n, posedge clk) begin
//   `else
//     always_ff @(negedge rst_n, posedge clk2) begin
//   `endif
//       ...
//     end
//
// Read as written, every branch opens the process, so no branch parses as
// one: the branches are kept as written and the body after the region is
// read as items of the module around it. The syntax-rule pass keeps the
// rules that ask where an item stands silent over such a body, which they
// would take for module items, and says once per process that its body is
// not fully checked.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "vemra_lint/rule.hpp"

namespace vemra_lint::split_header {

// One process whose header a region splits.
struct Split {
  rule::TextRange keyword;  // the process keyword of the first branch that holds one
  std::string process;      // its text: "always_ff"
  std::string directive;    // the region's opening directive as written: "`ifndef EN"
  rule::TextRange extent;   // the region and the body read after it
};

// Every split process among the CONDITIONAL_REGION nodes of a tree (in
// preorder), in source order: a region of two branches or more, each of
// which opens a process in one of two ways. Either every branch is kept as
// written, holds a process keyword and opens more `begin`s than it closes,
// and the body runs to the `end` that closes them (or, when none does, to
// the end of the module, interface or program around it); or every branch
// ends in a process with no statement, and the body is the item after the
// region. A region of one branch is no split header: it is some other
// fault of the text.
std::vector<Split> find(std::span<const rule::SyntaxNode> regions);

// The places the splits cover, for asking whether a finding starts in one.
class Covered {
 public:
  explicit Covered(std::span<const Split> splits);
  bool empty() const { return ranges_.empty(); }
  bool covers(uint32_t offset) const;

 private:
  std::vector<rule::TextRange> ranges_;  // sorted, apart
};

// Whether the rule's findings depend on where an item stands (directly in a
// module, in a generate construct, or in a process): a begin block of a
// process body read as a generate block or a module's block, a variable of
// one read as the module's, a statement's surrounding blocks unseen, a
// statement read as an instance.
bool asks_placement(size_t rule);

}  // namespace vemra_lint::split_header
