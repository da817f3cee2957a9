#include "vemra_pipeline/inlining.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vemra_index/warnings.hpp"
#include "vemra_preproc/diagnostics.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_preproc/session.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_pipeline::inlining {

namespace {

namespace fs = std::filesystem;
namespace directive = vemra_preproc::directive;
using vemra_index::warnings::line;
using vemra_syntax::SyntaxKind;
namespace wording = vemra_index::warnings::wording;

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

// The guard macro of a text whose every token but trivia lies in one
// `ifndef X region without `else or `elsif that defines X outside any inner
// region and never undefines it; none for any other text.
std::optional<std::string> include_guard(const vemra_preproc::tokens::Input& in, const vemra_preproc::Scan& scan) {
  auto only_trivia = [&](uint32_t from, uint32_t to) {
    for (uint32_t t = from; t < to; ++t)
      if (!vemra_syntax::kind::is_trivia(in.kind(t)) && in.kind(t) != SyntaxKind::EOF_) return false;
    return true;
  };
  std::optional<std::string> guard;
  bool defined = false;
  uint32_t depth = 0;
  uint32_t closed = 0;  // where the guard's `endif ends
  for (const vemra_preproc::Item& item : scan.items) {
    const auto* d = std::get_if<directive::Directive>(&item);
    const vemra_preproc::tokens::TokenSpan r = vemra_preproc::range(item);
    if (!guard) {
      const auto* name = d ? std::get_if<directive::Name>(&d->operands) : nullptr;
      if (!name || d->kind != directive::DirectiveType::Ifndef || !only_trivia(0, r.first)) return std::nullopt;
      guard = std::string(in.text(name->name.index));
      depth = 1;
      continue;
    }
    if (depth == 0) return std::nullopt;  // something after the guard's `endif
    if (!d) continue;
    switch (d->kind) {
      case directive::DirectiveType::Ifdef:
      case directive::DirectiveType::Ifndef: ++depth; break;
      case directive::DirectiveType::Elsif:
      case directive::DirectiveType::Else:
        if (depth == 1) return std::nullopt;
        break;
      case directive::DirectiveType::Endif:
        if (--depth == 0) closed = r.end;
        break;
      case directive::DirectiveType::Define:
        // A `define without its name defines nothing.
        if (const auto* define = std::get_if<directive::Define>(&d->operands);
            define && depth == 1 && in.text(define->name.index) == *guard)
          defined = true;
        break;
      case directive::DirectiveType::Undef:
      case directive::DirectiveType::UndefineAll: return std::nullopt;
      default: break;
    }
  }
  if (!guard || depth != 0 || !defined || !only_trivia(closed, static_cast<uint32_t>(in.tokens().size())))
    return std::nullopt;
  return guard;
}

// One text read, lexed and scanned once, however often it is inlined.
struct Loaded {
  vemra_preproc::session::Session session;
  vemra_text::span::SourceId id;
  vemra_preproc::Scan scan;
  std::optional<std::string> guard;  // its include guard macro, if it has one
};

// Where the inlining of one file stands.
struct State {
  const vemra_preproc::include::Includes& includes;
  const Bare& bare;
  // The canonical paths of the files being inlined, outermost first.
  std::vector<std::string> stack;
  // The include chain of the text being inlined: the offset of each include
  // directive on the way down to it.
  std::vector<uint32_t> sites;
  std::string warnings;

  // The texts read so far, by the path they were read under, and their
  // bytes, each text counted once.
  std::unordered_map<std::string, std::unique_ptr<Loaded>> loaded;
  uint64_t read = 0;
  // What is written: every copy of every text.
  std::string out;
  // Where each header an includer names was found (see `find`).
  std::unordered_map<std::string, std::optional<std::pair<std::string, std::string>>> found;

  // The branches of conditional regions the directive at hand lies in,
  // outermost first, across every text being inlined; every branch met gets
  // a number of its own.
  std::vector<uint64_t> branches;
  uint64_t next_branch = 0;
  // A header with an include guard already written, by canonical path: its
  // guard macro and the branches its copy lies in.
  struct Guarded {
    std::string guard;
    std::vector<uint64_t> branches;
  };
  std::unordered_map<std::string, Guarded> guarded;

  State(const vemra_preproc::include::Includes& in, const Bare& b, std::string path)
      : includes(in), bare(b), stack{std::move(path)} {}

  uint64_t limit() const { return LIMIT_FLOOR + LIMIT_TIMES * read; }

