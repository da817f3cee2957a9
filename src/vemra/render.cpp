/*
 * Formats text and trees for output. It quotes and elides pieces of source, flattens text to one
 * line, and dumps a syntax tree in chunks through an io::Writer. It also renders a file's
 * diagnostics in the process-wide FORMAT and STYLE, which the entry point sets before any file is
 * read.
 */
#include "vemra/render.hpp"

#include <fmt/format.h>

#include "vemra_diag/report.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::render {

cli::DiagnosticFormat FORMAT = cli::DiagnosticFormat::Pretty;
vemra_diag::terminal::Style STYLE{};

void quote_into(std::string& out, std::string_view text) {
  out += '"';
  vemra_text::utf8::escape_into(out, text, true);
  out += '"';
}

void elide_into(std::string& out, std::string_view text) {
  bool cut = false;
  // The cut falls on a character boundary at or before WORD_SHOWN bytes, so a multi-byte character
  // that straddles the limit is dropped whole rather than split.
  if (text.size() > vemra_text::utf8::WORD_SHOWN) {
    text = text.substr(0, vemra_text::utf8::floor_boundary(text, vemra_text::utf8::WORD_SHOWN));
    cut = true;
  }
  quote_into(out, text);
  if (cut) out += "...";
}

std::string elide(std::string_view text) {
  std::string out;
  elide_into(out, text);
  return out;
}

std::string flat(std::string_view text) {
  std::string out;
  size_t chars = 0;
  bool cut = false;
  bool gap = false;
  // A run of white space sets one pending space, which is emitted only before the next word.
  // Leading and trailing white space therefore vanish; for example, "  a \n b " gives "a b". The
  // pending space counts toward the 60 characters, and a cut that falls at it drops the space as
  // well.
  for (size_t i = 0; i < text.size();) {
    auto [c, len] = vemra_text::utf8::decode(text, i);
    if (vemra_text::utf8::is_white_space(c)) {
      gap = !out.empty();
    } else {
      if (gap) {
        if (chars == 60) {
          cut = true;
          break;
        }
        out += ' ';
        ++chars;
        gap = false;
      }
      if (chars == 60) {
        cut = true;
        break;
      }
      out.append(text.substr(i, len));
      ++chars;
    }
    i += len;
  }
  if (cut) out += "...";
  return vemra_text::utf8::shown(out);
}

error::Status tree(io::Writer out, const vemra_syntax::tree::SyntaxNode& node, uint64_t depth) {
  std::string chunk;
  uint64_t level = depth;
  auto flush = [&]() -> error::Status {
    error::Status s = out.write(chunk);
    chunk.clear();
    return s;
  };
  // level follows depth: entering a node prints it and then deepens, and leaving undoes that.
  // Tokens therefore print one level below their node.
  for (const auto& ev : node.preorder_with_tokens()) {
    if (auto n = ev.item.as_node()) {
      if (!ev.enter()) {
        --level;
        continue;
      }
      chunk.append(2 * level, ' ');
      auto r = n->range();
      fmt::format_to(std::back_inserter(chunk), "{}@{}..{}\n", vemra_syntax::kind::name(n->kind()), r.start, r.end);
      ++level;
    } else if (ev.enter()) {
      auto t = *ev.item.as_token();
      chunk.append(2 * level, ' ');
      auto r = t.range();
      fmt::format_to(std::back_inserter(chunk), "{}@{}..{} ", vemra_syntax::kind::name(t.kind()), r.start, r.end);
      elide_into(chunk, t.text());
      chunk += '\n';
    }
    // The chunk is passed to the writer once it reaches 8192 bytes, so a dump never holds the
    // whole tree's text at once.
    if (chunk.size() >= 8192) {
      if (error::Status s = flush(); !s.ok()) return s;
    }
  }
  return flush();
}

std::pair<uint64_t, uint64_t> count(const vemra_syntax::tree::SyntaxNode& node) {
  return {node.subtree_nodes(), node.subtree_tokens()};
}

uint64_t diagnostics(std::string& into, const vemra_text::origins::Origins& origins,
                     const std::vector<vemra_text::diagnostic::Diagnostic>& list) {
  if (list.empty()) return 0;
  auto form =
      FORMAT == cli::DiagnosticFormat::Short ? vemra_diag::report::Format::Short : vemra_diag::report::Format::Pretty;
  return static_cast<uint64_t>(vemra_diag::report::write(into, origins, list, form, STYLE));
}

error::Result<uint64_t> diagnostics(io::Writer out, const vemra_text::origins::Origins& origins,
                                    const std::vector<vemra_text::diagnostic::Diagnostic>& list) {
  // The report is built whole and then written in one call; if that write fails, its error is
  // returned in place of the error count.
  if (list.empty()) return uint64_t{0};
  std::string text;
  auto form =
      FORMAT == cli::DiagnosticFormat::Short ? vemra_diag::report::Format::Short : vemra_diag::report::Format::Pretty;
  size_t errors = vemra_diag::report::write(text, origins, list, form, STYLE);
  error::Status s = out.write(text);
  if (!s.ok()) return std::move(s.error());
  return static_cast<uint64_t>(errors);
}

}  // namespace vemra::render
