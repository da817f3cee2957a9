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
// A compiled pattern is immutable; matching allocates only its state sets
// and is safe from any number of threads.
#pragma once

#include <cstdint>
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
    char32_t c = 0;        // Char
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

  std::string text_;
  std::vector<Op> ops_;
  std::vector<CharClass> classes_;
};

}  // namespace vemra::glob
