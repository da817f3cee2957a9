#include "vemra_parse/event.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "vemra_text/fatal.hpp"

namespace vemra_parse::event {

using vemra_text::fatal::internal_error;

std::string debug(const Event& e, uint32_t forward_parent) {
  switch (e.tag) {
    case Event::Tag::Start:
      if (forward_parent == 0) return fmt::format("Start {{ kind: {}, forward_parent: None }}", e.kind);
      return fmt::format("Start {{ kind: {}, forward_parent: Some({}) }}", e.kind, forward_parent);
    case Event::Tag::Tombstone: return "Tombstone";
    case Event::Tag::Token: return fmt::format("Token {{ kind: {} }}", e.kind);
    case Event::Tag::Finish: return "Finish";
  }
  return "?";
}

void Marker::dropped() const {
  if (std::uncaught_exceptions() == 0) internal_error("a marker was dropped without being completed or abandoned");
}

Marker& Marker::operator=(Marker&& o) noexcept {
  if (armed_) internal_error("a marker was dropped without being completed or abandoned");
  pos_ = o.pos_;
  from_ = o.from_;
  armed_ = o.armed_;
  o.armed_ = false;
  return *this;
}

void Marker::refuse_complete(const Events& ev) const {
  if (ev.open_ == 0) internal_error("a marker was completed against a different `Events`");
  internal_error(fmt::format("index out of range: marker {} of {} events", pos_, ev.events_.size()));
}

void Marker::abandon(Events& ev) && {
  armed_ = false;
  if (ev.open_ == 0) internal_error("a marker was completed against a different `Events`");
  --ev.open_;
  // An abandoned wrapper must not stay the forward parent of the node it was
  // to wrap: that link would point at a removed or unrelated event.
  if (from_ != NONE && from_ < ev.events_.size() && ev.events_[from_].tag == Event::Tag::Start &&
      ev.events_[from_].preceded) {
    // The start's forward parent is its last row in the journal.
    for (size_t i = ev.precedes_.size(); i-- > 0;) {
      if (ev.precedes_[i].start != from_) continue;
      if (ev.precedes_[i].distance == pos_ - from_) ev.events_[from_].preceded = false;
      break;
    }
  }
  if (pos_ + 1 == ev.events_.size()) ev.events_.pop_back();
}

Marker Completed::precede(Events& ev) const {
  Marker m = ev.start();
  if (pos >= ev.events_.size() || ev.events_[pos].tag != Event::Tag::Start)
    internal_error(fmt::format("internal error: entered unreachable code: a completed node must be a start, not {}",
                               pos < ev.events_.size() ? debug(ev.events_[pos]) : std::string("out of range")));
  ev.events_[pos].preceded = true;
  ev.precedes_.push_back({pos, m.pos() - pos});
  m.from_ = pos;
  return m;
}

Checkpoint Events::checkpoint() const {
  return Checkpoint{static_cast<uint32_t>(events_.size()), open_, starts_, static_cast<uint32_t>(precedes_.size()),
                    static_cast<uint32_t>(diagnostics_.size())};
}

void Events::rollback(const Checkpoint& c) {
  if (open_ != c.open)
    internal_error(
        fmt::format("rolling back across a marker that is still open ({} open, {} at the checkpoint)", open_, c.open));
  while (precedes_.size() > c.precedes) {
    uint32_t i = precedes_.back().start;
    precedes_.pop_back();
    if (i < events_.size() && events_[i].tag == Event::Tag::Start) events_[i].preceded = false;
  }
  if (events_.size() > c.events) events_.resize(c.events);
  // A node completed since the checkpoint was opened after it (as many are
  // open as then), so its start went with the events cut off.
  starts_ = c.starts;
  if (diagnostics_.size() > c.diagnostics) diagnostics_.erase(diagnostics_.begin() + c.diagnostics, diagnostics_.end());
}

Parents::Parents(std::vector<Preceded>& journal) : rows_(journal) {
  auto by_start = [](const Preceded& a, const Preceded& b) { return a.start < b.start; };
  // Wrappers are mostly given in the order of their starts: a journal in
  // order already is spared the sort's buffer and merges.
  if (!std::is_sorted(journal.begin(), journal.end(), by_start))
    std::stable_sort(journal.begin(), journal.end(), by_start);
}

uint32_t Parents::of(uint32_t start) const {
  auto it = std::upper_bound(rows_.begin(), rows_.end(), start,
                             [](uint32_t s, const Preceded& row) { return s < row.start; });
  if (it == rows_.begin() || (it - 1)->start != start)
    internal_error("a preceded start has no forward parent in the journal");
  return (it - 1)->distance;
}

uint32_t Parents::next(uint32_t start) {
  while (at_ < rows_.size() && rows_[at_].start < start) ++at_;
  // The last of the start's rows.
  while (at_ < rows_.size() && rows_[at_].start == start) ++at_;
  if (at_ == 0 || rows_[at_ - 1].start != start)
    internal_error("a preceded start has no forward parent in the journal");
  return rows_[at_ - 1].distance;
}

void gather(std::vector<Event>& events, Parents& parents, size_t at, std::vector<SyntaxKind>& kinds) {
  kinds.clear();
  kinds.push_back(events[at].kind);
  // The walk asks for its starts in order; the parents lie ahead of it.
  uint32_t fp = events[at].preceded ? parents.next(static_cast<uint32_t>(at)) : 0;
  while (fp != 0) {
    at += fp;
    if (at >= events.size() || events[at].tag != Event::Tag::Start)
      internal_error(fmt::format("internal error: entered unreachable code: a forward parent must be a start, not {}",
                                 at < events.size() ? debug(events[at]) : std::string("out of range")));
    Event parent = events[at];
    events[at] = Event::tombstone();
    kinds.push_back(parent.kind);
    fp = parent.preceded ? parents.of(static_cast<uint32_t>(at)) : 0;
  }
}

List Events::take() && {
  if (open_ != 0) internal_error("a marker was never completed or abandoned");
  return {std::move(events_), std::move(precedes_), starts_};
}

std::vector<Event> Events::resolve() && {
  List list = std::move(*this).take();
  // Every event comes out at most once: each start stands for its own start
  // event, and the parents gathered into it are tombstoned.
  std::vector<Event> out;
  out.reserve(list.events.size());
  resolved(list, [&](const Event& e) { out.push_back(e); });
  return out;
}

}  // namespace vemra_parse::event
