#include "vemra_parse/tree.hpp"

#include "vemra_text/fatal.hpp"

namespace vemra_parse::tree {

vemra_text::files::Read<SyntaxTree> SyntaxTree::read(const std::string& path) {
  // Named on the command line or in a filelist: a pipe is read too.
  vemra_text::files::Read<std::string> text =
      vemra_text::files::read_text(path, vemra_text::files::Accept::FilesAndPipes);
  if (!text.ok()) return text.error();
  vemra_preproc::session::Session session;
  SourceId id = session.add(path, std::move(text).value());
  Parsed parsed = parse(session, id, {});
  return SyntaxTree{std::move(session), std::move(parsed), id};
}

const std::string& SyntaxTree::path() const {
  const std::string* p = session.origins.path(source);
  if (!p) vemra_text::fatal::internal_error("a parsed file has the path it was added with");
  return *p;
}

}  // namespace vemra_parse::tree
