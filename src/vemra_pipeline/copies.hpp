// What each text a file's expansion read puts at file level, and which of
// those texts `pickle` writes once for the whole design.
//
// Each file of a list is a compilation unit of its own: a header that two
// files include declares its parameters, types and functions in both, and
// that compiles. Written one after the other as one source, the two copies
// declare each name twice. A copy of a text (the file itself, or a header
// at one include) whose file-level items read exactly as those of a copy of
// the same text written before is left out: its items are in the output
// already, ahead of it. Plain `pickle` writes such a copy as its directives
// alone, so the macros it defines, and its guard, are defined where the
// file expects them; `pickle --expand` cuts its items out of the file's
// expanded text.
//
//   summarized with copies::copies(origins, file, parsed, encrypted) per file
//   auto out = copies::left_out(per_file, copies::Writing::Inlined, warnings);
//   ... out[i] holds the positions of the copies file i leaves out ...
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vemra_parse/parse.hpp"
#include "vemra_text/origins.hpp"
#include "vemra_text/span.hpp"

namespace vemra_pipeline::copies {

// One text as one file's expansion read it: the file itself, or a header at
// one include. The copies of a file come in the order the expansion loaded
// them, the file itself first.
struct Copy {
  std::string path;  // as loaded
  std::string real;  // the path once links and dots are resolved
  // The include sites from the file down to this copy: the byte offset of
  // each include directive in the text above it. Empty for the file itself.
  std::vector<uint32_t> chain;
  // Where it is read, shown: "path:line:col" of its include directive, or
  // the file's path for the file itself.
  std::string site;
  // Its file-level items (children of the tree's root, each from its first
  // token that is not trivia to the end of its last) whose first token it
  // gave, one after another, each followed by a NUL; and where they lie in
  // the tree's text.
  std::string items;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  // It gave every token of those items and every token it gave lies in one
  // of them, and none of them holds a directive kept in the expansion:
  // cutting them out leaves nothing of it but trivia.
  bool whole = true;
  // Written as written, its text can stand as its directives alone: it is
  // the file, or a header a quoted include directive in a text names (not
  // one a macro makes), and no macro in its text makes an include.
  bool inlinable = true;
};

// The copies of the texts `file`'s expansion read, from the parse of that
// expansion. A file holding a protected envelope gives copies that are
// never whole: what an envelope declares cannot be seen.
std::vector<Copy> copies(const vemra_text::origins::Origins& origins, vemra_text::span::SourceId file,
                         const vemra_parse::Parsed& parsed, bool encrypted);

enum class Writing : uint8_t { Inlined, Expanded };

// For the files in the order they are written, the positions of the copies
// each leaves out: a whole copy whose items read byte for byte as those of
// an earlier copy of the same text that is written; for Inlined, both must
// be inlinable. A copy with items that is written although a copy of its
// text with items was read before adds one warning line to `warnings`.
std::vector<std::vector<uint32_t>> left_out(std::span<const std::span<const Copy>> files, Writing writing,
                                            std::string& warnings);

}  // namespace vemra_pipeline::copies
