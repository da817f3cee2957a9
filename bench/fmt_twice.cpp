// Formats each file twice at one width and reports what a CI gate on the
// formatter must never see: a file refused, a token changed (comments
// included; the indentation of a block comment's later lines moves with its
// code and is left out), or a second pass that changes the first pass's
// text. Prints one line per finding and a count; exits 1 on any.
//
// Usage: vemra_fmt_twice WIDTH FILE...
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vemra_fmt/format.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_syntax/lexer.hpp"

namespace {

using vemra_syntax::SyntaxKind;

// The file formatted, or why not.
vemra_fmt::Formatted formatted(const std::string& text, const vemra_fmt::Options& options) {
  vemra_preproc::session::Session session;
  const vemra_text::span::SourceId id = session.add("in.sv", text);
  const vemra_parse::Parsed tree = vemra_parse::parse(session, id, {});
  return vemra_fmt::format(tree.root(), session.origins.text(id), options);
}

// The significant tokens of a text as comparable strings.
std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  for (const vemra_syntax::lexer::Token& t : vemra_syntax::lexer::Lexer(text).tokenize()) {
    if (t.kind == SyntaxKind::WHITESPACE) continue;
    std::string s = text.substr(t.start, t.end - t.start);
    if (t.kind == SyntaxKind::BLOCK_COMMENT) {
      std::string kept;
      bool line_start = false;
      for (char c : s) {
        if (c == '\n') line_start = true;
        else if (line_start && (c == ' ' || c == '\t')) continue;
        else line_start = false;
        kept += c;
      }
      s = std::move(kept);
    }
    out.push_back(fmt::format("{}:{}", static_cast<int>(t.kind), s));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: vemra_fmt_twice WIDTH FILE...\n");
    return 2;
  }
  const vemra_fmt::Options options{std::strtoull(argv[1], nullptr, 10), 2, 12};
  size_t refused = 0, changed = 0, unstable = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const vemra_fmt::Formatted once = formatted(text, options);
    if (auto* why = std::get_if<vemra_fmt::transparency::Refusal>(&once)) {
      ++refused;
      fmt::print("refused: {}: {}\n", argv[i], why->message());
      continue;
    }
    const std::string& first = std::get<0>(once);
    if (tokens(text) != tokens(first)) {
      ++changed;
      fmt::print("tokens changed: {}\n", argv[i]);
    }
    const vemra_fmt::Formatted twice = formatted(first, options);
    if (twice.index() != 0 || std::get<0>(twice) != first) {
      ++unstable;
      fmt::print("second pass changes: {}\n", argv[i]);
    }
  }
  fmt::print("width {}: {} files, {} refused, {} with tokens changed, {} changed by a second pass\n", argv[1], argc - 2,
             refused, changed, unstable);
  return refused || changed || unstable ? 1 : 0;
}
