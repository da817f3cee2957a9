/*
 * Finds the branch structure of conditional regions in a token list without evaluating any test.
 * Both entry points walk directives through each_directive, which skips plain tokens and macro
 * usages and jumps past whatever each directive takes, so a define's line never yields nested
 * directives. region follows one region from its opening directive and counts nested ifdef and
 * ifndef depth, so only an elsif, else or endif at its own level splits or closes it. all_regions
 * keeps a stack of open regions instead and collects every region in one pass.
 */
#include "vemra_preproc/conditional.hpp"

#include <algorithm>
#include <optional>

#include "vemra_preproc/directive.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_preproc::conditional {

using directive::Directive;
using directive::DirectiveType;
using vemra_syntax::SyntaxKind;

namespace {

// Ifdef and elsif both yield Defined; a conditional whose operand parsed as Missing (no name, or a
// parenthesised expression) yields Unnamed.
Test test_of(const Directive& d) {
  if (d.kind == DirectiveType::Else) return Always{};
  const auto* name = std::get_if<directive::Name>(&d.operands);
  if (!name) return Unnamed{};
  if (d.kind == DirectiveType::Ifndef) return NotDefined{name->name};
  return Defined{name->name};
}

// Where the body of the branch opened by `d` (at `at`) starts.
uint32_t body_start(const Directive& d, uint32_t at, uint32_t limit) {
  // Normally the directive's own end: an ifdef at 10 taking tokens up to 13 gives 13. The body
  // starts at least one past the directive token and is clamped to `limit`, so a body span never
  // ends past the region.
  return std::min(limit, std::max(at + 1, d.range.end));
}

// Walks the directives in [from, limit), calling `visit(index, directive)`
// for each, and going on after what each takes; `visit` returns false to
// stop.
template <typename Visit>
void each_directive(const Input& in, uint32_t from, uint32_t limit, directive::Breaks lines, Visit&& visit) {
  // Clamping to the token count keeps a limit of UINT32_MAX from reading past the list.
  limit = std::min(limit, in.count());
  for (uint32_t i = from; i < limit;) {
    if (in.kind(i) != SyntaxKind::TICK_IDENT) {
      ++i;
      continue;
    }
    auto kind = directive::lookup(in.text(i));
    if (!kind) {
      ++i;
      continue;
    }
    Directive d = directive::parse(*kind, in, i, limit, lines);
    if (!visit(i, d)) return;
    // The max guarantees progress even when a directive's range ends at or before `i`.
    i = std::max(i + 1, d.range.end);
  }
}

}  // namespace

Region region(const Input& in, uint32_t at, uint32_t limit, directive::Breaks lines) {
  std::optional<DirectiveType> kind;
  if (in.kind(at) == SyntaxKind::TICK_IDENT) kind = directive::lookup(in.text(at));
  if (!kind) vemra_text::fatal::internal_error("a region is introduced by a directive");
  // The opening is parsed without a limit; its body start is clamped to `limit` below instead.
  Directive opening = directive::parse(*kind, in, at, UINT32_MAX, lines);

  Region r;
  Test test = test_of(opening);
  TokenSpan opened_by = opening.range;
  uint32_t start = body_start(opening, at, limit);
  r.range = in.span(at, limit);

  // Counts ifdef and ifndef nested inside the region; their elsif and else are passed over, and
  // their endif only lowers the count.
  uint32_t depth = 0;
  bool done = false;
  each_directive(in, start, limit, lines, [&](uint32_t i, const Directive& d) {
    switch (d.kind) {
      case DirectiveType::Ifdef:
      case DirectiveType::Ifndef: ++depth; break;
      case DirectiveType::Elsif:
      case DirectiveType::Else:
        if (depth == 0) {
          r.branches.push_back(Branch{test, opened_by, in.span(start, i)});
          test = test_of(d);
          opened_by = d.range;
          start = body_start(d, i, limit);
        }
        break;
      case DirectiveType::Endif:
        if (depth > 0) {
          --depth;
          break;
        }
        // The first endif at depth 0 ends the last branch and the region, whose range then stops
        // just after that endif.
        r.branches.push_back(Branch{test, opened_by, in.span(start, i)});
        r.closed = true;
        r.range.end = std::min(limit, d.range.end);
        done = true;
        return false;
      default: break;
    }
    return true;
  });
  // When the region is unclosed, its last branch runs to `limit` and closed stays false.
  if (!done) r.branches.push_back(Branch{test, opened_by, in.span(start, limit)});
  return r;
}

std::vector<Region> all_regions(const Input& in, TokenSpan span) {
  struct Open {
    size_t index;  // in the result
    Test test;
    TokenSpan opened_by;
    uint32_t start;  // of the current branch's body
  };
  const uint32_t e = span.end;
  std::vector<Region> out;
  std::vector<Open> stack;
  each_directive(in, span.first, e, directive::Breaks::Written, [&](uint32_t i, const Directive& d) {
    switch (d.kind) {
      case DirectiveType::Ifdef:
      case DirectiveType::Ifndef:
        // Pushed when opened, so a region precedes those nested in it; its range runs to the
        // span's end until an endif shortens it.
        out.push_back(Region{{}, in.span(i, e), false});
        stack.push_back(Open{out.size() - 1, test_of(d), d.range, body_start(d, i, e)});
        break;
      case DirectiveType::Elsif:
      case DirectiveType::Else:
        // Elsif and else with no open region are dropped.
        if (!stack.empty()) {
          Open& o = stack.back();
          out[o.index].branches.push_back(Branch{o.test, o.opened_by, in.span(o.start, i)});
          o.test = test_of(d);
          o.opened_by = d.range;
          o.start = body_start(d, i, e);
        }
        break;
      case DirectiveType::Endif:
        if (!stack.empty()) {
          Open& o = stack.back();
          Region& r = out[o.index];
          r.branches.push_back(Branch{o.test, o.opened_by, in.span(o.start, i)});
          r.range.end = std::min(e, d.range.end);
          r.closed = true;
          stack.pop_back();
        }
        break;
      default: break;
    }
    return true;
  });
  // Regions still open at the end keep closed false, and their last branch runs to the span's end.
  for (Open& o : stack) out[o.index].branches.push_back(Branch{o.test, o.opened_by, in.span(o.start, e)});
  return out;
}

}  // namespace vemra_preproc::conditional
