#include "vemra_pipeline/file.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "vemra_preproc/scan.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_pipeline::file {

namespace {

using Clock = std::chrono::steady_clock;

Duration since(Clock::time_point start) {
  auto d = Clock::now() - start;
  return d < Clock::duration::zero() ? Duration{} : std::chrono::duration_cast<Duration>(d);
}

// Whether the n bytes at `a` are `b`. Most tokens are a few bytes: they are
// compared a word at a time, as two overlapping words from 4 bytes on,
// without reading past either.
[[gnu::always_inline]] inline bool same_bytes(const char* a, std::string_view b) {
  const size_t n = b.size();
  if (n > 8) return std::memcmp(a, b.data(), n) == 0;
  if (n >= 4) {
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b0, b.data(), 4);
    std::memcpy(&b1, b.data() + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  // One byte, the most common token: punctuation, a space, a line feed.
  if (n == 1) return a[0] == b[0];
  if (n == 0) return true;
  // Two or three bytes: the first, middle and last cover them all.
  return ((a[0] ^ b[0]) | (a[n / 2] ^ b[n / 2]) | (a[n - 1] ^ b[n - 1])) == 0;
}

// Whether the tree's text is `text`.
bool same_text(const vemra_parse::Node& root, std::string_view text) {
  size_t at = 0;
  const bool whole = root.each_text([&](std::string_view t) {
    if (t.size() > text.size() - at || t != text.substr(at, t.size())) return false;
    at += t.size();
    return true;
  });
  return whole && at == text.size();
}

// Whether the tree's text is the pieces' texts joined. The builder places
// one piece per token, so a token most often is the next piece whole; any
// other cut is compared byte by byte all the same.
bool same_text(const vemra_parse::Node& root, std::span<const vemra_parse::source::Piece> pieces) {
  const vemra_parse::source::Piece* at = pieces.data();  // the piece being compared
  const vemra_parse::source::Piece* const end = at + pieces.size();
  uint32_t in = 0;  // bytes of it already matched
  const bool whole = root.each_text([&](std::string_view t) {
    if (in == 0 && at != end && at->len == t.size()) return same_bytes((at++)->data, t);
    while (!t.empty()) {
      if (at == end) return false;
      const std::string_view rest = at->text().substr(in);
      const size_t n = std::min(rest.size(), t.size());
      if (rest.substr(0, n) != t.substr(0, n)) return false;
      t.remove_prefix(n);
      in += static_cast<uint32_t>(n);
      if (in == at->len) {
        ++at;
        in = 0;
      }
    }
    return true;
  });
  if (!whole) return false;
  // What is left must be empty pieces.
  for (; at != end; ++at, in = 0)
    if (at->len != in) return false;
  return true;
}

}  // namespace

vemra_text::files::Read<File> open(const std::string& path, const vemra_preproc::build::Build& build) {
  vemra_text::files::Read<std::string> text =
      vemra_text::files::read_text(path, vemra_text::files::Accept::FilesAndPipes, vemra_text::files::Bytes::Any);
  if (!text.ok()) return text.error();
  File f = of_text(path, std::move(text).value(), build);
  if (auto why = f.session.refused(f.source)) return std::move(*why);
  return f;
}

File of_text(std::string_view path, std::string text, const vemra_preproc::build::Build& build,
             std::unique_ptr<vemra_text::files::Reader> reader) {
  vemra_preproc::session::Session session = vemra_preproc::session::Session().building(build);
  if (reader) session.reader = std::move(reader);
  vemra_text::span::SourceId id = session.add(path, std::move(text));
  return File{std::move(session), id};
}

const std::string& File::path() const {
  const std::string* p = session.origins.path(source);
  if (!p) vemra_text::fatal::internal_error("a read file has the path it was added with");
  return *p;
}

vemra_preproc::expand::Expanded File::expand() {
  return vemra_preproc::expand::file(session.origins, session.tokens, session.build.includes, *session.reader, source,
                                     session.macros);
}

Parsed File::parse(Form form, Check check, Seed seed, Unparsed unparsed) {
  Parsed out;
  out.form = form;
  out.check = check;
  const auto& build = session.build;
  if (form == Form::Expanded || (seed == Seed::Build && (!build.includes.quoted.empty() || !build.defines.empty()))) {
    auto start = Clock::now();
    out.expansion = expand();
    out.expand_time = since(start);
    out.diagnostics = std::move(out.expansion->diagnostics);
    out.expansion->diagnostics.clear();
  }
  auto start = Clock::now();
  if (form == Form::Expanded) {
    std::vector<vemra_parse::source::Piece> cut = vemra_parse::source::pieces(session.origins, out.expansion->tokens);
    out.tokens = out.expansion->tokens.size();
    std::vector<vemra_preproc::expand::ExpandedToken>().swap(out.expansion->tokens);
    out.tree = vemra_parse::parse_pieces(cut);
    if (check == Check::RoundTrip) out.pieces = std::move(cut);
  } else {
    vemra_preproc::macros::MacroTable table;
    if (out.expansion) table = out.expansion->macros;
    out.tree = vemra_parse::parse(session, source, std::move(table));
    out.tokens = session.input(source).count();
    // Without an expansion, what the lexer and the directive scan find is
    // reported all the same.
    if (!out.expansion) out.diagnostics = vemra_preproc::written_findings(session.input(source));
  }
  out.parse_time = since(start);
  // A run kept as written is warned of where the grammar said nothing of
  // it, which the tree's own list alone tells.
  std::vector<vemra_text::diagnostic::Diagnostic> kept;
  if (unparsed == Unparsed::Warned) kept = out.tree.unparsed();
  for (auto* list : {&out.tree.diagnostics, &kept})
    std::move(list->begin(), list->end(), std::back_inserter(out.diagnostics));
  out.tree.diagnostics = {};
  return out;
}

vemra_parse::tree::SyntaxTree File::syntax(const vemra_parse::Parsed& written) const {
  return vemra_parse::tree::SyntaxTree{session, written, source};
}

bool File::round_trips(const Parsed& parsed) const {
  const vemra_parse::Node root = parsed.tree.root();
  if (parsed.form == Form::Written) return same_text(root, session.origins.text(source));
  if (parsed.check != Check::RoundTrip)
    vemra_text::fatal::internal_error("the round trip of an expanded tree needs the pieces it was built from");
  return same_text(root, parsed.pieces);
}

}  // namespace vemra_pipeline::file
