#include "vemra_pipeline/copies.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "vemra_index/warnings.hpp"
#include "vemra_pipeline/inlining.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_pipeline::copies {

namespace {

using vemra_syntax::SyntaxKind;
using vemra_text::origins::Buffer;
using vemra_text::origins::Origins;
using vemra_text::span::SourceId;
using vemra_text::span::Span;
namespace wording = vemra_index::warnings::wording;

constexpr int32_t NONE = -1;     // a token of no copy (text expansion made up)
constexpr int32_t UNKNOWN = -2;  // a view not looked at yet

// Whether the text at an include site is a directive that names its header
// in double quotes: the kind plain `pickle` inlines.
bool quoted_include(std::string_view at) {
  constexpr std::string_view INCLUDE = "`include";
  if (!at.starts_with(INCLUDE)) return false;
  at.remove_prefix(INCLUDE.size());
  const size_t operand = at.find_first_not_of(" \t");
  return operand != std::string_view::npos && operand > 0 && at[operand] == '"';
}

}  // namespace

std::vector<Copy> copies(const Origins& origins, SourceId file, const vemra_parse::Parsed& parsed, bool encrypted) {
  std::vector<Copy> out;
  // The copy of each buffer the file read, by the raw id of its plain view.
  std::unordered_map<uint32_t, int32_t> of_buffer;
  const SourceId own = origins.buffer(file).id;
  for (SourceId id : origins.files()) {
    const Buffer& b = origins.buffer(id);
    if (!b.file) continue;
    Copy c;
    const Buffer* at = &b;
    while (at->file && at->file->included_at) {
      const Span site = *at->file->included_at;
      c.chain.push_back(site.start);
      at = &origins.buffer(site.source);
    }
    if (at->id != own) continue;
    std::reverse(c.chain.begin(), c.chain.end());
    c.path = b.file->path;
    c.real = inlining::canonical(c.path);
    if (const auto& site = b.file->included_at) {
      const Buffer& includer = origins.buffer(site->source);
      c.site = fmt::format("{}:{}", vemra_text::utf8::shown(includer.file ? includer.file->path : std::string()),
                           origins.line_col(includer.id, site->start));
      c.inlinable = quoted_include(includer.text().substr(site->start));
    } else {
      c.site = vemra_text::utf8::shown(c.path);
    }
    c.whole = !encrypted;
    of_buffer.emplace(vemra_text::span::raw(b.id), static_cast<int32_t>(out.size()));
    out.push_back(std::move(c));
  }
  // A header a macro made the include of: the text holding that macro loses
  // the include when it stands as its directives alone.
  for (SourceId id : origins.files()) {
    const Buffer& b = origins.buffer(id);
    auto self = of_buffer.find(vemra_text::span::raw(b.id));
    if (self == of_buffer.end() || out[self->second].inlinable) continue;
    auto above = of_buffer.find(vemra_text::span::raw(origins.buffer(b.file->included_at->source).id));
    if (above != of_buffer.end()) out[above->second].inlinable = false;
  }

  // The copy whose text a view's tokens are reported in, looked up once per view.
  std::vector<int32_t> by_view(origins.view_count(), UNKNOWN);
  auto copy_of = [&](const Span& s) {
    int32_t& c = by_view[vemra_text::span::raw(s.source)];
    if (c == UNKNOWN) {
      auto it = of_buffer.find(vemra_text::span::raw(origins.buffer(origins.reported_at(s).source).id));
      c = it == of_buffer.end() ? NONE : it->second;
    }
    return c;
  };
  const auto& pieces = parsed.spans.pieces;
  auto piece = pieces.begin();
  // The copy of a token that is not trivia, from the pieces, which run in
  // the order of the tokens.
  auto token_copy = [&](uint32_t offset) -> int32_t {
    if (parsed.spans.whole) return copy_of(Span{*parsed.spans.whole, 0, 0});
    while (piece != pieces.end() && piece->first < offset) ++piece;
    if (piece == pieces.end() || piece->first != offset) return NONE;
    return copy_of(piece->second);
  };

  const vemra_parse::Node root = parsed.root();
  const std::string text = root.text();
  const uint32_t base = root.offset();
  std::vector<int32_t> seen;  // the copies among one item's tokens
  for (const auto& child : root.children_with_tokens()) {
    if (auto token = child.as_token()) {
      const SyntaxKind k = token->kind();
      if (vemra_syntax::kind::is_trivia(k) || k == SyntaxKind::EOF_) continue;
      if (int32_t c = token_copy(token->offset()); c != NONE) out[c].whole = false;
      continue;
    }
    const vemra_parse::Node node = *child.as_node();
    const uint32_t end = node.offset() + node.text_len();
    // From its first token that is not trivia to the end of its last: the
    // trivia around it stay where they are.
    std::optional<uint32_t> start;
    uint32_t stop = 0;
    int32_t owner = NONE;
    bool mixed = false, directive = false;
    seen.clear();
    for (auto t = node.first_token(); t && t->offset() < end; t = t->next_token()) {
      const SyntaxKind k = t->kind();
      if (k == SyntaxKind::EOF_) continue;
      if (vemra_syntax::kind::is_trivia(k)) {
        directive |= start && k == SyntaxKind::DIRECTIVE_TRIVIA;
        continue;
      }
      const int32_t c = token_copy(t->offset());
      if (!start) {
        start = t->offset();
        owner = c;
      }
      // A directive the expansion kept inside the item would go with it.
      if (c != owner || c == NONE || directive) mixed = true;
      if (c != NONE && (seen.empty() || seen.back() != c)) seen.push_back(c);
      stop = t->offset() + t->text_len();
    }
    if (!start || owner == NONE) {
      for (int32_t c : seen) out[c].whole = false;
      continue;
    }
    // An item that its first token's text does not give whole is still
    // that text's: written with it, never cut out.
    Copy& c = out[owner];
    if (mixed)
      for (int32_t other : seen) out[other].whole = false;
    c.items.append(text, *start - base, stop - *start);
    c.items += '\0';
    c.ranges.emplace_back(*start - base, stop - base);
  }
  return out;
}

std::vector<std::vector<uint32_t>> left_out(std::span<const std::span<const Copy>> files, Writing writing,
                                            std::string& warnings) {
  // Both only probed, so their hashing decides nothing about the output;
  // they point into `files`.
  struct Hash {
    size_t operator()(const std::pair<std::string_view, std::string_view>& k) const {
      const size_t a = std::hash<std::string_view>{}(k.first);
      return a ^ (std::hash<std::string_view>{}(k.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    }
  };
  std::unordered_set<std::pair<std::string_view, std::string_view>, Hash> written;
  std::unordered_set<std::string_view> declared;
  std::vector<std::vector<uint32_t>> out(files.size());
  for (size_t f = 0; f < files.size(); ++f) {
    for (uint32_t i = 0; i < files[f].size(); ++i) {
      const Copy& c = files[f][i];
      if (c.items.empty()) continue;
      // What plain pickle does not inline itself (a macro makes the include)
      // is read where the output is compiled, if it is found there: it
      // neither stands for a copy nor is left out.
      const bool ours = writing == Writing::Expanded || c.inlinable;
      const std::pair<std::string_view, std::string_view> key{c.real, c.items};
      if (ours && c.whole && written.contains(key)) {
        out[f].push_back(i);
        continue;
      }
      if (!declared.insert(c.real).second)
        warnings += vemra_index::warnings::line<wording::WRITTEN_AGAIN>(c.site, vemra_text::utf8::shown_word(c.path));
      if (ours) written.insert(key);
    }
  }
  return out;
}

}  // namespace vemra_pipeline::copies
