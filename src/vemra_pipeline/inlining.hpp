// A file as written with its includes inlined: every include directive that
// names a header found on the include path is replaced by that header's
// text, inlined in turn, in every branch of every conditional region (the
// conditions are not evaluated). What plain `pickle` writes for each file.
//
// A header guarded as a whole (`ifndef X, `define X, ..., `endif, with
// nothing but comments and white space around) is written once: a
// directive that includes it again is dropped when a copy was written
// before in a branch that holds this one and X was not undefined since,
// since a compiler would read nothing there. Any other repeated include is
// written again each time.
//
//   auto r = inlining::inlined(path, std::move(text), build.includes);
//   if (auto* f = std::get_if<inlining::Failure>(&r)) ... f->path, f->read ...
//   const inlining::Inlined& done = std::get<inlining::Inlined>(r);
//   ... done.text, then done.warnings on standard error ...
//
// A text whose include chain (the byte offsets of the include directives
// from the file down to it; empty for the file itself) is among `bare` is
// written as its directives alone, each on a line, its includes inlined in
// turn: it defines the macros it would, and declares nothing, since what it
// declares is written before (see copies.hpp).
//
// A directive stays as written, with a warning, when a macro names its
// header, when the header is already being inlined (it includes itself), or
// when it would nest includes deeper than expansion follows them; a header
// found nowhere stays silently (the expansion reports it). The replaced
// stretch runs from the directive's first token to the end of its operand:
// comments and the line break after it stay.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "vemra_preproc/include.hpp"
#include "vemra_text/files.hpp"

namespace vemra_pipeline::inlining {

struct Inlined {
  std::string text;
  // One line "vemra: {file}:{line}:{col}: ..., so it is left as a
  // directive\n" per directive left as written, in text order.
  std::string warnings;
};

// A bound on what one file may grow into, so that headers included again
// and again without a guard this inlining recognises (each copy holding
// several more copies) fail at once instead of filling the disk: the text
// written may be at most LIMIT_FLOOR bytes plus LIMIT_TIMES times the bytes
// of the distinct texts read.
inline constexpr uint64_t LIMIT_FLOOR = uint64_t{16} << 20;
inline constexpr uint64_t LIMIT_TIMES = 16;

// Why a file cannot be inlined: a header it includes that could not be
// read, or, with `limit`, the file would outgrow that many
// bytes.
struct Failure {
  std::string path;
  vemra_text::files::ReadFailure read;
  std::string warnings;  // those of the directives before it
  std::optional<uint64_t> limit;

  // For an outgrown file: what happened, and what to do about it.
  std::string message() const;
};

// Include chains of the texts written as their directives alone.
using Bare = std::set<std::vector<uint32_t>>;

// The file read under `path`, whose text is `text` (as its first read,
// vemra_pipeline::file::open, found it: the file is not read again, so a
// pipe is inlined too), its includes inlined; its headers are read from
// disk.
std::variant<Inlined, Failure> inlined(const std::string& path, std::string text,
                                       const vemra_preproc::include::Includes& includes, const Bare& bare = {});

// The path as the file system names it once links and dots are resolved;
// the path itself when that fails.
std::string canonical(const std::string& path);

}  // namespace vemra_pipeline::inlining
