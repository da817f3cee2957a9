/*
 * Gathers a run's inputs from the command line and from filelists into one Resolved. resolve reads
 * the plain filelists first, then the relative ones, and appends their files, include directories
 * and definitions. After those it adds the command line's files, then the +incdir and incdir
 * directories, then the +define and define definitions. define_problem checks the shape of one
 * definition, and Resolved::build turns the gathered lists into a preprocessor Build.
 */
#include "vemra/sources.hpp"

#include <fmt/format.h>

#include "vemra/filelist.hpp"
#include "vemra/io.hpp"
#include "vemra_preproc/headers.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::sources {

using error::Error;
using error::Result;

std::pair<std::string, std::string> split_define(std::string_view define) {
  size_t eq = define.find('=');
  // A definition without '=' gets the value "1". Only the first '=' splits, so "A=b=c" gives the
  // name A and the value "b=c".
  if (eq == std::string_view::npos) return {std::string(define), "1"};
  return {std::string(define.substr(0, eq)), std::string(define.substr(eq + 1))};
}

Result<Resolved> resolve(const cli::Sources& sources, const cli::BuildArgs& build) {
  Resolved run;
  auto read = [&](const std::string& path, bool relative) -> error::Status {
    Resolved one;
    // Each filelist is read into its own Resolved with an empty stack, so an empty list is
    // reported before its entries join the run's lists.
    std::vector<std::string> stack;
    if (error::Status s = filelist::read_into(path, relative, one, stack); !s.ok()) return s;
    if (one.empty()) (void)io::write_stderr(fmt::format("vemra: {}: names nothing\n", error::shown_path(path)));
    using List = std::vector<std::string> Resolved::*;
    // A member pointer moves each of the three lists in turn, keeping the filelist's order within
    // each list.
    for (List list : {&Resolved::files, &Resolved::incdirs, &Resolved::defines})
      for (std::string& x : one.*list) (run.*list).push_back(std::move(x));
    return {};
  };
  for (const std::string& f : sources.filelists)
    if (error::Status s = read(f, false); !s.ok()) return std::move(s.error());
  for (const std::string& f : sources.filelists_relative)
    if (error::Status s = read(f, true); !s.ok()) return std::move(s.error());

  // A command-line file that starts with '+' and is valid UTF-8 is treated as a mistyped option,
  // not a path. It fails resolve before any command-line file is appended.
  for (const std::string& w : sources.files)
    if (!w.empty() && w[0] == '+' && vemra_text::utf8::valid(w))
      return Error::message(fmt::format("{}: not a file, and not an option this command takes; see --help",
                                        vemra_text::utf8::shown_word(w)));

  for (const std::string& f : sources.files) run.files.push_back(f);
  for (const std::string& p : build.plus_incdir)
    for (std::string& d : filelist::plus(p)) run.incdirs.push_back(std::move(d));
  for (const std::string& d : build.incdir) run.incdirs.push_back(d);
  for (const std::string& p : build.plus_define)
    for (std::string& d : filelist::plus(p)) run.defines.push_back(std::move(d));
  for (const std::string& d : build.define) run.defines.push_back(d);

  if (run.files.empty()) return Error::message("no input files: name one, or point -f at a filelist that does");
  return run;
}

std::optional<std::string> define_problem(std::string_view define) {
  const auto [name, value] = split_define(define);
  if (name.empty()) return std::string("the macro name is empty");
  auto starts = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  auto continues = [&](char c) { return starts(c) || (c >= '0' && c <= '9') || c == '$'; };
  size_t end = 0;
  while (end < name.size() && (end == 0 ? starts(name[end]) : continues(name[end]))) ++end;
  const std::string_view rest = std::string_view(name).substr(end);
  const bool formals = rest.size() >= 2 && rest.front() == '(' && rest.back() == ')' &&
                       rest.find_first_of("\n\r") == std::string_view::npos;
  // A name is rejected when it has no identifier start, or when anything follows the identifier
  // other than a parenthesised list without line breaks; "(x)" passes as such a list.
  if (end == 0 || !(rest.empty() || formals))
    return fmt::format("`{}` is not a macro name", vemra_text::utf8::shown_word(name));
  if (value.find_first_of("\n\r") != std::string::npos) return std::string("a macro's value cannot hold a line break");
  return std::nullopt;
}

vemra_preproc::build::Build Resolved::build() const {
  vemra_preproc::build::Build b;
  b.includes.headers = std::make_shared<const vemra_preproc::headers::Headers>();
  for (const std::string& dir : incdirs) b.include_dir(dir);
  for (const std::string& d : defines) b.defines.push_back(split_define(d));
  return b;
}

}  // namespace vemra::sources
