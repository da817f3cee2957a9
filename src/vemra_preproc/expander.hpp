// The expansion engine's own state and helpers, private to this library:
// the expander that walks one file, the contexts of nested expansions, and
// the lexing tests that decide how expanded tokens may be joined.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vemra_preproc/conditional.hpp"
#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/headers.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_preproc::expand {

// Whether `a` followed directly by `b` lexes with a's last token running on.
bool pastes(std::string_view a, std::string_view b);

// Whether `text` is exactly one backtick name that is no directive.
bool is_call(std::string_view text);

// What a formal stands for while a body is expanded.
struct Bound {
  enum class Kind : uint8_t { Argument, Default, Nothing };
  Kind kind = Kind::Nothing;
  TokenSpan span;  // the argument or the default; unused for Nothing
};

// A formal of the macro being expanded, with what it stands for.
struct Binding {
  TokenId formal;
  std::string_view key;  // the formal's name, normalised as macro names are
  Bound bound;
};

// The context a range is expanded in; made on the stack for each nested
// expansion.
struct Context {
  bool through = false;  // text of a macro body, seen through `row`
  uint32_t row = 0;
  // The formals of the macro whose body this is: a slice of the engine's
  // binding stack, by index, so the stack may grow while it is in use.
  uint32_t bound_first = 0;
  uint32_t bound_count = 0;
  const Context* caller = nullptr;  // where that macro usage was written
  uint32_t depth = 0;               // length of `active` when the usage was met
  // A quick filter over the formals' names: the first bytes they start with,
  // and whether one is empty, so most body tokens skip the full comparison.
  uint64_t firsts[4] = {0, 0, 0, 0};
  bool empty_formal = false;
  // For a macro with many formals, each name's first binding, so a long
  // body is not compared against every formal at every token.
  const std::unordered_map<std::string_view, uint32_t>* index = nullptr;
  // For an argument: the context its tokens were written in (the usage's
  // caller); for a default, or a usage made by pasting: the context it
  // stands in. The built-in macros report that context's place.
  const Context* written_in = nullptr;
  // For a macro body: the usage's name, by its bytes in the caller's text,
  // which is the place a built-in macro in the body reports.
  std::optional<Span> usage = std::nullopt;
};

// The engine's state for one call of `file`.
class Expander {
 public:
  Expander(Origins& origins, TokenCache& cache, const include::Includes& includes,
           const vemra_text::files::Reader& reader, MacroTable seed);

  // Makes room in the output for the file's tokens, sets the size limit
  // from its text and warns of a byte in it that is not UTF-8. Called once,
  // before the file is expanded; the file is lexed.
  void start(SourceId file, size_t tokens);
  // Expands `range` in `ctx`, appending to the output.
  void expand_range(TokenSpan range, const Context& ctx);
  // Ensures the output ends with the EOF of `file` and hands the result over.
  Expanded finish(SourceId file) &&;

  // The cached tokens of a text, lexing and caching them first if needed.
  const SharedTokens& lex(SourceId id);
  // The cached tokens; a text that is not cached is a fatal internal error.
  const SharedTokens& tokens(SourceId id) const;

 private:
  // One range being walked: its text, where it ends, its context, and the
  // view its tokens are seen in (resolved once for the whole range).
  struct Walk {
    const Input& in;
    uint32_t end;
    const Context& ctx;
    SourceId view;
  };
  uint32_t step(const Walk& w, uint32_t pos);
  void emit(const Walk& w, uint32_t index);
  void push(Span span, SyntaxKind kind);
  void emit_as_written(const Walk& w, TokenSpan range);
  Span placed(const Walk& w, TokenSpan range) const;
  Span seen(const Walk& w, uint32_t start, uint32_t end) const;
  void report(Diagnostic d);
  // Warns of the first byte of a text that is not UTF-8, if it holds one.
  void stray(SourceId id);

  // Sets the output aside while `f` runs; returns what `f` produced.
  template <typename F>
  std::vector<ExpandedToken> aside(F&& f);
  void recycle(std::vector<ExpandedToken>&& v);

