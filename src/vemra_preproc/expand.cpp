// The walk of the expansion engine: ranges, the dispatch of each position,
// emission, directives, kept lines, conditional regions and the bounds.
#include "vemra_preproc/expander.hpp"

#include <algorithm>
#include <array>

#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_preproc::expand {

using directive::DirectiveType;
using K = SyntaxKind;
namespace diag = vemra_preproc::diagnostics;

Expanded file(Origins& origins, TokenCache& cache, const include::Includes& includes,
              const vemra_text::files::Reader& reader, SourceId file, MacroTable seed) {
  Expander x(origins, cache, includes, reader, std::move(seed));
  // Hold the list: the cache may rehash while the file is expanded.
  SharedTokens list = x.lex(file);
  const uint32_t count = static_cast<uint32_t>(list->size());
  x.start(file, count);
  x.expand_range(TokenSpan{file, 0, count}, Context{});
  return std::move(x).finish(file);
}

Expander::Expander(Origins& origins, TokenCache& cache, const include::Includes& includes,
                   const vemra_text::files::Reader& reader, MacroTable seed)
    : origins_(origins), cache_(cache), includes_(includes), reader_(reader), macros_(std::move(seed)) {}

void Expander::start(SourceId file, size_t tokens) {
  output_.reserve(tokens);
  file_ = file;
  limit_ = SIZE_BASE + SIZE_PER_INPUT_BYTE * origins_.text(file).size();
  stray(file);
}

Expanded Expander::finish(SourceId file) && {
  // A branch left open and not taken, or a stop at the size limit, can leave
  // the file's own EOF out; the output always ends with it.
  const TokenList& list = *tokens(file);
  const Token& eof = list.back();
  Span at{file, eof.start, eof.end};
  if (output_.empty() || output_.back().kind != K::EOF_ || output_.back().span != at)
    output_.push_back(ExpandedToken{at, K::EOF_});
  active_.clear();
  // The room left over from the output's last doubling is kept: cutting it
  // off would copy the list while the original is still held, which for a
  // large file raises the most it holds by the list's size, and every user
  // lets the list go soon after (a parse once it is cut into pieces).
  return Expanded{std::move(output_), std::move(diagnostics_), std::move(macros_)};
}

const SharedTokens& Expander::lex(SourceId id) {
  auto it = cache_.find(id);
  if (it != cache_.end()) return it->second;
  const std::string& text = origins_.buffer(id).text();
  auto list = std::make_shared<const TokenList>(vemra_syntax::lexer::Lexer(text).tokenize());
  return cache_.emplace(id, std::move(list)).first->second;
}

const Expander::Known& Expander::known(SourceId id) const {
  const uint32_t k = vemra_text::span::raw(id);
  if (k < by_id_.size() && by_id_[k].tokens) return by_id_[k];
  auto it = cache_.find(id);
  if (it == cache_.end()) vemra_text::fatal::internal_error("file must be lexed before token access");
  if (k >= by_id_.size()) by_id_.resize(std::max<size_t>(k + 1, by_id_.size() * 2));
  by_id_[k] = Known{&it->second, origins_.text(id)};
  return by_id_[k];
}

const SharedTokens& Expander::tokens(SourceId id) const { return *known(id).tokens; }

SourceId Expander::view_of(SourceId id, uint32_t row) {
  Seen& s = seen_[(row ^ vemra_text::span::raw(id) * 7) % seen_.size()];
  if (s.row != row || s.id != id) s = Seen{row, id, origins_.through(Span{id, 0, 0}, row).source};
  return s.view;
}

void Expander::report(Diagnostic d) {
  // Checked at the next charge: what the file itself holds is free.
  if (!own(d.span.source)) size_ += DIAGNOSTIC_CHARGE;
  diagnostics_.push_back(std::move(d));
}

void Expander::stray(SourceId id) {
  const vemra_text::text::Text& text = *origins_.buffer(id).content;
  if (text.utf8()) return;
  if (auto d = vemra_preproc::stray_byte(Input(text.bytes, *tokens(id), id), text.first_stray)) report(std::move(*d));
}

