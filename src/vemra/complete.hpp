// Shell completion and the machine-readable description, both drawn from
// the command-line table (cli.hpp). The scripts call the program back with
// the hidden word REQUEST followed by the words of the line up to the cursor,
// the word being completed last (possibly empty); the program answers one
// candidate per line, "VALUE" or "VALUE\tHELP", and the lines ":file" or
// ":dir" when the shell should offer paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vemra/cli.hpp"

namespace vemra::complete {

inline constexpr std::string_view REQUEST = "__complete";
inline constexpr std::string_view DESCRIBE = "__describe";

// The candidates for the last of `words` (the arguments after the program
// name as the shell split them).
std::string candidates(const std::vector<std::string>& words);

// The completion script of one shell.
std::string script(cmd::completion::Shell shell);

// The whole command line as one JSON document (and a line break).
std::string describe();

}  // namespace vemra::complete
