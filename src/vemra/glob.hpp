// Glob patterns over relative paths with "/" between components, for the
// per-path lint levels of the configuration file. Matching is case-sensitive
// and over whole paths, character by character:
//   *        any run of characters but "/"
//   ?        one character but "/"
//   [abc]    one of the characters; ranges a-z; [!...] or [^...] negates;
//            a "]" first, or a "-" first or last, stands for itself; a class
//            never matches "/"
//   {a,b}    one of the alternatives, each a pattern without braces
//   **       a whole component only: "**/x" matches x in any folder, "x/**"
//            everything below x, "a/**/b" b in a or below it, "**" anything
//   \c       the character c itself
// Each "**" may follow another: "a/**/**/b" is "a/**/b".
// A compiled pattern is immutable and safe from any number of threads. It
// is compiled once into a deterministic automaton, so matching one path
// costs one table step per character and allocates nothing; a pattern
// whose automaton would grow too large is run as it is written instead,
// its states side by side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vemra::glob {

class Pattern {
 public:
  // The pattern, or the matcher's error text for it:
  // "error parsing glob '{}': {}".
  static std::variant<Pattern, std::string> compile(std::string_view pattern);

  bool matches(std::string_view path) const;
  const std::string& text() const { return text_; }

 private:
  // One instruction of a small automaton run over the path's characters.
  struct Op {
    enum Kind : uint8_t { Char, AnyButSlash, Any, Class, Split, Jump, Match } kind;
    char32_t c = 0;         // Char
    uint32_t x = 0, y = 0;  // Split: both targets; Jump: x; Class: index
  };
  struct Range {
    char32_t lo, hi;
  };
  struct CharClass {
    bool negated = false;
    std::vector<Range> ranges;
  };
  friend class Compiler;

  // The automaton made deterministic: characters fall into classes that
  // every instruction treats alike (class i runs from bounds_[i] up to the
  // next bound); state 0 matches nothing any more.
  struct Table {
    std::vector<char32_t> bounds;  // ascending, bounds[0] == 0
    std::vector<uint32_t> next;    // state * bounds.size() + class
    std::vector<bool> accepts;     // per state
    uint32_t start = 0;
  };
  void determinize();
  bool run(std::string_view path) const;  // the instructions themselves
  bool reads(const Op& op, char32_t c) const;

  std::string text_;
  std::vector<Op> ops_;
  std::vector<CharClass> classes_;
  std::optional<Table> table_;  // none when it would grow too large
};

}  // namespace vemra::glob
