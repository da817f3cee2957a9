/*
 * Builds the view of a text as written. scan_seeded walks the tokens once: each backtick name
 * becomes a directive or a usage, and the walk then jumps past the tokens that item takes. A
 * directive is applied to the table as soon as it is met, so later usages are read against it.
 * unread runs such a scan against an empty table to find protected envelopes, and returns a copy
 * of the tokens with their contents hidden. written_findings scans that copy, when there is one,
 * and checks its directives in text order, keeping a stack of open conditionals.
 */
#include "vemra_preproc/scan.hpp"

#include <algorithm>
#include <string>

#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_preproc {

using vemra_syntax::SyntaxKind;

Scan scan_seeded(const tokens::Input& input, macros::MacroTable seed) {
  Scan out{{}, std::move(seed)};
  const uint32_t count = input.count();
  std::span<const tokens::Token> toks = input.tokens();
  // Every item starts at a backtick name: counting them first sizes the list
  // once instead of regrowing (and recopying) it as it fills.
  size_t names = 0;
  for (const tokens::Token& t : toks) names += t.kind == SyntaxKind::TICK_IDENT;
  out.items.reserve(names);
  // Shared by every usage parse of this one text, so lists that never close are resolved from a
  // single pass rather than one walk per usage.
  macros::ListEnds ends;
  for (uint32_t i = 0; i < count;) {
    if (toks[i].kind != SyntaxKind::TICK_IDENT) {
      ++i;
      continue;
    }
    uint32_t end;
    if (auto kind = directive::lookup(input.text(i))) {
      directive::Directive d = directive::parse(*kind, input, i);
      // Applied before the next item is read, so a usage after a define is parsed against that
      // definition, for example with no argument list sought for an object-like name.
      out.macros.apply(input, d);
      end = d.range.end;
      out.items.emplace_back(std::move(d));
    } else {
      macros::Usage u = macros::parse(input, i, count, out.macros, &ends);
      end = u.range.end;
      out.items.emplace_back(std::move(u));
    }
    // Stepping at least one token keeps the walk moving. Otherwise it resumes after the item, so
    // tokens inside a define's body or a usage's arguments start no item of their own.
    i = std::max(i + 1, end);
  }
  return out;
}

std::optional<Unread> unread(const tokens::Input& in) {
  // Without the word in its text a file opens no envelope: nothing to scan.
  if (in.text().find(vemra_syntax::facts::BEGIN_PROTECTED) == std::string_view::npos) return std::nullopt;
  std::optional<Unread> out;
  const Scan scan = scan_seeded(in, {});
  uint32_t done = 0;  // the end of the last envelope
  for (const directive::Directive& d : scan.directives()) {
    const uint32_t first = d.range.first;
    if (d.kind != directive::DirectiveType::Pragma || first < done ||
        !expand::protects(in, first, vemra_syntax::facts::BEGIN_PROTECTED))
      continue;
    const expand::Envelope e = expand::envelope(in, first, in.count());
    if (!out) out = Unread{tokens::TokenList(in.tokens().begin(), in.tokens().end()), {}};
    for (uint32_t t = first; t < e.end; ++t)
      if (!vemra_syntax::kind::is_trivia(out->tokens[t].kind)) out->tokens[t].kind = SyntaxKind::DIRECTIVE_TRIVIA;
    // An unclosed envelope still hides its tokens up to e.end; its opening index is kept for the
    // unclosed-envelope finding.
    if (!e.closed) out->unclosed.push_back(first);
    done = e.end;
  }
  return out;
}

std::optional<vemra_text::diagnostic::Diagnostic> stray_byte(const tokens::Input& input, uint32_t first_stray) {
  const std::string_view text = input.text();
  // A position at or past the end of the text stands for no stray byte.
  if (first_stray >= text.size()) return std::nullopt;
  const std::span<const tokens::Token> list = input.tokens();
  // Finds the first token whose end lies past the byte, which is the one containing it. With
  // tokens [0,4) and [4,9), byte 5 gives the second.
  const auto holder = std::upper_bound(list.begin(), list.end(), first_stray,
                                       [](uint32_t at, const tokens::Token& t) { return at < t.end; });
  // Elsewhere the text is refused as it is read; one made in hand (a test's)
  // shows what the lexer made of it.
  if (holder == list.end() || !vemra_syntax::lexer::holds_any_bytes(holder->kind)) return std::nullopt;
  // The byte's value and whether it sits in a string pick the warning's wording; the span covers
  // that one byte.
  const bool in_string = holder->kind == SyntaxKind::STRING_LITERAL;
  return diagnostics::stray_byte(static_cast<unsigned char>(text[first_stray]), in_string,
                                 vemra_text::span::Span{input.id(), first_stray, first_stray + 1});
}

