#include "vemra_diag/resolve.hpp"

#include <algorithm>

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
  for (const auto& label : diagnostic.labels) r.labels.emplace_back(origins.reported_at(label.span), label.message);
  r.raw = plain(origins, diagnostic.span);
  r.moved = r.raw != r.reported;
  return r;
}

std::vector<Placed> place_all(const Origins& origins, const std::vector<Diagnostic>& diagnostics) {
  std::vector<Placed> all;
  all.reserve(diagnostics.size());
  for (const Diagnostic& d : diagnostics) all.push_back(Placed{&d, origins.reported_at(d.span)});
  // The end offset is deliberately not part of the key: equal keys keep the
  // order in which the stages produced them.
  std::stable_sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) {
    if (a.reported.source != b.reported.source)
      return vemra_text::span::raw(a.reported.source) < vemra_text::span::raw(b.reported.source);
    return a.reported.start < b.reported.start;
  });
  std::vector<Placed> kept;
  kept.reserve(all.size());
  for (const Placed& r : all) {
    if (!kept.empty()) {
      const Placed& prev = kept.back();
      if (prev.reported == r.reported && prev.diagnostic->code == r.diagnostic->code &&
          prev.diagnostic->message == r.diagnostic->message)
        continue;
    }
    kept.push_back(r);
  }
  return kept;
}

}  // namespace vemra_diag::resolve
