/*
 * Turns files into the models the design is built from and forwards each step of the two passes to
 * the checker and the linter. The header's `read` calls `lower` on a file's expanded tree. When
 * `expansion_stopped` finds the size-limit code, it instead collects names with `declared_at_top`,
 * builds a names-only model with `left_out` and holds the line from `left_out_line`. `run` then
 * calls `join` to move every model into one design in file order. After that each file goes
 * through `prepare`, `outline`, `over` and `finish` of `Check` or `Lint`.
 */
#include "vemra_pipeline/design.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vemra_index/names.hpp"
#include "vemra_preproc/diagnostics.hpp"
#include "vemra_sema/lower.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_pipeline::design {

Lowered lower(file::File& file, const vemra_parse::Parsed& expanded) {
  Lowered out;
  // The scope tables are built from the model once it sits behind its pointer.
  out.hir = std::make_unique<vemra_sema::hir::Hir>(vemra_sema::lower::lower(expanded));
  out.scopes = std::make_unique<vemra_sema::design::Scopes>(*out.hir);
  // The origins table outlives the session, kept until the file is written, so it is shrunk before
  // it moves out.
  file.session.origins.shrink();
  out.origins = std::make_unique<Origins>(std::move(file.session.origins));
  return out;
}

namespace {

using K = vemra_syntax::SyntaxKind;

bool opens_unit(K k) {
  return k == K::MODULE_KW || k == K::MACROMODULE_KW || k == K::INTERFACE_KW || k == K::PROGRAM_KW ||
         k == K::PACKAGE_KW;
}

}  // namespace

void declared_at_top(const vemra_parse::Parsed& expanded, std::vector<std::string>& out) {
  using vemra_syntax::facts::is_name;
  using vemra_syntax::tree::SyntaxToken;
  // Only the root's direct children are read, so the cost does not grow with a deep tree cut at
  // the size limit.
  for (const vemra_syntax::tree::SyntaxNode& n : expanded.root().children()) {
    std::optional<SyntaxToken> name;
    if (vemra_syntax::facts::DESIGN_UNITS.has(n.kind())) {
      // A design unit's name is the first name token among its own direct tokens.
      for (const auto& e : n.children_with_tokens())
        if (e.is_token() && is_name(e.kind())) {
          name = *e.as_token();
          break;
        }
    } else if (n.kind() == K::VERBATIM) {
      // One cut off where the expansion stopped: its keyword, a lifetime,
      // its name.
      std::optional<SyntaxToken> t = vemra_syntax::facts::first_significant(n);
      // Verbatim text that does not begin with a unit keyword declares nothing here.
      if (!t || !opens_unit(t->kind())) continue;
      for (t = t->next_token(); t; t = t->next_token()) {
        const K k = t->kind();
        // Trivia and a lifetime keyword are stepped over; the next token decides: "package
        // automatic p" gives p, while "module #(" gives no name.
        if (vemra_syntax::kind::is_trivia(k) || k == K::AUTOMATIC_KW || k == K::STATIC_KW) continue;
        if (is_name(k)) name = t;
        break;
      }
    }
    // Names go in as keys, so they compare the same way as the written-text names `left_out` adds;
    // duplicates are allowed here.
    if (name) out.emplace_back(vemra_syntax::facts::name_key(name->text()));
  }
}

Lowered left_out(file::File& file, std::vector<std::string> declared) {
  // What follows the stop is not expanded: the text as written names what
  // it declares there too, every branch of its conditional regions counted.
  using Tag = vemra_index::names::Role::Tag;
  using Kind = vemra_index::summary::DeclarationKind;
  // The written form is parsed after the caller dropped the expanded tree, so the two are not held
  // at once.
  const file::Parsed written = file.parse(file::Form::Written);
  for (const vemra_index::names::Name& n : vemra_index::names::names(written.tree.root()))
    if (n.role.tag == Tag::Declaration && n.role.declaration != Kind::Class)
      declared.emplace_back(vemra_syntax::facts::name_key(n.token.text()));
  // A name found both in the expansion and in the written text appears twice; sorting and `unique`
  // keep one of each.
  std::sort(declared.begin(), declared.end());
  declared.erase(std::unique(declared.begin(), declared.end()), declared.end());
  Lowered out;
  out.hir = std::make_unique<vemra_sema::hir::Hir>(
      vemra_sema::lower::left_out(declared, vemra_text::span::Span{file.source, 0, 0}));
  out.scopes = std::make_unique<vemra_sema::design::Scopes>(*out.hir);
  return out;
}

Design join(std::span<Lowered* const> files) {
  std::vector<std::unique_ptr<vemra_sema::hir::Hir>> hirs;
  std::vector<std::unique_ptr<vemra_sema::design::Scopes>> scopes;
  hirs.reserve(files.size());
  scopes.reserve(files.size());
  // Each file's model and scope tables move out, leaving its `Lowered` empty; the order of `files`
  // becomes FileId order.
  for (Lowered* f : files) {
    hirs.push_back(std::move(f->hir));
    scopes.push_back(std::move(f->scopes));
  }
  return Design(std::move(hirs), std::move(scopes));
}

Check::Prepared Check::prepare(FileId, const Lowered& lowered, const Origins&) const {
  return vemra_sema::check::prepare(*lowered.hir, *lowered.scopes);
}

void Check::outline(Lowered& lowered, const Prepared& prepared) const {
  vemra_sema::check::outline(*lowered.hir, *lowered.scopes, prepared);
}

// Check's design-wide part is only a reference to the design, so the design must outlive it.
Check::Over Check::over(const Design& design, std::span<Prepared* const>) const { return Over{design}; }

std::vector<Diagnostic> Check::finish(const Over& over, FileId id, Prepared&& prepared, const Origins&) const {
  return vemra_sema::check::finish(over.design, id, std::move(prepared));
}

Lint::Prepared Lint::prepare(FileId id, const Lowered& lowered, const Origins& origins) const {
  // Levels are indexed by file id; the waivers start empty, for the caller to fill in.
  return Prepared{
      vemra_lint::Linter::prepare(*lowered.hir, *lowered.scopes, id, origins, levels[static_cast<uint32_t>(id)]), {}};
}

void Lint::outline(Lowered& lowered, const Prepared& prepared) const {
  vemra_lint::Linter::outline(*lowered.hir, *lowered.scopes, prepared.rules);
}

Lint::Over Lint::over(const Design& design, std::span<Prepared* const> all) const {
  std::vector<vemra_lint::Prepared*> records;
  records.reserve(all.size());
  // The linter gets pointers to each file's rules record in file order; the records stay in each
  // file's `Prepared`.
  for (Prepared* p : all) records.push_back(&p->rules);
  return Over(design, records);
}

std::vector<Diagnostic> Lint::finish(const Over& over, FileId id, Prepared&& prepared, const Origins& origins) const {
  return over.finish(id, std::move(prepared.rules), origins, prepared.waivers, levels[static_cast<uint32_t>(id)]);
}

bool expansion_stopped(std::span<const Diagnostic> diagnostics) {
  // The expansion stopped when any diagnostic carries the size-limit code.
  const auto code = vemra_preproc::diagnostics::wording::EXPANSION_TOO_LARGE.code;
  return std::any_of(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) { return d.code == code; });
}

std::string left_out_line(std::string_view path) {
  // The line ends in a newline, so it can be written as a file's held text as it stands.
  return fmt::format("vemra: {}: its expansion stops at the size limit, so it is left out of the design\n",
                     vemra_text::utf8::shown(path));
}

}  // namespace vemra_pipeline::design
