// The macro table (names to their latest definitions, changed by directives
// as they are met) and the reading of one macro usage: its argument list,
// where each argument lies and where the usage ends. Entries point at the
// tokens of the text that defined them; no text is copied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/tokens.hpp"

namespace vemra_preproc::macros {

using directive::Directive;
using directive::Formal;
using tokens::Input;
using tokens::TokenId;
using tokens::TokenSpan;

// Every definition so far was object-like.
struct Object {
  friend bool operator==(const Object&, const Object&) = default;
};
// Every definition so far was function-like with this many formals.
struct Function {
  uint64_t arity = 0;
  friend bool operator==(const Function&, const Function&) = default;
};
// Defined again with another shape or number of formals; stays so until the
// name is removed.
struct Conflicting {
  friend bool operator==(const Conflicting&, const Conflicting&) = default;
};
using Shape = std::variant<Object, Function, Conflicting>;

struct Entry {
  Shape shape;
  std::optional<std::vector<Formal>> formals;  // of the latest definition
  TokenId name;                                // its name token
  TokenSpan definition;                        // its whole define line
  TokenSpan body;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// One macro usage.
struct Usage {
  // Each trimmed of filler (maybe empty); absent without an argument list.
  std::optional<std::vector<TokenSpan>> args;
  TokenId name;  // the TICK_IDENT token
  // From the name to just after the ")" closing its list, or the name alone.
  TokenSpan range;

  friend bool operator==(const Usage&, const Usage&) = default;
};

// The key a name is filed under: without one leading backtick, then one
// leading backslash, then trailing white space (Unicode White_Space). So
// FOO, `FOO and \FOO  meet; keys are case-sensitive.
std::string_view key(std::string_view name);

// A fast non-cryptographic hash of name keys, usable with string_view probes.
// Deliberately not noexcept: the standard library then keeps each entry's
// hash beside it instead of rehashing keys while it walks a bucket.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};

class MacroTable {
 public:
  using Map = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

  // The entry under the key of `name`, or null.
  const Entry* get(std::string_view name) const;

  // Applies a define, undef or undefineall; every other directive, and
  // those missing their operand, change nothing.
  void apply(const Input& input, const Directive& d);
  // The same, taking a define's formals over instead of copying them (they
  // are left empty); the rest of `d` is left as it was.
  void apply(const Input& input, Directive&& d);
  // Enters or updates the entry of a define.
  void define(const Input& input, const directive::Define& d);
  void define(const Input& input, directive::Define&& d);
  // The same under `name`, a text other than that of the define's name
  // token (a formal's argument, where a body defines a formal).
  void define(std::string_view name, directive::Define&& d);
  // Removes the entry of `name`, if any.
  void undef(std::string_view name);
  size_t size() const { return map.size(); }
  bool empty() const { return map.empty(); }

  friend bool operator==(const MacroTable&, const MacroTable&) = default;

  // Visited in no particular order: sort before showing entries to users.
  Map map;
};

// Where the argument lists of one text close, found in one pass over it the
// first time a list of that text is not closed: a text of many usages whose
// lists never close is then not walked to its end for each of them.
struct ListEnds {
  // For each token that is a "(", the index of the ")" closing the list it
  // opens, or UINT32_MAX; empty until a list failed.
  std::vector<uint32_t> close;
};

// Reads the usage whose TICK_IDENT (not a directive) is at `at`. An argument
// list is looked for unless the table holds the name as object-like, and
// only when its "(" stands on the name's line; a list not closed before
// `limit` counts as absent.
Usage parse(const Input& input, uint32_t at, uint32_t limit, const MacroTable& table, ListEnds* ends = nullptr);

// Where the argument list after a usage named `name` ends, searching for its
// "(" from `start`: the index after its ")", or `start` without a list.
uint32_t call_end(const Input& input, std::string_view name, uint32_t start, uint32_t limit, const MacroTable& table);

// Splits the argument list whose "(" is at `open`: the arguments, trimmed,
// and the index just after the closing ")". Nothing when the list is not
// closed before `limit` or the end of the text. `ends`, kept by the caller
// for this text, answers that at once once it is filled.
std::optional<std::pair<std::vector<TokenSpan>, uint32_t>> arguments(const Input& input, uint32_t open, uint32_t limit,
                                                                     ListEnds* ends = nullptr);

}  // namespace vemra_preproc::macros