void Expander::push(Span span, SyntaxKind kind) { output_.push_back(ExpandedToken{span, kind}); }

Span Expander::seen(const Walk& w, uint32_t start, uint32_t end) const { return Span{w.view, start, end}; }

Span Expander::placed(const Walk& w, TokenSpan range) const {
  Span b = range.bytes(w.in.tokens());
  return seen(w, b.start, b.end);
}

void Expander::over(const Walk& w, uint32_t at) {
  spoil();
  if (stopped_) return;
  stopped_ = true;
  at = std::min(at, w.in.count() - 1);
  report(diag::expansion_too_large(limit_ >> 20, placed(w, TokenSpan{w.in.id(), at, at + 1})));
}

bool Expander::enter(const Walk* w, TokenSpan range, const Context& ctx) {
  if (nesting_ < DEPTH_LIMIT) {
    ++nesting_;
    if (recording_) [[unlikely]]
      recording_->nesting = std::max(recording_->nesting, nesting_);
    return true;
  }
  spoil();
  if (!too_deep_) {
    too_deep_ = true;
    Span at;
    if (w) {
      at = placed(*w, range);
    } else {
      const TokenList& list = *tokens(range.id);
      uint32_t f = std::min<uint32_t>(range.first, static_cast<uint32_t>(list.size()) - 1);
      TokenSpan first{range.id, f, f + 1};
      Span b = first.bytes(list);
      at = origins_.through(b, ctx.through ? std::optional<uint32_t>(ctx.row) : std::nullopt);
    }
    report(diag::expansion_too_deep(DEPTH_LIMIT, at));
  }
  return false;
}

void Expander::recycle(std::vector<ExpandedToken>&& v) {
  v.clear();
  spare_.push_back(std::move(v));
}

namespace {

// Kinds that a walk inside a macro body emits as they are (unless they name
// a formal): everything but what the dispatch gives a meaning of its own.
constexpr auto PLAIN_IN_BODY = [] {
  std::array<bool, vemra_syntax::kind::raw(K::EOF_) + 1> plain{};
  plain.fill(true);
  for (K k : {K::LINE_COMMENT, K::BLOCK_COMMENT, K::DIRECTIVE_TRIVIA, K::TICK_IDENT, K::MACRO_QUOTE, K::MACRO_PASTE,
              K::LINE_CONTINUATION})
    plain[vemra_syntax::kind::raw(k)] = false;
  return plain;
}();

}  // namespace

void Expander::expand_range(TokenSpan range, const Context& ctx) {
  if (stopped_ || range.empty()) return;
  if (!enter(nullptr, range, ctx)) return;
  // The cache keeps the list alive while nested includes and pastes add to
  // it.
  const Known& k = known(range.id);
  const TokenList& list = **k.tokens;
  if (range.end > list.size()) vemra_text::fatal::internal_error("an expanded range lies outside its text");
  const std::string_view text = k.text;
  Input in(text, list, range.id);
  const SourceId view = ctx.through ? view_of(range.id, ctx.row) : range.id;
  const Walk w{in, range.end, ctx, view};
  const Token* toks = list.data();

  uint32_t pos = range.first;
  if (!ctx.through) {
    // Outside macro bodies most tokens are simply copied.
    while (pos < w.end && !stopped_) {
      const Token& t = toks[pos];
      if (t.kind != K::TICK_IDENT && t.kind != K::LEX_ERROR) {
        output_.push_back(ExpandedToken{Span{view, t.start, t.end}, t.kind});
        if (!own(view)) charge(t.end - t.start + TOKEN_CHARGE, w, pos);
        ++pos;
        continue;
      }
      pos = step(w, pos);
    }
  } else {
    const bool bound = ctx.bound_count != 0;
    while (pos < w.end && !stopped_) {
      const Token& t = toks[pos];
      if (PLAIN_IN_BODY[vemra_syntax::kind::raw(t.kind)] &&
          !(bound && maybe_formal(ctx, text.substr(t.start, t.end - t.start)))) {
        output_.push_back(ExpandedToken{Span{view, t.start, t.end}, t.kind});
        charge(t.end - t.start + TOKEN_CHARGE + 1, w, pos);
        ++pos;
        continue;
      }
      pos = step(w, pos);
    }
  }
  --nesting_;
}

