// Directives that bring in text from elsewhere: includes (with the depth
// limit, the cycle test and the not-found rule), the built-in `__FILE__ and
// `__LINE__, and protected envelopes, passed through unread.
#include <algorithm>

#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/expander.hpp"
#include "vemra_preproc/headers.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_preproc::expand {

using directive::DirectiveType;
using K = SyntaxKind;
namespace diag = vemra_preproc::diagnostics;

namespace {

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

// A path as the body of a string literal: bytes that are not UTF-8 become
// U+FFFD, and what would end or break the literal is escaped.
std::string quoted_path(std::string_view path) {
  std::string out = "\"";
  for (char c : vemra_text::utf8::lossy(path)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace

bool protects(const Input& in, uint32_t index, std::string_view keyword) {
  const uint32_t count = in.count();
  if (index >= count || in.text(index) != vemra_syntax::facts::PRAGMA) return false;
  uint32_t p = index;
  auto next = [&]() -> std::optional<vemra_syntax::facts::Word> {
    if (++p >= count) return std::nullopt;
    return vemra_syntax::facts::Word{in.kind(p), in.text(p)};
  };
  return vemra_syntax::facts::protects(next, keyword);
}

Envelope envelope(const Input& in, uint32_t at, uint32_t end) {
  for (uint32_t p = at + 1; p < end; ++p)
    if (in.kind(p) == K::TICK_IDENT && protects(in, p, vemra_syntax::facts::END_PROTECTED))
      return Envelope{std::min(directive::end_of_line(in, p), end), true};
  // The ciphertext runs to the end, but the text's EOF stays an EOF.
  if (end > at + 1 && in.kind(end - 1) == K::EOF_) --end;
  return Envelope{end, false};
}

void Expander::on_include(const Walk& w, const directive::Directive& d) {
  // A header that includes another reads more than its own text.
  spoil();
  const Input& in = w.in;
  const Span site = placed(w, d.range);
  const auto* operand = std::get_if<directive::IncludeName>(&d.operands);
  std::string name;
  bool angled = false;
  if (operand) {
    if (const auto* l = std::get_if<directive::Literal>(operand)) {
      std::string_view t = in.text(l->token.index);
      if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
      name = t;
    } else if (const auto* a = std::get_if<directive::Angled>(operand)) {
      name = trimmed(in.text(a->tokens));
      angled = true;
    } else {
      const auto& m = std::get<directive::Macro>(*operand);
      std::vector<ExpandedToken> made_name = aside([&] { expand_range(m.tokens, w.ctx); });
      std::string text = render(origins_, made_name);
      for (const ExpandedToken& t : made_name) unplaced(t);
      recycle(std::move(made_name));
      std::string_view t = trimmed(text);
      if (t.size() > 1 && t.front() == '<' && t.back() == '>') {
        name = trimmed(t.substr(1, t.size() - 2));
        angled = true;
      } else if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        name = t.substr(1, t.size() - 2);
      } else {
        name = t;
      }
    }
  }
  // An operand that names no file expands to nothing, as its note says.
  if (name.empty()) {
    report(diag::include_without_name(site));
    return;
  }

  const Span reported = origins_.reported_at(site);
  if (origins_.include_depth(reported.source) >= diag::INCLUDE_DEPTH_LIMIT) {
    report(diag::include_too_deep(name, site));
    return;
  }
  const std::string* includer = origins_.path(reported.source);
  std::vector<std::string> candidates =
      includes_.search(name, includer ? std::optional<std::string_view>(*includer) : std::nullopt, angled);
  std::optional<headers::Through> through;
  if (includes_.headers) through.emplace(*includes_.headers, reader_);
  const session::Checked checked(reader_);
  const vemra_text::files::Reader& reader = through ? static_cast<const vemra_text::files::Reader&>(*through) : checked;
  vemra_text::origins::Included got = origins_.load_included(reader, candidates, reported);
  switch (got.kind) {
    case vemra_text::origins::Included::Kind::Cycle: report(diag::include_cycle(name, site)); return;
    case vemra_text::origins::Included::Kind::NotFound:
      kept(w, d);
      if (got.unreadable && got.unreadable->second.bytes)
        report(diag::include_refused(name, vemra_text::utf8::lossy(got.unreadable->first),
                                     got.unreadable->second.text(), site));
      else if (got.unreadable)
        report(diag::include_unreadable(name, vemra_text::utf8::lossy(got.unreadable->first),
                                        got.unreadable->second.text(), site));
      else report(diag::include_not_found(name, site));
      return;
    case vemra_text::origins::Included::Kind::Loaded: {
      // A header the run has read before comes with its tokens (the file
      // loaded is the last one read). A file included again (a guarded
      // header, most often) is not lexed again when its text is the same:
      // the tokens are offsets into it.
      if (through && through->last()) cache_.emplace(got.id, through->last()->tokens);
      auto [entry, first_time] = included_.try_emplace(*origins_.path(got.id));
      std::vector<SourceId>& same_path = entry->second;
      const std::string& text = origins_.buffer(got.id).text();
      // A header read for the first time is input, and raises the limit;
      // reading it again is output.
      if (first_time) limit_ += SIZE_PER_INPUT_BYTE * text.size();
      // Checked at the next charge: its tokens follow.
      size_ += TEXT_CHARGE + origins_.path(got.id)->size();
      for (SourceId earlier : same_path) {
        if (origins_.buffer(earlier).text() == text) {
          cache_.emplace(got.id, tokens(earlier));
          break;
        }
      }
      if (cache_.find(got.id) == cache_.end()) same_path.push_back(got.id);
      lex(got.id);
      // Once per file, however often it is included.
      if (first_time) stray(got.id);
      include_header(got.id, through && through->last() ? through->last().get() : nullptr);
      return;
    }
  }
}

namespace {

// The directive with every token id moved to the text `id`.
void rebase(directive::Directive& d, SourceId id) {
  d.range.id = id;
  if (auto* def = std::get_if<directive::Define>(&d.operands)) {
    def->name.id = def->line.id = def->body.id = id;
    if (def->formals)
      for (directive::Formal& f : *def->formals) {
        f.name.id = id;
        if (f.default_) f.default_->id = id;
      }
  } else if (auto* n = std::get_if<directive::Name>(&d.operands)) {
    n->name.id = id;
  }
}

}  // namespace

void Expander::include_header(SourceId id, const headers::Header* header) {
  const TokenSpan whole{id, 0, static_cast<uint32_t>(tokens(id)->size())};
  // An include inside a recorded header spoiled that record already; this
  // one is a header of its own.
  Recording* const outer = recording_;
  recording_ = nullptr;
  int kept = 0;
  if (header && !stopped_) {
    for (const headers::Replay* r = header->replays(); r; r = r->next, ++kept)
      if (replay(id, *r)) {
        recording_ = outer;
        return;
      }
  }
  if (!header || stopped_ || header->unreplayable() || kept >= headers::Header::MAX_REPLAYS) {
    expand_range(whole, Context{});
    recording_ = outer;
    return;
  }
  Recording rec{id, std::make_unique<headers::Replay>(), {}, false, false, nesting_};
  const size_t out_from = output_.size();
  const size_t reported = diagnostics_.size();
  const size_t views = origins_.view_count();
  const uint64_t size_from = size_;
  const uint32_t nesting_from = nesting_;
  recording_ = &rec;
  expand_range(whole, Context{});
  recording_ = outer;
  bool pure = !rec.spoiled && !stopped_ && diagnostics_.size() == reported && origins_.view_count() == views;
  for (size_t i = out_from; pure && i < output_.size(); ++i) pure = output_[i].span.source == id;
  if (!pure) {
    header->give_up();
    return;
  }
  headers::Replay& r = *rec.replay;
  r.tokens.reserve(output_.size() - out_from);
  for (size_t i = out_from; i < output_.size(); ++i)
    r.tokens.push_back(Token{output_[i].span.start, output_[i].span.end, output_[i].kind});
  r.charge = size_ - size_from;
  r.depth = rec.nesting - nesting_from;
  header->keep(std::move(rec.replay));
}

bool Expander::replay(SourceId id, const headers::Replay& r) {
  // The walk would have stopped at a bound, or taken another branch.
  if (size_ + r.charge > limit_ || nesting_ + r.depth > DEPTH_LIMIT) return false;
  for (const auto& [name, defined] : r.asked)
    if ((macros_.map.find(name) != macros_.map.end()) != defined) return false;
  for (const Token& t : r.tokens) output_.push_back(ExpandedToken{Span{id, t.start, t.end}, t.kind});
  size_ += r.charge;
  if (!r.effects.empty()) {
    const Input in(origins_.text(id), *tokens(id), id);
    for (const directive::Directive& e : r.effects) {
      directive::Directive d = e;
      rebase(d, id);
      macros_.apply(in, std::move(d));
    }
  }
  return true;
}

void Expander::asked(std::string_view name, bool defined) {
  Recording& rec = *recording_;
  const std::string_view k = macros::key(name);
  // What the header set itself it answers the same way wherever it is
  // included.
  if (rec.cleared || rec.touched.contains(k)) return;
  for (const auto& a : rec.replay->asked)
    if (a.first == k) return;
  rec.replay->asked.emplace_back(std::string(k), defined);
}

void Expander::changed(const Input& in, const directive::Directive& d) {
  Recording& rec = *recording_;
  if (d.range.id != rec.id) {
    rec.spoiled = true;
    return;
  }
  switch (d.kind) {
    case DirectiveType::Define:
      if (const auto* def = std::get_if<directive::Define>(&d.operands)) {
        rec.touched.insert(macros::key(in.text(def->name.index)));
        rec.replay->effects.push_back(d);
      }
      break;
    case DirectiveType::Undef:
      if (const auto* n = std::get_if<directive::Name>(&d.operands)) {
        rec.touched.insert(macros::key(in.text(n->name.index)));
        rec.replay->effects.push_back(d);
      }
      break;
    case DirectiveType::UndefineAll:
      rec.cleared = true;
      rec.replay->effects.push_back(d);
      break;
    default: break;
  }
}

void Expander::builtin(const Walk& w, const directive::Directive& d) {
  const Span site = placed(w, d.range);
  // The place it is written: inside an argument, where the argument is
  // written, not the usage it is substituted into; inside a macro body, where
  // that macro's usage is written, found the same way.
  const Context* c = &w.ctx;
  Span bytes = d.range.bytes(w.in.tokens());
  for (;;) {
    while (c->written_in) c = c->written_in;
    if (!c->through || !c->usage || !c->caller) break;
    bytes = *c->usage;
    c = c->caller;
  }
  Span written = site;
  if (c != &w.ctx) written = c->through ? origins_.through(bytes, c->row) : bytes;
  const Span reported = origins_.reported_at(written);
  std::string text;
  K kind;
  if (d.kind == DirectiveType::FileName) {
    const std::string* path = origins_.path(reported.source);
    text = quoted_path(path ? std::string_view(*path) : std::string_view());
    kind = K::STRING_LITERAL;
  } else {
    text = std::to_string(origins_.line_col(reported.source, reported.start).line);
    kind = K::INT_LITERAL;
  }
  const uint32_t row = origins_.expand(vemra_text::origins::Expansion{std::nullopt, site, site});
  charge(EXPANSION_CHARGE + text.size() * 2 + TOKEN_CHARGE, w, d.range.first);
  const uint32_t len = static_cast<uint32_t>(text.size());
  SourceId id = made(std::move(text));
  push(origins_.through(Span{id, 0, len}, row), kind);
}

uint32_t Expander::envelope(const Walk& w, uint32_t pos) {
  const Input& in = w.in;
  const auto [end, closed] = expand::envelope(in, pos, w.end);
  if (!closed) report(diag::unclosed_envelope(Span{in.id(), in.token(pos).start, in.token(pos).end}));
  for (uint32_t t = pos; t < end && !stopped_; ++t) {
    const Token& tok = in.token(t);
    K k = vemra_syntax::kind::is_trivia(tok.kind) ? tok.kind : K::DIRECTIVE_TRIVIA;
    push(Span{in.id(), tok.start, tok.end}, k);
    if (!own(in.id())) charge(tok.end - tok.start + TOKEN_CHARGE, w, t);
  }
  return end;
}

}  // namespace vemra_preproc::expand
