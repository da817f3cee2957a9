/*
 * Builds each parser diagnostic from its row of the wording table, passing the given values into
 * that row's message, pointing text or note.
 */
#include "vemra_parse/diagnostics.hpp"

namespace vemra_parse::diagnostics {

namespace {

using namespace wording;
using vemra_text::diagnostic::Worded;

}  // namespace

Diagnostic not_parsed(Span first, Span last) {
  Diagnostic d = Worded<NOT_PARSED>::at(first);
  // A one-token stretch has equal spans and gets no second label; a longer one also marks its last
  // token.
  if (last != first) d.label(last, "to here");
  return d;
}

Diagnostic nested_too_deep(Span at, uint32_t limit) {
  using W = Worded<NESTED_TOO_DEEP>;
  return W::at(at, W::message(limit), W::pointing(), W::note());
}

Diagnostic unclosed_at_end(std::string_view opener, std::string_view closer, Span opener_span) {
  using W = Worded<UNCLOSED_AT_END>;
  // The opener names the message and the closer the pointing text, both placed at the opener.
  return W::at(opener_span, W::message(opener), W::pointing(closer), W::note());
}

Diagnostic misplaced_resetall(Span at) { return Worded<MISPLACED_RESETALL>::at(at); }

Diagnostic base_without_digits(Span at) { return Worded<BASE_WITHOUT_DIGITS>::at(at); }

}  // namespace vemra_parse::diagnostics
