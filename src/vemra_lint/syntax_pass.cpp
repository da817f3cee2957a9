#include "vemra_lint/syntax_pass.hpp"

#include <fmt/format.h>

#include "vemra_lint/diagnostics.hpp"
#include "vemra_lint/split_header.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint {

using rule::CheckKind;
using rule::RULES;
using vemra_syntax::SyntaxKind;
using vemra_text::diagnostic::Diagnostic;
using vemra_text::diagnostic::Severity;
using vemra_text::utf8::cut;

using NotChecked = vemra_text::diagnostic::Worded<diagnostics::wording::NOT_CHECKED>;
using SplitHeader = vemra_text::diagnostic::Worded<diagnostics::wording::UNCHECKED_SPLIT_HEADER>;

std::vector<Diagnostic> lint(const vemra_parse::tree::SyntaxTree& tree, const config::Config& config,
                             waiver::Waivers* waivers_out) {
  auto runs = [&](size_t i) { return RULES[i].check.kind == CheckKind::Syntax && config.enabled(i); };

  // One walk gathers what the waivers and every enabled rule look at, and
  // the text kept as written.
  std::vector<SyntaxKind> wanted{SyntaxKind::ATTRIBUTE_SPEC, SyntaxKind::VERBATIM, SyntaxKind::CONDITIONAL_REGION};
  for (size_t i = 0; i < RULES.size(); ++i)
    if (runs(i)) wanted.insert(wanted.end(), RULES[i].visits.begin(), RULES[i].visits.end());
  const rule::Gathered gathered(tree.parsed.root(), wanted);

  std::vector<Diagnostic> result;
  waiver::Waivers waivers = waiver::Waivers::read(tree, gathered.nodes(SyntaxKind::ATTRIBUTE_SPEC), result);

  // A process body read as module items after a region that splits its
  // header: the rules that ask where an item stands say nothing there.
  const std::vector<split_header::Split> splits = split_header::find(gathered.nodes(SyntaxKind::CONDITIONAL_REGION));
  const split_header::Covered covered(splits);

  std::vector<Diagnostic> found;
  for (size_t i = 0; i < RULES.size(); ++i) {
    if (!runs(i)) continue;
    found.clear();
    const Severity severity = config::severity(config.level(i));
    rule::Cx cx{tree, RULES[i], found, severity, gathered};
    RULES[i].check.syntax(cx);
    for (Diagnostic& d : found) {
      if (d.span.end < d.span.start)
        vemra_text::fatal::internal_error(
            fmt::format("the rule {} reported a span that ends before it starts", RULES[i].name));
      if (!covered.empty() && split_header::asks_placement(i) && covered.covers(d.span.start)) continue;
      if (!waivers.waives(i, {d.span.start, d.span.end})) result.push_back(std::move(d));
    }
  }

  // No rule and no waiver looks inside text kept as written: say so once,
  // and once for each split process, whose text kept as written that says.
  if (config.any(CheckKind::Syntax)) {
    for (const split_header::Split& s : splits)
      result.push_back(SplitHeader::at({tree.source, s.keyword.start, s.keyword.end},
                                       SplitHeader::message(s.process, cut(s.directive)), {}, SplitHeader::note()));
    size_t regions = 0;
    uint32_t end = 0;
    std::optional<rule::SyntaxNode> first;
    for (const rule::SyntaxNode& v : gathered.nodes(SyntaxKind::VERBATIM)) {
      const auto r = v.range();
      if (regions != 0 && r.start < end) continue;  // inside the one before
      if (!covered.empty() && covered.covers(rule::Cx::range(v).start)) continue;
      if (!first) first = v;
      ++regions;
      end = r.end;
    }
    if (first) {
      const rule::TextRange at = rule::Cx::range(*first);
      result.push_back(NotChecked::at({tree.source, at.start, at.end}, NotChecked::message(), NotChecked::pointing(),
                                      NotChecked::note(regions, regions == 1 ? "region" : "regions")));
    }
  }

  // Every span lies in the tree's own text, so this orders by start, then code.
  vemra_text::diagnostic::sort(result);
  if (waivers_out) *waivers_out = std::move(waivers);
  return result;
}

}  // namespace vemra_lint
