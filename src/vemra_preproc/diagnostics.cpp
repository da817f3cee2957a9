/*
 * Builds one Diagnostic per preprocessor problem from its wording row. A simple problem uses
 * Worded<CODE>::at with no fillers, or ::filled with the same fillers for every part. Where the
 * message, pointing text and note take different fillers, each part is built separately and passed
 * to at. Source words go through cut, and file paths go through cut_path, before filling.
 */
#include "vemra_preproc/diagnostics.hpp"

#include "vemra_text/utf8.hpp"

namespace vemra_preproc::diagnostics {

namespace {

using namespace wording;
using vemra_text::diagnostic::Worded;
// Words from the source (macro, formal and file names, a token's text): a
// message stays a line however long the word.
using vemra_text::utf8::cut;

// Added after the wording's own note; it names both ways of giving a definition from outside the
// file.
constexpr std::string_view ON_ITS_OWN =
    "each file is preprocessed on its own, so a macro that another file of the list defines is not seen; give it "
    "with --define or +define+, or include the file that defines it";

}  // namespace

Diagnostic not_a_token(std::string_view text, Span at) {
  // Only the first byte is checked: any LEX_ERROR text opening with a double quote reports an
  // unclosed string with no filler, and anything else is quoted cut.
  if (!text.empty() && text.front() == '"') return Worded<UNCLOSED_STRING>::at(at);
  return Worded<NOT_A_TOKEN>::filled(at, cut(text));
}

Diagnostic stray_byte(unsigned char byte, bool in_string, Span at) {
  // The byte is shown as two upper-case hex digits (200 becomes 0xC8), and the second filler names
  // where it stood.
  return Worded<STRAY_BYTE>::filled(at, fmt::format("0x{:02X}", byte), in_string ? "string" : "comment");
}

Diagnostic malformed_line(std::string_view problem, Span at) {
  using W = Worded<MALFORMED_LINE>;
  // The problem text fills only the pointing part; the message and note take no fillers.
  return W::at(at, W::message(), W::pointing(problem), W::note());
}

Diagnostic pragma_without_name(Span at) { return Worded<PRAGMA_WITHOUT_NAME>::at(at); }

Diagnostic redefined_directive(std::string_view name, Span at) {
  using W = Worded<REDEFINED_DIRECTIVE>;
  // The name fills both the message and the note, and the pointing text takes nothing.
  return W::at(at, W::message(cut(name)), W::pointing(), W::note(cut(name)));
}

Diagnostic stray_conditional(std::string_view directive, Span at) {
  return Worded<STRAY_CONDITIONAL>::filled(at, cut(directive));
}

Diagnostic conditional_without_name(Span at) { return Worded<CONDITIONAL_WITHOUT_NAME>::at(at); }

Diagnostic conditional_expression(Span at) { return Worded<CONDITIONAL_EXPRESSION>::at(at); }

Diagnostic unclosed_conditional(Span at) { return Worded<UNCLOSED_CONDITIONAL>::at(at); }

Diagnostic undefined_macro(std::string_view name, Span at) {
  // A filelist whose first file defines what later files use meets this in
  // every later file; the second note says why.
  return Worded<UNDEFINED_MACRO>::filled(at, cut(name)).note(ON_ITS_OWN);
}

Diagnostic recursive_macro(std::string_view name, Span at) { return Worded<RECURSIVE_MACRO>::filled(at, cut(name)); }

Diagnostic missing_argument_list(std::string_view name, Span at) {
  return Worded<MISSING_ARGUMENT_LIST>::filled(at, cut(name));
}

Diagnostic too_many_arguments(std::string_view name, uint64_t formals, uint64_t given, Span at) {
  using W = Worded<TOO_MANY_ARGUMENTS>;
  // The message takes formals before given, while the pointing text takes given first: 3 formals
  // and 5 arguments give message(name, 3, 5) and pointing(5, 3).
  return W::at(at, W::message(cut(name), formals, given), W::pointing(given, formals), W::note());
}

Diagnostic missing_argument(std::string_view name, std::string_view formal, Span at) {
  using W = Worded<MISSING_ARGUMENT>;
  // The macro name goes only into the message, while the formal fills both the message and the
  // pointing text.
  return W::at(at, W::message(cut(name), cut(formal)), W::pointing(cut(formal)), W::note());
}

Diagnostic unclosed_stringification(Span at) { return Worded<UNCLOSED_STRINGIFICATION>::at(at); }

Diagnostic paste_without_operand(Span at) { return Worded<PASTE_WITHOUT_OPERAND>::at(at); }

Diagnostic include_without_name(Span at) { return Worded<INCLUDE_WITHOUT_NAME>::at(at); }

Diagnostic include_not_found(std::string_view name, Span at) {
  return Worded<INCLUDE_NOT_FOUND>::filled(at, cut(name));
}

Diagnostic include_unreadable(std::string_view name, std::string_view path, std::string_view why, Span at) {
  using W = Worded<INCLUDE_UNREADABLE>;
  // The path, cut as a path rather than as a word, and the reason go to the pointing text; only
  // the name reaches the message.
  return W::at(at, W::message(cut(name)), W::pointing(vemra_text::utf8::cut_path(path), why), W::note());
}

Diagnostic include_refused(std::string_view name, std::string_view path, std::string_view why, Span at) {
  using W = Worded<INCLUDE_REFUSED>;
  // Unlike include_unreadable, the reason goes into the message and only the path is pointed at.
  return W::at(at, W::message(cut(name), why), W::pointing(vemra_text::utf8::cut_path(path)), W::note());
}

Diagnostic include_cycle(std::string_view name, Span at) { return Worded<INCLUDE_CYCLE>::filled(at, cut(name)); }

Diagnostic include_too_deep(std::string_view name, Span at) {
  using W = Worded<INCLUDE_TOO_DEEP>;
  // The constant fills both message and pointing, so the depth actually reached is never reported.
  return W::at(at, W::message(cut(name), INCLUDE_DEPTH_LIMIT), W::pointing(INCLUDE_DEPTH_LIMIT), W::note());
}

Diagnostic unclosed_envelope(Span at) { return Worded<UNCLOSED_ENVELOPE>::at(at); }

Diagnostic expansion_too_large(uint64_t limit_mib, Span at) {
  // One filler, the size in MiB, fills every part.
  return Worded<EXPANSION_TOO_LARGE>::filled(at, limit_mib);
}

Diagnostic expansion_too_deep(uint64_t limit, Span at) {
  using W = Worded<EXPANSION_TOO_DEEP>;
  // The limit fills the message and the pointing text; the note takes none.
  return W::at(at, W::message(limit), W::pointing(limit), W::note());
}

}  // namespace vemra_preproc::diagnostics
