#include "vemra_parse/diagnostics.hpp"

#include <fmt/format.h>

namespace vemra_parse::diagnostics {

using vemra_text::diagnostic::Code;
using vemra_text::diagnostic::Severity;

Diagnostic not_parsed(Span first, Span last) {
  Diagnostic d("not parsed, so kept as written", Code("not-parsed"), Severity::Warning, first);
  d.pointing("from here");
  if (last != first) d.label(last, "to here");
  return std::move(d).note(
      "the grammar does not cover this yet, it is malformed, or an `ifdef splits it");
}

Diagnostic nested_too_deep(Span at, uint32_t limit) {
  return Diagnostic(fmt::format("nested more than {} deep", limit), Code("nested-too-deep"),
                    Severity::Warning, at)
      .pointing("left as written from here")
      .note("a limit on nesting keeps a tree shallow enough to walk recursively");
}

Diagnostic unclosed_at_end(std::string_view opener, std::string_view closer, Span opener_span) {
  return Diagnostic(fmt::format("the file ends with `{}` still open", opener),
                    Code("unclosed-at-end-of-file"), Severity::Error, opener_span)
      .pointing(fmt::format("expected `{}`", closer))
      .note("the run of tokens it opened reaches the end of the text");
}

Diagnostic misplaced_resetall(Span at) {
  return Diagnostic("`resetall is only allowed between design elements", Code("misplaced-resetall"),
                    Severity::Error, at)
      .pointing("inside one")
      .note("it is kept as written");
}

Diagnostic base_without_digits(Span at) {
  return Diagnostic("a number's base takes its digits", Code("base-without-digits"), Severity::Error,
                    at)
      .pointing("no digits after it")
      .note("a sign goes before the whole number, as in `-8'd6`");
}

}  // namespace vemra_parse::diagnostics