  uint32_t tick(const Walk& w, uint32_t pos);
  uint32_t on_directive(const Walk& w, uint32_t pos, directive::DirectiveType kind);
  void kept(const Walk& w, const directive::Directive& d);
  uint32_t region(const Walk& w, uint32_t pos);
  const conditional::Region* closed_region(const Input& in, uint32_t pos);
  uint32_t usage(const Walk& w, uint32_t pos);
  uint32_t formal(const Walk& w, uint32_t pos, const Binding& b);
  const Binding* bound_to(const Walk& w, uint32_t pos) const;
  // The binding of the formal whose name has the key `key` among the
  // context's formals, or null.
  const Binding* binding_of(const Context& ctx, std::string_view key) const;
  // What a name written where `ctx` holds stands for where the text is
  // read as a name (a directive's operand, a usage's name): itself, or the
  // tokens bound to the formal it names, followed through the callers
  // while they are one token naming a formal of the macro the usage was
  // written in; a formal bound to nothing stands for no name.
  struct Named {
    enum class Kind : uint8_t { Own, Bound, Empty };
    Kind kind = Kind::Own;
    TokenSpan tokens;  // for Bound: trimmed, not empty
  };
  Named named(const Context& ctx, std::string_view text) const;
  // The text of a token of a cached text.
  std::string_view text_of(TokenId token) const;
  // The name token a directive's operand at `index` gives in the walk's
  // context: itself, the first token of what the formal it names stands
  // for, or none.
  std::optional<TokenId> operand(const Walk& w, uint32_t index);
  // The argument list of a usage whose name ends just before `from`: its "("
  // is the first token after the name on the same line; nothing when there
  // is none or it is not closed before `limit`.
  std::optional<std::pair<std::vector<TokenSpan>, uint32_t>> list_after(const Input& in, uint32_t from, uint32_t limit);
  uint32_t stringify(const Walk& w, uint32_t pos);
  uint32_t paste(const Walk& w, uint32_t pos);
  uint32_t pasted_call(std::string name, const Walk& w, uint32_t from);
  // Turns each comment that pasting opened in the output from `from` on,
  // with its closer, into one comment seen through `row`.
  void pasted_comments(size_t from, uint32_t row);
  void on_include(const Walk& w, const directive::Directive& d);
  // Expands an included header `id` (its text and tokens `header`, when the
  // run's headers gave it) in place of its include: from a record of an
  // earlier expansion when one fits, else by walking it, recording that
  // walk when it reads nothing but the header.
  void include_header(SourceId id, const headers::Header* header);
  bool replay(SourceId id, const headers::Replay& r);
  void builtin(const Walk& w, const directive::Directive& d);
  uint32_t envelope(const Walk& w, uint32_t pos);

  // A new text without a file, made by the engine: in the record of a text
  // left unused, when there is one.
  SourceId made(std::string text);
  // A token that never reaches the output, as an operand a paste joined or
  // a token rendered into a made text: its places are given back, and the
  // text a paste made for it alone is left for the next made text.
  void unplaced(const ExpandedToken& t);
  // Adds to the size of the expansion; past the limit, stops it.
  void charge(uint64_t amount, const Walk& w, uint32_t at) {
    size_ += amount;
    if (size_ > limit_) [[unlikely]]
      over(w, at);
  }
  void give_back(uint64_t amount) { size_ -= std::min(size_, amount); }
  // Whether a token seen in `view` is the file's own text, which costs
  // nothing.
  bool own(SourceId view) const { return view == file_; }
  void over(const Walk& w, uint32_t at);
  // Whether the token may name one of the context's formals.
  static bool maybe_formal(const Context& ctx, std::string_view text) {
    // The same leading characters the name key drops.
    size_t i = 0;
    if (i < text.size() && text[i] == '`') ++i;
    if (i < text.size() && text[i] == '\\') ++i;
    if (i == text.size()) return ctx.empty_formal;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (ctx.firsts[c >> 6] >> (c & 63) & 1) return true;
    // Only a text of white space has an empty key.
    return ctx.empty_formal && (c == ' ' || (c >= '\t' && c <= '\r') || c >= 0x80);
  }
  // Enters one level of nesting; false (after reporting once) when too deep.
  bool enter(const Walk* w, TokenSpan range, const Context& ctx);