std::vector<vemra_text::diagnostic::Diagnostic> written_findings(const tokens::Input& text) {
  namespace diag = diagnostics;
  using directive::DirectiveType;
  std::vector<vemra_text::diagnostic::Diagnostic> found;
  if (auto stray = stray_byte(text, static_cast<uint32_t>(vemra_text::utf8::first_stray(text.text()))))
    found.push_back(std::move(*stray));
  // What an envelope holds is not looked at.
  const std::optional<Unread> envelopes = unread(text);
  // The text's own bytes and id are kept but paired with the hidden tokens. Only kinds differ, so
  // byte positions still match the original text while later checks skip envelope contents.
  const tokens::Input in = envelopes ? tokens::Input(text.text(), envelopes->tokens, text.id()) : text;
  auto at = [&](tokens::TokenSpan range) { return range.bytes(in.tokens()); };
  if (envelopes)
    for (uint32_t t : envelopes->unclosed) found.push_back(diag::unclosed_envelope(at(in.span(t, t + 1))));
  for (uint32_t t = 0; t < in.count(); ++t)
    if (in.kind(t) == SyntaxKind::LEX_ERROR) found.push_back(diag::not_a_token(in.text(t), at(in.span(t, t + 1))));

  // The directives opening the regions not yet closed, innermost last.
  std::vector<const directive::Directive*> open;
  // This scan reads the hidden tokens, so no directive inside an envelope is checked. Conditionals
  // are not evaluated, so the directives of every branch are checked.
  const Scan scan = scan_seeded(in, {});
  for (const directive::Directive& d : scan.directives()) {
    // Skips filler after the keyword token. A "(" there means an expression was written, for
    // example `ifdef (A); otherwise nothing stood where the name goes.
    const auto unnamed = [&] {
      // What stands where the name goes: nothing, or an expression.
      uint32_t t = d.range.first + 1;
      while (t < d.range.end && tokens::is_filler(in.kind(t))) ++t;
      return t < d.range.end && in.kind(t) == SyntaxKind::L_PAREN ? diag::conditional_expression(at(d.range))
                                                                  : diag::conditional_without_name(at(d.range));
    };
    switch (d.kind) {
      case DirectiveType::Ifdef:
      case DirectiveType::Ifndef:
        // Pushed even without a name, so a later `endif still finds it and no extra unclosed
        // finding is raised.
        open.push_back(&d);
        if (d.missing()) found.push_back(unnamed());
        break;
      case DirectiveType::Elsif:
      case DirectiveType::Else:
      case DirectiveType::Endif:
        // With no open region, the directive closes nothing; it is reported and the stack is left
        // as it is.
        if (open.empty()) {
          found.push_back(diag::stray_conditional(in.text(d.range.first), at(d.range)));
          break;
        }
        // Only endif pops; elsif and else continue the innermost region.
        if (d.kind == DirectiveType::Endif) open.pop_back();
        if (d.kind == DirectiveType::Elsif && d.missing()) found.push_back(unnamed());
        break;
      case DirectiveType::Define:
        if (const auto* def = std::get_if<directive::Define>(&d.operands)) {
          // The defined name gets a backtick and is looked up as a directive, so a define of a
          // name such as ifdef is reported.
          const std::string ticked = "`" + std::string(in.text(def->name.index));
          if (directive::lookup(ticked))
            found.push_back(
                diag::redefined_directive(in.text(def->name.index), at(in.span(def->name.index, def->name.index + 1))));
        }
        break;
      case DirectiveType::Include: {
        const auto* name = std::get_if<directive::IncludeName>(&d.operands);
        const auto* literal = name ? std::get_if<directive::Literal>(name) : nullptr;
        const auto* angled = name ? std::get_if<directive::Angled>(name) : nullptr;
        // A quoted name of two bytes or fewer holds no text between its quotes, as in ""; an
        // angled name with no tokens is <>.
        if (!name || (literal && in.text(literal->token.index).size() <= 2) || (angled && angled->tokens.empty()))
          found.push_back(diag::include_without_name(at(d.range)));
        break;
      }
      case DirectiveType::Line:
        if (const auto* text = std::get_if<directive::Text>(&d.operands))
          if (auto problem = directive::line_problem(in, text->text))
            found.push_back(diag::malformed_line(*problem, at(d.range)));
        break;
      case DirectiveType::Pragma:
        if (const auto* text = std::get_if<directive::Text>(&d.operands); text && text->text.empty())
          found.push_back(diag::pragma_without_name(at(d.range)));
        break;
      default: break;
    }
  }
  // Whatever remains on the stack was never closed, and it is reported outermost first.
  for (const directive::Directive* d : open) found.push_back(diag::unclosed_conditional(at(d->range)));
  return found;
}

}  // namespace vemra_preproc
