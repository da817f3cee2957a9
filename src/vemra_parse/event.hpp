// The event list the grammar records instead of building nodes: a node
// starts, a token is consumed, a node finishes. Markers open nodes, completed
// nodes can be wrapped later (`precede`), checkpoints roll speculative
// attempts back together with the diagnostics they reported, and `resolve`
// turns the list into properly nested start/token/finish events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vemra_syntax/kind.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_parse::event {

using vemra_syntax::SyntaxKind;
using vemra_text::diagnostic::Diagnostic;

// Four bytes, as a file has about three per grammar token: a start's
// forward parent, which few starts have, is kept in the list's journal of
// them, and the start only says that it has one.
struct Event {
  enum class Tag : uint8_t { Start, Tombstone, Token, Finish };
  Tag tag = Tag::Tombstone;
  bool preceded = false;  // a start whose forward parent is in the journal
  SyntaxKind kind = SyntaxKind::EOF_;

  static Event start(SyntaxKind k) { return {Tag::Start, false, k}; }
  static Event token(SyntaxKind k) { return {Tag::Token, false, k}; }
  static Event finish() { return {Tag::Finish, false, SyntaxKind::EOF_}; }
  static Event tombstone() { return {}; }

  friend bool operator==(const Event&, const Event&) = default;
};
static_assert(sizeof(Event) == 4, "a file has about three events per grammar token");

// A forward parent given: the start at `start` is to become a child of the
// start `distance` events after it.
struct Preceded {
  uint32_t start = 0;
  uint32_t distance = 0;
};

// What the grammar leaves: the events, and the journal of forward parents
// in the order they were given. A preceded start's forward parent is the
// last the journal gives it; journal rows of starts no longer preceded are
// stale and read by nothing.
struct List {
  std::vector<Event> events;
  std::vector<Preceded> parents;
  // The start events among them, known as they were made: the nodes of the
  // tree to build, counted without a pass over the list. Zero when not
  // known (a list made by hand).
  uint32_t starts = 0;
};

// The debug form used in fatal messages: Start { kind: X, forward_parent: None },
// with the forward parent given (0 for none).
std::string debug(const Event& e, uint32_t forward_parent = 0);

struct Checkpoint {
  uint32_t events = 0;
  uint32_t open = 0;
  uint32_t starts = 0;
  uint32_t precedes = 0;
  uint32_t diagnostics = 0;
};

class Events;

// A completed node: the index of its Start event.
struct Completed {
  uint32_t pos;
  // Opens a new node that will enclose this one and what follows.
  class Marker precede(Events& events) const;
};

// A started node. It must be completed or abandoned; dropping a live marker
// is a broken invariant of the grammar.
class Marker {
 public:
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;
  Marker(Marker&& o) noexcept : pos_(o.pos_), from_(o.from_), armed_(o.armed_) { o.armed_ = false; }
  // Only a marker already completed or abandoned may be overwritten.
  Marker& operator=(Marker&& o) noexcept;
  // Runs once per node of the grammar: the check inline, the failure not.
  ~Marker() {
    if (armed_) [[unlikely]]
      dropped();
  }

  uint32_t pos() const { return pos_; }
  [[gnu::always_inline]] inline Completed complete(Events& events, SyntaxKind kind) &&;
  void abandon(Events& events) &&;

 private:
  friend class Events;
  friend struct Completed;
  explicit Marker(uint32_t pos) : pos_(pos), armed_(true) {}
  // Stops the program unless an exception is unwinding the grammar.
  void dropped() const;
  [[noreturn]] void refuse_complete(const Events& events) const;
  static constexpr uint32_t NONE = UINT32_MAX;
  uint32_t pos_;
  uint32_t from_ = NONE;  // the completed node this marker was made to precede
  bool armed_;
};

class Events {
 public:
  // Runs once per node of the grammar, so it is inline.
  [[gnu::always_inline]] Marker start() {
    events_.push_back(Event::tombstone());
    ++open_;
    return Marker(static_cast<uint32_t>(events_.size() - 1));
  }
  void token(SyntaxKind k) { events_.push_back(Event::token(k)); }
  void reserve(size_t n) { events_.reserve(n); }
  void report(Diagnostic d) { diagnostics_.push_back(std::move(d)); }

  Checkpoint checkpoint() const;
  void rollback(const Checkpoint& c);

  uint32_t open() const { return open_; }
  const std::vector<Event>& events() const { return events_; }
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  std::vector<Diagnostic> take_diagnostics() { return std::move(diagnostics_); }

  // The plain, properly nested sequence; consumes the list.
  std::vector<Event> resolve() &&;
  // The list as the grammar left it, for `resolved`; consumes it.
  List take() &&;

 private:
  friend class Marker;
  friend struct Completed;
  std::vector<Event> events_;
  std::vector<Preceded> precedes_;
  std::vector<Diagnostic> diagnostics_;
  uint32_t open_ = 0;
  uint32_t starts_ = 0;  // start events in events_
};

// Finds the forward parents of a journal: the last row of each start,
// by binary search over the rows sorted by start.
class Parents {
 public:
  // Sorts the journal in place; its rows for one start keep their order.
  explicit Parents(std::vector<Preceded>& journal);
  // The forward parent of a preceded start.
  uint32_t of(uint32_t start) const;
  // The same for starts asked in ascending order, as the list is walked:
  // a step along the rows instead of a search.
  uint32_t next(uint32_t start);

 private:
  const std::vector<Preceded>& rows_;
  size_t at_ = 0;  // the first row whose start `next` was not asked past
};

// The kinds of the start at `at` and of its forward parents, innermost
// first; the parents are tombstoned.
void gather(std::vector<Event>& events, Parents& parents, size_t at, std::vector<SyntaxKind>& kinds);

// The starts of a preceded start's forward parents, outermost first, then
// its own: few starts have parents, so this stays out of the walk's loop.
template <class Visit>
[[gnu::noinline]] void visit_gathered(const std::vector<SyntaxKind>& kinds, Visit& visit) {
  for (auto k = kinds.rbegin(); k != kinds.rend(); ++k) visit(Event::start(*k));
}

// Visits the plain, properly nested sequence of a list that `take` gave, in
// order, without building it: a start that was preceded comes out as the
// starts of its forward parents, outermost first, then its own, and those
// parents are tombstoned in place. Tombstones are not visited.
template <class Visit>
void resolved(List& list, Visit&& visit) {
  std::vector<Event>& events = list.events;
  Parents parents(list.parents);
  std::vector<SyntaxKind> kinds;
  // The list never moves or changes length on the way: gather only writes
  // tombstones ahead, in place.
  const Event* at = events.data();
  const size_t n = events.size();
  for (size_t i = 0; i < n; ++i) {
    const Event e = at[i];
    switch (e.tag) {
      case Event::Tag::Tombstone: break;
      case Event::Tag::Token:
      case Event::Tag::Finish: visit(e); break;
      case Event::Tag::Start:
        // Most nodes were never preceded: nothing to gather.
        if (!e.preceded) {
          visit(e);
          break;
        }
        gather(events, parents, i, kinds);
        visit_gathered(kinds, visit);
        break;
    }
  }
}

Completed Marker::complete(Events& ev, SyntaxKind kind) && {
  armed_ = false;
  if (ev.open_ == 0 || pos_ >= ev.events_.size()) [[unlikely]]
    refuse_complete(ev);
  ev.events_[pos_] = Event::start(kind);
  ev.events_.push_back(Event::finish());
  --ev.open_;
  ++ev.starts_;
  return Completed{pos_};
}

}  // namespace vemra_parse::event
