#include "vemra_lint/waiver.hpp"

#include <algorithm>
#include <unordered_map>

#include "vemra_lint/diagnostics.hpp"
#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::waiver {

namespace {

using vemra_syntax::SyntaxKind;
using vemra_syntax::kind::is_trivia;
using vemra_text::diagnostic::Worded;
using vemra_text::diagnostic::Wording;
using vemra_text::span::Span;

// The rows of the table a name covers: its rule, or every rule of its group.
uint64_t rows_named(std::string_view name) {
  uint64_t rows = 0;
  std::optional<rule::Group> group = rule::group_named(name);
  for (size_t i = 0; i < rule::RULES.size(); ++i)
    if ((group && rule::RULES[i].group == *group) || rule::RULES[i].name == name) rows |= uint64_t{1} << i;
  return rows;
}
static_assert(rule::RULE_COUNT <= 64);

// An invalid-waiver warning of the row W, its message filled with `name`.
template <const Wording& W>
Diagnostic warning(std::string_view name, const vemra_parse::tree::SyntaxTree& tree, TextRange at) {
  return Worded<W>::filled(Span{tree.source, at.start, at.end}, vemra_text::utf8::cut(name));
}

// Whether the attribute instance names this attribute: its first direct token that is not
// trivia is the plain identifier.
bool is_waiver(const SyntaxNode& attr_spec) {
  for (const auto& child : attr_spec.children_with_tokens()) {
    auto t = child.as_token();
    if (!t || is_trivia(t->kind())) continue;
    return t->kind() == SyntaxKind::IDENT && t->text() == ATTRIBUTE;
  }
  return false;
}

// Paths equal byte for byte, or component by component: repeated and
// trailing separators and "." components after the first make no difference.
bool same_path(std::string_view a, std::string_view b) {
  if (a == b) return true;
  auto parts = [](std::string_view p) {
    std::vector<std::string_view> out;
    bool absolute = !p.empty() && p[0] == '/';
    size_t i = 0;
    while (i < p.size()) {
      size_t j = p.find('/', i);
      if (j == std::string_view::npos) j = p.size();
      std::string_view c = p.substr(i, j - i);
      if (!c.empty() && !(c == "." && (absolute || !out.empty() || i != 0))) out.push_back(c);
      i = j + 1;
    }
    return std::pair(absolute, out);
  };
  return parts(a) == parts(b);
}

}  // namespace

std::optional<std::vector<Name>> value(const SyntaxNode& attr_spec) {
  std::optional<SyntaxNode> node = attr_spec.first_child();
  if (!node) return std::nullopt;
  std::optional<vemra_syntax::tree::SyntaxToken> literal;
  for (const auto& e : node->preorder_with_tokens()) {
    if (!e.enter()) continue;
    auto t = e.item.as_token();
    if (!t || is_trivia(t->kind())) continue;
    if (literal || t->kind() != SyntaxKind::STRING_LITERAL) return std::nullopt;
    literal = t;
  }
  if (!literal) return std::nullopt;
  std::string_view text = literal->text();
  // Cutting a byte off each end must leave whole characters.
  if (text.size() < 2 || !vemra_text::utf8::is_boundary(text, 1) ||
      vemra_text::utf8::decode_before(text, text.size()).len != 1)
    return std::nullopt;
  std::string_view inner = text.substr(1, text.size() - 2);
  const uint32_t base = literal->offset() + 1;

  std::vector<Name> names;
  size_t start = 0;
  auto cut = [&](size_t end) {
    if (end > start)
      names.push_back(
          {inner.substr(start, end - start), {base + static_cast<uint32_t>(start), base + static_cast<uint32_t>(end)}});
  };
  for (size_t i = 0; i < inner.size();) {
    auto [c, n] = vemra_text::utf8::decode(inner, i);
    if (c == U',' || vemra_text::utf8::is_white_space(c)) {
      cut(i);
      start = i + n;
    }
    i += n;
  }
  cut(inner.size());
  return names;
}

Waivers Waivers::read(const vemra_parse::tree::SyntaxTree& tree, std::vector<Diagnostic>& out) {
  std::vector<SyntaxNode> specs;
  for (const auto& e : tree.parsed.root().preorder())
    if (e.enter() && e.item.kind() == SyntaxKind::ATTRIBUTE_SPEC) specs.push_back(e.item);
  return read(tree, specs, out);
}