  // A header expansion being recorded: what it asked of the macro table and
  // changed in it, and whether it read anything beyond the header.
  struct Recording {
    SourceId id;
    std::unique_ptr<headers::Replay> replay;
    std::unordered_set<std::string_view> touched;  // names it defined or removed
    bool cleared = false;                          // it met an undefineall
    bool spoiled = false;
    uint32_t nesting = 0;  // the deepest nesting reached
  };
  Recording* recording_ = nullptr;
  void spoil() {
    if (recording_) [[unlikely]]
      recording_->spoiled = true;
  }
  // Notes a defined-or-not test of `name` made while recording.
  void asked(std::string_view name, bool defined);
  // Notes a define, undef or undefineall met while recording.
  void changed(const Input& in, const directive::Directive& d);

  std::vector<ExpandedToken> output_;
  std::vector<Diagnostic> diagnostics_;
  std::vector<TokenId> active_;
  std::vector<TokenId> parked_;  // entries of `active_` set aside for arguments
  std::vector<Binding> bindings_;
  std::vector<std::vector<ExpandedToken>> spare_;  // emptied outputs for reuse
  // Every region of a text, found in one pass the first time a region of
  // that text is met, by the index of its opening directive: nested regions
  // are then not searched again at every level.
  struct Regions {
    std::vector<conditional::Region> all;
    std::unordered_map<uint32_t, uint32_t> at;
  };
  std::unordered_map<SourceId, Regions, tokens::IdHash> regions_;
  // Where the argument lists of each text close, once one of them did not.
  std::unordered_map<SourceId, macros::ListEnds, tokens::IdHash> list_ends_;
  // The cache's entries and the texts by raw id, found once: the walk asks
  // for them at every nested range. Entries of the cache never move.
  struct Known {
    const SharedTokens* tokens = nullptr;
    std::string_view text;
  };
  mutable std::vector<Known> by_id_;
  const Known& known(SourceId id) const;
  // The view of a text through a row, for the rows met last: arguments
  // substituted in one body are all seen through its row.
  struct Seen {
    uint32_t row = UINT32_MAX;
    SourceId id{};
    SourceId view{};
  };
  std::array<Seen, 64> seen_{};
  SourceId view_of(SourceId id, uint32_t row);
  // By raw plain id, the texts a paste made that lex to one token, while
  // that token may stand in the output; and the made texts nothing refers
  // to any more, whose records the next made texts take.
  std::vector<uint8_t> single_;
  std::vector<SourceId> unused_;
  // Included texts by path, so a file included again with the same text
  // shares the tokens lexed the first time.
  std::unordered_map<std::string, std::vector<SourceId>> included_;
  Origins& origins_;
  TokenCache& cache_;
  const include::Includes& includes_;
  const vemra_text::files::Reader& reader_;
  MacroTable macros_;

  SourceId file_{UINT32_MAX};  // the file expanded, set by `start`
  uint64_t size_ = 0;
  uint64_t limit_ = SIZE_BASE;
  uint32_t comment_openers_ = 0;  // comment openers made by pasting so far
  uint32_t nesting_ = 0;
  bool stopped_ = false;   // the size limit was reached
  bool too_deep_ = false;  // the depth limit was reported
};

template <typename F>
std::vector<ExpandedToken> Expander::aside(F&& f) {
  std::vector<ExpandedToken> held;
  if (!spare_.empty()) {
    held = std::move(spare_.back());
    spare_.pop_back();
  }
  output_.swap(held);
  f();
  output_.swap(held);
  return held;
}

}  // namespace vemra_preproc::expand