uint32_t Expander::step(const Walk& w, uint32_t pos) {
  const Token& t = w.in.token(pos);
  const bool through = w.ctx.through;
  if (through) charge(1, w, pos);
  switch (t.kind) {
    case K::LINE_COMMENT:
    case K::BLOCK_COMMENT:
    case K::DIRECTIVE_TRIVIA:
      if (through) return pos + 1;
      break;
    case K::TICK_IDENT: return tick(w, pos);
    case K::MACRO_QUOTE:
      if (through) return stringify(w, pos);
      break;
    case K::MACRO_PASTE:
      if (through) return paste(w, pos);
      break;
    case K::LINE_CONTINUATION:
      if (through) {
        // The line break without its backslash.
        push(seen(w, t.start + 1, t.end), K::WHITESPACE);
        charge(t.end - t.start - 1 + TOKEN_CHARGE, w, pos);
        return pos + 1;
      }
      break;
    default: break;
  }
  if (w.ctx.bound_count != 0) {
    if (const Binding* b = bound_to(w, pos)) return formal(w, pos, *b);
  }
  emit(w, pos);
  return pos + 1;
}

void Expander::emit(const Walk& w, uint32_t index) {
  const Token& t = w.in.token(index);
  if (t.kind == K::LEX_ERROR && !w.ctx.through)
    report(diag::not_a_token(w.in.text(index), Span{w.in.id(), t.start, t.end}));
  push(seen(w, t.start, t.end), t.kind);
  if (!own(w.view)) charge(t.end - t.start + TOKEN_CHARGE, w, index);
}

void Expander::emit_as_written(const Walk& w, TokenSpan range) {
  for (uint32_t i = range.first; i < range.end && !stopped_; ++i) emit(w, i);
}

uint32_t Expander::tick(const Walk& w, uint32_t pos) {
  std::optional<DirectiveType> kind = directive::lookup(w.in.text(pos));
  if (kind == DirectiveType::Ifdef || kind == DirectiveType::Ifndef) return region(w, pos);
  if (kind == DirectiveType::Pragma && !w.ctx.through && protects(w.in, pos, vemra_syntax::facts::BEGIN_PROTECTED))
    return envelope(w, pos);
  if (kind) return on_directive(w, pos, *kind);
  if (w.ctx.through && pos + 1 < w.end && w.in.kind(pos + 1) == K::MACRO_PASTE) {
    // Left for the paste that follows to join.
    emit(w, pos);
    return pos + 1;
  }
  if (w.ctx.bound_count != 0 && maybe_formal(w.ctx, w.in.text(pos))) {
    // A usage whose name is a formal uses the macro its argument names.
    const Named n = named(w.ctx, w.in.text(pos));
    if (n.kind == Named::Kind::Bound && n.tokens.len() == 1) {
      const K k = tokens(n.tokens.id)->at(n.tokens.first).kind;
      std::string name = "`";
      name += text_of(TokenId{n.tokens.id, n.tokens.first});
      if ((k == K::IDENT || vemra_syntax::kind::is_keyword(k)) && is_call(name)) {
        spoil();
        return pasted_call(std::move(name), w, pos + 1);
      }
    }
  }
  return usage(w, pos);
}

