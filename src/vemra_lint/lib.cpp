/*
 * Runs the syntax-rule pass over one file. It first decides which rules run, then walks the tree
 * once to gather every node kind those rules and the waivers visit. Next it reads the waivers, and
 * runs each enabled syntax rule into a scratch list whose spans are checked and whose waived
 * findings are dropped. Last it sorts everything.
 */
#include "vemra_lint/lib.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vemra_text/fatal.hpp"

namespace vemra_lint {

using rule::CheckKind;
using rule::RULES;
using vemra_syntax::SyntaxKind;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;

std::vector<Diagnostic> lint(const vemra_parse::tree::SyntaxTree& tree, const config::Config& config,
                             waiver::Waivers* waivers_out) {
  // Only rows present in both the level list and the table are looked at, so a shorter list leaves
  // later rules off.
  const size_t n = std::min(config.levels.size(), RULES.size());
  auto runs = [&](size_t i) {
    return config.levels[i] != config::Level::Allow && RULES[i].check.kind == CheckKind::Syntax;
  };

  // One walk gathers what the waivers and every enabled rule look at.
  std::vector<SyntaxKind> wanted{SyntaxKind::ATTRIBUTE_SPEC};
  for (size_t i = 0; i < n; ++i)
    if (runs(i)) wanted.insert(wanted.end(), RULES[i].visits.begin(), RULES[i].visits.end());
  const rule::Index index(tree.parsed.root(), wanted);

  std::vector<Diagnostic> result;
  waiver::Waivers waivers = waiver::Waivers::read(tree, index.nodes(SyntaxKind::ATTRIBUTE_SPEC), result);

  std::vector<Diagnostic> found;
  for (size_t i = 0; i < n; ++i) {
    if (!runs(i)) continue;
    // The scratch list is cleared for each rule, so every finding is waived against its own rule's
    // row i alone.
    found.clear();
    const Severity severity = config.levels[i] == config::Level::Deny ? Severity::Error : Severity::Warning;
    rule::Cx cx{tree, RULES[i], found, severity, index};
    RULES[i].check.syntax(cx);
    for (Diagnostic& d : found) {
      // A reversed span is a fatal internal error rather than a finding, since the waiver check
      // takes start and end as a range.
      if (d.span.end < d.span.start)
        vemra_text::fatal::internal_error(
            fmt::format("the rule {} reported a span that ends before it starts", RULES[i].name));
      if (!waivers.waives(i, {d.span.start, d.span.end})) result.push_back(std::move(d));
    }
  }

  // The sort is stable, so findings with equal start and code keep the order found, and
  // invalid-waiver diagnostics stay ahead of rule findings.
  std::stable_sort(result.begin(), result.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.span.start != b.span.start) return a.span.start < b.span.start;
    return a.code.text() < b.code.text();
  });
  // The waivers are moved out only after every rule has been filtered through them.
  if (waivers_out) *waivers_out = std::move(waivers);
  return result;
}

}  // namespace vemra_lint
