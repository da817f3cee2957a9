// What multiple-drivers reads of a file's body, recorded on the worker that
// lowered it, before the design is built.
//
// Only the drivers that may write a variable one driver at most may write
// are kept, with what the rule asks of them once the design is built: where
// each lies in the generate structure, which part of a variable each write
// through members and constant selects covers, the arms of its ifs and
// cases that the design's build may settle, what the conditions on the way
// to its writes say, and the loop generates around it. Where a name decides
// something, its resolution is kept (possibly Pending) and the answer is
// taken once the design is built.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vemra_lint/rules/conditions.hpp"
#include "vemra_sema/access.hpp"

namespace vemra_lint::rule {
struct PrepareCx;
}

namespace vemra_lint::rules::drivers {

namespace hir = vemra_sema::hir;
using vemra_sema::access::Driver;
using vemra_sema::resolve::Resolution;

// One step on the way to a write: into an arm of a generate construct (the
// construct's position among its scope's members, that scope and the arm's
// position), into the body of a loop generate (its position, its scope and
// LOOP), or into an arm of an if or case inside a process whose choice is
// settled when the design is built (the statement, IN_PROCESS and the arm's
// position).
struct Step {
  uint32_t at;
  uint32_t scope;
  uint32_t arm;
  friend bool operator==(const Step&, const Step&) = default;
  friend auto operator<=>(const Step&, const Step&) = default;
};
inline constexpr uint32_t IN_PROCESS = UINT32_MAX;
inline constexpr uint32_t LOOP = UINT32_MAX;
inline constexpr uint32_t NONE = UINT32_MAX;

// Where a driver lies: the generate arms and loops around it, outermost
// first (`Record::paths` from `first`), and a process's keyword.
struct Placed {
  Driver driver;
  uint32_t first = 0, count = 0;
  std::optional<vemra_syntax::SyntaxKind> keyword;
};

// One step of a part of a variable: a member by its name, or a constant
// index (an empty name).
struct Piece {
  hir::Str field;
  int64_t index = 0;
};

// The part of a variable that a driver's write through members and
// constant selects covers, by the place the written name is at (its view
// and start): its pieces outermost first (`Record::pieces` from `first`).
// A write through a member or a select that is not listed covers a part
// not known.
struct Written {
  Driver driver;
  uint64_t place = 0;
  uint32_t first = 0, count = 0;
};

// An arm of an if or case inside a process whose choice the design's build
// may settle: its text, the nearest enclosing such arm of the process
// (NONE at the outermost), its step, and the condition that settles it.
struct Arm {
  vemra_text::span::Span span;
  uint32_t parent = NONE;
  Step step;
  uint32_t condition = 0;  // in Record::conditions
};

// A choice whose expressions are settled once each name they read stands
// for a parameter, a genvar or an enum constant: those names
// (`Record::names` from `first`).
struct Condition {
  uint32_t first = 0, count = 0;
};

// A process's arms that may be settled (`Record::arms` from `first`), in
// the order its statements are met.
struct Process {
  uint32_t stmt = 0;
  uint32_t first = 0, count = 0;
};

// What holds in the arm a step enters (`Record::facts` from `first`), and
// whether that is all its condition says (conditions.hpp).
struct Holds {
  Step step;
  uint32_t first = 0, count = 0;
  bool exact = false;
};

// A loop generate on the way to a write: its step, its body, and its header
// when it reads plainly as one variable compared with a literal or a local
// parameter set to one, `variable op last`, the variable set from a literal by its genvar's initial value
// or the header's assignments (`Record::inits` from `first`, in order).
struct Loop {
  uint32_t at = 0, scope = 0;
  hir::ScopeId body{};
  bool plain = false;
  vemra_syntax::SyntaxKind op{};
  int64_t last = 0;
  Resolution variable = Resolution::absent();
  uint32_t first = 0, count = 0;
};

// One assignment of a loop header: what it assigns, and the literal's value.
struct Init {
  Resolution target = Resolution::absent();
  std::optional<int64_t> value;
};

struct Record {
  std::vector<Placed> placed;  // by driver
  std::vector<Step> paths;
  std::vector<Written> written;  // by driver, then place
  std::vector<Piece> pieces;
  std::vector<Process> processes;  // by statement
  std::vector<Arm> arms;
  std::vector<Condition> conditions;
  std::vector<Resolution> names;
  std::vector<Holds> holds;  // by step
  std::vector<conditions::Fact> facts;
  std::vector<conditions::Node> nodes;
  std::vector<Loop> loops;  // by step
  std::vector<Init> inits;
  // With loops only: the file's genvars whose initial value is a literal,
  // with that value, and the scope declaring each variable one driver at
  // most may write; by symbol.
  std::vector<std::pair<hir::SymbolId, int64_t>> genvars;
  std::vector<std::pair<hir::SymbolId, hir::ScopeId>> declared;
};

Record prepare(const rule::PrepareCx& cx);

// A variable, or an output declared as one: the symbols one driver at most
// may write.
bool single_driver(const hir::Symbol& s);
// Whether what the driver writes counts as driven by it: a process, a
// continuous assignment or an instance.
bool counted(Driver d);

}  // namespace vemra_lint::rules::drivers
