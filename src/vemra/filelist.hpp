// EDA filelists: words separated by white space, `//` and `/* */` comments,
// $NAME and ${NAME} substitution, +incdir+ and +define+ plusargs, and nested
// -f/-F filelists up to 16 open at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vemra/error.hpp"
#include "vemra/sources.hpp"

namespace vemra::filelist {

inline constexpr size_t MAX_DEPTH = 16;

// Reads the filelist at `path` and everything it nests, appending to the
// three lists of `into`. `relative` (named by -F): its words are resolved
// against its own directory; otherwise against the current directory.
// `stack` holds the canonical paths of the filelists being read.
error::Status read_into(const std::string& path, bool relative, sources::Resolved& into,
                        std::vector<std::string>& stack);

// The word with its environment references replaced; `path` and `line` name
// the place for the errors.
error::Result<std::string> substitute(std::string_view path, uint64_t line, std::string_view word);

// The parts of a +incdir+/+define+ payload: split at every '+', empty parts
// dropped.
std::vector<std::string> plus(std::string_view payload);

}  // namespace vemra::filelist
