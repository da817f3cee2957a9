// Statements: the dispatch on a statement's first tokens, the simple
// statements, expression statements and assignments, blocks, `if` and
// `case`. Loops and timing controls live in stmt_loop.cpp, random sequences
// in stmt_randsequence.cpp.
#include "vemra_parse/diagnostics.hpp"
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/preprocessor.hpp"
#include "vemra_parse/verbatim.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_parse::stmt {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

// A statement form that failed: nothing of the attempt survives.
std::optional<Completed> fail(Parser& p, Marker m, const Snapshot& s) {
  p.fail(std::move(m), s);
  return std::nullopt;
}

// Completes `m` as `kind` when a `;` follows, else fails.
std::optional<Completed> semicolon_then(Parser& p, Marker m, const Snapshot& s, K kind) {
  if (!p.eat(K::SEMICOLON)) return fail(p, std::move(m), s);
  return p.complete(std::move(m), kind);
}

// Functions of other modules report success as a bool; the node they
// completed sits at the marker's own index.
std::optional<Completed> completed_at(bool ok, uint32_t at) {
  if (!ok) return std::nullopt;
  return Completed{at};
}

}  // namespace

void unclosed_at_end(Parser& p, const Unclosed& open, std::string_view opener, std::string_view closer) {
  if (!p.source.at_true_end() || !open.span) return;
  // Only the innermost construct cut off by the end of the file reports.
  const auto& reported = p.events.diagnostics();
  for (size_t i = open.diagnostics; i < reported.size(); ++i)
    if (reported[i].code.text() == "unclosed-at-end-of-file") return;
  p.report(diagnostics::unclosed_at_end(opener, closer, *open.span));
}

Unclosed opening(const Parser& p) {
  return {p.source.current_span(), static_cast<uint32_t>(p.events.diagnostics().size())};
}

