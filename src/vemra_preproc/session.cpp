/*
 * Holds one session's texts and its seed macro table. add stores each text in the origins table
 * and lexes it once into the token cache, and input pairs a stored text with its cached tokens.
 * building scans the command line's definitions into the seed. refused and Checked apply one rule
 * to every source: non-UTF-8 bytes refuse a text only when one lies outside its comments and
 * strings.
 */
#include "vemra_preproc/session.hpp"

#include "vemra_preproc/scan.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_preproc::session {

Session::Session() : reader(std::make_unique<vemra_text::files::Disk>()) {}

Session Session::building(Build b) && {
  if (std::optional<std::string> text = b.command_line()) {
    // The command line's text is registered and lexed before the scan, so the seed's entries can
    // point at tokens held in the cache.
    SourceId id = add(COMMAND_LINE, std::move(*text));
    // A malformed definition defines whatever the scan makes of it; nothing
    // about this text is reported.
    macros = scan_seeded(input(id), MacroTable{}).macros;
  }
  build = std::move(b);
  return std::move(*this);
}

SourceId Session::add(std::string_view path, std::string text) {
  SourceId id = origins.add(vemra_text::origins::FileOrigin{std::string(path), std::nullopt}, std::move(text));
  // Lex the buffer the table holds: its address is stable, the argument's
  // is gone.
  const std::string& held = origins.buffer(id).text();
  // Each add makes a new id, so this entry is never replaced. Sharing the list lets scans keep it
  // alive.
  tokens[id] = std::make_shared<const tokens::TokenList>(vemra_syntax::lexer::Lexer(held).tokenize());
  return id;
}

Input Session::input(SourceId id) const {
  auto it = tokens.find(id);
  if (it == tokens.end()) vemra_text::fatal::internal_error("file must be lexed upon addition to session");
  return Input(origins.text(id), *it->second, id);
}

std::optional<vemra_text::files::ReadFailure> Session::refused(SourceId id) const {
  return session::refused(*origins.buffer(id).content, input(id).tokens());
}

std::optional<vemra_text::files::ReadFailure> refused(const vemra_text::text::Text& text,
                                                      std::span<const tokens::Token> tokens) {
  // Text that is all UTF-8 is accepted without looking at its tokens.
  if (text.utf8()) return std::nullopt;
  const std::optional<uint32_t> at = vemra_syntax::lexer::stray_outside(text.bytes, tokens, text.first_stray);
  if (!at) return std::nullopt;
  return vemra_text::files::stray_byte(text, *at);
}

vemra_text::files::Read<std::shared_ptr<const vemra_text::text::Text>> Checked::read_shared(
    const std::string& path) const {
  vemra_text::files::Read<std::shared_ptr<const vemra_text::text::Text>> got = from_.read_shared(path);
  // Failed reads and UTF-8 texts pass through unchanged. Only the rest are lexed, here, to learn
  // whether a stray byte lies outside comments and strings.
  if (!got.ok() || got.value()->utf8()) return got;
  const vemra_text::text::Text& text = *got.value();
  if (auto why = refused(text, vemra_syntax::lexer::Lexer(text.bytes).tokenize())) return std::move(*why);
  return got;
}

vemra_text::files::Read<std::string> Checked::read(const std::string& path) const {
  vemra_text::files::Read<std::shared_ptr<const vemra_text::text::Text>> got = read_shared(path);
  if (!got.ok()) return got.error();
  return got.value()->bytes;
}

}  // namespace vemra_preproc::session
