// Subroutines (functions, tasks, prototypes, DPI imports and exports) and
// constraint declarations of classes.
#include "vemra_parse/grammar.hpp"

namespace vemra_parse::item {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

namespace {

// `forkjoin` only follows `extern`, in an interface's task prototype.
bool is_qualifier(K k) {
  // `at_subroutine` and `subroutine` skip any run of these before `function` or `task`.
  switch (k) {
    case K::EXTERN_KW:
    case K::PURE_KW:
    case K::LOCAL_KW:
    case K::PROTECTED_KW:
    case K::STATIC_KW:
    case K::VIRTUAL_KW:
    case K::FORKJOIN_KW: return true;
    default: return false;
  }
}

bool is_constraint_qualifier(K k) { return k == K::EXTERN_KW || k == K::PURE_KW || k == K::STATIC_KW; }

bool is_name_token(K k) { return k == K::IDENT || k == K::ESCAPED_IDENT || k == K::NEW_KW; }

// A DPI import or export is `import` or `export` followed by a string literal.
bool at_dpi(const Parser& p) { return (p.at(K::IMPORT_KW) || p.at(K::EXPORT_KW)) && p.nth(1) == K::STRING_LITERAL; }

// `new(`, `f;`, `c::new(`: the name comes first, so no return type is written.
bool without_return_type(const Parser& p) {
  uint32_t i = 0;
  if (!is_name_token(p.nth(i))) return false;
  while (p.nth(i + 1) == K::COLON_COLON && is_name_token(p.nth(i + 2))) i += 2;
  K after = p.nth(i + 1);
  return after == K::L_PAREN || after == K::SEMICOLON;
}

}  // namespace

bool at_subroutine(const Parser& p) {
  if (at_dpi(p)) return true;
  uint32_t i = 0;
  while (is_qualifier(p.nth(i))) ++i;
  K k = p.nth(i);
  return k == K::FUNCTION_KW || k == K::TASK_KW;
}

bool subroutine(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  bool bodyless = false;
  // Skips the keyword and string, then any `pure` or `context`, then a `name =` alias; a DPI
  // declaration never has a body.
  if (at_dpi(p)) {
    p.bump();
    p.bump();
    for (;;) {
      if (p.at(K::PURE_KW) || p.at(K::CONTEXT_KW)) {
        p.bump();
        continue;
      }
      if ((p.at(K::IDENT) || p.at(K::ESCAPED_IDENT)) && p.nth(1) == K::EQ) {
        p.bump();
        p.bump();
      }
      break;
    }
    bodyless = true;
  }
  while (is_qualifier(p.current())) {
    // `extern` and `pure` prototypes have no body either, so they complete at their `;`.
    if (p.at(K::EXTERN_KW) || p.at(K::PURE_KW)) bodyless = true;
    p.bump();
  }
  bool task = p.at(K::TASK_KW);
  // Bumps `function` or `task`, which `at_subroutine` found after the qualifiers.
  p.bump();
  if (p.at(K::STATIC_KW) || p.at(K::AUTOMATIC_KW)) p.bump();
  // Tasks have no return type; neither does a function whose name comes first.
  if (!task && !without_return_type(p)) decl::data_type(p);
  name(p);
  while (p.eat(K::COLON_COLON)) name(p);
  if (p.at(K::L_PAREN)) port_list(p);
  // A header without `;` fails and rolls back to the snapshot.
  if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  K node = task ? K::TASK_DECL : K::FUNCTION_DECL;
  if (bodyless) {
    p.complete(std::move(m), node);
    return true;
  }
  K end = task ? K::ENDTASK_KW : K::ENDFUNCTION_KW;
  body(p, end, Tag::Statement, bound);
  // The body is read as statements up to the matching end keyword, and `close` completes the node.
  return close(p, std::move(m), s, end, node);
}

bool at_constraint(const Parser& p) {
  uint32_t i = 0;
  while (is_constraint_qualifier(p.nth(i))) ++i;
  return p.nth(i) == K::CONSTRAINT_KW;
}

bool constraint(Parser& p, Marker m, const Snapshot& s, Bound bound) {
  while (is_constraint_qualifier(p.current())) p.bump();
  p.bump();
  // Each `: initial`, `: extends` or `: final` pair is skipped.
  while (p.at(K::COLON) && (p.nth(1) == K::INITIAL_KW || p.nth(1) == K::EXTENDS_KW || p.nth(1) == K::FINAL_KW)) {
    p.bump();
    p.bump();
  }
  // A class scope such as `c::` before the constraint's name is skipped.
  while ((p.at(K::IDENT) || p.at(K::ESCAPED_IDENT)) && p.nth(1) == K::COLON_COLON) {
    p.bump();
    p.bump();
  }
  name(p);
  if (p.at(K::L_BRACE)) constraint::block(p, bound);
  else if (!p.eat(K::SEMICOLON)) return p.fail(std::move(m), s);
  p.complete(std::move(m), K::CONSTRAINT_DECL);
  return true;
}

}  // namespace vemra_parse::item
