/*
 * Builds one file's summary from a single name scan of its parse tree. Each name is traced through
 * the origins table back to the file and line where it was written, keyed by its name key, and
 * filed by role as a declaration, a reference or an unsure name. The include list is gathered from
 * the origins table alone, by following each loaded text's chain of include sites up to its
 * outermost text. The protected-envelope flag is read from the tree last.
 */
#include "vemra_index/summary.hpp"

#include "vemra_index/names.hpp"
#include "vemra_syntax/facts.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_index::summary {

namespace {

using vemra_text::origins::Buffer;
using vemra_text::origins::Origins;
using vemra_text::span::SourceId;

// The text an include site lies in, for following include chains upwards.
const Buffer& includer(const Origins& origins, const Buffer& b) { return origins.buffer(b.file->included_at->source); }

}  // namespace

std::string Location::to_string() const { return fmt::format("{}:{}", vemra_text::utf8::shown(file), line_col); }

Summary::Summary(const Origins& origins, SourceId file, const vemra_parse::Parsed& parsed) {
  for (const names::Name& name : names::names(parsed.root())) {
    // End labels repeat a declaration; mentions are uses that renaming
    // follows but that make no dependency between files.
    const names::Role::Tag tag = name.role.tag;
    if (tag == names::Role::Tag::EndLabel || tag == names::Role::Tag::Mention) continue;
    std::optional<vemra_text::span::Span> span = parsed.span(name.token);
    if (!span) continue;  // text that expansion made up
    // Locating at the reported span, not at the expanded text, is what puts a name from an
    // included file into that file's path and line.
    const vemra_text::span::Span at = origins.reported_at(*span);
    const Buffer& b = origins.buffer(at.source);
    // A name whose reported buffer has no file behind it is left out of all three lists.
    if (!b.file) continue;
    Location location{b.file->path, origins.line_col(b.id, at.start)};
    std::string text(vemra_syntax::facts::name_key(name.token.text()));
    if (tag == names::Role::Tag::Declaration)
      declarations.push_back({std::move(text), std::move(location), name.role.declaration});
    else if (tag == names::Role::Tag::Unsure) unsure.push_back({std::move(text), std::move(location)});
    else references.push_back({std::move(text), std::move(location), name.role.reference});
  }

  const Buffer& own = origins.buffer(file);
  if (own.file) path = own.file->path;
  // A text counts when its include chain ends at this file's own buffer, so nested includes count
  // at any depth and texts that other files of the same table loaded are left out. Example: a
  // includes b and b includes c; c climbs to b and then to a, so both b and c are listed for a, in
  // the order origins.files() gives them.
  for (SourceId id : origins.files()) {
    const Buffer* b = &origins.buffer(id);
    if (!b->file || !b->file->included_at) continue;
    const Buffer* top = b;
    while (top->file && top->file->included_at) top = &includer(origins, *top);
    if (top->id == own.id) includes.push_back(b->file->path);
  }
  encrypted = vemra_syntax::facts::encrypted(parsed.root());
}

}  // namespace vemra_index::summary