namespace {

std::optional<Completed> immediate_assertion(Parser& p, Marker m, Bound bound) {
  bool cover = p.at(K::COVER_KW);
  p.bump();
  if (p.at(K::FINAL_KW)) {
    p.bump();
  } else if (p.at(K::HASH)) {
    p.bump();
    p.bump();
  }
  condition(p);
  // The action statements are statements even among items.
  ParseContext saved = p.context;
  p.context.tag = Tag::Statement;
  if (cover) {
    any(p, bound);
  } else {
    if (!p.at(K::ELSE_KW)) any(p, bound);
    if (p.eat(K::ELSE_KW)) any(p, bound);
  }
  p.context = saved;
  return p.complete(std::move(m), K::IMMEDIATE_ASSERTION);
}

std::optional<Completed> wait_stmt(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  if (p.eat(K::FORK_KW)) {
    if (!decl::semicolon(p)) return fail(p, std::move(m), s);
    return p.complete(std::move(m), K::WAIT_STMT);
  }
  if (!p.at(K::L_PAREN)) return fail(p, std::move(m), s);
  condition(p);
  if (!p.eat(K::SEMICOLON)) any(p, bound);
  return p.complete(std::move(m), K::WAIT_STMT);
}

// wait_order (a, b) waits for events in order; its action statements are
// those of an assertion.
std::optional<Completed> wait_order(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  p.bump();
  if (!p.at(K::L_PAREN)) return fail(p, std::move(m), s);
  expr::names(p);
  if (!p.eat(K::SEMICOLON)) {
    if (!p.at(K::ELSE_KW)) any(p, bound);
    if (p.eat(K::ELSE_KW)) any(p, bound);
  }
  return p.complete(std::move(m), K::WAIT_STMT);
}

// Stage 1: the forms chosen by their first keyword. `handled` is false when
// the first token chooses none of them.
std::optional<Completed> keyword_form(Parser& p, Marker& m, const Snapshot& s, Bound bound, bool& handled) {
  handled = true;
  switch (p.current()) {
    case K::BEGIN_KW:
    case K::FORK_KW: return block(p, std::move(m), bound);
    case K::IF_KW: return if_stmt(p, std::move(m), bound);
    case K::CASE_KW:
    case K::CASEX_KW:
    case K::CASEZ_KW:
    case K::RANDCASE_KW: return case_stmt(p, std::move(m), bound, s);
    case K::PRIORITY_KW:
    case K::UNIQUE_KW:
    case K::UNIQUE0_KW:
      p.bump();
      switch (p.current()) {
        case K::CASE_KW:
        case K::CASEX_KW:
        case K::CASEZ_KW: return case_stmt(p, std::move(m), bound, s);
        case K::IF_KW: return if_stmt(p, std::move(m), bound);
        default: return fail(p, std::move(m), s);
      }
    case K::FOR_KW: return for_stmt(p, std::move(m), bound);
    case K::WHILE_KW: return while_stmt(p, std::move(m), bound);
    case K::REPEAT_KW: return repeat_stmt(p, std::move(m), bound);
    case K::FOREVER_KW: return forever_stmt(p, std::move(m), bound);
    case K::DO_KW: return do_while(p, std::move(m), s, bound);
    case K::FOREACH_KW: return foreach_stmt(p, std::move(m), bound);
    case K::RANDSEQUENCE_KW: return randsequence(p, std::move(m), s, bound);
    case K::ASSERT_KW:
    case K::ASSUME_KW:
    case K::COVER_KW:
      if (is_immediate(p, 0)) return immediate_assertion(p, std::move(m), bound);
      break;
    case K::ASSIGN_KW:
    case K::DEASSIGN_KW:
    case K::FORCE_KW:
    case K::RELEASE_KW:
      p.bump();
      if (!assignment(p)) return fail(p, std::move(m), s);
      return semicolon_then(p, std::move(m), s, K::PROCEDURAL_ASSIGN);
    case K::BREAK_KW: p.bump(); return semicolon_then(p, std::move(m), s, K::BREAK_STMT);
    case K::CONTINUE_KW: p.bump(); return semicolon_then(p, std::move(m), s, K::CONTINUE_STMT);
    case K::RETURN_KW:
      p.bump();
      expr::binary(p, 0);
      return semicolon_then(p, std::move(m), s, K::RETURN_STMT);
    case K::DISABLE_KW:
      p.bump();
      if (!p.eat(K::FORK_KW)) expr::binary(p, 0);
      return semicolon_then(p, std::move(m), s, K::DISABLE_STMT);
    case K::WAIT_KW: return wait_stmt(p, std::move(m), s, bound);
    case K::WAIT_ORDER_KW: return wait_order(p, std::move(m), s, bound);
    case K::IMPORT_KW: {
      // A package import among a block's or subroutine's declarations.
      if (!item::at_package_import(p)) break;
      uint32_t at = m.pos();
      return completed_at(item::import_decl(p, std::move(m), s), at);
    }
    case K::INPUT_KW:
    case K::OUTPUT_KW:
    case K::INOUT_KW:
    case K::REF_KW: {
      uint32_t at = m.pos();
      return completed_at(item::port_decl(p, std::move(m), s), at);
    }
    default: break;
  }
  handled = false;
  return std::nullopt;
}

}  // namespace

void statement(Parser& p, Bound bound) {
  if (verbatim::too_deep(p, bound)) return;
  if (p.at(K::TICK_IDENT) && !preprocessor::continued(p) && preprocessor::any(p)) return;
  Snapshot s = p.snapshot();
  Marker m = p.start();
  expr::attributes(p);
  if (statement_at(p, std::move(m), s, bound)) return;
  verbatim::verbatim(p, false, bound);
}