uint32_t Expander::on_directive(const Walk& w, uint32_t pos, DirectiveType kind) {
  const Input& in = w.in;
  directive::Directive d =
      directive::parse(kind, in, pos, w.end, w.ctx.through ? directive::Breaks::Joined : directive::Breaks::Written);
  const uint32_t next = std::min(w.end, std::max(pos + 1, d.range.end));
  if (recording_) [[unlikely]]
    changed(in, d);
  // A define or undef in a body whose name is one of the body's formals
  // acts on the name the formal stands for; one bound to nothing does
  // nothing.
  std::optional<TokenId> renamed;
  bool unnamed = false;
  if (w.ctx.bound_count != 0) {
    const TokenId* written = nullptr;
    if (const auto* def = std::get_if<directive::Define>(&d.operands)) written = &def->name;
    else if (const auto* n = std::get_if<directive::Name>(&d.operands); n && kind == DirectiveType::Undef)
      written = &n->name;
    if (written) {
      std::optional<TokenId> got = operand(w, written->index);
      if (!got) unnamed = true;
      else if (*got != *written) renamed = got;
    }
  }
  // What is read of `d` below is its name and body: the formals go to the
  // table.
  if (renamed) {
    if (auto* def = std::get_if<directive::Define>(&d.operands)) {
      // Its name and body stay in `d`: they are read below.
      directive::Define moved = std::move(*def);
      moved.name = *renamed;
      macros_.define(text_of(*renamed), std::move(moved));
    } else {
      macros_.undef(text_of(*renamed));
    }
  } else if (!unnamed) {
    auto* def = kind == DirectiveType::Define ? std::get_if<directive::Define>(&d.operands) : nullptr;
    if (def) {
      macros_.define(in, std::move(*def));
    } else {
      macros_.apply(in, std::as_const(d));
    }
  }

  switch (kind) {
    case DirectiveType::Define:
    case DirectiveType::Undef:
    case DirectiveType::UndefineAll: break;
    case DirectiveType::Elsif:
    case DirectiveType::Else:
    case DirectiveType::Endif: report(diag::stray_conditional(in.text(pos), placed(w, d.range))); break;
    case DirectiveType::Include: on_include(w, d); break;
    case DirectiveType::FileName:
    case DirectiveType::LineNumber: builtin(w, d); break;
    default: kept(w, d); break;
  }

  if (const auto* def = std::get_if<directive::Define>(&d.operands)) {
    std::string_view name = renamed ? text_of(*renamed) : in.text(def->name.index);
    std::string ticked;
    ticked.reserve(name.size() + 1);
    ticked += '`';
    ticked += name;
    if (!unnamed && directive::lookup(ticked))
      report(diag::redefined_directive(name, placed(w, in.span(def->name.index, def->name.index + 1))));
    for (uint32_t t = def->body.first; t < def->body.end; ++t)
      if (in.kind(t) == K::LEX_ERROR) report(diag::not_a_token(in.text(t), placed(w, in.span(t, t + 1))));
  } else if (const auto* text = std::get_if<directive::Text>(&d.operands)) {
    if (kind == DirectiveType::Line) {
      if (auto problem = directive::line_problem(in, text->text))
        report(diag::malformed_line(*problem, placed(w, d.range)));
    } else if (kind == DirectiveType::Pragma && text->text.empty()) {
      report(diag::pragma_without_name(placed(w, d.range)));
    }
  }

  if (!w.ctx.through && !stopped_) {
    // The white space and comments that end the directive's line stay.
    auto [f, e] = directive::trim(in.tokens(), d.range.first, d.range.end);
    const uint32_t stop = std::min(d.range.end, w.end);
    for (uint32_t t = std::max(e, f); t < stop; ++t) {
      K k = in.kind(t);
      if (vemra_syntax::kind::is_trivia(k)) emit(w, t);
    }
  }
  return next;
}

void Expander::kept(const Walk& w, const directive::Directive& d) {
  if (w.ctx.through) return;
  auto [f, e] = directive::trim(w.in.tokens(), d.range.first, d.range.end);
  e = std::min(e, w.end);
  std::vector<ExpandedToken> line = aside([&] {
    emit(w, f);
    if (f + 1 < e) expand_range(TokenSpan{w.in.id(), f + 1, e}, w.ctx);
  });
  for (ExpandedToken& t : line) {
    if (!vemra_syntax::kind::is_trivia(t.kind)) t.kind = K::DIRECTIVE_TRIVIA;
    output_.push_back(t);
  }
  recycle(std::move(line));
}

