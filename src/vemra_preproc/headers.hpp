// The headers of one run: each included file's text read once and lexed
// once, then shared read-only by the session of every file the run expands,
// on every worker. Files that include the same headers (an assertion-macro
// header, a register package) neither read nor lex them again; each file
// still expands them itself, since what a header means depends on the macros
// defined where it is included.
//
// Entries are keyed by canonical path (symbolic links resolved), so a file
// reached through two spellings is one entry, and every spelling asked for
// is remembered, also one that names nothing readable. Nothing outlives the
// run. Thread-safe.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "vemra_preproc/tokens.hpp"
#include "vemra_text/files.hpp"

namespace vemra_preproc::headers {

using vemra_text::files::Read;
using vemra_text::files::Reader;

// One header as read: its text with its line index, and the text's tokens.
struct Header {
  std::shared_ptr<const vemra_text::text::Text> text;
  tokens::SharedTokens tokens;  // ending with EOF
};

class Headers {
 public:
  // The header at `path`: read through `from` and lexed the first time any
  // spelling of it is asked for, then the same entry; or why `from` could
  // not read it.
  Read<std::shared_ptr<const Header>> load(const Reader& from, const std::string& path) const;

 private:
  using Entry = Read<std::shared_ptr<const Header>>;
  mutable std::shared_mutex m_;
  mutable std::unordered_map<std::string, Entry> spelled_;
  mutable std::unordered_map<std::string, std::shared_ptr<const Header>> canonical_;
};

// A reader over a run's headers, for one include: reads as `load` does, and
// keeps the last header it gave, so the includer can take its tokens too.
class Through final : public Reader {
 public:
  Through(const Headers& headers, const Reader& from) : headers_(headers), from_(from) {}
  Read<std::string> read(const std::string& path) const override;
  // The header's own text, which the run keeps.
  Read<std::shared_ptr<const vemra_text::text::Text>> read_shared(const std::string& path) const override;
  // The header of the last successful read, if any.
  const std::shared_ptr<const Header>& last() const { return last_; }

 private:
  const Headers& headers_;
  const Reader& from_;
  mutable std::shared_ptr<const Header> last_;
};

}  // namespace vemra_preproc::headers
