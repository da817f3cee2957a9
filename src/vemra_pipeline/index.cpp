/*
 * Builds one file's index summary from its expanded tree, and works out which files an index keeps
 * and what to warn of. `summarize` parses a file as expanded and moves its summary, diagnostics,
 * tree and (when asked) copies out. `kept` keeps the files reachable from the named tops, or all
 * of them, and adds warnings for references declared nowhere and for declarations made twice.
 */
#include "vemra_pipeline/index.hpp"

#include <fmt/format.h>

#include "vemra_index/warnings.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_pipeline::index {

using vemra_index::index::Index;
using vemra_index::index::UnknownTop;
using vemra_index::summary::ReferenceKind;
using vemra_index::summary::Summary;
using vemra_index::warnings::line;
using vemra_text::utf8::shown;
namespace wording = vemra_index::warnings::wording;

Summarized summarize(file::File& file, bool with_copies) {
  file::Parsed parsed = file.parse(file::Form::Expanded);
  vemra_index::summary::Summary summary(file.session.origins, file.source, parsed.tree);
  std::vector<copies::Copy> found;
  if (with_copies) found = copies::copies(file.session.origins, file.source, parsed.tree, summary.encrypted);
  // The tree is moved out of `parsed`, which must not be used after this.
  return Summarized{std::move(summary), std::move(parsed.diagnostics), std::move(parsed.tree.tree), std::move(found)};
}

std::variant<Kept, UnknownTop> kept(const Index& index, std::span<const std::string> tops) {
  const std::vector<Summary>& summaries = index.summaries();
  Kept out;
  if (!tops.empty()) {
    auto reached = index.reachable(tops);
    // An unknown top ends the call with that error instead of a Kept.
    if (auto* u = std::get_if<UnknownTop>(&reached)) return std::move(*u);
    out.files = std::move(std::get<0>(reached));
    // Every encrypted summary is warned of, whether reached or not.
    for (const Summary& s : summaries)
      if (s.encrypted) out.warnings += line<wording::ENCRYPTED_KEPT>(shown(s.path));
  } else {
    out.files.resize(summaries.size());
    // With no tops every file is kept in index order: three summaries give 0, 1, 2.
    for (uint32_t f = 0; f < out.files.size(); ++f) out.files[f] = f;
  }
  for (const auto& [f, r] : index.undeclared(out.files))
    out.warnings += line<wording::DECLARED_IN_NO_FILE>(r->location, vemra_text::utf8::shown_word(r->name),
                                                       r->kind == ReferenceKind::Import ? "imported" : "instantiated");
  // A declaration in a header is located in the header; the file that
  // included it is named too, since a header listed and also included, or
  // included by two files, holds both declarations at one place.
  auto at = [&](const vemra_index::index::At& d) {
    const Summary& s = summaries[d.file];
    const auto& location = s.declarations[d.item].location;
    // A declaration in the listed file itself is shown without the including file.
    if (location.file == s.path) return location.to_string();
    return fmt::format("{} (included by {})", location, shown(s.path));
  };
  for (const auto& [first, again] : index.redeclared_at())
    out.warnings += line<wording::DECLARED_AGAIN>(
        at(again), vemra_text::utf8::shown_word(summaries[again.file].declarations[again.item].name), at(first));
  return out;
}

}  // namespace vemra_pipeline::index
