// Token rules: single keywords and system functions, wherever they stand.
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "vemra_lint/rule.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules::tokens {

using rule::Cx;
using vemra_syntax::SyntaxKind;

// Reports every `reg` keyword token, in any context, pointing to `logic`; the rule never looks at
// the surrounding tree.
void forbid_reg(Cx& cx) {
  for (const auto& t : cx.tokens(SyntaxKind::REG_KW))
    cx.report(cx.finding("`reg` instead of `logic`", t.range()).pointing("write `logic`"));
}

void forbid_defparam(Cx& cx) {
  for (const auto& t : cx.tokens(SyntaxKind::DEFPARAM_KW))
    cx.report(cx.finding("`defparam`", t.range())
                  .pointing("override the parameter where the module is instantiated, `#(.Name(value))`"));
}

namespace {

struct Advice {
  std::string_view name;
  std::string_view pointing;
};

// System names matched whole; each entry pairs a name with the advice shown for it, and the three
// names are distinct, so at most one entry matches.
constexpr std::array<Advice, 3> EXACT = {{
    {"$random", "use `$urandom`"},
    {"$srandom", "seed with `process::self().srandom()` or `obj.srandom()`"},
    {"$psprintf", "use `$sformatf`"},
}};
// Any system name starting with this prefix gets DIST_ADVICE, but only when no EXACT entry matched
// first.
constexpr std::string_view DIST = "$dist_";
constexpr std::string_view DIST_ADVICE = "use `$urandom_range` or randomization";

}  // namespace

void invalid_system_task_function(Cx& cx) {
  for (const auto& t : cx.tokens(SyntaxKind::SYSTEM_IDENT)) {
    std::string_view text = t.text();
    std::string_view advice;
    for (const Advice& a : EXACT)
      if (text == a.name) advice = a.pointing;
    // Empty advice means no match, since every EXACT entry has non-empty advice.
    if (advice.empty() && text.starts_with(DIST)) advice = DIST_ADVICE;
    if (advice.empty()) continue;
    // The name is cut before quoting so an unusually long identifier keeps the message on one
    // line.
    cx.report(
        cx.finding(fmt::format("`{}` is not to be used", vemra_text::utf8::cut(text)), t.range()).pointing(advice));
  }
}

}  // namespace vemra_lint::rules::tokens