const conditional::Region* Expander::closed_region(const Input& in, uint32_t pos) {
  auto it = regions_.find(in.id());
  if (it == regions_.end()) {
    Regions found;
    found.all = conditional::all_regions(in, in.span(0, in.count()));
    found.at.reserve(found.all.size());
    for (uint32_t k = 0; k < found.all.size(); ++k) found.at.emplace(found.all[k].range.first, k);
    it = regions_.emplace(in.id(), std::move(found)).first;
  }
  auto at = it->second.at.find(pos);
  if (at == it->second.at.end()) return nullptr;
  const conditional::Region& r = it->second.all[at->second];
  return r.closed ? &r : nullptr;
}

uint32_t Expander::region(const Walk& w, uint32_t pos) {
  // A region closed within the range is the same whether searched from its
  // own directive or found in the pass over the whole text; any other (one
  // inside a define's line, or not closed in time) is searched here.
  // In a macro body the region's directives end with their lines of the
  // body, which the pass over the whole text never reads (they lie in a
  // define's line).
  conditional::Region searched;
  const conditional::Region* found = w.ctx.through ? nullptr : closed_region(w.in, pos);
  if (!found || found->range.end > w.end) {
    searched =
        conditional::region(w.in, pos, w.end, w.ctx.through ? directive::Breaks::Joined : directive::Breaks::Written);
    found = &searched;
  }
  const conditional::Region& r = *found;
  // The name a branch tests: as written, or what the formal it names
  // stands for; none for a formal bound to nothing.
  auto tested = [&](const conditional::Test& test) -> std::optional<std::string_view> {
    TokenId name;
    if (const auto* d = std::get_if<conditional::Defined>(&test)) name = d->name;
    else if (const auto* n = std::get_if<conditional::NotDefined>(&test)) name = n->name;
    else return std::nullopt;
    std::optional<TokenId> got = operand(w, name.index);
    if (!got) return std::nullopt;
    return *got == name ? w.in.text(name.index) : text_of(*got);
  };
  for (const conditional::Branch& b : r.branches) {
    const bool unnamed = std::holds_alternative<conditional::Unnamed>(b.test);
    if (unnamed || (!std::holds_alternative<conditional::Always>(b.test) && !tested(b.test))) {
      // What stands where the name goes: nothing, or an expression.
      uint32_t t = b.directive.first + 1;
      while (t < b.directive.end && tokens::is_filler(w.in.kind(t))) ++t;
      bool expression = unnamed && t < b.directive.end && w.in.kind(t) == K::L_PAREN;
      report(expression ? diag::conditional_expression(placed(w, b.directive))
                        : diag::conditional_without_name(placed(w, b.directive)));
    }
  }
  if (!r.closed) report(diag::unclosed_conditional(placed(w, r.branches.front().directive)));

  for (const conditional::Branch& b : r.branches) {
    bool taken = false;
    if (std::holds_alternative<conditional::Always>(b.test)) {
      taken = true;
    } else if (std::optional<std::string_view> name = tested(b.test)) {
      const bool defined = macros_.get(*name) != nullptr;
      if (recording_) [[unlikely]]
        asked(*name, defined);
      taken = std::holds_alternative<conditional::Defined>(b.test) ? defined : !defined;
    }
    if (taken) {
      expand_range(b.body, w.ctx);
      break;
    }
  }
  return std::max(pos + 1, r.range.end);
}

SourceId Expander::made(std::string text) {
  spoil();
  // Checked at the next charge, as its bytes are charged by the caller.
  if (unused_.empty()) {
    size_ += TEXT_CHARGE;
    return origins_.add(std::nullopt, std::move(text));
  }
  size_ += TEXT_CHARGE - TEXT_RECORD_CHARGE;
  const SourceId id = unused_.back();
  unused_.pop_back();
  origins_.refill(id, std::move(text));
  return id;
}

void Expander::unplaced(const ExpandedToken& t) {
  if (own(t.span.source)) return;
  give_back(TOKEN_CHARGE);
  const SourceId plain = origins_.buffer(t.span.source).id;
  const uint32_t k = vemra_text::span::raw(plain);
  if (k >= single_.size() || !single_[k]) return;
  // Its one token is gone: nothing refers to the text any more.
  single_[k] = 0;
  unused_.push_back(plain);
  give_back(TEXT_CHARGE - TEXT_RECORD_CHARGE);
}

}  // namespace vemra_preproc::expand
