/*
 * Builds the grammar's fallback VERBATIM nodes by taking raw tokens until the construct in
 * progress ends. `verbatim` keeps a stack of open brackets and keyword openers: a token is pushed
 * if it opens a pair, popped when `closers` lists it for the top, and ends the run when it closes
 * nothing open. `too_deep` and `too_deep_operand` are the nesting guards: once `MAX_OPEN` markers
 * are open they report the depth and take the construct, or the operand, as one node instead of
 * nesting further.
 */
#include "vemra_parse/verbatim.hpp"

#include <vector>

#include "vemra_parse/diagnostics.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_syntax/kind.hpp"

namespace vemra_parse::verbatim {

using K = SyntaxKind;
using vemra_text::span::Span;

// Fork is the one opener with several closers, so that any of the three join forms ends it.
std::span<const SyntaxKind> closers(SyntaxKind opener) {
  static constexpr K paren[] = {K::R_PAREN}, brack[] = {K::R_BRACK}, brace[] = {K::R_BRACE}, end[] = {K::END_KW},
                     endcase[] = {K::ENDCASE_KW}, endchecker[] = {K::ENDCHECKER_KW}, endclass[] = {K::ENDCLASS_KW},
                     endclocking[] = {K::ENDCLOCKING_KW}, endconfig[] = {K::ENDCONFIG_KW},
                     endgroup[] = {K::ENDGROUP_KW}, join[] = {K::JOIN_KW, K::JOIN_ANY_KW, K::JOIN_NONE_KW},
                     endfunction[] = {K::ENDFUNCTION_KW}, endgenerate[] = {K::ENDGENERATE_KW},
                     endinterface[] = {K::ENDINTERFACE_KW}, endmodule[] = {K::ENDMODULE_KW},
                     endpackage[] = {K::ENDPACKAGE_KW}, endprimitive[] = {K::ENDPRIMITIVE_KW},
                     endprogram[] = {K::ENDPROGRAM_KW}, endproperty[] = {K::ENDPROPERTY_KW},
                     endsequence[] = {K::ENDSEQUENCE_KW}, endspecify[] = {K::ENDSPECIFY_KW},
                     endtable[] = {K::ENDTABLE_KW}, endtask[] = {K::ENDTASK_KW};
  switch (opener) {
    case K::L_PAREN: return paren;
    case K::L_BRACK: return brack;
    case K::L_BRACE:
    case K::APOSTROPHE_L_BRACE: return brace;
    case K::BEGIN_KW: return end;
    case K::CASE_KW:
    case K::CASEX_KW:
    case K::CASEZ_KW: return endcase;
    case K::CHECKER_KW: return endchecker;
    case K::CLASS_KW: return endclass;
    case K::CLOCKING_KW: return endclocking;
    case K::CONFIG_KW: return endconfig;
    case K::COVERGROUP_KW: return endgroup;
    case K::FORK_KW: return join;
    case K::FUNCTION_KW: return endfunction;
    case K::GENERATE_KW: return endgenerate;
    case K::INTERFACE_KW: return endinterface;
    case K::MODULE_KW:
    case K::MACROMODULE_KW: return endmodule;
    case K::PACKAGE_KW: return endpackage;
    case K::PRIMITIVE_KW: return endprimitive;
    case K::PROGRAM_KW: return endprogram;
    case K::PROPERTY_KW: return endproperty;
    case K::RANDSEQUENCE_KW:
    case K::SEQUENCE_KW: return endsequence;
    case K::SPECIFY_KW: return endspecify;
    case K::TABLE_KW: return endtable;
    case K::TASK_KW: return endtask;
    default: return {};
  }
}

namespace {

// Treats every kind whose raw value lies between END_KW and ENDTASK_KW as a closer, and adds the
// three join forms.
bool is_keyword_closer(K k) {
  return (vemra_syntax::kind::raw(k) >= vemra_syntax::kind::raw(K::END_KW) &&
          vemra_syntax::kind::raw(k) <= vemra_syntax::kind::raw(K::ENDTASK_KW)) ||
         k == K::JOIN_KW || k == K::JOIN_ANY_KW || k == K::JOIN_NONE_KW;
}

bool is_closer(K k) { return k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE || is_keyword_closer(k); }

// These always open a pair; class, function, task, module, interface, property and sequence are
// decided in `verbatim`, since they can appear without a matching end keyword.
bool is_unconditional_opener(K k) {
  switch (k) {
    case K::L_PAREN:
    case K::L_BRACK:
    case K::L_BRACE:
    case K::APOSTROPHE_L_BRACE:
    case K::BEGIN_KW:
    case K::CASE_KW:
    case K::CASEX_KW:
    case K::CASEZ_KW:
    case K::CHECKER_KW:
    case K::CLOCKING_KW:
    case K::CONFIG_KW:
    case K::COVERGROUP_KW:
    case K::FORK_KW:
    case K::GENERATE_KW:
    case K::PACKAGE_KW:
    case K::PRIMITIVE_KW:
    case K::PROGRAM_KW:
    case K::RANDSEQUENCE_KW:
    case K::SPECIFY_KW:
    case K::TABLE_KW: return true;
    default: return false;
  }
}

// Gives the spelling used in diagnostics; an apostrophe brace is shown as "{", which is also what
// its closer ends.
std::string_view text_of(K k) {
  switch (k) {
    case K::L_PAREN: return "(";
    case K::L_BRACK: return "[";
    case K::L_BRACE:
    case K::APOSTROPHE_L_BRACE: return "{";
    default: return vemra_syntax::kind::text(k);
  }
}

// The span is optional because the source may give no span for the opener's position; such an
// opener is not reported at end of file.
struct Open {
  K kind;
  std::optional<Span> span;
};

}  // namespace

// A worked run: `begin a; end : blk` pushes begin, takes `a` and the semicolon (still nested, so
// it only resets the modifier), pops at end, stops because a keyword closer emptied the stack, and
// then takes `: blk` as its label.
Completed verbatim(Parser& p, bool stop_at_comma, Bound bound) {
  Marker m = p.start();
  std::vector<Open> stack;
  uint32_t steps = 0;
  bool modifier = false;
  K previous = K::EOF_;
  bool label = false;  // a keyword closer emptied the stack, or a stray closer was taken

  while (!p.at_end()) {
    K k = p.current();
    if (k == K::EOF_ || (bound && p.pos() >= *bound)) break;
    // A comma splits only at top level, and only after something was taken, so a list element is
    // never an empty node.
    if (stop_at_comma && stack.empty() && steps > 0 && k == K::COMMA) break;

    // Directives are taken only while the preprocessor's nodes still fit under the open-marker
    // limit.
    if (k == K::TICK_IDENT && p.open() < MAX_OPEN) {
      if (preprocessor::any(p)) {
        ++steps;
        previous = K::TICK_IDENT;
        continue;
      }
    }
    if (is_closer(k)) {
      auto top_closers = stack.empty() ? std::span<const K>{} : closers(stack.back().kind);
      bool matches = false;
      for (K c : top_closers) matches |= c == k;
      if (!matches) {
        // A stray closer at the very start is taken so that the node is not empty and the parse
        // moves past it; any later one is left for the caller's construct.
        if (steps == 0) {
          p.bump();
          label = true;
        }
        break;
      }
      stack.pop_back();
      p.bump();
      // Bracket closers and closers still inside an outer pair go on; only a keyword closer that
      // empties the stack ends the construct and may carry a label.
      if (k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE || !stack.empty()) {
        ++steps;
        previous = k;
        continue;
      }
      label = true;
      break;
    }
    bool push = false;
    if (is_unconditional_opener(k)) {
      push = true;
    } else if (k == K::CLASS_KW || k == K::FUNCTION_KW || k == K::TASK_KW || k == K::MODULE_KW ||
               k == K::MACROMODULE_KW) {
      // After extern, import, pure or typedef, these keywords declare a prototype with no end
      // keyword, so they open nothing.
      push = !modifier;
    } else if (k == K::INTERFACE_KW) {
      if (!modifier) {
        if (previous == K::VIRTUAL_KW || p.nth(1) == K::CLASS_KW) modifier = false;
        else push = true;
      }
    } else if (k == K::PROPERTY_KW || k == K::SEQUENCE_KW) {
      // Only a named property or sequence declaration opens a body; otherwise the keyword is part
      // of an expression or statement.
      push = p.nth(1) == K::IDENT;
    } else if (k == K::EXTERN_KW || k == K::IMPORT_KW || k == K::PURE_KW || k == K::TYPEDEF_KW) {
      modifier = true;
    }
    if (push) stack.push_back(Open{k, p.source.current_span()});
    p.bump();
    if (k == K::SEMICOLON) {
      // A top-level semicolon is taken as part of the node and ends it; a nested one only ends a
      // prototype's modifier.
      if (stack.empty()) break;
      modifier = false;
    }
    ++steps;
    previous = k;
  }

  if (label && p.nth(0) == K::COLON &&
      (p.nth(1) == K::IDENT || p.nth(1) == K::ESCAPED_IDENT || p.nth(1) == K::NEW_KW) &&
      (!bound || p.pos() + 1 < *bound)) {
    p.bump();
    p.bump();
  }
  // Only the innermost unclosed opener is reported, with its first closer; for fork that is join.
  if (p.source.at_true_end() && !stack.empty() && stack.back().span) {
    K opener = stack.back().kind;
    p.report(diagnostics::unclosed_at_end(text_of(opener), text_of(closers(opener)[0]), *stack.back().span));
  }
  return p.complete(std::move(m), K::VERBATIM);
}

void report_too_deep(Parser& p) {
  std::optional<Span> at = p.source.current_span();
  if (at) p.report(diagnostics::nested_too_deep(*at, MAX_OPEN));
}

// False means the caller parses normally; true means the construct has already been taken as
// VERBATIM.
bool too_deep(Parser& p, Bound bound) {
  if (p.open() < MAX_OPEN || p.at_end() || p.at(K::EOF_)) return false;
  report_too_deep(p);
  verbatim(p, false, bound);
  return true;
}

// Returning none at a closer, separator or EOF leaves that token to the list around the operand.
std::optional<Completed> too_deep_operand(Parser& p) {
  K k = p.current();
  if (p.at_end() || k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE || k == K::SEMICOLON || k == K::COMMA ||
      k == K::EOF_ || is_keyword_closer(k))
    return std::nullopt;
  report_too_deep(p);
  Marker m = p.start();
  // Only brackets are counted, not keywords: the operand ends at the first unmatched closer, or at
  // a top-level semicolon or comma.
  int depth = 0;
  while (!p.at_end()) {
    k = p.current();
    if (k == K::EOF_) break;
    if (k == K::L_PAREN || k == K::L_BRACK || k == K::L_BRACE || k == K::APOSTROPHE_L_BRACE) {
      ++depth;
    } else if (k == K::R_PAREN || k == K::R_BRACK || k == K::R_BRACE) {
      if (depth == 0) break;
      --depth;
    } else if ((k == K::SEMICOLON || k == K::COMMA) && depth == 0) {
      break;
    }
    p.bump();
  }
  return p.complete(std::move(m), K::VERBATIM);
}

}  // namespace vemra_parse::verbatim
