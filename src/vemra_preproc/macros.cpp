#include "vemra_preproc/macros.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "vemra_text/utf8.hpp"

namespace vemra_preproc::macros {

using vemra_syntax::SyntaxKind;
using K = SyntaxKind;
using directive::trim;
using tokens::is_filler;

namespace {

// The argument list of a usage named `name`, looked for from `from` on: its
// arguments and the index after its ")". Nothing when the table holds the
// name as object-like, when the first token past filler is no "(" on the
// usage's line, or when the list is not closed before `limit`.
std::optional<std::pair<std::vector<TokenSpan>, uint32_t>> list_after(const Input& in, std::string_view name,
                                                                      uint32_t from, uint32_t limit,
                                                                      const MacroTable& table,
                                                                      ListEnds* ends = nullptr) {
  const Entry* e = table.get(name);
  if (e && std::holds_alternative<Object>(e->shape)) return std::nullopt;
  // Only as far as the first token that is no filler: a long line holding
  // many usages is not walked to its end for each.
  uint32_t t = from;
  while (t < limit && !directive::ends_line(in, t) && is_filler(in.kind(t))) ++t;
  if (t >= limit || in.kind(t) != K::L_PAREN) return std::nullopt;
  return arguments(in, t, limit, ends);
}

// Where every "(" of the text closes, as `arguments` reads a list: one
// depth for all brackets, ")" closing whatever is open, "]" and "}" never
// closing the list's own "(". A stack of open brackets, each with the
// opened lists that "]" or "}" left with nothing open above them: a ")"
// closes the top bracket and all those lists at once.
std::vector<uint32_t> list_ends(const Input& in) {
  struct Open {
    uint32_t at;
    bool paren;
    std::vector<uint32_t> level;  // lists with nothing open above this bracket
  };
  std::vector<uint32_t> close(in.count(), UINT32_MAX);
  std::vector<Open> stack(1, Open{UINT32_MAX, false, {}});  // the bottom stays
  for (uint32_t t = 0; t < in.count(); ++t) {
    switch (in.kind(t)) {
      case K::EOF_: return close;
      case K::L_PAREN:
      case K::L_BRACK:
      case K::L_BRACE:
      case K::APOSTROPHE_L_BRACE: stack.push_back(Open{t, in.kind(t) == K::L_PAREN, {}}); break;
      case K::R_PAREN: {
        Open& top = stack.back();
        if (top.paren) close[top.at] = t;
        for (uint32_t l : top.level) close[l] = t;
        if (stack.size() > 1) stack.pop_back();
        else top.level.clear();
        break;
      }
      case K::R_BRACK:
      case K::R_BRACE: {
        if (stack.size() == 1) break;
        Open top = std::move(stack.back());
        stack.pop_back();
        std::vector<uint32_t>& below = stack.back().level;
        if (below.size() < top.level.size()) std::swap(below, top.level);
        below.insert(below.end(), top.level.begin(), top.level.end());
        if (top.paren) below.push_back(top.at);
        break;
      }
      default: break;
    }
  }
  return close;
}

}  // namespace

std::string_view key(std::string_view name) {
  if (!name.empty() && name.front() == '`') name.remove_prefix(1);
  if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  while (size_t n = vemra_text::utf8::white_suffix(name)) name.remove_suffix(n);
  return name;
}

size_t NameHash::operator()(std::string_view s) const {
  // Eight bytes at a time with a multiply-xorshift mix: names are short, and
  // this beats byte-at-a-time hashing on the lookups every usage makes.
  constexpr uint64_t M = 0x9E3779B97F4A7C15ull;
  uint64_t h = s.size() * M;
  const char* p = s.data();
  size_t n = s.size();
  auto mix = [&h](uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  };
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    mix(w ^ (uint64_t{n} << 56));
  }
  h *= M;
  return static_cast<size_t>(h ^ (h >> 32));
}

const Entry* MacroTable::get(std::string_view name) const {
  auto it = map.find(key(name));
  return it == map.end() ? nullptr : &it->second;
}

