#include "vemra_pipeline/inlining.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_pipeline::inlining {

namespace {

namespace fs = std::filesystem;
namespace directive = vemra_preproc::directive;
using vemra_syntax::SyntaxKind;

bool regular_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The header an include operand names, and whether it was written in angle
// brackets: the literal without its quotes, or what stands between the
// brackets; none for a macro usage.
std::optional<std::pair<std::string, bool>> header_name(const vemra_preproc::tokens::Input& in,
                                                        const directive::IncludeName& name) {
  if (auto* l = std::get_if<directive::Literal>(&name)) {
    std::string_view t = in.text(l->token.index);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return std::pair{std::string(t), false};
  }
  if (auto* a = std::get_if<directive::Angled>(&name)) return std::pair{std::string(in.text(a->tokens)), true};
  return std::nullopt;
}

// Where the inlining of one file stands.
struct State {
  const vemra_preproc::include::Includes& includes;
  // The canonical paths of the files being inlined, outermost first.
  std::vector<std::string> stack;
  std::string warnings;
};

std::variant<std::string, Failure> inline_file(const std::string& path, State& state) {
  vemra_text::files::Read<std::string> text = vemra_text::files::read_text(path);
  if (!text.ok()) return Failure{path, text.error(), {}};
  vemra_preproc::session::Session session;
  const vemra_text::span::SourceId id = session.add(path, std::move(text).value());
  const vemra_preproc::tokens::Input in = session.input(id);
  const vemra_preproc::Scan scan = vemra_preproc::scan_seeded(in, {});
  const std::string_view source = in.text();

  std::string out;
  out.reserve(source.size());
  size_t copied = 0;
  for (const directive::Directive& d : scan.directives()) {
    const auto* operand = std::get_if<directive::IncludeName>(&d.operands);
    if (d.kind != directive::DirectiveType::Include || !operand) continue;
    const uint32_t start = in.token(d.range.first).start;
    auto warn = [&](std::string_view what) {
      ::fmt::format_to(std::back_inserter(state.warnings), "vemra: {}:{}: {}, so it is left as a directive\n",
                       vemra_text::utf8::shown(path), session.origins.line_col(id, start), what);
    };
    auto name = header_name(in, *operand);
    if (!name) {
      warn("a macro names this header");
      continue;
    }
    std::optional<std::string> header;
    for (std::string& candidate : state.includes.search(name->first, path, name->second)) {
      if (regular_file(candidate)) {
        header = std::move(candidate);
        break;
      }
    }
    if (!header) continue;
    // Compared by canonical path: a header reached again under another name
    // (through a link to a folder above it, say) is still found on the stack.
    std::string real = canonical(*header);
    std::vector<std::string>& stack = state.stack;
    if (std::find(stack.begin(), stack.end(), real) != stack.end()) {
      warn(::fmt::format("`{}` includes itself", vemra_text::utf8::shown(name->first)));
      continue;
    }
    // The same bound as expansion's, so both read the same headers.
    if (constexpr auto LIMIT = vemra_preproc::diagnostics::INCLUDE_DEPTH_LIMIT; stack.size() > LIMIT) {
      warn(::fmt::format("`{}` would nest includes more than {} deep", vemra_text::utf8::shown(name->first), LIMIT));
      continue;
    }
    stack.push_back(std::move(real));
    auto inner = inline_file(*header, state);
    stack.pop_back();
    if (auto* f = std::get_if<Failure>(&inner)) return std::move(*f);
    const std::string& inner_text = std::get<std::string>(inner);
    // The directive up to its operand; what follows on its line stays.
    uint32_t last = d.range.end;
    while (last > d.range.first &&
           (vemra_syntax::kind::is_trivia(in.kind(last - 1)) || in.kind(last - 1) == SyntaxKind::EOF_))
      --last;
    const uint32_t end = in.token(last - 1).end;
    out.append(source, copied, start - copied);
    out += inner_text;
    // A header whose last line has no line break would run on into what
    // follows the directive: a last line comment would take it in.
    if (!inner_text.empty() && inner_text.back() != '\n') out += '\n';
    copied = end;
  }
  out.append(source, copied);
  return out;
}

}  // namespace

std::string canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? path : p.string();
}

std::variant<Inlined, Failure> inlined(const std::string& path, const vemra_preproc::include::Includes& includes) {
  State state{includes, {canonical(path)}, {}};
  auto text = inline_file(path, state);
  if (auto* f = std::get_if<Failure>(&text)) {
    f->warnings = std::move(state.warnings);
    return std::move(*f);
  }
  return Inlined{std::move(std::get<std::string>(text)), std::move(state.warnings)};
}

}  // namespace vemra_pipeline::inlining
