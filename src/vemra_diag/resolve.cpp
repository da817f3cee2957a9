/*
 * Maps diagnostics to where they are shown. place_all gives every diagnostic only its reported
 * span, which is enough to sort. resolve is then called once per drawn report to build its macro
 * chain, include sites, labels and raw span. Both return pointers into the caller's diagnostics,
 * which must outlive the results.
 */
#include "vemra_diag/resolve.hpp"

#include "vemra_text/utf8.hpp"

namespace vemra_diag::resolve {

namespace {

// The same bytes in the plain view of the text behind `s`.
Span plain(const Origins& origins, Span s) { return Span{origins.buffer(s.source).id, s.start, s.end}; }

}  // namespace

Resolved resolve(const Origins& origins, const Diagnostic& diagnostic) {
  Resolved r;
  r.diagnostic = &diagnostic;
  r.reported = origins.reported_at(diagnostic.span);
  for (const auto& e : origins.trace(diagnostic.span))
    r.chain.push_back(Through{vemra_text::utf8::cut(origins.slice(e.name), NAME_SHOWN), plain(origins, e.at)});
  r.includes = origins.include_trace(r.reported.source);
  r.labels.reserve(diagnostic.labels.size());
  // Messages are string_views into the diagnostic's labels, not copies.
  for (const auto& label : diagnostic.labels) r.labels.emplace_back(origins.reported_at(label.span), label.message);
  r.raw = plain(origins, diagnostic.span);
  // Compared in plain view, so a mark differing only by view is not counted as moved.
  r.moved = r.raw != r.reported;
  return r;
}

std::vector<Placed> place_all(const Origins& origins, const std::vector<Diagnostic>& diagnostics) {
  std::vector<Placed> all;
  all.reserve(diagnostics.size());
  // Pointers into `diagnostics` stay valid only while that vector is not changed.
  for (const Diagnostic& d : diagnostics) all.push_back(Placed{&d, origins.reported_at(d.span)});
  // What several stages found keeps their order at one place.
  vemra_text::diagnostic::sort(
      all, [](const Placed& p) -> const Diagnostic& { return *p.diagnostic; },
      [](const Placed& p) { return p.reported; }, vemra_text::diagnostic::Ties::Made,
      vemra_text::diagnostic::Repeats::Drop);
  return all;
}

}  // namespace vemra_diag::resolve