Waivers Waivers::read(const vemra_parse::tree::SyntaxTree& tree, std::span<const SyntaxNode> specs,
                      std::vector<Diagnostic>& out) {
  struct Reading {
    Entry entry;
    TextRange attr_spec;
    bool replaced = false;
  };
  std::vector<Reading> list;
  std::unordered_map<uint32_t, size_t> by_construct;  // construct place -> its entry in `list`

  for (const SyntaxNode& attr_spec : specs) {
    if (!is_waiver(attr_spec)) continue;
    std::optional<SyntaxNode> attributes = attr_spec.parent();
    std::optional<SyntaxNode> construct = attributes ? attributes->parent() : std::nullopt;
    if (!construct) continue;
    const TextRange spec_range = rule::Cx::range(attr_spec);

    auto [at, fresh] = by_construct.try_emplace(construct->place(), list.size());
    if (!fresh) {
      Reading& earlier = list[at->second];
      earlier.replaced = true;
      out.push_back(warning<diagnostics::wording::WAIVER_REPLACED>(ATTRIBUTE, tree, earlier.attr_spec));
      at->second = list.size();
    }

    Reading r{{construct->range(), {}, 0}, spec_range};
    std::optional<std::vector<Name>> names = value(attr_spec);
    if (!names || names->empty()) {
      out.push_back(warning<diagnostics::wording::WAIVER_WITHOUT_NAMES>(ATTRIBUTE, tree, spec_range));
    } else {
      for (const Name& name : *names) {
        uint64_t rows = rows_named(name.text);
        if (rows == 0) out.push_back(warning<diagnostics::wording::WAIVER_UNKNOWN_NAME>(name.text, tree, name.range));
        r.entry.names.emplace_back(name.text);
        r.entry.rules |= rows;
      }
    }
    list.push_back(std::move(r));
  }

  std::vector<Entry> entries;
  for (Reading& r : list)
    if (!r.replaced) entries.push_back(std::move(r.entry));
  return Waivers(tree.path(), std::move(entries));
}

Waivers::Waivers(std::string path, std::vector<Entry> entries) : path(std::move(path)), entries(std::move(entries)) {
  const std::vector<Entry>& es = this->entries;
  by_start_.resize(es.size());
  for (uint32_t i = 0; i < es.size(); ++i) by_start_[i] = i;
  std::stable_sort(by_start_.begin(), by_start_.end(), [&](uint32_t a, uint32_t b) {
    return es[a].range.start != es[b].range.start ? es[a].range.start < es[b].range.start
                                                  : es[a].range.end > es[b].range.end;
  });
  // An entry that starts before another and ends where it starts, or
  // earlier, holds no finding that one could: it leaves the chain then.
  // Constructs nest or lie apart, so the chain is the nesting.
  up_.resize(es.size());
  std::vector<uint32_t> open;
  for (uint32_t k = 0; k < by_start_.size(); ++k) {
    const TextRange& r = es[by_start_[k]].range;
    while (!open.empty()) {
      const TextRange& top = es[by_start_[open.back()]].range;
      if (!(top.start < r.start && top.end <= r.start)) break;
      open.pop_back();
    }
    up_[k] = open.empty() ? NONE : open.back();
    open.push_back(k);
  }
}

// Whether an entry on the chain from `from` (a position in `by_start_`)
// holds `at` and names the rule.
bool Waivers::held(size_t rule, TextRange at, uint32_t from) const {
  for (uint32_t k = from; k != NONE; k = up_[k]) {
    const Entry& e = entries[by_start_[k]];
    if ((e.rules >> rule & 1) && e.range.start <= at.start && at.end <= e.range.end) return true;
  }
  return false;
}

bool Waivers::waives(size_t rule, TextRange at) const {
  // The last entry starting at or before `pos`, or NONE.
  auto last_from = [&](uint32_t pos) -> uint32_t {
    auto it = std::upper_bound(by_start_.begin(), by_start_.end(), pos,
                               [&](uint32_t p, uint32_t i) { return p < entries[i].range.start; });
    return it == by_start_.begin() ? NONE : static_cast<uint32_t>(it - by_start_.begin() - 1);
  };
  if (held(rule, at, last_from(at.start))) return true;
  // An empty finding where one construct ends and the next begins lies in
  // both; the one that ended has left the chain of the one that begins.
  return at.start == at.end && at.start > 0 && held(rule, at, last_from(at.start - 1));
}

bool Waivers::cover_span(const rule::Rule& rule, const vemra_text::origins::Origins& origins, Span span) const {
  Span at = origins.reported_at(span);
  if (at.end < at.start) vemra_text::fatal::internal_error("a waived finding's span ends before it starts");
  const std::string* file = origins.path(origins.buffer(at.source).id);
  if (!file || !same_path(*file, path)) return false;
  const size_t row = static_cast<size_t>(&rule - rule::RULES.data());
  return waives(row, {at.start, at.end});
}

}  // namespace vemra_lint::waiver