  // Whether a copy of a header written here would be read by nobody: one was
  // written before in a branch that holds this one, so wherever this
  // directive is read the guard macro is already defined.
  bool skipped(const std::string& real) const {
    auto g = guarded.find(real);
    return g != guarded.end() && g->second.branches.size() <= branches.size() &&
           std::equal(g->second.branches.begin(), g->second.branches.end(), branches.begin());
  }

  // Follows the conditional regions and the undefinitions of a guard macro.
  void met(const directive::Directive& d, const vemra_preproc::tokens::Input& in, size_t outer) {
    switch (d.kind) {
      case directive::DirectiveType::Ifdef:
      case directive::DirectiveType::Ifndef: branches.push_back(next_branch++); break;
      case directive::DirectiveType::Elsif:
      case directive::DirectiveType::Else:
        if (branches.size() > outer) branches.back() = next_branch++;
        break;
      case directive::DirectiveType::Endif:
        if (branches.size() > outer) branches.pop_back();
        break;
      case directive::DirectiveType::Undef:
        if (const auto* name = std::get_if<directive::Name>(&d.operands)) {
          const std::string_view undone = in.text(name->name.index);
          std::erase_if(guarded, [&](const auto& g) { return g.second.guard == undone; });
        }
        break;
      case directive::DirectiveType::UndefineAll: guarded.clear(); break;
      default: break;
    }
  }
};

// Adds the text read under `path` to the cache.
const Loaded* loaded(const std::string& path, std::string text, State& state) {
  state.read += text.size();
  auto l = std::make_unique<Loaded>();
  l->id = l->session.add(path, std::move(text));
  const vemra_preproc::tokens::Input in = l->session.input(l->id);
  l->scan = vemra_preproc::scan_seeded(in, {});
  l->guard = include_guard(in, l->scan);
  return (state.loaded[path] = std::move(l)).get();
}

// The text read under `path`, from the cache or from disk.
std::variant<const Loaded*, Failure> load(const std::string& path, State& state) {
  const Loaded* l = nullptr;
  if (auto it = state.loaded.find(path); it != state.loaded.end()) {
    l = it->second.get();
  } else {
    vemra_text::files::Read<std::string> text =
        vemra_text::files::read_text(path, vemra_text::files::Accept::Files, vemra_text::files::Bytes::Any);
    if (!text.ok()) return Failure{path, text.error(), {}, std::nullopt};
    l = loaded(path, std::move(text).value(), state);
  }
  // Bytes that are not UTF-8 outside comments and strings, as expansion
  // refuses them.
  if (auto why = l->session.refused(l->id)) return Failure{path, std::move(*why), {}, std::nullopt};
  return l;
}

// The header an include names, looked for once per includer and name: the
// path it is read under and its canonical path; none when no candidate is
// a regular file.
const std::optional<std::pair<std::string, std::string>>& find(const std::string& includer, const std::string& name,
                                                               bool angled, State& state) {
  std::string key = includer;
  key += '\0';
  key += angled ? '<' : '"';
  key += name;
  auto [it, fresh] = state.found.try_emplace(std::move(key));
  if (!fresh) return it->second;
  for (std::string& candidate : state.includes.search(name, includer, angled)) {
    if (regular_file(candidate)) {
      // Compared by canonical path: a header reached again under another
      // name (through a link to a folder above it, say) is still the same.
      std::string real = canonical(candidate);
      it->second.emplace(std::move(candidate), std::move(real));
      break;
    }
  }
  return it->second;
}

// Appends the text read under `path`, its includes inlined, to the output.
std::optional<Failure> inline_file(const std::string& path, State& state) {
  auto loaded = load(path, state);
  if (auto* f = std::get_if<Failure>(&loaded)) return std::move(*f);
  const Loaded& text = *std::get<const Loaded*>(loaded);
  const vemra_text::span::SourceId id = text.id;
  const vemra_preproc::session::Session& session = text.session;
  const vemra_preproc::tokens::Input in = session.input(id);
  const std::string_view source = in.text();

  std::string& out = state.out;
  size_t copied = 0;
  // Written as its directives alone: the text between them goes.
  const bool bare = !state.bare.empty() && state.bare.contains(state.sites);
  // Copies the text up to `to`, failing once the whole outgrows its bound.
  auto copy = [&](size_t to) -> std::optional<Failure> {
    out.append(source, copied, to - copied);
    if (out.size() > state.limit()) return Failure{path, {}, {}, state.limit()};
    return std::nullopt;
  };
  // This text's regions close within it: what it leaves open (a fault the
  // expansion reports) is closed here.
  const size_t outer = state.branches.size();
  for (const directive::Directive& d : text.scan.directives()) {
    state.met(d, in, outer);
    const uint32_t start = in.token(d.range.first).start;
    // The directive up to its last token that is not trivia; what follows
    // on its line stays.
    uint32_t last = d.range.end;
    while (last > d.range.first &&
           (vemra_syntax::kind::is_trivia(in.kind(last - 1)) || in.kind(last - 1) == SyntaxKind::EOF_))
      --last;
    const uint32_t end = in.token(last - 1).end;
    if (bare) copied = start;
    // A directive left as written: in a text written as its directives
    // alone, on a line of its own.
    auto left = [&]() -> std::optional<Failure> {
      if (!bare) return std::nullopt;
      if (auto f = copy(end)) return f;
      out += '\n';
      copied = end;
      return std::nullopt;
    };
    const auto* operand = std::get_if<directive::IncludeName>(&d.operands);
    if (d.kind != directive::DirectiveType::Include || !operand) {
      // The built-in macros make text.
      if (d.kind == directive::DirectiveType::FileName || d.kind == directive::DirectiveType::LineNumber) continue;
      if (auto f = left()) return f;
      continue;
    }
    const auto shown_path = [&] { return vemra_text::utf8::shown(path); };
    const auto at = [&] { return session.origins.line_col(id, start); };
    auto name = header_name(in, *operand);
    if (!name) {
      state.warnings += line<wording::INLINE_MACRO_HEADER>(shown_path(), at());
      if (auto f = left()) return f;
      continue;
    }
    const auto& header = find(path, name->first, name->second, state);
    if (!header) {
      if (auto f = left()) return f;
      continue;
    }
    const auto& [found, real] = *header;
    if (state.skipped(real)) {
      // Its guard is defined wherever this is read: a compiler reads nothing.
      if (auto f = copy(start)) return f;
      copied = end;
      continue;
    }
    std::vector<std::string>& stack = state.stack;
    if (std::find(stack.begin(), stack.end(), real) != stack.end()) {
      state.warnings += line<wording::INLINE_CYCLE>(shown_path(), at(), vemra_text::utf8::shown_word(name->first));
      if (auto f = left()) return f;
      continue;
    }
    // The same bound as expansion's, so both read the same headers.
    if (constexpr auto LIMIT = vemra_preproc::diagnostics::INCLUDE_DEPTH_LIMIT; stack.size() > LIMIT) {
      state.warnings +=
          line<wording::INLINE_TOO_DEEP>(shown_path(), at(), vemra_text::utf8::shown_word(name->first), LIMIT);
      if (auto f = left()) return f;
      continue;
    }
    if (auto f = copy(start)) return f;
    stack.push_back(real);
    state.sites.push_back(start);
    const std::vector<uint64_t> here = state.branches;
    const size_t before = out.size();
    // Copies, since the lookups the inner text makes may move the entry.
    const std::string inner = found, inner_real = real;
    if (auto f = inline_file(inner, state)) return f;
    state.sites.pop_back();
    stack.pop_back();
    if (const auto& guard = state.loaded.at(inner)->guard) state.guarded[inner_real] = State::Guarded{*guard, here};
    // A header whose last line has no line break would run on into what
    // follows the directive: a last line comment would take it in.
    if (out.size() > before && out.back() != '\n') out += '\n';
    copied = end;
  }
  if (bare) return std::nullopt;
  return copy(source.size());
}

}  // namespace

std::string canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? path : p.string();
}

std::string Failure::message() const {
  return fmt::format(
      "{}: inlining its includes would write more than {} bytes, so it is not written: a header included again and "
      "again has no include guard that inlining recognises (`ifndef, `define, `endif around the whole header); "
      "--expand reads every guard",
      vemra_text::utf8::shown(path), limit.value_or(0));
}

std::variant<Inlined, Failure> inlined(const std::string& path, std::string text,
                                       const vemra_preproc::include::Includes& includes, const Bare& bare) {
  State state(includes, bare, canonical(path));
  loaded(path, std::move(text), state);
  if (auto f = inline_file(path, state)) {
    if (f->limit) f->path = path;
    f->warnings = std::move(state.warnings);
    return std::move(*f);
  }
  return Inlined{std::move(state.out), std::move(state.warnings)};
}

}  // namespace vemra_pipeline::inlining
