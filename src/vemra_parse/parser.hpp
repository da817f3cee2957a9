// The parser state every grammar function receives: the token source and its
// position, the event list, the current context and the pattern flag.
#pragma once

#include <cstdint>
#include <optional>

#include "vemra_parse/event.hpp"
#include "vemra_parse/source.hpp"

namespace vemra_parse {

using event::Checkpoint;
using event::Completed;
using event::Marker;
using vemra_syntax::SyntaxKind;

// An absolute grammar position a construct must not reach (the end of a
// conditional-region branch); none means unbounded.
using Bound = std::optional<uint32_t>;

// What `any` parses. The two case-item contexts carry their `matches` flag.
struct ParseContext {
  enum class Tag : uint8_t {
    StatementCaseItems,
    GenerateCaseItems,
    Item,
    Statement,
    ConstraintItem,
    PortElement,
    ParamPortElement,
    ListElement,
    CoverageItem,
  };
  Tag tag = Tag::Item;
  bool matches = false;
};

// A checkpoint of the event list together with the token position.
struct Snapshot {
  Checkpoint events;
  uint32_t pos;
};

class Parser {
 public:
  explicit Parser(source::Tokens src) : source(std::move(src)) {
    // About three events per grammar token: one token, and a start and a
    // finish for most; reserving them once saves the copies of regrowth.
    events.reserve(size_t{source.len()} * 3);
    retry_budget_ = RETRIES_PER_TOKEN * (uint64_t{source.len()} + RETRIES_BASE);
  }

  // Tokens parsed and then thrown away by rollbacks may come to this many
  // per token of the input, plus a base. Constructs nested in one another
  // that each fail only at the end of the file make every level parse the
  // rest again, which doubles the work with each level; past the budget no
  // construct is tried any more and what is left is kept verbatim.
  static constexpr uint64_t RETRIES_PER_TOKEN = 64;
  static constexpr uint64_t RETRIES_BASE = 16384;

  source::Tokens source;
  event::Events events;
  ParseContext context;
  bool pattern = false;
  // Markers held open by an `else if` chain: they do not count towards the
  // nesting limit, so a long chain parses at the depth of its first `if`.
  uint32_t chained = 0;

  SyntaxKind nth(uint32_t n) const { return source.kind(n); }
  SyntaxKind current() const { return source.kind(0); }
  bool at(SyntaxKind k) const { return source.kind(0) == k; }
  uint32_t pos() const { return source.pos(); }
  bool at_end() const { return source.pos() >= source.len(); }
  // At the end, at EOF, or at the bound.
  bool stopped(Bound bound) const { return at_end() || at(SyntaxKind::EOF_) || (bound && pos() >= *bound); }

  // Records the current token and advances; nothing at the end or at EOF.
  // Runs once per token, so it is inline.
  [[gnu::always_inline]] void bump() {
    if (at_end() || at(SyntaxKind::EOF_)) return;
    events.token(current());
    source.advance();
  }
  // Bumps when the current token is `k`; says whether it did.
  bool eat(SyntaxKind k) {
    if (!at(k) || k == SyntaxKind::EOF_) return false;
    bump();
    return true;
  }
  // The offset just past the group that opens at `offset`, counting nested
  // pairs; EOF ends the scan at its own offset; a token that is neither the
  // opener nor EOF gives offset + 1.
  uint32_t past_group(uint32_t offset, SyntaxKind open, SyntaxKind close) const;

  [[gnu::always_inline]] Marker start() { return events.start(); }
  [[gnu::always_inline]] Completed complete(Marker m, SyntaxKind k) { return std::move(m).complete(events, k); }
  void abandon(Marker m) { std::move(m).abandon(events); }
  Marker precede(Completed c) { return c.precede(events); }
  Snapshot snapshot() const { return {events.checkpoint(), pos()}; }
  void rollback(const Snapshot& s) {
    if (pos() > s.pos) retried_ += pos() - s.pos;
    events.rollback(s.events);
    source.set_pos(s.pos);
  }
  // Whether the retry budget is spent: the rest is to be kept verbatim.
  bool retries_spent() const { return retried_ > retry_budget_; }
  // The tokens rollbacks have thrown away so far, and how many they may.
  uint64_t retried() const { return retried_; }
  uint64_t retry_budget() const { return retry_budget_; }
  // Abandons `m`, rolls back to `s` and reports failure.
  bool fail(Marker m, const Snapshot& s) {
    abandon(std::move(m));
    rollback(s);
    return false;
  }
  void report(vemra_text::diagnostic::Diagnostic d) { events.report(std::move(d)); }
  // Number of markers open right now, but for those of `else if` chains.
  uint32_t open() const { return events.open() - chained; }

 private:
  uint64_t retried_ = 0;
  uint64_t retry_budget_ = 0;
};

// Parses one construct of whatever kind the current context calls for.
void any(Parser& p, Bound bound);

}  // namespace vemra_parse
