/*
 * Dumps each file's tokens as the lexer produces them, with no preprocessing, and checks them.
 * `one` writes a line per token, checks that the tokens laid end to end reproduce the text, and
 * lists any LEX_ERROR spans. `run` sends every input through `one` and sums the files that
 * succeeded into one statistics line.
 */
#include "vemra/cmd/lex.hpp"

#include <charconv>
#include <cstring>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd::lex {

using vemra_syntax::SyntaxKind;
using vemra_syntax::lexer::Token;

namespace {

// Ten digits hold any uint32_t, whose largest value is 4294967295, so the conversion never runs
// out of room.
void append_number(std::string& out, uint32_t n) {
  char digits[10];
  auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, r.ptr);
}

}  // namespace

Result<Stats> one(io::Writer& out, const std::string& path, bool no_trivia, bool quiet) {
  // Read and lexed as every command reads a file; nothing is preprocessed.
  auto opened = open(path, {});
  if (!opened.ok()) return std::move(opened.error());
  const File& file = opened.value();
  const vemra_preproc::tokens::Input in = file.session.input(file.source);
  const std::string_view src = in.text();
  const std::span<const Token> tokens = in.tokens();

  if (!quiet) {
    std::string chunk;
    chunk.reserve(io::Stdout::CAPACITY + 256);
    for (const Token& t : tokens) {
      // Trivia is skipped only in the dump; the round-trip check and the token count below still
      // see every token.
      if (no_trivia && vemra_syntax::kind::is_trivia(t.kind)) continue;
      // "{}@{}..{} " by hand: this line is the hot path of the dump.
      chunk += vemra_syntax::kind::name(t.kind);
      chunk += '@';
      append_number(chunk, t.start);
      chunk += "..";
      append_number(chunk, t.end);
      chunk += ' ';
      render::elide_into(chunk, src.substr(t.start, t.end - t.start));
      chunk += '\n';
      if (Status s = out.write_full(chunk); !s.ok()) return std::move(s.error());
    }
    if (Status s = out.write(chunk); !s.ok()) return std::move(s.error());
  }

  // The tokens' texts joined must be the file's text: compare each token's
  // text with the text at the running offset.
  bool round_trips = true;
  // `at` is where the next token must begin, and a token found elsewhere passes only if its bytes
  // equal those at `at`. For tokens [0,3) and [3,5) of a 5-byte text, `at` goes 0, 3, 5 and ends
  // equal to the size.
  size_t at = 0;
  for (const Token& t : tokens) {
    size_t len = t.end - t.start;
    // The bounds are tested before memcmp, in this order, so a reversed or overlong span fails
    // without reading past the text.
    if (t.start > t.end || t.end > src.size() || at + len > src.size() ||
        (t.start != at && std::memcmp(src.data() + at, src.data() + t.start, len) != 0)) {
      round_trips = false;
      break;
    }
    at += len;
  }
  // Text left over after the last token also breaks the round trip.
  round_trips = round_trips && at == src.size();

  std::vector<const Token*> errors;
  for (const Token& t : tokens)
    if (t.kind == SyntaxKind::LEX_ERROR) errors.push_back(&t);

  if (errors.empty()) {
    if (!round_trips) return Error::message("the token stream does not round-trip");
    return Stats{src.size(), tokens.size()};
  }
  // The unlexable spans go to `out` with the dump, each at its line and column. A round-trip
  // failure still wins as the file's error.
  std::string list = ::fmt::format("\n{} unlexable span(s):\n", errors.size());
  const std::string shown = vemra_text::utf8::shown(path);
  for (const Token* t : errors) {
    ::fmt::format_to(std::back_inserter(list), "  {}:{}: ", shown,
                     file.session.origins.line_col(file.source, t->start));
    render::elide_into(list, src.substr(t->start, t->end - t->start));
    list += '\n';
  }
  if (Status s = out.write(list); !s.ok()) return std::move(s.error());
  if (!round_trips) return Error::message("the token stream does not round-trip");
  return Error::message(::fmt::format("{} unlexable span(s)", errors.size()));
}

Status run(const Lex& lex, Ctx ctx) {
  auto opened = inputs(ctx, lex.sources, cli::BuildArgs{});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();
  // This is only a note: the run goes on, and a failed write of it is ignored.
  if (!in.resolved.incdirs.empty() || !in.resolved.defines.empty())
    (void)io::write_stderr(::fmt::format(
        "vemra: {} answers what the bytes are, so the include path and the definitions are unused\n", "lex"));

  const bool quiet = ctx.run.quiet;
  auto outcome = in.each<Stats>(
      ctx.out, [&](Sink& sink, const std::string& path) { return one(sink.out, path, lex.no_trivia, quiet); });
  if (!outcome.ok()) return std::move(outcome.error());
  const Outcome<Stats>& o = outcome.value();

  // Only files that succeeded are in `done`, so the line's "round-trips: true" holds for each
  // counted file. No line is written when no file succeeded.
  if (!o.done.empty()) {
    uint64_t bytes = 0, tokens = 0;
    for (const Stats& s : o.done) {
      bytes += s.bytes;
      tokens += s.tokens;
    }
    std::string line = quiet ? "" : "\n";
    line += ::fmt::format("{}, {} bytes, {} tokens, round-trips: true\n", o.files(), bytes, tokens);
    if (Status s = ctx.out.write(line); !s.ok()) return s;
  }
  return o.finish();
}

}  // namespace vemra::cmd::lex