std::optional<Completed> statement_at(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  bool handled = false;
  std::optional<Completed> done = keyword_form(p, m, s, bound, handled);
  if (handled) return done;

  // Stage 2: concurrent assertions.
  if (property::is_concurrent(p, 0)) {
    uint32_t at = m.pos();
    return completed_at(property::assertion(p, std::move(m), s, bound), at);
  }

  // Stage 3: labels, timing statements and event triggers.
  switch (p.current()) {
    case K::IDENT:
    case K::ESCAPED_IDENT:
      if (p.nth(1) != K::COLON) break;
      p.bump();
      p.bump();
      any(p, bound);
      return p.complete(std::move(m), K::LABELED_STMT);
    case K::AT:
    case K::HASH:
    case K::HASH_HASH:
      timing_control(p);
      if (!p.eat(K::SEMICOLON)) any(p, bound);
      return p.complete(std::move(m), K::TIMING_STMT);
    case K::MINUS_GT:
    case K::MINUS_GT_GT:
      p.bump();
      delay_or_event_control(p);
      expr::binary(p, 0);
      return terminated(p, std::move(m), s);
    default: break;
  }

  // Stage 4: a declaration, else an expression statement. A declaration that
  // lacks its `;` is thrown away and its tokens parsed again.
  uint32_t at = m.pos();
  if (decl::declaration_at(p, std::move(m))) return Completed{at};
  p.rollback(s);
  Marker again = p.start();
  expr::attributes(p);
  return expr_stmt(p, std::move(again), s);
}

std::optional<Completed> expr_stmt(Parser& p, Marker m, const Snapshot& s) {
  if (p.eat(K::SEMICOLON)) return p.complete(std::move(m), K::EXPR_STMT);
  if (assignment(p) && p.eat(K::SEMICOLON)) return p.complete(std::move(m), K::EXPR_STMT);
  return fail(p, std::move(m), s);
}

std::optional<Completed> assignment(Parser& p) {
  std::optional<Completed> lhs = expr::unary(p);
  if (!lhs) return std::nullopt;
  if (!vemra_syntax::facts::is_statement_assignment_operator(p.current())) return lhs;
  Marker m = p.precede(*lhs);
  p.bump();
  delay_or_event_control(p);
  expr::binary(p, 0);
  return p.complete(std::move(m), K::ASSIGNMENT);
}

std::optional<Completed> terminated(Parser& p, Marker m, const Snapshot& s) {
  return semicolon_then(p, std::move(m), s, K::EVENT_TRIGGER);
}

void label(Parser& p) {
  K after = p.nth(1);
  if (p.at(K::COLON) && (after == K::IDENT || after == K::ESCAPED_IDENT || after == K::NEW_KW)) {
    p.bump();
    p.bump();
  }
}

Completed block(Parser& p, Marker m, Bound bound) {
  bool fork = p.at(K::FORK_KW);
  auto is_closer = [fork](K k) {
    return fork ? (k == K::JOIN_KW || k == K::JOIN_ANY_KW || k == K::JOIN_NONE_KW) : k == K::END_KW;
  };
  Unclosed open = opening(p);
  p.bump();
  label(p);
  while (!p.stopped(bound) && !is_closer(p.current())) {
    uint32_t before = p.pos();
    any(p, bound);
    if (p.pos() == before) break;
  }
  if (is_closer(p.current())) {
    p.bump();
    label(p);
  } else {
    // A file cut off inside a block is not a complete parse.
    unclosed_at_end(p, open, fork ? "fork" : "begin", fork ? "join" : "end");
  }
  return p.complete(std::move(m), K::BLOCK);
}

Completed if_stmt(Parser& p, Marker m, Bound bound) {
  // An `else if` is an IF_STMT nested as the else-body. A chain of them is
  // parsed here as a loop, with the outer arms' markers held open, so a
  // decoder of hundreds of arms neither recurses nor counts as nesting.
  std::vector<Marker> outer;
  for (;;) {
    p.bump();
    condition(p);
    any(p, bound);
    if (!p.eat(K::ELSE_KW)) break;
    if (!p.at(K::IF_KW)) {
      any(p, bound);
      break;
    }
    outer.push_back(std::move(m));
    m = p.start();
    ++p.chained;
  }
  Completed done = p.complete(std::move(m), K::IF_STMT);
  while (!outer.empty()) {
    done = p.complete(std::move(outer.back()), K::IF_STMT);
    outer.pop_back();
    --p.chained;
  }
  return done;
}

