/*
 * Expands kinds.def into ROWS, where row i describes the kind with raw value i, and answers name,
 * text and group by indexing it; compile-time checks tie the rows to LAST and fix each group's
 * size.
 */
#include "vemra_syntax/kind.hpp"

#include <array>

#include "vemra_text/fatal.hpp"

namespace vemra_syntax::kind {

namespace {

struct Row {
  std::string_view name;
  Group group;
  std::string_view text;
};

// The printed name drops a trailing underscore (EOF_ prints as EOF).
constexpr std::string_view printed(std::string_view n) { return n.ends_with('_') ? n.substr(0, n.size() - 1) : n; }

constexpr Row ROWS[] = {
#define KIND(name, group, text) {printed(#name), Group::group, text},
#include "vemra_syntax/kinds.def"
#undef KIND
};
static_assert(std::size(ROWS) == raw(SyntaxKind::LAST));

constexpr size_t count(Group g) {
  size_t n = 0;
  for (const Row& r : ROWS) n += r.group == g;
  return n;
}
// The six counts sum to 4+16+81+248+2+136 = 487, the row count, so every row falls in one of these
// groups.
static_assert(count(Group::Trivia) == 4 && count(Group::Literal) == 16 && count(Group::Punct) == 81 &&
              count(Group::Keyword) == 248 && count(Group::Lexer) == 2 && count(Group::Node) == 136);

}  // namespace

SyntaxKind from_raw(uint16_t value) {
  if (value >= raw(SyntaxKind::LAST)) vemra_text::fatal::internal_error(fmt::format("{} names no SyntaxKind", value));
  return static_cast<SyntaxKind>(value);
}

std::string_view name(SyntaxKind k) { return raw(k) < std::size(ROWS) ? ROWS[raw(k)].name : std::string_view("LAST"); }

std::string_view text(SyntaxKind k) { return raw(k) < std::size(ROWS) ? ROWS[raw(k)].text : ""; }

// Unlike name and text, an out-of-range value stops the program here through from_raw.
Group group(SyntaxKind k) { return ROWS[raw(from_raw(raw(k)))].group; }

}  // namespace vemra_syntax::kind
