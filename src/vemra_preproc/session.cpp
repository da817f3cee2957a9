#include "vemra_preproc/session.hpp"

#include "vemra_preproc/scan.hpp"
#include "vemra_syntax/lexer.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_preproc::session {

Session::Session() : reader(std::make_unique<vemra_text::files::Disk>()) {}

Session Session::building(Build b) && {
  if (std::optional<std::string> text = b.command_line()) {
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
  tokens[id] = std::make_shared<const tokens::TokenList>(vemra_syntax::lexer::Lexer(held).tokenize());
  return id;
}

Input Session::input(SourceId id) const {
  auto it = tokens.find(id);
  if (it == tokens.end()) vemra_text::fatal::internal_error("file must be lexed upon addition to session");
  return Input(origins.text(id), *it->second, id);
}

}  // namespace vemra_preproc::session
