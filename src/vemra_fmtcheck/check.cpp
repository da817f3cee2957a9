/*
 * Judges a formatter's output against its input. `check` first turns each of the formatter's
 * reported fallbacks into a violation, then formats the output once more for the fixpoint. It then
 * compares the two texts token by token, and only when they match runs the checks that map output
 * tokens back to input tokens. Violations gather in one vector, which is stably sorted at the end.
 */
#include "vemra_fmtcheck/check.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include <fmt/format.h>

#include "vemra_fmtcheck/checks.hpp"
#include "vemra_fmtcheck/text.hpp"

namespace vemra_fmtcheck {

namespace {

// `name` and `property` look names up by the enum's numeric value, so this order must follow
// `Property`'s.
constexpr std::array<std::string_view, PROPERTIES> NAMES = {
    "tokens", "fixpoint",  "never-join",  "blanks",        "fallbacks",  "nesting",
    "orphan", "staircase", "comma-style", "broken-header", "over-width", "table-split",
};

// A block comment's later lines move with their code: their indentation is
// no part of the token.
std::string unindented(std::string_view comment) {
  std::string kept;
  bool line_start = false;
  for (char c : comment) {
    if (c == '\n') line_start = true;
    else if (line_start && (c == ' ' || c == '\t')) continue;
    else line_start = false;
    kept += c;
  }
  return kept;
}

bool same_token(const text::Text& a, const text::Tok& x, const text::Text& b, const text::Tok& y) {
  if (x.kind != y.kind) return false;
  std::string_view tx = a.text().substr(x.start, x.end - x.start), ty = b.text().substr(y.start, y.end - y.start);
  // The formatter re-indents a block comment's later lines, so only their indentation may differ.
  if (x.kind == vemra_syntax::SyntaxKind::BLOCK_COMMENT) return unindented(tx) == unindented(ty);
  return tx == ty;
}

// The first token where the two texts differ, as a line of the output.
std::optional<uint32_t> tokens_differ(const text::Text& in, const text::Text& out) {
  const size_t n = std::min(in.toks().size(), out.toks().size());
  for (size_t i = 0; i < n; ++i)
    if (!same_token(in, in.tok(i), out, out.tok(i))) return out.tok(i).line;
  // With a common prefix of equal tokens, the first extra output token marks the line; if the
  // output is the shorter, its last line is reported.
  if (in.toks().size() != out.toks().size())
    return out.toks().size() > n ? out.tok(n).line : static_cast<uint32_t>(out.lines().size() - 1);
  return std::nullopt;
}

// The 0-based line where two texts first differ.
uint32_t first_difference(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return static_cast<uint32_t>(std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
}

void fixpoint(const text::Text& out, const vemra_fmt::Options& options, std::vector<Violation>& found) {
  const vemra_fmt::Formatted again = vemra_fmt::format(out.root(), out.text(), options);
  if (auto* refusal = std::get_if<vemra_fmt::transparency::Refusal>(&again)) {
    const std::string_view before = out.text().substr(0, refusal->offset);
    // The refusal's offset is turned into a 1-based line by counting the line feeds before it.
    found.push_back({Property::Fixpoint, static_cast<uint32_t>(std::count(before.begin(), before.end(), '\n')) + 1,
                     fmt::format("a second pass refuses the output: {}", refusal->message())});
    return;
  }
  const std::string& text = std::get<std::string>(again);
  if (text == out.text()) return;
  found.push_back({Property::Fixpoint, first_difference(out.text(), text) + 1, "a second pass changes this line"});
}

}  // namespace

std::string_view name(Property p) { return NAMES[static_cast<size_t>(p)]; }

std::optional<Property> property(std::string_view name) {
  for (size_t i = 0; i < PROPERTIES; ++i)
    if (NAMES[i] == name) return static_cast<Property>(i);
  return std::nullopt;
}

std::vector<Violation> check(std::string_view input, std::string_view output, const vemra_fmt::Options& options,
                             Properties which, const vemra_fmt::Report& report) {
  std::vector<Violation> found;
  auto on = [&](Property p) { return which.test(static_cast<size_t>(p)); };
  // The formatter hides a layout it refused behind the item's own text:
  // each is a fault of the file, wherever it stands.
  if (on(Property::Fallbacks))
    for (uint32_t i = 0; i < report.fallbacks; ++i) {
      // Where the check found the difference, on the input's line.
      uint32_t line = 1;
      std::string why = "the check refused its layout";
      if (i < report.refusals.size()) {
        const vemra_fmt::transparency::Refusal& r = report.refusals[i];
        // The offset is clamped so the count never runs past the input.
        const size_t at = std::min<size_t>(r.offset, input.size());
        line += static_cast<uint32_t>(std::count(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        why = fmt::format("{} (input line {})", r.message(), line);
      }
      found.push_back({Property::Fallbacks, line,
                       fmt::format("item {} of {} printed as written: {}", i + 1, report.fallbacks, why)});
    }
  const text::Text out(output);
  if (on(Property::Fixpoint)) fixpoint(out, options, found);
  const text::Text in(input);
  // Unequal tokens break the index mapping, so every other check is skipped even when `Tokens`
  // itself is off.
  if (std::optional<uint32_t> line = tokens_differ(in, out)) {
    if (on(Property::Tokens))
      found.push_back({Property::Tokens, *line + 1, "the output's tokens differ from the input's from here"});
  } else {
    const checks::Pair pair{in, out, options, found};
    if (on(Property::NeverJoin)) checks::never_join(pair);
    if (on(Property::Blanks)) checks::blanks(pair);
    if (on(Property::Nesting)) checks::nesting(pair);
    if (on(Property::Orphan)) checks::orphan(pair);
    if (on(Property::Staircase) || on(Property::CommaStyle)) checks::lists(pair, which);
    if (on(Property::BrokenHeader)) checks::broken_header(pair);
    if (on(Property::OverWidth)) checks::over_width(pair);
    if (on(Property::TableSplit)) checks::table_split(pair);
  }
  // Being stable, the sort keeps violations of one line and property in the order their check
  // pushed them.
  std::stable_sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
    return a.line != b.line ? a.line < b.line : a.property < b.property;
  });
  return found;
}

}  // namespace vemra_fmtcheck