void MacroTable::apply(const Input& in, const Directive& d) {
  using directive::DirectiveType;
  switch (d.kind) {
    case DirectiveType::Define:
      if (auto* ops = std::get_if<directive::Define>(&d.operands)) define(in, *ops);
      break;
    case DirectiveType::Undef:
      if (auto* ops = std::get_if<directive::Name>(&d.operands)) undef(in.text(ops->name.index));
      break;
    case DirectiveType::UndefineAll: map.clear(); break;
    default: break;
  }
}

void MacroTable::apply(const Input& in, Directive&& d) {
  if (d.kind == directive::DirectiveType::Define)
    if (auto* ops = std::get_if<directive::Define>(&d.operands)) return define(in, std::move(*ops));
  apply(in, std::as_const(d));
}

void MacroTable::define(const Input& in, const directive::Define& d) {
  directive::Define copy = d;
  define(in, std::move(copy));
}

void MacroTable::undef(std::string_view name) {
  auto it = map.find(key(name));
  if (it != map.end()) map.erase(it);
}

void MacroTable::define(const Input& in, directive::Define&& d) { define(in.text(d.name.index), std::move(d)); }

void MacroTable::define(std::string_view name, directive::Define&& d) {
  std::string_view k = key(name);
  Shape shape = d.formals ? Shape{Function{d.formals->size()}} : Shape{Object{}};
  auto it = map.find(k);
  if (it == map.end()) {
    map.emplace(std::string(k), Entry{shape, std::move(d.formals), d.name, d.line, d.body});
    return;
  }
  Entry& e = it->second;
  if (e.shape != shape) e.shape = Conflicting{};
  e.formals = std::move(d.formals);
  e.name = d.name;
  e.definition = d.line;
  e.body = d.body;
}

Usage parse(const Input& in, uint32_t at, uint32_t limit, const MacroTable& table, ListEnds* ends) {
  Usage u{std::nullopt, in.at(at), in.span(at, at + 1)};
  if (auto list = list_after(in, in.text(at), at + 1, limit, table, ends)) {
    u.args = std::move(list->first);
    u.range.end = list->second;
  }
  return u;
}

uint32_t call_end(const Input& in, std::string_view name, uint32_t start, uint32_t limit, const MacroTable& table) {
  if (auto list = list_after(in, name, start, limit, table)) return list->second;
  return start;
}

std::optional<std::pair<std::vector<TokenSpan>, uint32_t>> arguments(const Input& in, uint32_t open, uint32_t limit,
                                                                     ListEnds* ends) {
  const uint32_t stop = std::min(in.count(), limit);
  if (open + 1 >= stop) return std::nullopt;
  if (ends && ends->close.size() == in.count() && ends->close[open] >= stop) return std::nullopt;
  // Not closed: the ends of every list of the text are found now, once.
  auto unclosed = [&] {
    if (ends && ends->close.size() != in.count()) ends->close = list_ends(in);
    return std::nullopt;
  };
  std::vector<TokenSpan> args;
  args.reserve(4);  // the usual few arguments in one allocation
  auto push = [&](uint32_t from, uint32_t to) {
    auto [f, e] = trim(in.tokens(), from, to);
    args.push_back(in.span(f, e));
  };
  uint32_t depth = 1;
  uint32_t start = open + 1;
  for (uint32_t t = open + 1; t < stop; ++t) {
    switch (in.kind(t)) {
      case K::L_PAREN:
      case K::L_BRACK:
      case K::L_BRACE:
      case K::APOSTROPHE_L_BRACE: ++depth; break;
      case K::R_PAREN:
        if (depth == 1) {
          push(start, t);
          return std::pair{std::move(args), t + 1};
        }
        --depth;
        break;
      case K::R_BRACK:
      case K::R_BRACE:
        if (depth > 1) --depth;
        break;
      case K::COMMA:
        if (depth == 1) {
          push(start, t);
          start = t + 1;
        }
        break;
      case K::EOF_: return unclosed();
      default: break;
    }
  }
  return unclosed();
}

}  // namespace vemra_preproc::macros
