// Macro usages: lookup, arguments bound to formals (with defaults), the
// recursion check, the expansion record and the body; and the substitution
// of a formal named in a body by its argument, expanded lazily where the
// usage was written.
#include <algorithm>
#include <unordered_map>

#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/expander.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_preproc::expand {

using K = SyntaxKind;
namespace diag = vemra_preproc::diagnostics;

namespace {

// Past this many formals, a usage looks names up in an index of its own.
constexpr uint32_t MANY_FORMALS = 16;

}  // namespace

std::optional<std::pair<std::vector<TokenSpan>, uint32_t>> Expander::list_after(const Input& in, uint32_t from,
                                                                                uint32_t limit) {
  // Only as far as the first token that is no filler: a long line holding
  // many usages is not walked to its end for each.
  uint32_t t = from;
  while (t < limit && !directive::ends_line(in, t) && tokens::is_filler(in.kind(t))) ++t;
  if (t >= limit || in.kind(t) != K::L_PAREN) return std::nullopt;
  return macros::arguments(in, t, limit, &list_ends_[in.id()]);
}

uint32_t Expander::usage(const Walk& w, uint32_t pos) {
  // What a usage makes depends on the definition in force.
  spoil();
  const Input& in = w.in;
  const std::string_view name = in.text(pos);
  const macros::Entry* e = macros_.get(name);
  // Read as macros::parse reads a usage, with the entry already at hand: an
  // object-like name takes no list; any other takes one whose "(" stands on
  // its line.
  macros::Usage u{std::nullopt, in.at(pos), in.span(pos, pos + 1)};
  if (!e || !std::holds_alternative<macros::Object>(e->shape)) {
    if (auto list = list_after(in, pos + 1, w.end)) {
      u.args = std::move(list->first);
      u.range.end = list->second;
    }
  }
  if (!e) {
    report(diag::undefined_macro(name, placed(w, u.range)));
    emit_as_written(w, u.range);
    return u.range.end;
  }
  if (std::find(active_.begin(), active_.end(), e->name) != active_.end()) {
    report(diag::recursive_macro(name, placed(w, u.range)));
    emit_as_written(w, u.range);
    return u.range.end;
  }

  const uint32_t first_binding = static_cast<uint32_t>(bindings_.size());
  if (e->formals) {
    if (!u.args) {
      report(diag::missing_argument_list(name, placed(w, u.range)));
      emit_as_written(w, u.range);
      return u.range.end;
    }
    std::span<const TokenSpan> args = *u.args;
    const std::vector<directive::Formal>& formals = *e->formals;
    // "()" is one empty argument, which a macro without formals does not take.
    if (formals.empty() && args.size() == 1 && args[0].empty()) args = {};
    if (args.size() > formals.size())
      report(diag::too_many_arguments(name, formals.size(), args.size(), placed(w, u.range)));
    for (size_t k = 0; k < formals.size(); ++k) {
      const directive::Formal& f = formals[k];
      const TokenList& def = *tokens(f.name.id);
      const Token& ft = def[f.name.index];
      std::string_view written = origins_.text(f.name.id).substr(ft.start, ft.end - ft.start);
      Binding b{f.name, macros::key(written), {}};
      // An argument left empty takes the default as well.
      if (k < args.size() && !(args[k].empty() && f.default_)) {
        b.bound = Bound{Bound::Kind::Argument, args[k]};
      } else if (f.default_) {
        b.bound = Bound{Bound::Kind::Default, *f.default_};
      } else {
        report(diag::missing_argument(name, written, placed(w, u.range)));
      }
      bindings_.push_back(b);
    }
  }

  // The entry may change or go while its body runs (a define or undef in
  // it): keep what is needed.
  const TokenId entry_name = e->name;
  const TokenSpan body = e->body;
  const bool object_like = !e->formals;
  const Span definition = e->definition.bytes(*tokens(e->definition.id));

  const uint32_t row =
      origins_.expand(vemra_text::origins::Expansion{definition, placed(w, in.span(pos, pos + 1)), placed(w, u.range)});
  charge(EXPANSION_CHARGE, w, pos);

  const uint32_t depth = static_cast<uint32_t>(active_.size());
  active_.push_back(entry_name);
  Context inner{true, row, first_binding, static_cast<uint32_t>(bindings_.size()) - first_binding, &w.ctx, depth};
  inner.usage = in.span(pos, pos + 1).bytes(in.tokens());
  std::unordered_map<std::string_view, uint32_t> index;
  for (uint32_t k = first_binding; k < bindings_.size(); ++k) {
    std::string_view key = bindings_[k].key;
    if (key.empty()) {
      inner.empty_formal = true;
    } else {
      const unsigned char c = static_cast<unsigned char>(key.front());
      inner.firsts[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  if (inner.bound_count > MANY_FORMALS) {
    for (uint32_t k = first_binding; k < bindings_.size(); ++k) index.emplace(bindings_[k].key, k);
    inner.index = &index;
  }
  const size_t produced_from = output_.size();
  const uint32_t openers = comment_openers_;
  expand_range(body, inner);
  if (comment_openers_ != openers) pasted_comments(produced_from, row);
  active_.pop_back();
  bindings_.resize(first_binding);

  // A conflicting name whose latest definition is object-like: its list is
  // text that follows the body.
  if (object_like && u.args && pos + 1 < u.range.end) expand_range(in.span(pos + 1, u.range.end), w.ctx);
  return u.range.end;
}

const Binding* Expander::bound_to(const Walk& w, uint32_t pos) const {
  return binding_of(w.ctx, macros::key(w.in.text(pos)));
}

const Binding* Expander::binding_of(const Context& ctx, std::string_view k) const {
  if (ctx.index) {
    auto it = ctx.index->find(k);
    return it == ctx.index->end() ? nullptr : &bindings_[it->second];
  }
  const uint32_t end = ctx.bound_first + ctx.bound_count;
  for (uint32_t i = ctx.bound_first; i < end; ++i)
    if (bindings_[i].key == k) return &bindings_[i];
  return nullptr;
}

Expander::Named Expander::named(const Context& ctx, std::string_view text) const {
  Named out;
  std::string_view k = macros::key(text);
  for (const Context* c = &ctx; c && c->bound_count != 0;) {
    const Binding* b = binding_of(*c, k);
    if (!b) break;
    if (b->bound.kind == Bound::Kind::Nothing) return Named{Named::Kind::Empty, {}};
    const TokenSpan s = b->bound.span;
    const TokenList& list = *tokens(s.id);
    auto [f, e] = directive::trim(list, s.first, s.end);
    if (f == e) return Named{Named::Kind::Empty, {}};
    out = Named{Named::Kind::Bound, TokenSpan{s.id, f, e}};
    // A default is read with no formals; an argument of several tokens is
    // no name of a formal.
    if (b->bound.kind == Bound::Kind::Default || e - f != 1) break;
    k = macros::key(text_of(TokenId{s.id, f}));
    c = c->caller;
  }
  return out;
}

std::string_view Expander::text_of(TokenId token) const {
  const Known& k = known(token.id);
  const Token& t = (**k.tokens)[token.index];
  return k.text.substr(t.start, t.end - t.start);
}

std::optional<TokenId> Expander::operand(const Walk& w, uint32_t index) {
  if (w.ctx.bound_count == 0 || !maybe_formal(w.ctx, w.in.text(index))) return w.in.at(index);
  const Named n = named(w.ctx, w.in.text(index));
  if (n.kind == Named::Kind::Own) return w.in.at(index);
  // What the directive does now depends on the usage.
  spoil();
  if (n.kind == Named::Kind::Empty) return std::nullopt;
  return TokenId{n.tokens.id, n.tokens.first};
}

uint32_t Expander::formal(const Walk& w, uint32_t pos, const Binding& binding) {
  // The binding stack may grow while the substitution runs.
  const Bound b = binding.bound;
  const Context& ctx = w.ctx;
  if (b.kind == Bound::Kind::Nothing) return pos + 1;
  if (b.kind == Bound::Kind::Default) {
    Context def{ctx.through, ctx.row, 0, 0, nullptr, 0};
    // A default stands in the usage that takes it: built-in macros in it
    // report that usage's place.
    def.written_in = &ctx;
    expand_range(b.span, def);
    return pos + 1;
  }

  // The argument's own tokens belong to where the usage was written: its
  // formals, its caller, and its recursion state.
  Context arg = ctx.caller ? *ctx.caller : Context{};
  arg.through = ctx.through;
  arg.row = ctx.row;
  arg.written_in = ctx.caller;
  if (ctx.depth > active_.size()) vemra_text::fatal::internal_error("a usage's depth lies above the active macros");
  const size_t parked_from = parked_.size();
  while (active_.size() > ctx.depth) {
    parked_.push_back(active_.back());
    active_.pop_back();
  }

  // A paste operator at either edge of the argument is left out, so it
  // never reaches outside the argument.
  const TokenList& list = *tokens(b.span.id);
  const TokenSpan r = b.span;
  TokenSpan pieces[3];
  size_t n = 0;
  uint32_t first = r.first;
  while (first < r.end && list[first].kind == K::WHITESPACE) ++first;
  if (first == r.end) {
    pieces[n++] = r;
  } else {
    uint32_t last = r.end - 1;
    while (list[last].kind == K::WHITESPACE) --last;
    uint32_t cur = r.first;
    bool dropped_first = false;
    if (list[first].kind == K::MACRO_PASTE) {
      pieces[n++] = TokenSpan{r.id, cur, first};
      cur = first + 1;
      dropped_first = true;
    }
    if (list[last].kind == K::MACRO_PASTE && !(dropped_first && last == first)) {
      pieces[n++] = TokenSpan{r.id, cur, last};
      cur = last + 1;
    }
    pieces[n++] = TokenSpan{r.id, cur, r.end};
  }
  for (size_t k = 0; k < n; ++k) expand_range(pieces[k], arg);

  while (parked_.size() > parked_from) {
    active_.push_back(parked_.back());
    parked_.pop_back();
  }
  return pos + 1;
}

}  // namespace vemra_preproc::expand
