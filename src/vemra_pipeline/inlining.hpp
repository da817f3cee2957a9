// A file as written with its includes inlined: every include directive that
// names a header found on the include path is replaced by that header's
// text, inlined in turn, in every branch of every conditional region (the
// conditions are not evaluated). What plain `pickle` writes for each file.
//
//   auto r = inlining::inlined(path, build.includes);
//   if (auto* f = std::get_if<inlining::Failure>(&r)) ... f->path, f->read ...
//   const inlining::Inlined& done = std::get<inlining::Inlined>(r);
//   ... done.text, then done.warnings on standard error ...
//
// A directive stays as written, with a warning, when a macro names its
// header, when the header is already being inlined (it includes itself), or
// when it would nest includes deeper than expansion follows them; a header
// found nowhere stays silently (the expansion reports it). The replaced
// stretch runs from the directive's first token to the end of its operand:
// comments and the line break after it stay.
#pragma once

#include <string>
#include <variant>

#include "vemra_preproc/include.hpp"
#include "vemra_text/files.hpp"

namespace vemra_pipeline::inlining {

struct Inlined {
  std::string text;
  // One line "vemra: {file}:{line}:{col}: ..., so it is left as a
  // directive\n" per directive left as written, in text order.
  std::string warnings;
};

// A file that could not be read: the kept file or a header it includes.
struct Failure {
  std::string path;
  vemra_text::files::ReadFailure read;
  std::string warnings;  // those of the directives before it
};

std::variant<Inlined, Failure> inlined(const std::string& path, const vemra_preproc::include::Includes& includes);

// The path as the file system names it once links and dots are resolved;
// the path itself when that fails.
std::string canonical(const std::string& path);

}  // namespace vemra_pipeline::inlining