std::optional<Completed> case_stmt(Parser& p, Marker m, Bound bound, const Snapshot& s) {
  if (!p.at(K::EOF_)) {
    bool randcase = p.at(K::RANDCASE_KW);
    p.bump();
    if (!randcase) condition(p);
  }
  bool matches = p.at(K::MATCHES_KW);
  if (matches || p.at(K::INSIDE_KW)) p.bump();
  ParseContext saved = p.context;
  p.context = {saved.tag == Tag::Item ? Tag::GenerateCaseItems : Tag::StatementCaseItems, matches};
  while (!p.stopped(bound) && !p.at(K::ENDCASE_KW)) {
    uint32_t before = p.pos();
    case_item(p, bound);
    if (p.pos() == before) break;
  }
  p.context = saved;
  if (!p.eat(K::ENDCASE_KW)) return fail(p, std::move(m), s);
  return p.complete(std::move(m), K::CASE_STMT);
}

void case_item(Parser& p, Bound bound) {
  if (p.at(K::TICK_IDENT)) {
    // A macro usage followed by `:` or `,` is a case label; one standing
    // alone, like a directive, is a node of the item list.
    std::optional<uint32_t> len = p.source.macro_call();
    bool alone = false;
    if (len) {
      K after = p.nth(*len);
      alone = after != K::COLON && after != K::COMMA && !preprocessor::continued(p);
    }
    if ((!len || alone) && preprocessor::any(p)) return;
  }
  Marker m = p.start();
  bool in_case = p.context.tag == Tag::StatementCaseItems || p.context.tag == Tag::GenerateCaseItems;
  bool saved_pattern = p.pattern;
  p.pattern = in_case && p.context.matches;
  if (!p.eat(K::DEFAULT_KW)) {
    for (;;) {
      if (p.at(K::L_BRACK)) expr::value_range(p);
      else if (!expr::binary(p, 0)) break;
      if (!p.eat(K::COMMA)) break;
    }
  }
  p.pattern = saved_pattern;
  p.eat(K::COLON);
  ParseContext saved = p.context;
  p.context.tag = saved.tag == Tag::GenerateCaseItems ? Tag::Item : Tag::Statement;
  any(p, bound);
  p.context = saved;
  p.complete(std::move(m), K::CASE_ITEM);
}

void condition(Parser& p) {
  if (!p.at(K::L_PAREN)) return;
  Unclosed open = opening(p);
  Marker m = p.start();
  p.bump();
  expr::binary(p, 0);
  close(p, std::move(m), K::PAREN_EXPR, open);
}

Completed close(Parser& p, Marker m, SyntaxKind kind, std::optional<Unclosed> open) {
  if (!p.at(K::EOF_) && !p.at(K::R_PAREN)) {
    Marker rest = p.start();
    uint32_t depth = 0;
    while (!p.at_end() && !p.at(K::EOF_)) {
      if (p.at(K::R_PAREN)) {
        if (depth == 0) break;
        --depth;
      } else if (p.at(K::L_PAREN)) {
        ++depth;
      }
      p.bump();
    }
    p.complete(std::move(rest), K::VERBATIM);
  }
  if (!p.eat(K::R_PAREN) && open) unclosed_at_end(p, *open, "(", ")");
  return p.complete(std::move(m), kind);
}

bool is_immediate(const Parser& p, uint32_t offset) {
  K k = p.nth(offset);
  if (k != K::ASSERT_KW && k != K::ASSUME_KW && k != K::COVER_KW) return false;
  K k1 = p.nth(offset + 1);
  if (k1 == K::L_PAREN || k1 == K::FINAL_KW) return true;
  return k1 == K::HASH && p.nth(offset + 2) == K::INT_LITERAL && p.nth(offset + 3) == K::L_PAREN;
}

}  // namespace vemra_parse::stmt
